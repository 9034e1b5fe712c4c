// The explore and app pages' text rules: category icons and order, numbers,
// links, release dates and notes, and how a description splits into runs.

#include <glib.h>
#include <gtest/gtest.h>

#include <ctime>
#include <format>

#include "ui/rules/category_rules.hpp"
#include "ui/rules/description_rules.hpp"
#include "ui/rules/app_page_rules.hpp"
#include "ui/rules/release_rules.hpp"

namespace store::ui {
namespace {

TEST(CategoryRules, Icon) {
    struct Case {
        const char* name;
        const char* icon;
    };
    // A name that matches nothing, and the empty name, both get the grid icon, so a category is
    // never left without one. "Game Development" would fit a later rule too, so the order of the
    // rules is part of what is checked here.
    const Case cases[] = {
        {"AudioVideo", "applications-multimedia-symbolic"},
        {"OCR", "applications-graphics-symbolic"},
        {"Audio & Video", "applications-multimedia-symbolic"},  // no keyword, a word inside
        {"Utilities", "applications-utilities-symbolic"},
        {"Misc", "view-grid-symbolic"},
        {"Game Development", "applications-games-symbolic"},  // the first rule that matches wins
        {"Web Tools", "applications-internet-symbolic"},
        {"", "view-grid-symbolic"},
        {"ÉDUCATION", "view-grid-symbolic"},  // "éducation" is no keyword and holds none of the words
    };
    for (const auto& c : cases) EXPECT_EQ(categoryIcon(c.name), c.icon) << c.name;
}

TEST(CategoryRules, SortIgnoresCase) {
    // Plain byte order would put "Office" and "Zebra" before "audio", as capitals have lower codes
    // than small letters. The counts 9, 2, 7, 5 give another order than the names whether sorted
    // up or down, so sorting by them fails as well.
    auto sorted = sortCategories({{.Name = "Office", .Count = 9}, {.Name = "audio", .Count = 2},
                                  {.Name = "Zebra", .Count = 7}, {.Name = "graphics", .Count = 5}});
    std::vector<std::string> names;
    for (const auto& c : sorted) names.push_back(c.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"audio", "graphics", "Office", "Zebra"}));
}

TEST(CategoryRules, DisplayName) {
    struct Case {
        const char* id;
        const char* shown;
    };
    // An ID without an entry comes back unchanged. That makes a second pass harmless: "AudioVideo"
    // becomes "Audio & Video", which then maps to itself.
    const Case cases[] = {
        {"AudioVideo", "Audio & Video"},
        {"Audio", "Audio"},
        {"Game", "Games"},
        {"Network", "Networking"},
        {"Utility", "Utilities"},
        {"Settings", "Settings"},
        {"utility", "utility"},        // IDs are matched as they are written
        {"TextEditor", "TextEditor"},  // not a main category: as the daemon gives it
        {"Audio & Video", "Audio & Video"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(categoryDisplayName(c.id), c.shown) << c.id;
}

TEST(CategoryRules, SortByTheNameShown) {
    // "Network" reads "Networking", "AudioVideo" "Audio & Video": each sorts by what a person reads.
    auto sorted = sortCategories(
        {{.Name = "Networkers"}, {.Name = "Network"}, {.Name = "Audio Tools"}, {.Name = "AudioVideo"}});
    std::vector<std::string> names;
    for (const auto& c : sorted) names.push_back(c.Name);
    // Sorting by ID would swap both pairs. "Network" is a prefix of "Networkers", but "Networking"
    // comes after it as "i" follows "e"; in "Audio & Video" the "&" comes before the "T" of "Audio
    // Tools". The result still holds the IDs, as the shown name serves only for comparing.
    EXPECT_EQ(names, (std::vector<std::string>{"AudioVideo", "Audio Tools", "Networkers", "Network"}));
}

TEST(DetailRules, FormatDownloads) {
    struct Case {
        std::int64_t count;
        const char* text;
    };
    // From 1000 on, three digits are kept, and their number of decimals depends on the rounded
    // value. 9996 is 9.996K, which two decimals would turn into "10.00K", so it reads "10.0K". In
    // the same way 999500 would round to "1000K" and moves up to "1.00M", while 999499 stays
    // "999K".
    const Case cases[] = {
        {1, "1"},           {999, "999"},         {1000, "1.00K"},       {1500, "1.50K"},
        {12345, "12.3K"},   {9994, "9.99K"},      {9996, "10.0K"},       {99949, "99.9K"},     {99950, "100K"},       {250000, "250K"},
        {999499, "999K"},   {999500, "1.00M"},    {999999, "1.00M"},     {1000000, "1.00M"},
        {2400000, "2.40M"}, {182400000, "182M"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatDownloads(c.count), c.text) << c.count;
}

TEST(DetailRules, TargetAndScope) {
    SearchResult withSources;
    withSources.ID = "tidewater";
    withSources.Backend = "apt";
    withSources.Sources = {{.Backend = "flatpak", .Ref = "org.tidewater.Tidewater", .Scope = "system"},
                           {.Backend = "apt", .Ref = "tidewater", .Scope = "system"}};
    // The first source decides, even though the hit names apt as its backend and has an apt source
    // further down. The target's ID is that source's Ref, not the hit's own ID.
    EXPECT_EQ(appPageTarget(withSources).ID, "org.tidewater.Tidewater");
    EXPECT_EQ(appPageTarget(withSources).Backend, "flatpak");
    EXPECT_EQ(appPageScope(withSources), "system");

    withSources.Sources.front().Scope = "";
    EXPECT_EQ(appPageScope(withSources), "system");  // apt's default scope, from the hit's backend

    // With no sources the hit's own ID and backend make up the target, and the scope comes from
    // the backend alone. A backend the rules don't know gets "user".
    SearchResult bare;
    bare.ID = "ripgrep";
    bare.Backend = "nix";
    EXPECT_EQ(appPageTarget(bare).ID, "ripgrep");
    EXPECT_EQ(appPageScope(bare), "user");
    bare.Backend = "unheard-of";
    EXPECT_EQ(appPageScope(bare), "user");
}

TEST(DetailRules, MetaTextAndSource) {
    Package package{.Version = "4.2.0", .Backend = "flatpak"};
    EXPECT_EQ(appPageMetaText(package), "flatpak · 4.2.0");
    EXPECT_EQ(appPageSource(package), "flatpak");
    package.AppStream = store::AppStream{.OriginRemote = "flathub"};
    // Once there is an AppStream record with an origin, the origin is added to the text as a third
    // part, and it replaces the backend as the source.
    EXPECT_EQ(appPageMetaText(package), "flatpak · 4.2.0 · flathub");
    EXPECT_EQ(appPageSource(package), "flathub");
    package.Version.clear();
    // An empty part goes together with its separator: no "flatpak ·  · flathub" with a gap in the
    // middle.
    EXPECT_EQ(appPageMetaText(package), "flatpak · flathub");
}

TEST(DetailRules, Links) {
    Package package{.Backend = "flatpak", .AppID = "org.a.App", .Homepage = "https://a.example/"};
    // Without an AppStream record only the homepage is left.
    auto links = collectLinks(package, "https://catalogue.example/apps/");
    // This has to be an ASSERT, as the next line reads links[0] and must not run on an empty list.
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].title, "Project Website");

    package.AppStream = store::AppStream{.OriginRemote = "FlatHub",
                                         .DonationURL = "https://a.example/",
                                         .BugtrackerURL = "https://a.example/issues",
                                         .TranslateURL = "https://t.example/"};
    links = collectLinks(package, "https://catalogue.example/apps/");
    std::vector<std::string> titles;
    for (const auto& link : links) titles.push_back(link.title);
    // The same address under two titles gives two cards.
    EXPECT_EQ(titles, (std::vector<std::string>{"Flathub Page", "Project Website", "Donate", "Issue Tracker", "Translate"}));
    // The page's address is the given base with the AppID put straight after it, so the base has
    // to end in a slash. "FlatHub" in the record shows that the origin is compared without regard
    // to case.
    EXPECT_EQ(links[0].url, "https://catalogue.example/apps/org.a.App");

    package.AppStream->OriginRemote = "extras";
    // Another origin drops the catalogue's card, and the homepage moves up to the front.
    EXPECT_EQ(collectLinks(package, "https://catalogue.example/apps/").front().title, "Project Website");
}

TEST(DetailRules, DisplayAndWebAddresses) {
    struct Case {
        const char* url;
        const char* shown;
        bool web;
    };
    const Case cases[] = {
        {"https://a.example/x", "a.example/x", true},
        {"http://a.example/", "a.example/", true},
        {"HTTPS://A.EXAMPLE/", "HTTPS://A.EXAMPLE/", true},
        {"a.example/x", "a.example/x", false},
        {"file:///etc/passwd", "file:///etc/passwd", false},
        {"javascript:alert(1)", "javascript:alert(1)", false},
        {"https://", "", false},
        {"", "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(displayURL(c.url), c.shown) << c.url;
        EXPECT_EQ(isWebAddress(c.url), c.web) << c.url;
    }
}

// The text must carry its zone ("Z" or an offset). No default zone is passed, so GLib returns null
// for a time without one, and the calls below need a real GDateTime.
std::int64_t unixOf(const char* iso) {
    GDateTime* time = g_date_time_new_from_iso8601(iso, nullptr);
    std::int64_t seconds = g_date_time_to_unix(time);
    g_date_time_unref(time);
    return seconds;
}

TEST(ReleaseRules, ParseAndFormat) {
    struct Case {
        std::string text;
        const char* formatted;  // empty: no date
        std::int64_t unix;      // -1: not checked
    };
    // A time without a zone counts as UTC, and fractions of a second are dropped:
    // 10:00:00.250+02:00 is 08:00:00Z. A bare number is Unix seconds; 1709632800 is the same
    // moment as 2024-03-05T10:00:00Z. The form with a space instead of "T" accepts a fraction but
    // no "Z".
    const Case cases[] = {
        {"2024-03-05", "Mar 5, 2024", unixOf("2024-03-05T00:00:00Z")},
        {"2024-03-05T10:00:00Z", "Mar 5, 2024", unixOf("2024-03-05T10:00:00Z")},
        {"2024-03-05T23:30:00-02:00", "Mar 5, 2024", unixOf("2024-03-06T01:30:00Z")},  // its own zone's day
        {"2024-03-05T10:00:00.250+02:00", "Mar 5, 2024", unixOf("2024-03-05T08:00:00Z")},
        {"2024-03-05T10:00:00", "Mar 5, 2024", unixOf("2024-03-05T10:00:00Z")},
        {"2024-03-05 10:00:00.5", "Mar 5, 2024", unixOf("2024-03-05T10:00:00Z")},
        {"1709632800", "", 1709632800},
        {"-86400", "", -86400},
        {"", "", -1},
        {"March 2024", "", -1},
        {"2024-13-40", "", -1},
        {"2024-03-05 10:00:00Z", "", -1},
        {"99999999999999999999", "", -1},  // beyond 64 bits
        {"9223372036854775807", "", -1},   // beyond the calendar
        {"-9223372036854775808", "", -1},
        {"12abc", "", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto date = parseReleaseDate(c.text);
        // Here -1 means that the text must not parse at all, so a row for the real second -1 can't
        // be put in this table.
        EXPECT_EQ(date.has_value(), c.unix != -1);
        if (date) {
            EXPECT_EQ(date->unix, c.unix);
        } else {
            EXPECT_EQ(formatReleaseDate(c.text), "");
        }
        // Rows with bare seconds parse but have no formatted text in the table, so their
        // formatting is left unchecked; it isn't claimed to be empty.
        if (*c.formatted) {
            EXPECT_EQ(formatReleaseDate(c.text), c.formatted);
        }
    }
}

TEST(ReleaseRules, RelativeDate) {
    // A fixed moment is passed in as the present, so the results don't depend on the clock.
    const std::int64_t now = unixOf("2026-06-15T12:00:00Z");
    // Gives the moment as bare Unix seconds, one of the forms the parser reads. Hours are a double
    // to allow parts of a day, as in 29.9 * 24.
    auto ago = [now](double hours) {
        return std::format("{}", now - static_cast<std::int64_t>(hours * 3600));
    };
    struct Case {
        std::string text;
        std::string expected;
    };
    // Each step is tried on both sides of its limit. Below 48 hours all is "yesterday", even the
    // present moment. Then whole units count, rounded down: 29.9 days give 29, 364 days in months
    // of 30 give 12, and 800 days in years of 365 give 2.
    const Case cases[] = {
        {ago(0), "yesterday"},
        {ago(1), "yesterday"},
        {ago(47), "yesterday"},
        {ago(48), "2 days ago"},
        {ago(29.9 * 24), "29 days ago"},
        {ago(30 * 24), "1 month ago"},
        {ago(364 * 24), "12 months ago"},
        {ago(365 * 24), "1 year ago"},
        {ago(800 * 24), "2 years ago"},
        {"2026-07-01", "Jul 1, 2026"},  // the future reads as a date
        {"", ""},
        {"soon", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(relativeReleaseDate(c.text, now), c.expected) << c.text;
}

TEST(ReleaseRules, Plural) {
    EXPECT_EQ(plural(1, "day"), "1 day ago");
    // Zero reads as one, so "0 days ago" can't appear.
    EXPECT_EQ(plural(0, "day"), "1 day ago");
    EXPECT_EQ(plural(3, "day"), "3 days ago");
    EXPECT_EQ(plural(12, "month"), "12 months ago");
    EXPECT_EQ(plural(2, "year"), "2 years ago");
}

TEST(ReleaseRules, Notes) {
    const std::string ascii700(700, 'a');
    // "é" (two bytes) straddles the 600-byte cut.
    const std::string straddling = std::string(599, 'a') + "é" + std::string(50, 'b');
    struct Case {
        std::string notes;
        std::string expected;
    };
    // The limit counts bytes before the "…", which comes on top, and a text of exactly 600 bytes
    // stays whole without it. Entities that are unknown or name no valid character stay as
    // written. Lines are trimmed and blank ones dropped.
    const Case cases[] = {
        {"<p>Fixes</p><ul><li>One</li><li>Two</li></ul>", "Fixes\n• One\n• Two"},
        {"  plain   \n\n  text ", "plain\ntext"},
        {"<p>Tom &amp; Jerry &lt;3 &#8212; &#x2022; &quot;q&quot;</p>", "Tom & Jerry <3 — • \"q\""},
        {"&lt;b&gt;not bold&lt;/b&gt;", "<b>not bold</b>"},  // decoded after the tags went
        {"AT&T &unknown; & &#0; &#xZZ;", "AT&T &unknown; & &#0; &#xZZ;"},
        {ascii700, std::string(600, 'a') + "…"},
        {straddling, std::string(599, 'a') + "…"},
        {std::string(600, 'a'), std::string(600, 'a')},
        {"", ""},
    };
    for (const auto& c : cases) {
        std::string got = releaseNotes(c.notes);
        EXPECT_EQ(got, c.expected) << c.notes.substr(0, 60);
        // The length is passed explicitly, so GLib also rejects a NUL byte inside the text, such
        // as a decoded "&#0;" would leave.
        EXPECT_TRUE(g_utf8_validate(got.data(), static_cast<gssize>(got.size()), nullptr));
    }
}

using Kind = DescriptionRun::Kind;

TEST(DescriptionRules, Split) {
    struct Case {
        std::string text;
        std::vector<DescriptionRun> runs;
    };
    // Punctuation at the end of an address goes back to the plain text and joins what follows:
    // "?!,\ty " is one run. A "**" ends an address too, but inside bold no address is looked for.
    // Empty runs are left out, so "****" gives none at all.
    const Case cases[] = {
        {"plain", {{Kind::Plain, "plain"}}},
        {"a **bold** b", {{Kind::Plain, "a "}, {Kind::Bold, "bold"}, {Kind::Plain, " b"}}},
        {"a **rest is bold", {{Kind::Plain, "a "}, {Kind::Bold, "rest is bold"}}},
        {"(see https://a.example/x).", {{Kind::Plain, "(see "}, {Kind::Link, "https://a.example/x"}, {Kind::Plain, ")."}}},
        {"go http://a.example/ now", {{Kind::Plain, "go "}, {Kind::Link, "http://a.example/"}, {Kind::Plain, " now"}}},
        {"**https://in.bold/**", {{Kind::Bold, "https://in.bold/"}}},
        {"HTTPS://caps.example/", {{Kind::Plain, "HTTPS://caps.example/"}}},
        {"https://a.example/**b**", {{Kind::Link, "https://a.example/"}, {Kind::Bold, "b"}}},
        {"x https://a.example/?!,\ty https://b.example/",
         {{Kind::Plain, "x "}, {Kind::Link, "https://a.example/"}, {Kind::Plain, "?!,\ty "},
          {Kind::Link, "https://b.example/"}}},
        {"httpx http:/ no", {{Kind::Plain, "httpx http:/ no"}}},
        {"****", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(splitDescription(c.text), c.runs) << c.text;
}

TEST(DescriptionRules, NextURLAndLength) {
    EXPECT_EQ(nextURL("no address"), -1);
    // The earliest address wins, whichever of the two schemes it has.
    EXPECT_EQ(nextURL("a http://x https://y"), 2);
    // The bare word "https" at 0 doesn't count without "://"; the address starts after the 11
    // bytes of "https only ".
    EXPECT_EQ(nextURL("https only https://y"), 11);
    EXPECT_EQ(urlLen("https://a.example/ rest"), 18u);
    EXPECT_EQ(urlLen("https://a.example/"), 18u);
}

}  // namespace
}  // namespace store::ui
