#pragma once

// Generic reading and writing of records from a table of their members
// (json_schema.hpp). Internal to the library: records_json.hpp is the API.
//
// Reading walks a parsed document and moves its strings into the record. It
// ignores unknown members and nulls, and fails on the first member of the wrong
// JSON type, naming where it was. Writing follows the table's order and its
// omit-empty marks.

#include <algorithm>
#include <charconv>
#include <concepts>
#include <cstdint>
#include <format>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "storeapi/records.hpp"
#include "storeapi/timestamp.hpp"

namespace store::json {

using Document = nlohmann::json;
using Output = nlohmann::ordered_json;

// One member of a record: its JSON key, the field, and whether it is left out
// of written JSON when empty.
template <class R, class V, bool OmitEmpty>
struct Member {
    static constexpr bool omitEmpty = OmitEmpty;
    std::string_view key;
    V R::* field;
};

template <class R, class V>
constexpr Member<R, V, false> member(std::string_view key, V R::* field) {
    return {key, field};
}

template <class R, class V>
constexpr Member<R, V, true> omitEmpty(std::string_view key, V R::* field) {
    return {key, field};
}

// Schema<R>::members is a tuple of Member in the order they are written.
template <class R>
struct Schema;

template <class R>
concept Record = requires { Schema<R>::members; };

// A record that keeps the members it does not know (UnknownMembers).
template <class R>
concept KeepsUnknown = requires(R r) {
    { r.Unknown } -> std::same_as<UnknownMembers&>;
};

// ---- reading ----

// Collects where reading failed while the failure travels back up.
class Reader {
public:
    bool fail(std::string message) {
        message_ = std::move(message);
        return false;
    }
    bool typeMismatch(const Document& value, std::string_view expected) {
        return fail(std::format("expected {}, got {}", expected, value.type_name()));
    }
    // Prefixes the path with the member or element the failure happened in.
    void enterMember(std::string_view key) { prepend(key); }
    void enterIndex(std::size_t index) { prepend(std::format("[{}]", index)); }

    std::string text() const {
        if (path_.empty()) return message_;
        return std::format("member \"{}\": {}", path_, message_);
    }

private:
    void prepend(std::string_view segment) {
        if (!path_.empty() && path_.front() != '[') path_.insert(0, 1, '.');
        path_.insert(0, segment);
    }

    std::string message_;
    std::string path_;
};

inline bool read(Reader& reader, Document& value, std::string& out) {
    if (value.is_null()) return true;
    if (!value.is_string()) return reader.typeMismatch(value, "string");
    out = std::move(value.get_ref<std::string&>());
    return true;
}

inline bool read(Reader& reader, Document& value, bool& out) {
    if (value.is_null()) return true;
    if (!value.is_boolean()) return reader.typeMismatch(value, "boolean");
    out = value.get<bool>();
    return true;
}

inline bool read(Reader& reader, Document& value, std::int64_t& out) {
    if (value.is_null()) return true;
    if (value.is_number_unsigned()) {
        auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return reader.fail(std::format("number {} overflows a 64-bit integer", number));
        }
        out = static_cast<std::int64_t>(number);
        return true;
    }
    if (!value.is_number_integer()) return reader.typeMismatch(value, "integer");
    out = value.get<std::int64_t>();
    return true;
}

inline bool read(Reader& reader, Document& value, Timestamp& out) {
    if (value.is_null()) return true;
    if (!value.is_string()) return reader.typeMismatch(value, "string");
    auto time = ParseTimestamp(value.get_ref<const std::string&>());
    if (!time) return reader.fail(time.error().text());
    out = *time;
    return true;
}

inline bool read(Reader& reader, Document& value, IconMap& out) {
    if (value.is_null()) return true;
    if (!value.is_object()) return reader.typeMismatch(value, "object");
    for (auto& [key, item] : value.get_ref<Document::object_t&>()) {
        std::int64_t size = 0;
        auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), size);
        if (key.empty() || error != std::errc{} || end != key.data() + key.size()) {
            return reader.fail(std::format("member name \"{}\" is not a decimal integer", key));
        }
        if (!read(reader, item, out[size])) {
            reader.enterMember(key);
            return false;
        }
    }
    return true;
}

template <Record R>
bool read(Reader& reader, Document& value, R& out);

template <class T>
bool read(Reader& reader, Document& value, std::vector<T>& out) {
    if (value.is_null()) return true;
    if (!value.is_array()) return reader.typeMismatch(value, "array");
    auto& items = value.get_ref<Document::array_t&>();
    out.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!read(reader, items[i], out.emplace_back())) {
            reader.enterIndex(i);
            return false;
        }
    }
    return true;
}

template <class T>
bool read(Reader& reader, Document& value, std::map<std::string, T>& out) {
    if (value.is_null()) return true;
    if (!value.is_object()) return reader.typeMismatch(value, "object");
    for (auto& [key, item] : value.get_ref<Document::object_t&>()) {
        if (!read(reader, item, out[key])) {
            reader.enterMember(key);
            return false;
        }
    }
    return true;
}

template <Record R>
bool read(Reader& reader, Document& value, std::optional<R>& out) {
    if (value.is_null()) return true;
    return read(reader, value, out.emplace());
}

// Hands a member to the field whose key it names; unknown keys are skipped,
// or kept as they are by a record that keeps them.
template <class R, class... Members>
bool readMember(Reader& reader, std::string_view key, Document& value, R& out, const std::tuple<Members...>& members) {
    bool ok = true;
    auto matches = [&](const auto& m) {
        if (key != m.key) return false;
        ok = read(reader, value, out.*(m.field));
        return true;
    };
    bool known = std::apply([&](const auto&... m) { return (matches(m) || ...); }, members);
    if constexpr (KeepsUnknown<R>) {
        if (!known) out.Unknown[std::string(key)] = value.dump();
    }
    if (!ok) reader.enterMember(key);
    return ok;
}

template <Record R>
bool read(Reader& reader, Document& value, R& out) {
    if (value.is_null()) return true;
    if (!value.is_object()) return reader.typeMismatch(value, "object");
    for (auto& [key, item] : value.get_ref<Document::object_t&>()) {
        if (!readMember(reader, key, item, out, Schema<R>::members)) return false;
    }
    return true;
}

// ---- writing ----

inline bool isEmpty(const std::string& value) { return value.empty(); }
inline bool isEmpty(bool value) { return !value; }
inline bool isEmpty(std::int64_t value) { return value == 0; }
template <class T>
bool isEmpty(const std::vector<T>& value) {
    return value.empty();
}
template <class K, class T>
bool isEmpty(const std::map<K, T>& value) {
    return value.empty();
}
template <class T>
bool isEmpty(const std::optional<T>& value) {
    return !value.has_value();
}

inline Output write(const std::string& value) { return value; }
inline Output write(bool value) { return value; }
inline Output write(std::int64_t value) { return value; }
inline Output write(const Timestamp& value) { return FormatTimestamp(value); }

template <Record R>
Output write(const R& value);

// A list or map inside a record is written as null when it is empty.
template <class T>
Output write(const std::vector<T>& value) {
    if (value.empty()) return nullptr;
    Output array = Output::array();
    for (const auto& item : value) array.push_back(write(item));
    return array;
}

template <class T>
Output write(const std::map<std::string, T>& value) {
    if (value.empty()) return nullptr;
    // std::map<std::string> already iterates in byte order.
    Output object = Output::object();
    auto& members = object.get_ref<Output::object_t&>();
    for (const auto& [key, item] : value) members.emplace_back(key, write(item));
    return object;
}

// Integer keys are written in byte order of their decimal names ("128" before "64").
inline Output write(const IconMap& value) {
    if (value.empty()) return nullptr;
    std::vector<std::pair<std::string, const std::string*>> entries;
    entries.reserve(value.size());
    for (const auto& [size, url] : value) entries.emplace_back(std::to_string(size), &url);
    std::ranges::sort(entries, {}, &decltype(entries)::value_type::first);
    Output object = Output::object();
    auto& members = object.get_ref<Output::object_t&>();
    for (auto& [key, url] : entries) members.emplace_back(std::move(key), *url);
    return object;
}

template <Record R>
Output write(const std::optional<R>& value) {
    if (!value) return nullptr;
    return write(*value);
}

template <Record R>
Output write(const R& value) {
    Output object = Output::object();
    // Keys of a schema are distinct, so members are appended without a lookup.
    auto& members = object.get_ref<Output::object_t&>();
    std::apply(
        [&](const auto&... m) {
            auto add = [&](const auto& member) {
                const auto& field = value.*(member.field);
                if constexpr (std::remove_cvref_t<decltype(member)>::omitEmpty) {
                    if (isEmpty(field)) return;
                }
                members.emplace_back(std::string(member.key), write(field));
            };
            (add(m), ...);
        },
        Schema<R>::members);
    if constexpr (KeepsUnknown<R>) {
        for (const auto& [key, text] : value.Unknown) {
            // Only read text gets here, so it parses; anything else is left out.
            Output kept = Output::parse(text, nullptr, false);
            if (!kept.is_discarded()) members.emplace_back(key, std::move(kept));
        }
    }
    return object;
}

}  // namespace store::json
