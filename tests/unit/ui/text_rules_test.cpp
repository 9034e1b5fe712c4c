#include <gtest/gtest.h>

#include "ui/rules/scopes.hpp"
#include "ui/rules/text_rules.hpp"

namespace store::ui {
namespace {

TEST(TextRules, FormatSize) {
    struct Case {
        std::int64_t bytes;
        const char* text;
    };
    // The unit is picked before rounding: 1048575 is below 1024 * 1024, so it stays in KiB, and
    // 1023.999 rounds to "1024.0". Negative counts stay in plain bytes.
    const Case cases[] = {
        {-5, "-5 B"},           {0, "0 B"},
        {1023, "1023 B"},       {1024, "1.0 KiB"},
        {1536, "1.5 KiB"},      {1048575, "1024.0 KiB"},
        {1048576, "1.0 MiB"},   {1073741824, "1.0 GiB"},
        {INT64_MAX, "8.0 EiB"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatSize(c.bytes), c.text) << c.bytes;
}

TEST(TextRules, TrimToFirstLine) {
    // Sits exactly on the limit and must come back whole; one more byte brings the cut. The
    // ellipsis is added on top of the limit, not counted in it.
    const std::string exactly120(120, 'a');
    struct Case {
        std::string text;
        std::size_t limit;
        std::string expected;
    };
    const Case cases[] = {
        {"  two\twords  \nsecond line", 120, "two\twords"},
        {"first\rsecond", 120, "first"},
        {" \t ", 120, ""},
        {exactly120, 120, exactly120},
        {exactly120 + "b", 120, exactly120 + "…"},
        // "é" takes two bytes: a cut at byte 2 would split it, so it moves back.
        {"aéb", 2, "a…"},
        {"aéb", 3, "aé…"},
        {"\u00a0spaced\u00a0", 120, "\u00a0spaced\u00a0"},  // only spaces and tabs are trimmed
    };
    for (const auto& c : cases) EXPECT_EQ(trimToFirstLine(c.text, c.limit), c.expected) << c.text;
}

TEST(TextRules, SanitizeMarkup) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // A ">" goes even without a "<" before it, leaving both spaces around it. An unclosed "<"
    // drops the rest of the text, and entities stay undecoded.
    const Case cases[] = {
        {"no tags &amp; more", "no tags &amp; more"},
        {"<p>A <b>bold</b> word</p>", "A bold word"},
        {"left > right", "left  right"},
        {"cut <here and after", "cut "},
        {"<>", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(sanitizeMarkup(c.text), c.expected) << c.text;
}

TEST(TextRules, Headings) {
    struct Case {
        const char* id;
        const char* backend;
        const char* name;
        const char* appID;
        const char* expected;
    };
    // For nix, the set's name becomes a prefix, and "default" or "FULL" leaves the set name alone.
    // Elsewhere an empty Name gives way to AppID, and with both empty the ID is shown.
    const Case cases[] = {
        {"python3Packages.requests", "nix", "requests", "", "python3-requests"},
        {"kdePackages.default", "nix", "", "", "kde"},
        {"haskellPackages.FULL", "nix", "", "", "haskell"},
        {"packages.foo", "nix", "Foo", "", "Foo"},                        // marker at the start
        {"perlPackages.", "nix", "Perl", "", "Perl"},                     // nothing after the marker
        {"python3Packages.requests", "apt", "Requests", "", "Requests"},  // only nix has sets
        {"org.example.App", "flatpak", "", "org.example.App.Id", "org.example.App.Id"},
        {"bare-id", "apt", "", "", "bare-id"},
    };
    for (const auto& c : cases) {
        Package p;
        p.ID = c.id;
        p.Backend = c.backend;
        p.Name = c.name;
        p.AppID = c.appID;
        EXPECT_EQ(rowHeading(p), c.expected) << c.id;
    }
}

TEST(TextRules, CardSummaryFallsBackToTheDescription) {
    SearchResult hit;
    hit.Description = "<p>Draws <em>pictures</em></p>\nMore text";
    EXPECT_EQ(cardSummary(hit), "Draws pictures");
    // Description stays set from above, so this also shows that a filled Summary wins over it.
    hit.Summary = "  A painting program  ";
    EXPECT_EQ(cardSummary(hit), "A painting program");
    // A summary is plain text: what looks like a tag in it is shown, as on the app's page.
    hit.Summary = "Paint & sketch <quickly>";
    EXPECT_EQ(cardSummary(hit), "Paint & sketch <quickly>");
}

TEST(TextRules, PrintfTextFillsAsPrintfDoes) {
    EXPECT_EQ(printfText("Install %s?", "Paint"), "Install Paint?");
    EXPECT_EQ(printfText("%s", ""), "");
    // A value is taken as it is, a "%" in it and markup too.
    EXPECT_EQ(printfText("Installing %s...", "100% <b>Paint</b>"), "Installing 100% <b>Paint</b>...");
    EXPECT_EQ(printfText("\n\n%s", "• one\n• two"), "\n\n• one\n• two");
    EXPECT_EQ(printfText("Installing... %d%%", 42), "Installing... 42%");
    // A translation may take the values in another order than the English text.
    EXPECT_EQ(printfText("%2$s: %1$d", 3, "Updates"), "Updates: 3");
}

TEST(Scopes, OrderAndAudience) {
    EXPECT_LT(scopeOrder("user"), scopeOrder("system"));
    EXPECT_EQ(scopeAudience("system"), "all users");
    EXPECT_EQ(scopeAudience("user"), "this user");
    // An empty scope reads like "user", not "system".
    EXPECT_EQ(scopeAudience(""), "this user");
}

}  // namespace
}  // namespace store::ui
