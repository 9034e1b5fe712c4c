/*
 * Turns JSON text into store records and back. Decoding parses the whole text first and then lets
 * a reader fill the record, and both a parse exception and a reader refusal come back as a failed
 * result. Encoding builds a document in memory and dumps it on one line without indentation.
 */
#include "storeapi/records_json.hpp"

#include "storeapi/json_codec.hpp"
#include "storeapi/json_schema.hpp"

namespace store {
namespace {

// nlohmann's messages start with "[json.exception.parse_error.101] "; the
// bracket names the library's exception class, not the fault.
std::string describe(const nlohmann::json::exception& e) {
    std::string_view text = e.what();
    // Only a leading bracket is cut, together with the "] " that ends it; a message without one is
    // kept whole.
    if (auto end = text.find("] "); text.starts_with('[') && end != std::string_view::npos) text.remove_prefix(end + 2);
    return std::string(text);
}

template <class T>
json::Output writeDocument(const T& value) {
    return json::write(value);
}

// Partial ordering picks this overload for vectors. Starting from an explicit array makes an empty
// list dump as "[]".
template <class T>
json::Output writeDocument(const std::vector<T>& value) {
    json::Output array = json::Output::array();
    for (const auto& item : value) array.push_back(json::write(item));
    return array;
}

}  // namespace

template <class T>
Result<T> DecodeJSON(std::string_view text) {
    try {
        json::Document document = json::Document::parse(text);
        // Value-initialised, so a member the reader leaves untouched keeps its default.
        T value{};
        json::Reader reader;
        if (!json::read(reader, document, value)) return fail(reader.text());
        return value;
    } catch (const nlohmann::json::exception& e) {
        return fail(describe(e));
    }
}

template <class T>
std::string EncodeJSON(const T& value) {
    // Text that is not valid UTF-8 is written with replacement characters
    // rather than failing the whole document.
    return writeDocument(value).dump(-1, ' ', false, json::Output::error_handler_t::replace);
}

// The template bodies are visible in this source file alone, so callers elsewhere link only
// against the instantiations listed below. A new document type needs its own line here.
#define STORE_JSON_DOCUMENT(T)                          \
    template Result<T> DecodeJSON<T>(std::string_view); \
    template std::string EncodeJSON<T>(const T&);

STORE_JSON_DOCUMENT(Package)
STORE_JSON_DOCUMENT(OSStatus)
STORE_JSON_DOCUMENT(Priority)
STORE_JSON_DOCUMENT(EffectivePriority)
STORE_JSON_DOCUMENT(DaemonSettings)
STORE_JSON_DOCUMENT(std::vector<SearchResult>)
STORE_JSON_DOCUMENT(std::vector<InstalledPackage>)
STORE_JSON_DOCUMENT(std::vector<UpdateInfo>)
STORE_JSON_DOCUMENT(std::vector<BackendInfo>)
STORE_JSON_DOCUMENT(std::vector<Repository>)
STORE_JSON_DOCUMENT(std::vector<CategoryCount>)
STORE_JSON_DOCUMENT(std::vector<AddonSummary>)
STORE_JSON_DOCUMENT(std::vector<EntryDuplicate>)
STORE_JSON_DOCUMENT(std::vector<AppImageVersion>)
STORE_JSON_DOCUMENT(std::vector<std::string>)

#undef STORE_JSON_DOCUMENT

}  // namespace store
