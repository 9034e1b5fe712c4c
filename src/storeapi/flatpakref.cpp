/*
 * Reads the key=value text of a .flatpakref into a FlatpakRef. ParseFlatpakRef cuts off one line
 * at a time, tracks whether it is inside the [Flatpak Ref] group, and passes trimmed pairs to
 * assign, which stores the keys it knows. Name is the one required key, and Title falls back to
 * part of it.
 */
#include "storeapi/flatpakref.hpp"

#include <algorithm>
#include <cstddef>

namespace store {
namespace {

// The longest line read, its line end included.
constexpr std::size_t MaxLineBytes = 65536;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Also removes the '\r' that CRLF files leave before the newline.
std::string_view trim(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, {}, asciiLower, asciiLower);
}

// Unknown keys are dropped, and a repeated key overwrites the earlier value.
void assign(FlatpakRef& ref, std::string_view key, std::string_view value) {
    if (equalsIgnoringCase(key, "url")) {
        ref.URL = value;
    } else if (equalsIgnoringCase(key, "name")) {
        ref.Name = value;
    } else if (equalsIgnoringCase(key, "title")) {
        ref.Title = value;
    } else if (equalsIgnoringCase(key, "branch")) {
        ref.Branch = value;
    } else if (equalsIgnoringCase(key, "isruntime")) {
        ref.IsRuntime = equalsIgnoringCase(value, "true");
    } else if (equalsIgnoringCase(key, "suggestremotename")) {
        ref.SuggestRemoteName = value;
    }
}

}  // namespace

Result<FlatpakRef> ParseFlatpakRef(std::string_view text) {
    FlatpakRef ref;
    bool inGroup = false;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::size_t length = end == std::string_view::npos ? text.size() : end + 1;
        if (length > MaxLineBytes) return std::unexpected(Error::wrap("read flatpakref", Error("line too long")));
        std::string_view line = trim(text.substr(0, length));
        text.remove_prefix(length);

        if (line.empty() || line.starts_with('#') || line.starts_with(';')) continue;
        if (line.starts_with('[') && line.ends_with(']')) {
            // Any other group header turns reading off until this one returns.
            inGroup = equalsIgnoringCase(line, "[Flatpak Ref]");
            continue;
        }
        if (!inGroup) continue;
        // Only the first '=' splits, so "Title=a=b" gives the value "a=b".
        std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        assign(ref, trim(line.substr(0, equals)), trim(line.substr(equals + 1)));
    }

    if (ref.Name.empty()) return fail("not a valid flatpakref: missing [Flatpak Ref] Name");
    if (ref.Title.empty()) {
        ref.Title = ref.Name;
        // "org.example.App" gives "App"; "App." ends in its dot (3 + 1 is not below 4) and stays
        // whole.
        if (std::size_t dot = ref.Name.rfind('.'); dot != std::string::npos && dot + 1 < ref.Name.size()) {
            ref.Title = ref.Name.substr(dot + 1);
        }
    }
    return ref;
}

}  // namespace store
