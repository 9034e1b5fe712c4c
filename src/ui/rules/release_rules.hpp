#pragma once

// Release dates and notes as the app page tells them. No GTK: tested without
// a display.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace store::ui {

// A release date: its instant, and its calendar day in its own zone.
struct ReleaseDate {
    std::int64_t unix = 0;
    int year = 0;
    int month = 0;
    int day = 0;
};

// "2024-03-05", "2024-03-05T10:00:00Z", "2024-03-05T10:00:00+02:00",
// "2024-03-05T10:00:00", "2024-03-05 10:00:00" (fractional seconds allowed;
// without a zone UTC), else a Unix time in seconds ("1709632800", local
// zone). Empty text, anything else and dates out of range give nothing.
std::optional<ReleaseDate> parseReleaseDate(std::string_view text);

// "Mar 5, 2024"; empty when the text is no date.
std::string formatReleaseDate(std::string_view text);

// How long ago the release was at now (Unix seconds): "yesterday" up to 48
// hours, then "3 days ago", "2 months ago" (30 days), "1 year ago" (365
// days); a future date reads as formatReleaseDate, no date as "".
std::string relativeReleaseDate(std::string_view text, std::int64_t now);

// "1 day ago", "3 days ago"; counts below 1 read as 1. unit is "day",
// "month" or "year".
std::string plural(std::int64_t count, std::string_view unit);

// Release notes as plain lines: "<p>Fixes</p><ul><li>One</li></ul>" →
// "Fixes\n• One". Tags go, character references ("&amp;") are decoded,
// blank lines dropped; over 600 bytes the text is cut at a character
// boundary and "…" appended.
std::string releaseNotes(std::string_view notes);

// "&amp;" → "&", "&#8226;" → "•"; unknown or broken references stay as written.
std::string decodeCharacterReferences(std::string_view text);

}  // namespace store::ui
