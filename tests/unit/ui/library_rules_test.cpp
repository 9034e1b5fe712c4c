/*
 * Pins the rules that turn installed packages, pending updates and running operations into the
 * text, order and keys of a package list. The tests build plain structs, pass them to free
 * functions and compare the returned strings, indices or keys, mostly from a table of cases. They
 * share no mutable state, so they can run in any order. Two results feed later calls: a typed
 * filter is normalised before matching, and an index of installed packages is built before update
 * names are looked up.
 */
#include <gtest/gtest.h>

#include "ui/rules/library_rules.hpp"
#include "ui/rules/system_rules.hpp"

namespace store::ui {
namespace {

InstalledPackage package(std::string id, std::string name, std::string backend, std::int64_t installedSize = 0,
                         std::int64_t size = 0) {
    InstalledPackage p;
    p.ID = std::move(id);
    p.Name = std::move(name);
    p.Backend = std::move(backend);
    p.InstalledSize = installedSize;
    p.Size = size;
    return p;
}

// The same normalised filter goes to both matchers, but the two candidates differ in name and
// backend, so a row shows which field matched. "WRITER" finds the installed package through its
// ID, since its name is "Écrire". "  ÉCRIRE " shows that trimming and case folding also cover
// non-ASCII letters.
TEST(LibraryRules, Filters) {
    struct Case {
        const char* typed;
        bool installed;  // against "Écrire", ID org.example.Writer, flatpak
        bool update;     // against the update of "Writer", ID org.example.Writer, apt
    };
    const Case cases[] = {
        {"", true, true},
        {"  ÉCRIRE ", true, false},
        {"WRITER", true, true},
        {"org.example", true, true},
        {"flat", true, false},
        {"apt", false, true},
        {"1.2", false, false},   // versions are not searched
        {"user", false, false},  // nor scopes
        {"writerflat", false, false},  // nor across the ID's end and the backend
    };
    auto p = package("org.example.Writer", "Écrire", "flatpak");
    // Version and scope are filled in so that the "1.2" and "user" rows prove these fields are
    // ignored, not merely empty.
    p.Version = "1.2";
    p.Scope = "user";
    UpdateInfo u{.PackageID = "org.example.Writer", .Name = "Writer", .Backend = "apt", .Scope = "user",
                 .NewVersion = "1.2"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        std::string filter = normalizeFilter(c.typed);
        // The installed side is matched against text prepared by filterText, the update side
        // against the struct itself. Joining ID and backend without a separator would give
        // "org.example.writerflatpak", and "writerflat" would wrongly match.
        EXPECT_EQ(matchInstalled(filter, filterText(p)), c.installed);
        EXPECT_EQ(matchUpdate(filter, u), c.update);
    }
}

// The result is a list of positions in the input, not of packages, so the expected numbers change
// whenever an entry of the list is moved or inserted.
TEST(LibraryRules, InstalledOrder) {
    std::vector<InstalledPackage> list = {
        package("b", "b", "flatpak", 100),       package("z", "Same", "flatpak"),     package("a", "A", "flatpak", 0, 100),
        package("none", "None", "apt"),          package("y", "Same", "apt"),         package("x", "Same", "apt"),
        package("big", "Big", "snap", 5000),
    };
    struct Case {
        LibrarySort sort;
        std::vector<std::size_t> order;
    };
    // By size, Big (5000) leads. "A" and "b" tie at 100, "A" through its download size, and the
    // name puts index 2 before index 0. Among the sizeless ones None precedes the three called
    // Same, which keep their list order 1, 4, 5; sorting by name instead breaks that tie by
    // backend and ID, giving 5, 4, 1.
    const Case cases[] = {
        // Name; equal names: backend, then ID.
        {LibrarySort::Name, {2, 0, 6, 3, 5, 4, 1}},
        // Larger first (installed size, else download size); equal sizes by
        // name, case-insensitive; packages without a size last, stable.
        {LibrarySort::Size, {6, 2, 0, 3, 1, 4, 5}},
    };
    for (const auto& c : cases) EXPECT_EQ(installedOrder(list, sortNames(list), c.sort), c.order);
}

// The input lists the flatpak user entry before the system one, so the expected result needs a
// real reordering by scope. The entry without a name still sorts ahead of the three with ID "t".
TEST(LibraryRules, SortedUpdates) {
    std::vector<UpdateInfo> updates = {
        {.PackageID = "t", .Name = "Tide", .Backend = "flatpak", .Scope = "user"},
        {.PackageID = "t", .Name = "Tide", .Backend = "flatpak", .Scope = "system"},
        {.PackageID = "alpha", .Backend = "apt", .Scope = "system"},
        {.PackageID = "t", .Name = "tide", .Backend = "apt", .Scope = "system"},
    };
    auto sorted = sortedUpdates(updates);
    std::vector<std::string> keys;
    for (const auto& u : sorted) keys.push_back(u.Backend + "/" + u.Scope + "/" + u.PackageID);
    EXPECT_EQ(keys, (std::vector<std::string>{"apt/system/alpha", "apt/system/t", "flatpak/system/t",
                                              "flatpak/user/t"}));
    // Keys tell scopes and backends apart.
    EXPECT_NE(updateKey(sorted[2]), updateKey(sorted[3]));
    // Index 1 is the apt entry and index 2 the flatpak one, with the same scope and ID, so only
    // the backend can make these keys differ.
    EXPECT_NE(updateKey(sorted[1]), updateKey(sorted[2]));
    // An operation, an update and an installed row that mean the same package must produce one
    // identical key, or progress could not be matched to its row. Changing the format in one of
    // the three functions means changing it in the others.
    OperationView view{.Scope = "user", .Backend = "flatpak", .PackageID = "t"};
    EXPECT_EQ(operationKey(view), updateKey(sorted[3]));
    EXPECT_EQ(operationKey(view), installedRowKey("flatpak", "user", "t"));
}

TEST(LibraryRules, InstalledMetaText) {
    struct Case {
        InstalledPackage package;
        const char* text;
    };
    // Takes the package by value, so the version is set on a copy that is then returned into the
    // table.
    auto versioned = [](InstalledPackage p, const char* version) {
        p.Version = version;
        return p;
    };
    // Version and size are joined when present, and the backend appears only when both are
    // missing. The installed size beats the download size: 1048576 with 2048 gives "1.0 MiB",
    // while 0 with 2048 falls back to "2.0 KiB". Below 1024 the number stays in whole bytes.
    const Case cases[] = {
        {package("a", "A", "flatpak"), "flatpak"},
        {versioned(package("a", "A", "flatpak", 0, 2048), "1.2"), "1.2 • 2.0 KiB"},
        {versioned(package("a", "A", "flatpak", 1048576, 2048), "1.2"), "1.2 • 1.0 MiB"},
        {versioned(package("a", "A", "flatpak"), "1.2"), "1.2"},
        {package("a", "A", "flatpak", 0, 500), "500 B"},
    };
    for (const auto& c : cases) EXPECT_EQ(installedMetaText(c.package), c.text);
}

TEST(LibraryRules, DuplicateNotes) {
    std::vector<EntryDuplicate> duplicates = {
        {.ID = "org.x.App.desktop", .Winner = "snap", .Loser = "nix"},  // names neither: the scan goes on
        {.ID = "org.x.App.desktop", .Winner = "flatpak", .Loser = "apt"},
    };
    struct Case {
        const char* backend;
        std::vector<std::string> desktopIDs;
        const char* note;
    };
    // A note needs a shared desktop ID and a backend that is the record's winner or loser. The
    // first row matches on its second desktop ID, so the search may not stop at the first. The
    // brew row shares the ID but is neither side, and gets no note.
    const Case cases[] = {
        {"flatpak", {"other.desktop", "org.x.App.desktop"}, "also from apt · opened from the launcher"},
        {"apt", {"org.x.App.desktop"}, "also from flatpak · that one opens from the launcher"},
        {"apt", {"other.desktop"}, ""},
        {"brew", {"org.x.App.desktop"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.backend);
        auto p = package("id", "App", c.backend);
        p.DesktopIDs = c.desktopIDs;
        EXPECT_EQ(duplicateNote(p, duplicates), c.note);
    }
}

// The arguments are the shown count, the total and whether a filter is active. "x of y" needs both
// an active filter and differing counts, so 5 of 5 shrinks to "5", while an empty result still
// reads "0 of 5".
TEST(LibraryRules, Titles) {
    EXPECT_EQ(installedTitle(19, 19, false), "19 Installed Apps");
    EXPECT_EQ(installedTitle(1, 1, false), "1 Installed Apps");
    EXPECT_EQ(installedTitle(3, 19, true), "3 of 19 Installed Apps");
    EXPECT_EQ(installedTitle(5, 5, true), "5 Installed Apps");
    EXPECT_EQ(installedTitle(0, 5, true), "0 of 5 Installed Apps");
    EXPECT_EQ(updatesTitle(4, 4, false), "Pending Updates · 4");
    EXPECT_EQ(updatesTitle(1, 4, true), "Pending Updates · 1 of 4");
    EXPECT_EQ(updatesTitle(4, 4, true), "Pending Updates · 4");
}

TEST(LibraryRules, UpdateTexts) {
    std::vector<InstalledPackage> installed = {package("org.a", "Alpha", "flatpak"), package("b", "", "apt")};
    // Gives the second package an ID unlike its package ID "b". It must be set before
    // installedByID runs, because the index has to find the package under "org.b" too.
    installed[1].AppID = "org.b";
    auto byID = installedByID(installed);
    struct Case {
        UpdateInfo update;
        const char* name;
        const char* meta;
    };
    // The installed package's name wins over the update's own, so "A" shows as "Alpha". For
    // "org.b" the installed name is empty and its ID "b" is used, not "Bee". Without an installed
    // match the update's name is taken, then its ID. The arrow needs both versions; a single one
    // stands alone.
    const Case cases[] = {
        {{.PackageID = "org.a", .Name = "A", .Backend = "flatpak", .Scope = "user", .CurrentVersion = "1.0",
          .NewVersion = "1.1"},
         "Alpha", "flatpak · 1.0 → 1.1 · this user"},
        {{.PackageID = "org.b", .Name = "Bee", .Backend = "apt", .Scope = "system", .NewVersion = "2"},
         "b", "apt · 2 · all users"},
        {{.PackageID = "c", .Backend = "snap", .Scope = "system", .CurrentVersion = "3"}, "c", "snap · 3 · all users"},
        {{.PackageID = "d", .Name = "Dee", .Backend = "nix", .Scope = "user"}, "Dee", "nix · this user"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.update.PackageID);
        EXPECT_EQ(updateDisplayName(byID, c.update), c.name);
        EXPECT_EQ(updateMetaText(c.update), c.meta);
    }
}

TEST(LibraryRules, Tasks) {
    struct Case {
        OperationView view;
        const char* title;
        const char* finished;
    };
    // An update without a package ID means all apps. An unknown type such as "clean" still gets a
    // generic title, and an empty backend adds no suffix. The finished text stays empty while the
    // state is running or pending.
    const Case cases[] = {
        {{.Type = "update", .Backend = "", .State = "completed"}, "Updating all apps", "Done"},
        {{.Type = "install", .Backend = "flatpak", .PackageID = "org.example.App", .State = "running"},
         "Installing org.example.App · flatpak", ""},
        {{.Type = "uninstall", .Backend = "apt", .PackageID = "ink", .State = "cancelled"}, "Removing ink · apt",
         "Cancelled"},
        {{.Type = "update", .Backend = "snap", .PackageID = "ink", .State = "failed", .Error = "no space"},
         "Updating ink · snap", "Failed: no space"},
        {{.Type = "clean", .State = "pending"}, "Working on clean", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(taskTitle(c.view), c.title);
        EXPECT_EQ(finishedStatus(c.view), c.finished);
    }
    // The key's order is type, ID, backend, scope, which differs from the order of the fields in
    // the initialiser.
    EXPECT_EQ(taskKey({.Type = "install", .Scope = "user", .Backend = "flatpak", .PackageID = "a"}),
              "install|a|flatpak|user");
    EXPECT_TRUE(isOSOp("os-switch"));
    EXPECT_FALSE(isOSOp("update"));
}

}  // namespace
}  // namespace store::ui
