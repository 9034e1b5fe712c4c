#include "ui/rules/text_rules.hpp"

#include <glib.h>
#include <glib/gi18n.h>

#include <cstdarg>

#include "ui/rules/backend_traits.hpp"

namespace store::ui {

namespace {

std::string asciiLower(std::string_view text) {
    std::string out(text);
    // Changes A to Z only; bytes of multi-byte characters pass through untouched.
    for (char& c : out) c = g_ascii_tolower(c);
    return out;
}

}  // namespace

std::string nixSetHeading(std::string_view id) {
    constexpr std::string_view marker = "packages.";
    // Lower-casing ASCII keeps byte positions, so they carry over to the ID.
    auto at = asciiLower(id).find(marker);
    // Needs text on both sides of the marker. In "python3Packages.requests" it is found at 7,
    // which leaves "python3" before it and "requests" after it.
    if (at == std::string::npos || at == 0 || at + marker.size() == id.size()) return "";
    std::string_view set = id.substr(0, at);
    std::string_view rest = id.substr(at + marker.size());
    std::string restLower = asciiLower(rest);
    if (restLower == "full" || restLower == "default") return std::string(set);
    return std::string(set) + "-" + std::string(rest);
}

namespace {

// A package and a listed hit name these members alike.
template <class Hit>
std::string headingOf(const Hit& hit) {
    if (backendTraits(hit.Backend).packageSets) {
        if (auto heading = nixSetHeading(hit.ID); !heading.empty()) return heading;
    }
    for (const std::string* candidate : {&hit.Name, &hit.AppID}) {
        if (!candidate->empty()) return *candidate;
    }
    return hit.ID;
}

template <class Hit>
std::string summaryOf(const Hit& hit) {
    // A summary is plain text, shown as sent, as the app's page shows it; only
    // the description is markup.
    if (!hit.Summary.empty()) return trimToFirstLine(hit.Summary, 120);
    return trimToFirstLine(sanitizeMarkup(hit.Description), 120);
}

}  // namespace

std::string rowHeading(const Package& package) {
    return headingOf(package);
}

std::string rowHeading(const ListedHit& hit) {
    return headingOf(hit);
}

std::string cardSummary(const SearchResult& result) {
    return summaryOf(result);
}

std::string cardSummary(const ListedHit& hit) {
    return summaryOf(hit);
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
            // Inside a tag only ">" matters; a second "<" is swallowed, so "<a<b>c" gives "c".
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
    // Translators: a size under one KiB; "B" is the symbol of the byte.
    if (bytes < 1024) return printfText(_("%d B"), static_cast<int>(bytes));
    // GLib writes the number after LC_NUMERIC and names the unit; joined here
    // with a plain space, as every other text of the store is spaced.
    auto size = static_cast<guint64>(bytes);
    gchar* value = g_format_size_full(size, static_cast<GFormatSizeFlags>(G_FORMAT_SIZE_IEC_UNITS |
                                                                          G_FORMAT_SIZE_ONLY_VALUE));
    gchar* unit = g_format_size_full(size, static_cast<GFormatSizeFlags>(G_FORMAT_SIZE_IEC_UNITS |
                                                                         G_FORMAT_SIZE_ONLY_UNIT));
    // Translators: a size, its number ("1.5") and then its unit ("KiB").
    std::string text = printfText(C_("size", "%1$s %2$s"), value, unit);
    g_free(value);
    g_free(unit);
    return text;
}

std::string formatDay(int year, int month, int day, const char* pattern) {
    GDateTime* date = g_date_time_new_utc(year, month, day, 0, 0, 0);
    if (date == nullptr) return "";
    gchar* formatted = g_date_time_format(date, pattern);
    g_date_time_unref(date);
    std::string text = formatted != nullptr ? formatted : "";
    g_free(formatted);
    return text;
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
    // A translation whose placeholders do not fill gives its text unfilled.
    std::string text = filled != nullptr ? filled : format;
    g_free(filled);
    return text;
}

}  // namespace store::ui
