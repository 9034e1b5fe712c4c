/*
 * Turns the date and notes of a release into display text. Both date formatters start from
 * parseReleaseDate, which accepts a plain date, a date with time, or Unix seconds, and they return
 * an empty string when it yields nothing. Ages are counted from the Unix time, while calendar
 * dates use the year, month and day of the zone the date was read in. Notes pass through tag
 * replacement, sanitizeMarkup, reference decoding, line clean-up and a length cut, in that order.
 */
#include "ui/release_rules.hpp"

#include <glib.h>
#include <glib/gi18n.h>

#include <charconv>
#include <format>
#include <regex>
#include <vector>

#include "ui/text_rules.hpp"

namespace store::ui {

namespace {

// Counted in bytes of UTF-8, not characters; the ellipsis added after a cut comes on top.
constexpr std::size_t NotesLimit = 600;

// Takes the date-time over; empty when it is null.
std::optional<ReleaseDate> fromDateTime(GDateTime* time) {
    // GLib gives null for impossible dates such as 2024-02-30, so callers pass its result here
    // unchecked.
    if (time == nullptr) return std::nullopt;
    ReleaseDate date{.unix = g_date_time_to_unix(time),
                     .year = g_date_time_get_year(time),
                     .month = g_date_time_get_month(time),
                     .day = g_date_time_get_day_of_month(time)};
    g_date_time_unref(time);
    return date;
}

// Consumes the zone; the date-time keeps its own reference. Fits only the date-only pattern: its
// groups 4 to 6 don't exist, count as unmatched and give midnight, whereas in the longer pattern
// group 4 is the separator and std::stoi would throw on it.
GDateTime* fromParts(GTimeZone* zone, const std::smatch& m) {
    auto number = [&m](int i) { return m[i].matched ? std::stoi(m[i].str()) : 0; };
    GDateTime* time = g_date_time_new(zone, number(1), number(2), number(3), number(4), number(5), number(6));
    g_time_zone_unref(zone);
    return time;
}

}  // namespace

std::optional<ReleaseDate> parseReleaseDate(std::string_view view) {
    if (view.empty()) return std::nullopt;
    static const std::regex dateOnly(R"((\d{4})-(\d{2})-(\d{2}))");
    // Groups: date, time, fraction, zone.
    static const std::regex dateTime(
        R"((\d{4})-(\d{2})-(\d{2})([T ])(\d{2}):(\d{2}):(\d{2})(\.\d+)?(Z|[+-]\d{2}:\d{2})?)");
    // The match results point into this string, so it must outlive them; a temporary would not do.
    std::string text(view);
    std::smatch m;
    if (std::regex_match(text, m, dateOnly)) return fromDateTime(fromParts(g_time_zone_new_utc(), m));
    if (std::regex_match(text, m, dateTime)) {
        bool spaced = m[4].str() == " ";
        // A zone is accepted only after the "T" form. Without a zone both forms are read as UTC,
        // and a fraction is matched but dropped.
        if (spaced && m[9].matched) return std::nullopt;
        GTimeZone* zone = g_time_zone_new_utc();
        if (m[9].matched && m[9].str() != "Z") {
            g_time_zone_unref(zone);
            zone = g_time_zone_new_identifier(m[9].str().c_str());
            if (zone == nullptr) return std::nullopt;
        }
        GDateTime* time = g_date_time_new(zone, std::stoi(m[1].str()), std::stoi(m[2].str()), std::stoi(m[3].str()),
                                          std::stoi(m[5].str()), std::stoi(m[6].str()), std::stoi(m[7].str()));
        g_time_zone_unref(zone);
        return fromDateTime(time);
    }
    // Neither pattern fits, so the whole text must be a number of Unix seconds. std::from_chars
    // takes no leading plus, hence the skip; "12abc" fails because parsing ends before the last
    // character.
    std::int64_t seconds = 0;
    const char* first = text.data() + (text.front() == '+' ? 1 : 0);
    const char* last = text.data() + text.size();
    auto [end, error] = std::from_chars(first, last, seconds);
    if (error != std::errc() || end != last || first == last) return std::nullopt;
    // Out of the calendar's range gives no time rather than a failure.
    return fromDateTime(g_date_time_new_from_unix_local(seconds));
}

std::string formatReleaseDate(std::string_view text) {
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    auto date = parseReleaseDate(text);
    if (!date) return "";
    // GLib months run from 1 to 12, hence the shift: "2024-03-05" gives "Mar 5, 2024".
    return std::format("{} {}, {:04}", months[date->month - 1], date->day, date->year);
}

// Any unit other than "day" and "month" counts as years. The formats stand as whole literals in
// the ngettext calls so that translators get complete phrases and each language can choose its
// plural form.
std::string plural(std::int64_t count, std::string_view unit) {
    if (count <= 0) count = 1;
    const char* format = nullptr;
    auto n = static_cast<unsigned long>(count);
    if (unit == "day") {
        format = ngettext("%ld day ago", "%ld days ago", n);
    } else if (unit == "month") {
        format = ngettext("%ld month ago", "%ld months ago", n);
    } else {
        format = ngettext("%ld year ago", "%ld years ago", n);
    }
    gchar* text = g_strdup_printf(format, static_cast<long>(count));
    std::string out(text);
    g_free(text);
    return out;
}

// Takes now in Unix seconds. A date still to come is shown as a calendar date instead of an age.
std::string relativeReleaseDate(std::string_view text, std::int64_t now) {
    auto date = parseReleaseDate(text);
    if (!date) return "";
    std::int64_t elapsed = now - date->unix;
    if (elapsed < 0) return formatReleaseDate(text);
    double hours = static_cast<double>(elapsed) / 3600.0;
    // Covers every age under two days, so the day count below starts at 2.
    if (hours < 48) return _("yesterday");
    double days = hours / 24.0;
    if (days < 30) return plural(static_cast<std::int64_t>(days), "day");
    // Months are 30 days and fractions are dropped: 45 days give 1 month, 364 give 12, and 365
    // move on to 1 year.
    if (days < 365) return plural(static_cast<std::int64_t>(days / 30), "month");
    return plural(static_cast<std::int64_t>(days / 365), "year");
}

// Works in one pass and never rescans what it decoded, so "&amp;lt;" becomes "&lt;" and not "<".
// Unknown or malformed references stay as written.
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
        // Stays empty when the reference isn't understood; no valid reference decodes to nothing,
        // so emptiness can serve as the failure sign.
        std::string decoded;
        if (name.size() > 1 && name[0] == '#') {
            bool hex = name[1] == 'x' || name[1] == 'X';
            std::string_view digits = name.substr(hex ? 2 : 1);
            std::uint32_t code = 0;
            auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
            // The digits must be used up completely, and zero, surrogates and values above
            // U+10FFFF are refused. "&#x41;" parses "41" as hex 65 and gives "A".
            if (error == std::errc() && end == digits.data() + digits.size() && !digits.empty() && code != 0 &&
                g_unichar_validate(code)) {
                // g_unichar_to_utf8 may need six bytes and writes no terminator, so the returned
                // length is used.
                char buffer[6];
                decoded.assign(buffer, static_cast<std::size_t>(g_unichar_to_utf8(code, buffer)));
            }
        } else {
            for (const auto& [key, value] : named) {
                if (name == key) decoded = value;
            }
        }
        if (decoded.empty()) {
            // Only the ampersand is consumed, so a reference inside the skipped stretch is still
            // found: in "a & b &lt;" the first ampersand stays and "&lt;" decodes.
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
        // The search resumes behind the inserted text, so a replacement is never searched again.
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
            text.replace(at, from.size(), to);
        }
    };
    replaceAll("<li>", "\n\u2022 ");
    replaceAll("<p>", "\n");
    // Tags first, so a decoded "&lt;" stays text.
    text = decodeCharacterReferences(sanitizeMarkup(text));

    std::string out;
    std::size_t start = 0;
    // With "<=" a final empty line is visited too, and the loop ends once start passes the size.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        auto first = line.find_first_not_of(" \t\r\f\v");
        // Blank lines are dropped, and breaks go only between kept lines, so the result neither
        // starts nor ends with one.
        if (first != std::string_view::npos) {
            line = line.substr(first, line.find_last_not_of(" \t\r\f\v") - first + 1);
            if (!out.empty()) out += '\n';
            out += line;
        }
        start = end + 1;
    }
    if (out.size() <= NotesLimit) return out;
    // Steps back while the first byte cut off continues a character. If a two-byte character fills
    // bytes 599 and 600, the cut moves to 599 and drops it whole.
    std::size_t cut = NotesLimit;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    return out.substr(0, cut) + "…";
}

}  // namespace store::ui
