#include "storeapi/records_json.hpp"

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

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
constexpr bool IsList = false;
template <class T>
constexpr bool IsList<std::vector<T>> = true;

// Hands each element of a document that is one array to onElement as soon as
// it has been read, as a document of its own, and forgets it then. A reply of
// tens of thousands of hits never exists as a whole document: that would take
// several times the memory of the records made from it, at once, and leave it
// so scattered between them that the allocator could not give it back.
class ElementByElement {
public:
    using Document = json::Document;
    using OnElement = std::function<bool(Document&)>;

    explicit ElementByElement(OnElement onElement) : onElement_(std::move(onElement)) {}

    // A scalar element is whole at once; a value inside an element goes to it.
    bool null() { return inside() ? element_->null() : whole(Document(nullptr)); }
    bool boolean(bool v) { return inside() ? element_->boolean(v) : whole(Document(v)); }
    bool number_integer(Document::number_integer_t v) {
        return inside() ? element_->number_integer(v) : whole(Document(v));
    }
    bool number_unsigned(Document::number_unsigned_t v) {
        return inside() ? element_->number_unsigned(v) : whole(Document(v));
    }
    bool number_float(Document::number_float_t v, const Document::string_t& text) {
        return inside() ? element_->number_float(v, text) : whole(Document(v));
    }
    bool string(Document::string_t& v) { return inside() ? element_->string(v) : whole(Document(std::move(v))); }
    bool binary(Document::binary_t& v) { return inside() ? element_->binary(v) : whole(Document::binary(v)); }
    bool key(Document::string_t& k) { return element_->key(k); }

    bool start_object(std::size_t size) { return open() && element_->start_object(size); }
    bool start_array(std::size_t size) {
        if (depth_ == 0) {
            depth_ = 1;  // the document's own array
            return true;
        }
        return open() && element_->start_array(size);
    }
    bool end_object() { return element_->end_object() && close(); }
    bool end_array() {
        if (depth_ == 1) {
            depth_ = 0;
            return true;
        }
        return element_->end_array() && close();
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception& error) { throw error; }

private:
    bool inside() const { return depth_ > 1; }
    bool whole(Document element) { return onElement_(element); }
    // An object or array opens; at the array's level it begins an element.
    bool open() {
        if (depth_++ == 1) {
            current_ = Document();
            element_.emplace(current_);
        }
        return true;
    }
    bool close() {
        if (--depth_ > 1) return true;
        element_.reset();
        return onElement_(current_);
    }

    OnElement onElement_;
    int depth_ = 0;  // arrays and objects open, the document's array included
    Document current_;
    std::optional<nlohmann::detail::json_sax_dom_parser<Document>> element_;
};

// Reads a list element by element (see ElementByElement), as json::read
// reads a whole array: each element into the next item, failing with the
// first that does not read and naming its index. Text that is not JSON fails
// as such even after an element that did not read, as it does read whole.
template <class T>
Result<std::vector<T>> readList(std::string_view text) {
    std::vector<T> list;
    json::Reader reader;
    bool read = true;
    ElementByElement elements([&](json::Document& element) {
        if (!read) return true;
        read = json::read(reader, element, list.emplace_back());
        if (!read) reader.enterIndex(list.size() - 1);
        return true;
    });
    json::Document::sax_parse(text, &elements);
    if (!read) return fail(reader.text());
    return list;
}

// Where the document begins, past the white space JSON allows.
char firstCharacter(std::string_view text) {
    auto at = text.find_first_not_of(" \t\n\r");
    return at == std::string_view::npos ? '\0' : text[at];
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
        if constexpr (IsList<T>) {
            if (firstCharacter(text) == '[') return readList<typename T::value_type>(text);
        }
        json::Document document = json::Document::parse(text);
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
