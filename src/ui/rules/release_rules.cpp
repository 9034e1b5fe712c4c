/*
 * Reads release dates in several written forms or as Unix seconds, words them as a day or an age,
 * and reduces marked-up notes to short plain text. Both date texts go through parseReleaseDate,
 * which tries the written forms before the number; the calendar day serves formatReleaseDate and
 * the instant serves relativeReleaseDate. Unreadable dates come out as empty text rather than an
 * error. For notes the order of steps counts: line breaks are taken from tags, then tags are
 * removed, then references decoded, then lines tidied and the length cut.
 */
#include "ui/rules/release_rules.hpp"

#include <glib.h>
#include <glib/gi18n.h>

#include <charconv>
#include <vector>

#include "ui/rules/text_rules.hpp"

namespace store::ui {

namespace {

// In bytes, before the "…" is added; that takes three more in UTF-8, so a cut text can reach 603.
constexpr std::size_t NotesLimit = 600;

// Takes the date-time over; empty when it is null.
std::optional<ReleaseDate> fromDateTime(GDateTime* time) {
    if (time == nullptr) return std::nullopt;
    // Year, month and day are read in the date-time's own zone, and before the reference is given
    // up below.
    ReleaseDate date{.unix = g_date_time_to_unix(time),
                     .year = g_date_time_get_year(time),
                     .month = g_date_time_get_month(time),
                     .day = g_date_time_get_day_of_month(time)};
    g_date_time_unref(time);
    return date;
}

// n decimal digits of text at position at.
bool digitsAt(std::string_view text, std::size_t at, std::size_t n, int& value) {
    // Checked before any character is read, so callers may ask for positions past the end. value
    // changes only on success.
    if (at + n > text.size()) return false;
    for (std::size_t i = at; i < at + n; ++i) {
        if (!g_ascii_isdigit(text[i])) return false;
    }
    std::from_chars(text.data() + at, text.data() + at + n, value);
    return true;
}

// The date forms, in their order; a zone only after the letter T.
std::optional<std::optional<ReleaseDate>> parseDateForms(std::string_view text) {
    // The outer optional says whether the text has a date form at all, the inner one whether such
    // a date exists. Fields not given stay 0, so a bare date means midnight UTC.
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The order of the tests guards the indexing: the size is known to be at least 10 before
    // positions 4 and 7 are read.
    if (!digitsAt(text, 0, 4, year) || text.size() < 10 || text[4] != '-' || !digitsAt(text, 5, 2, month) ||
        text[7] != '-' || !digitsAt(text, 8, 2, day)) {
        return std::nullopt;
    }
    std::string zoneText;
    if (text.size() > 10) {
        char separator = text[10];
        if ((separator != 'T' && separator != ' ') || !digitsAt(text, 11, 2, hour) || text.size() < 19 ||
            text[13] != ':' || !digitsAt(text, 14, 2, minute) || text[16] != ':' || !digitsAt(text, 17, 2, second)) {
            return std::nullopt;
        }
        std::size_t at = 19;
        if (at < text.size() && text[at] == '.') {
            // first marks the place after the point, so "10:00:00." without digits is refused. The
            // fraction is skipped and does not enter the instant.
            std::size_t first = ++at;
            while (at < text.size() && g_ascii_isdigit(text[at])) ++at;
            if (at == first) return std::nullopt;
        }
        std::string_view zone = text.substr(at);
        int zoneHours = 0, zoneMinutes = 0;
        bool offset = zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && digitsAt(zone, 1, 2, zoneHours) &&
                      zone[3] == ':' && digitsAt(zone, 4, 2, zoneMinutes);
        // "2024-03-05 10:00:00Z" fails here because a space, not T, stands before the time.
        if (!zone.empty() && (separator != 'T' || (zone != "Z" && !offset))) return std::nullopt;
        // "Z" leaves zoneText empty, which selects UTC below just as no zone does.
        if (offset) zoneText = zone;
    }
    GTimeZone* tz = zoneText.empty() ? g_time_zone_new_utc() : g_time_zone_new_identifier(zoneText.c_str());
    // The form matched but the zone did not, so the inner optional is empty and the text is not
    // tried as a number afterwards.
    if (tz == nullptr) return std::optional<ReleaseDate>{};
    // Gives null for a day that does not exist, such as 2024-02-30, which fromDateTime turns into
    // no date. The date-time holds its own reference to the zone, so tz can be released at once.
    GDateTime* time = g_date_time_new(tz, year, month, day, hour, minute, second);
    g_time_zone_unref(tz);
    return fromDateTime(time);
}

}  // namespace

std::optional<ReleaseDate> parseReleaseDate(std::string_view text) {
    if (text.empty()) return std::nullopt;
    // Returns even an empty inner date. "1709632800" has a digit where the first dash belongs, so
    // it falls through to the number below.
    if (auto date = parseDateForms(text)) return *date;
    std::int64_t seconds = 0;
    // std::from_chars takes a leading minus but no plus, so a plus is stepped over.
    const char* first = text.data() + (text.front() == '+' ? 1 : 0);
    const char* last = text.data() + text.size();
    auto [end, error] = std::from_chars(first, last, seconds);
    // Demands that the number reach the end of the text: "1709632800s" gives nothing, and neither
    // does a lone "+".
    if (error != std::errc() || end != last || first == last) return std::nullopt;
    // Out of the calendar's range gives no time rather than a failure.
    return fromDateTime(g_date_time_new_from_unix_local(seconds));
}

std::string formatReleaseDate(std::string_view text) {
    auto date = parseReleaseDate(text);
    if (!date) return "";
    // Translators: a release date as g_date_time_format() writes it: %b the month's short
    // name, %-d the day without a leading zero, %Y the year ("Mar 5, 2024"). Write them in
    // your language's order ("%-d. %b %Y").
    return formatDay(date->year, date->month, date->day, _("%b %-d, %Y"));
}

std::string plural(std::int64_t count, std::string_view unit) {
    // Done before the conversion to unsigned, where a negative count would become huge and pick
    // the wrong plural form.
    if (count <= 0) count = 1;
    const char* format = nullptr;
    auto n = static_cast<unsigned long>(count);
    if (unit == "day") {
        // Translators: how long ago an app's release came out.
        format = ngettext("%ld day ago", "%ld days ago", n);
    } else if (unit == "month") {
        // Translators: how long ago an app's release came out; a month counts 30 days.
        format = ngettext("%ld month ago", "%ld months ago", n);
    } else {
        // Translators: how long ago an app's release came out; a year counts 365 days.
        format = ngettext("%ld year ago", "%ld years ago", n);
    }
    gchar* text = g_strdup_printf(format, static_cast<long>(count));
    std::string out(text);
    g_free(text);
    return out;
}

// Ages are cut down, not rounded: 71 hours read as 2 days, 59 days as 1 month, 364 days as 12
// months and 729 days as 1 year.
std::string relativeReleaseDate(std::string_view text, std::int64_t now) {
    auto date = parseReleaseDate(text);
    if (!date) return "";
    std::int64_t elapsed = now - date->unix;
    // A date still to come has no age, so its day is shown instead.
    if (elapsed < 0) return formatReleaseDate(text);
    double hours = static_cast<double>(elapsed) / 3600.0;
    if (hours < 48) return _("yesterday");
    double days = hours / 24.0;
    if (days < 30) return plural(static_cast<std::int64_t>(days), "day");
    if (days < 365) return plural(static_cast<std::int64_t>(days / 30), "month");
    return plural(static_cast<std::int64_t>(days / 365), "year");
}

// One pass from left to right, and decoded text is not looked at again: "&amp;lt;" becomes "&lt;",
// not "<". Names are matched in exact case.
std::string decodeCharacterReferences(std::string_view text) {
    static const std::pair<std::string_view, std::string_view> named[] = {
        {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", "\u00a0"},
    };
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t amp = text.find('&', at);
        if (amp == std::string_view::npos) break;
        out.append(text.substr(at, amp - at));
        std::size_t semi = text.find(';', amp + 1);
        // References are short; a far semicolon belongs to other text.
        if (semi == std::string_view::npos || semi - amp > 10) {
            out += '&';
            at = amp + 1;
            continue;
        }
        std::string_view name = text.substr(amp + 1, semi - amp - 1);
        std::string decoded;
        // The length test makes name[1] readable; a bare "&#;" goes on to the named table, matches
        // nothing and stays as written.
        if (name.size() > 1 && name[0] == '#') {
            bool hex = name[1] == 'x' || name[1] == 'X';
            std::string_view digits = name.substr(hex ? 2 : 1);
            std::uint32_t code = 0;
            auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
            // The whole run must be digits of the chosen base. Zero would put a NUL into the text,
            // and g_unichar_validate refuses surrogates and values above 0x10FFFF.
            if (error == std::errc() && end == digits.data() + digits.size() && !digits.empty() && code != 0 &&
                g_unichar_validate(code)) {
                // Six bytes is the most g_unichar_to_utf8 writes; it adds no terminator, so its
                // returned length is used.
                char buffer[6];
                decoded.assign(buffer, static_cast<std::size_t>(g_unichar_to_utf8(code, buffer)));
            }
        } else {
            for (const auto& [key, value] : named) {
                if (name == key) decoded = value;
            }
        }
        // Only the "&" is passed on and the search resumes right behind it. In "a & b &amp; c" the
        // first "&" pairs with the semicolon of the second and names nothing, yet the second is
        // still found and decoded.
        if (decoded.empty()) {
            out += '&';
            at = amp + 1;
        } else {
            out += decoded;
            at = semi + 1;
        }
    }
    if (at < text.size()) out.append(text.substr(at));
    return out;
}

std::string releaseNotes(std::string_view notes) {
    std::string text(notes);
    auto replaceAll = [&text](std::string_view from, std::string_view to) {
        // Resumes behind the inserted text, so a replacement is never searched again.
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
            text.replace(at, from.size(), to);
        }
    };
    // Has to come before sanitizeMarkup, which drops the tags without leaving a break. Only these
    // exact spellings start a line; a tag with attributes is simply removed.
    replaceAll("<li>", "\n\u2022 ");
    replaceAll("<p>", "\n");
    // Tags first, so a decoded "&lt;" stays text.
    text = decodeCharacterReferences(sanitizeMarkup(text));

    std::string out;
    std::size_t start = 0;
    // start may equal the size, which makes one last empty line that is skipped; end + 1 then
    // passes the size and ends the loop.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        auto first = line.find_first_not_of(" \t\r\f\v");
        if (first != std::string_view::npos) {
            line = line.substr(first, line.find_last_not_of(" \t\r\f\v") - first + 1);
            if (!out.empty()) out += '\n';
            out += line;
        }
        start = end + 1;
    }
    if (out.size() <= NotesLimit) return out;
    // Steps back over UTF-8 continuation bytes (10xxxxxx). A "•" in bytes 599 to 601 has its
    // middle at 600, so the cut moves to 599 and the bullet goes as a whole.
    std::size_t cut = NotesLimit;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    return out.substr(0, cut) + "…";
}

}  // namespace store::ui
