#include "ui/rules/text_rules.hpp"

#include <glib.h>
#include <glib/gi18n.h>

#include <cstdarg>
#include <format>

#include "ui/rules/backend_traits.hpp"

namespace store::ui {

namespace {

std::string asciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = g_ascii_tolower(c);
    return out;
}

}  // namespace

std::string nixSetHeading(std::string_view id) {
    constexpr std::string_view marker = "packages.";
    // Lower-casing ASCII keeps byte positions, so they carry over to the ID.
    auto at = asciiLower(id).find(marker);
    if (at == std::string::npos || at == 0 || at + marker.size() == id.size()) return "";
    std::string_view set = id.substr(0, at);
    std::string_view rest = id.substr(at + marker.size());
    std::string restLower = asciiLower(rest);
    if (restLower == "full" || restLower == "default") return std::string(set);
    return std::string(set) + "-" + std::string(rest);
}

std::string rowHeading(const Package& package) {
    if (backendTraits(package.Backend).packageSets) {
        if (auto heading = nixSetHeading(package.ID); !heading.empty()) return heading;
    }
    for (const std::string* candidate : {&package.Name, &package.AppID}) {
        if (!candidate->empty()) return *candidate;
    }
    return package.ID;
}

std::string cardSummary(const SearchResult& result) {
    // A summary is plain text, shown as sent, as the app's page shows it; only
    // the description is markup.
    if (!result.Summary.empty()) return trimToFirstLine(result.Summary, 120);
    return trimToFirstLine(sanitizeMarkup(result.Description), 120);
}

std::string trimToFirstLine(std::string_view text, std::size_t limit) {
    text = text.substr(0, text.find_first_of("\r\n"));
    auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return "";
    text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    if (text.size() <= limit) return std::string(text);
    // Back off to the start of a character cut in half.
    std::size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text.substr(0, cut)) + "…";
}

std::string sanitizeMarkup(std::string_view text) {
    if (text.find_first_of("<>") == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size());
    bool inTag = false;
    for (char c : text) {
        if (inTag) {
            inTag = c != '>';
        } else if (c == '<') {
            inTag = true;
        } else if (c != '>') {
            out += c;
        }
    }
    return out;
}

std::string formatSize(std::int64_t bytes) {
    if (bytes < 1024) return std::format("{} B", bytes);
    std::int64_t divisor = 1024;
    int unit = 0;
    for (std::int64_t q = bytes / 1024; q >= 1024; q /= 1024) {
        divisor *= 1024;
        ++unit;
    }
    return std::format("{:.1f} {}iB", static_cast<double>(bytes) / static_cast<double>(divisor), "KMGTPE"[unit]);
}

std::string scopeAudience(std::string_view scope) {
    return scope == "system" ? _("all users") : _("this user");
}

std::string factLine(const std::string& first, const std::string& second) {
    // Translators: two facts about one thing on one line ("flatpak · all users").
    return printfText(C_("facts on one line", "%1$s · %2$s"), first.c_str(), second.c_str());
}

std::string factLine(const std::string& first, const std::string& second, const std::string& third) {
    // Translators: three facts about one thing on one line ("flatpak · 1.0 → 2.0 · all users").
    return printfText(C_("facts on one line", "%1$s · %2$s · %3$s"), first.c_str(), second.c_str(), third.c_str());
}

std::string printfText(const char* format, ...) {
    va_list values;
    va_start(values, format);
    gchar* filled = g_strdup_vprintf(format, values);
    va_end(values);
    std::string text = filled;
    g_free(filled);
    return text;
}

}  // namespace store::ui
