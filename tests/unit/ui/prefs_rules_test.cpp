/*
 * Pins the rules between stored preferences and what a settings page shows: choices for intervals
 * and history, backend groups and their priority, disabled sources, and checks on a new
 * repository. The functions take values and return new ones, with an empty optional when there is
 * no answer. For priority, the stored order and the reported backends are first merged into a
 * shown order; a move changes that order, and saving merges it back with the stored one.
 */
#include <gtest/gtest.h>

#include "ui/rules/preferences_rules.hpp"

namespace store::ui {
namespace {

using Order = std::vector<Backend>;

// The empty string is a choice of its own at index 3, while an unlisted value gives no index at
// all. Matching is exact: neither case nor a trailing space is forgiven.
TEST(IntervalIndex, FindsOnlyExactValues) {
    struct Case {
        const char* interval;
        std::optional<std::size_t> index;
    };
    const Case cases[] = {
        {"24h", 0}, {"6h", 1}, {"168h", 2}, {"", 3}, {"12h", std::nullopt}, {"24H", std::nullopt}, {"6h ", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(intervalIndex(c.interval), c.index) << c.interval;
}

// Reduces the choices to their day counts, so order can be compared apart from the labels.
std::vector<std::int64_t> days(const std::vector<HistoryChoice>& choices) {
    std::vector<std::int64_t> out;
    for (const auto& choice : choices) out.push_back(choice.days);
    return out;
}

// Choices run from keeping nothing out (-1, "None") through falling day counts to 0, "All time". A
// stored 14 slots in between 28 and 7; other negative values such as -5 go to the very end with a
// raw label. A listed value adds no entry.
TEST(HistoryChoices, AnUnlistedStoredValueGetsAnEntryOfItsOwn) {
    struct Case {
        std::int64_t stored;
        std::vector<std::int64_t> days;
        const char* added;  // the label of the added entry, or nothing
    };
    const Case cases[] = {
        {28, {-1, 90, 28, 7, 1, 0}, nullptr},
        {-1, {-1, 90, 28, 7, 1, 0}, nullptr},
        {0, {-1, 90, 28, 7, 1, 0}, nullptr},
        {14, {-1, 90, 28, 14, 7, 1, 0}, "Older than 14 days"},
        {365, {-1, 365, 90, 28, 7, 1, 0}, "Older than 365 days"},
        {-5, {-1, 90, 28, 7, 1, 0, -5}, "Stored value (-5)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        auto choices = historyChoices(c.stored);
        EXPECT_EQ(days(choices), c.days);
        auto index = historyIndex(choices, c.stored);
        // The stored value must be found among the choices built from it. This is an ASSERT
        // because the index is dereferenced below.
        ASSERT_TRUE(index);
        if (c.added != nullptr) {
            EXPECT_EQ(choices[*index].label, c.added);
        }
    }
    EXPECT_EQ(historyChoices(0).front().label, "None");
    EXPECT_EQ(historyChoices(0).back().label, "All time");
}

// An unknown scope is shown as it is, so a new one still gets a readable label.
TEST(DisplayNames, KnownScopesHaveNamesOthersShowThemselves) {
    EXPECT_EQ(scopeLabel("user"), "User");
    EXPECT_EQ(scopeLabel("system"), "System");
    EXPECT_EQ(scopeLabel("site"), "site");
}

TEST(GroupBackends, GroupsInFirstAppearanceWithUserBeforeSystem) {
    // The first entry fixes flatpak's place even though it is unavailable. Its empty version is
    // skipped, so 1.16 is taken and the later 1.15 ignored. One available entry makes the group
    // available, and the repeated user scope is listed once.
    std::vector<BackendInfo> list{
        {.Backend = "flatpak", .Available = false, .Version = "", .Scope = "system"},
        {.Backend = "nix", .Available = true, .Version = "2.28", .Scope = "user"},
        {.Backend = "flatpak", .Available = true, .Version = "1.16", .Scope = "user"},
        {.Backend = "flatpak", .Available = true, .Version = "1.15", .Scope = "user"},
    };
    std::vector<BackendGroup> expected{
        {.backend = "flatpak", .scopes = {"user", "system"}, .version = "1.16", .available = true},
        {.backend = "nix", .scopes = {"user"}, .version = "2.28", .available = true},
    };
    EXPECT_EQ(groupBackends(list), expected);
}

// Ordering depends on the backend names alone, so the other group fields keep their defaults.
std::vector<BackendGroup> reported(const Order& backends) {
    std::vector<BackendGroup> groups;
    for (const auto& backend : backends) groups.push_back({.backend = backend});
    return groups;
}

TEST(Priority, OrderedBackendsShowsStoredReportedOnesFirst) {
    struct Case {
        Order stored, reported, shown;
    };
    // Stored backends that are reported come first, in stored order and without repeats; reported
    // ones that are not stored follow in the order reported. "snap" is stored but not reported, so
    // it is not shown.
    const Case cases[] = {
        {{"flatpak", "nix"}, {"nix", "flatpak", "brew"}, {"flatpak", "nix", "brew"}},
        {{"flatpak", "snap", "nix"}, {"nix", "flatpak"}, {"flatpak", "nix"}},
        {{"nix", "nix", "flatpak"}, {"flatpak", "nix"}, {"nix", "flatpak"}},
        {{"flatpak"}, {}, {}},
        {{}, {"brew", "nix"}, {"brew", "nix"}},
    };
    for (const auto& c : cases) EXPECT_EQ(orderedBackends(c.stored, reported(c.reported)), c.shown);
}

// A move takes a position and a step of -1 or +1. It gives no order when either the position or
// its neighbour lies outside the list, as with position 5 of 2, so there is nothing to save.
TEST(Priority, AMoveSwapsNeighboursAndSavingKeepsUnreportedEntriesAtTheEnd) {
    Order shown{"flatpak", "nix"};
    EXPECT_EQ(movedOrder(shown, 1, -1), (Order{"nix", "flatpak"}));
    EXPECT_EQ(movedOrder(shown, 0, +1), (Order{"nix", "flatpak"}));
    EXPECT_EQ(movedOrder(shown, 0, -1), std::nullopt);
    EXPECT_EQ(movedOrder(shown, 1, +1), std::nullopt);
    EXPECT_EQ(movedOrder(shown, 5, -1), std::nullopt);
    // The arguments are the new shown order and the old stored one. "snap" was hidden from the
    // user because it is not reported; without being appended here it would lose its entry on the
    // first move.
    EXPECT_EQ(savedOrder({"nix", "flatpak"}, {"flatpak", "snap", "nix"}), (Order{"nix", "flatpak", "snap"}));
}

// The list names the sources that are switched off. Switching off removes an existing entry before
// appending, so "flatpak" moves from the front to the end instead of appearing twice.
TEST(WithSourceEnabled, OffAppendsOnceOnDropsEveryEntry) {
    EXPECT_EQ(withSourceEnabled({"snap"}, "flatpak", false), (Order{"snap", "flatpak"}));
    EXPECT_EQ(withSourceEnabled({"flatpak", "snap"}, "flatpak", false), (Order{"snap", "flatpak"}));
    EXPECT_EQ(withSourceEnabled({"flatpak", "snap", "flatpak"}, "flatpak", true), (Order{"snap"}));
    EXPECT_EQ(withSourceEnabled({}, "flatpak", true), Order{});
}

TEST(RepositoryProblem, RefusesOnlyWhatIsPlainlyBroken) {
    struct Case {
        const char* name;
        const char* url;
        const char* problem;  // nothing when the repository may be sent
    };
    // The name and address checks cover emptiness, a leading "-", which a command line could read
    // as an option, and control characters, with 0x7f among them. Spaces inside an address are
    // allowed, since a Debian line carries its suite and components after the URL.
    const Case cases[] = {
        {"Extras", "https://extras.example/repo/", nullptr},
        {"Debian", "https://deb.example/debian trixie main contrib", nullptr},
        {"Local", "file:///srv/repo", nullptr},
        {"Box", "OCI://images.example/box:1", nullptr},
        {"Plain", "http://plain.example/", nullptr},
        // Backends know more forms than web addresses; the daemon judges them.
        {"Graphics drivers", "ppa:graphics-drivers/ppa", nullptr},
        {"Tap", "git@git.example:owner/homebrew-tap.git", nullptr},
        {"Mirror", "extras.example/repo", nullptr},
        {"", "https://x.example/", "Repository name is required"},
        {"-evil", "https://x.example/", "Repository name must not start with \"-\""},
        {"two\nlines", "https://x.example/", "Repository name must not contain control characters"},
        {"tab\there", "https://x.example/", "Repository name must not contain control characters"},
        {"Extras", "", "Repository address is required"},
        {"Extras", "--upload-pack=x", "Repository address must not start with \"-\""},
        {"Extras", "https://x.example/\x7f", "Repository address must not contain control characters"},
        {"Extras", "ppa:a/b\nDeb", "Repository address must not contain control characters"},
    };
    for (const auto& c : cases) {
        auto problem = repositoryProblem(c.name, c.url);
        if (c.problem == nullptr) {
            EXPECT_EQ(problem, std::nullopt) << c.name << " " << c.url;
        } else {
            // The substitute text makes a missing problem show up as a readable mismatch; reading
            // the optional directly would be undefined when it is empty.
            EXPECT_EQ(problem.value_or("(none)"), c.problem) << c.name << " " << c.url;
        }
    }
}

// Tabs and newlines count as white space too, inner spaces stay, and text made only of spaces
// becomes empty.
TEST(Trimmed, DropsSurroundingWhiteSpaceOnly) {
    EXPECT_EQ(trimmed("  a b \t\n"), "a b");
    EXPECT_EQ(trimmed("   "), "");
    EXPECT_EQ(trimmed(""), "");
}

}  // namespace
}  // namespace store::ui
