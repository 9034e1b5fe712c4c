#pragma once

// Text rules shared by the pages: package headings, card summaries, sizes,
// and filling a translated text. No GTK: tested without a display.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "storeapi/records.hpp"
#include "ui/rules/listing_rules.hpp"

namespace store::ui {

// The heading of a package: for a backend of package sets (nix) its set
// heading when it has one, else its name, application ID or ID, whichever is
// first non-empty.
std::string rowHeading(const Package& package);
std::string rowHeading(const ListedHit& hit);

// "python3Packages.requests" → "python3-requests", "kdePackages.default" → "kde";
// empty when the ID has no set prefix.
std::string nixSetHeading(std::string_view id);

// The summary of a hit as sent (else its description without tags), on one
// line of at most 120 bytes: "Paint & sketch <quickly>" stays as it is.
std::string cardSummary(const SearchResult& result);
std::string cardSummary(const ListedHit& hit);

// The first line of text, trimmed of spaces and tabs, cut to limit bytes with
// "…" appended; a cut never splits a UTF-8 character.
std::string trimToFirstLine(std::string_view text, std::size_t limit);

// The text with every <…> span and stray ">" removed; an unclosed "<" ends it.
std::string sanitizeMarkup(std::string_view text);

// "1023 B", "1.5 KiB", "1.0 GiB", with the locale's decimal separator and
// unit names ("1,5 KiB" in German).
std::string formatSize(std::int64_t bytes);

// A calendar day written with a translated g_date_time_format() pattern, so
// that the order follows the translation and month names the locale:
// formatDay(2024, 3, 5, _("%b %-d, %Y")) gives "Mar 5, 2024" in English.
// Empty for a day that does not exist or a pattern that does not format.
std::string formatDay(int year, int month, int day, const char* pattern);

// Who an install in the scope is for: "all users" or "this user".
std::string scopeAudience(std::string_view scope);

// Facts about one thing on one line, in the order given: factLine("flatpak",
// "all users") gives "flatpak · all users". A translation may change the
// separator or the order.
std::string factLine(const std::string& first, const std::string& second);
std::string factLine(const std::string& first, const std::string& second, const std::string& third);

// A translated format string filled as printf fills it, so that a
// translation may take its values in another order ("%2$s … %1$s"):
// printfText(_("Install %s?"), "Paint") gives "Install Paint?". The compiler
// checks the values against the English text.
[[gnu::format(printf, 1, 2)]] std::string printfText(const char* format, ...);

}  // namespace store::ui
