// The install control's choices, how operations change the shown hit, and
// the add-on rows' texts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/rules/addon_rules.hpp"
#include "ui/rules/install_rules.hpp"

namespace store::ui {
namespace {

// Builds one source as a daemon might report it. An empty scope means that the source names none,
// which leaves the choice to its backend's default.
SearchSource source(const char* backend, const char* ref, const char* remote = "", bool installed = false,
                    const char* scope = "") {
    return {.Backend = backend, .Ref = ref, .Source = remote, .Installed = installed, .Scope = scope};
}

// Takes ID and backend from the first source, so the order of the arguments matters. Without
// sources the hit is org.a.App from flatpak, which the bare-hit cases rely on. Installed is not
// derived from the sources; tests that need it set it themselves.
SearchResult hit(std::vector<SearchSource> sources) {
    SearchResult result;
    result.ID = sources.empty() ? "org.a.App" : sources.front().Ref;
    result.Backend = sources.empty() ? "flatpak" : sources.front().Backend;
    // Comes last because the lines above still read the sources that are moved away here.
    result.Sources = std::move(sources);
    return result;
}

// Joins label and scope into one string per choice, so a single comparison covers the number,
// order, wording and scope of the choices.
std::vector<std::string> labels(const std::vector<InstallChoice>& choices) {
    std::vector<std::string> out;
    for (const auto& choice : choices) out.push_back(choice.label + " → " + choice.scope);
    return out;
}

// A lone source gets the plain "Install for me" wording. With several, the label names the backend
// and adds only what tells sources of that backend apart: the ref if the refs differ, otherwise
// the remote.
TEST(InstallRules, Choices) {
    struct Case {
        const char* what;
        SearchResult result;
        // Whether installs for all users may be offered. False takes flatpak from two choices to
        // one, but a backend with only the system scope, such as apt, keeps it, or nothing would
        // be left to choose.
        bool escalate;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"one flatpak source", hit({source("flatpak", "org.a.App")}), true,
         {"Install for me → user", "Install for all users → system"}},
        {"no escalation keeps the user scope", hit({source("flatpak", "org.a.App")}), false,
         {"Install for me → user"}},
        {"apt without escalation keeps its only scope", hit({source("apt", "app")}), false,
         {"Install for all users → system"}},
        {"a bare hit is its own source", hit({}), true, {"Install for me → user", "Install for all users → system"}},
        {"two backends", hit({source("flatpak", "org.a.App"), source("snap", "app")}), true,
         {"flatpak · this user → user", "flatpak · all users → system", "snap · all users → system"}},
        {"one backend, two refs",
         hit({source("flatpak", "org.a.App", "flathub"), source("flatpak", "org.a.App//beta", "beta")}), false,
         {"flatpak · org.a.App · this user → user", "flatpak · org.a.App//beta · this user → user"}},
        {"one backend, one ref, two remotes",
         hit({source("flatpak", "org.a.App", "flathub"), source("flatpak", "org.a.App", "extras")}), false,
         {"flatpak · flathub · this user → user", "flatpak · extras · this user → user"}},
        {"one package reported by both daemons is offered once, installed",
         hit({source("flatpak", "org.a.App", "flathub", false, "user"),
              source("flatpak", "org.a.App", "flathub", true, "system"), source("apt", "app")}),
         true, {"✓ flatpak · this user → user", "✓ flatpak · all users → system", "apt · all users → system"}},
        {"an installed source is marked in every scope",
         hit({source("flatpak", "org.a.App", "", true, "system"), source("apt", "app")}), true,
         {"✓ flatpak · this user → user", "✓ flatpak · all users → system", "apt · all users → system"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Reports alike in backend, ref and remote are merged, and count as installed if either
        // says so. The flatpak pair from both daemons therefore gives two rows, one per scope, and
        // not four. The mark belongs to the source, so both of its rows carry it.
        EXPECT_EQ(labels(installChoicesFor(c.result, c.escalate)), c.want);
    }
}

// Moving the installed source to the front also changes what the hit stands for: ID, AppID and
// Backend follow the new first source, here from app to org.a.App. With nothing installed the hit
// keeps its ID.
TEST(InstallRules, PromoteInstalledPutsTheInstalledSourceFirst) {
    SearchResult result = hit({source("apt", "app"), source("flatpak", "org.a.App", "", true, "system")});
    SearchResult promoted = promoteInstalled(result);
    ASSERT_EQ(promoted.Sources.size(), 2u);
    EXPECT_EQ(promoted.Sources[0].Backend, "flatpak");
    EXPECT_EQ(promoted.Sources[1].Backend, "apt");
    EXPECT_EQ(promoted.ID, "org.a.App");
    EXPECT_EQ(promoted.AppID, "org.a.App");
    EXPECT_EQ(promoted.Backend, "flatpak");
    EXPECT_EQ(promoteInstalled(hit({source("apt", "app")})).ID, "app");
}

// Matches an operation to a source by backend and package ID, and changes the hit only if the
// operation completed. An install marks the source, stamps the operation's scope on it and moves
// it to the front. An uninstall clears the mark only where the scope matches too, and leaves the
// order alone.
TEST(InstallRules, ResultAfterOperation) {
    struct Case {
        const char* what;
        SearchResult before;
        OperationView op;
        // Whether the operation concerns this hit, whatever its outcome: a failed install of
        // org.a.App does, a completed install of "other" does not.
        bool refers;
        // The hit's own flag, which can differ from its sources' marks: once apt is removed it is
        // false, though the flatpak source is still marked.
        bool installed;
        std::vector<SearchSource> sources;
    };
    const SearchSource flatpak = source("flatpak", "org.a.App");
    const SearchSource apt = source("apt", "app");
    const Case cases[] = {
        {"another package", hit({flatpak}),
         {.Type = "install", .Backend = "flatpak", .PackageID = "other", .State = "completed"}, false, false, {flatpak}},
        {"install of the second source puts it first, installed in the operation's scope", hit({flatpak, apt}),
         {.Type = "install", .Scope = "system", .Backend = "apt", .PackageID = "app", .State = "completed"}, true, true,
         {source("apt", "app", "", true, "system"), flatpak}},
        {"a failed install changes nothing", hit({flatpak}),
         {.Type = "install", .Backend = "flatpak", .PackageID = "org.a.App", .State = "failed"}, true, false, {flatpak}},
        // The page offers the choices again after any removal; a source
        // still installed keeps its mark there.
        {"uninstall clears only the removed source",
         hit({source("flatpak", "org.a.App", "", true, "user"), source("apt", "app", "", true, "system")}),
         {.Type = "uninstall", .Scope = "system", .Backend = "apt", .PackageID = "app", .State = "completed"}, true,
         false, {source("flatpak", "org.a.App", "", true, "user"), source("apt", "app", "", false, "system")}},
        {"uninstall in another scope keeps the source",
         hit({source("flatpak", "org.a.App", "", true, "system")}),
         {.Type = "uninstall", .Scope = "user", .Backend = "flatpak", .PackageID = "org.a.App", .State = "completed"},
         true, false, {source("flatpak", "org.a.App", "", true, "system")}},
        {"a failed uninstall changes nothing", hit({source("flatpak", "org.a.App", "", true, "user")}),
         {.Type = "uninstall", .Scope = "user", .Backend = "flatpak", .PackageID = "org.a.App", .State = "failed"},
         true, true, {source("flatpak", "org.a.App", "", true, "user")}},
        {"uninstall of the last installed source", hit({source("flatpak", "org.a.App", "", true, "user"), apt}),
         {.Type = "uninstall", .Scope = "user", .Backend = "flatpak", .PackageID = "org.a.App", .State = "completed"},
         true, false, {source("flatpak", "org.a.App", "", false, "user"), apt}},
        // Without a source the page would not know where to remove it from.
        {"install of a hit without sources gives it its installed source", hit({}),
         {.Type = "install", .Scope = "system", .Backend = "flatpak", .PackageID = "org.a.App", .State = "completed"},
         true, true, {source("flatpak", "org.a.App", "", true, "system")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SearchResult before = c.before;
        // hit() does not set the flag. The failed uninstall needs it true beforehand to show that
        // it stays true.
        before.Installed = std::ranges::any_of(before.Sources, &SearchSource::Installed);
        auto [after, refers] = resultAfterOp(before, c.op);
        EXPECT_EQ(refers, c.refers);
        EXPECT_EQ(after.Installed, c.installed);
        // Order is part of the comparison, so a newly installed second source must really come
        // back first.
        EXPECT_EQ(after.Sources, c.sources);
    }
}

// An app installed for all users from flatpak and from apt, as both daemons
// report it, loses its flatpak copy: the choices come back with only the apt
// source marked, whichever daemon answered first.
TEST(InstallRules, RemovingOneOfTwoInstalledSourcesMarksTheOther) {
    // The only answer with installed copies, and the only one that knows apt.
    const std::vector<SearchSource> system = {source("flatpak", "org.a.App", "flathub", true, "system"),
                                              source("flatpak", "org.a.App//beta", "beta", false, "system"),
                                              source("apt", "app", "main", true, "system")};
    // The same two flatpak refs and remotes as above, so they have to merge with the system
    // daemon's entries instead of adding rows.
    const std::vector<SearchSource> user = {source("flatpak", "org.a.App", "flathub", false, "user"),
                                            source("flatpak", "org.a.App//beta", "beta", false, "user")};
    const std::vector<std::string> want = {
        "flatpak · org.a.App · this user → user",       "flatpak · org.a.App · all users → system",
        "flatpak · org.a.App//beta · this user → user", "flatpak · org.a.App//beta · all users → system",
        "✓ apt · all users → system"};
    for (bool systemFirst : {true, false}) {
        SCOPED_TRACE(systemFirst ? "system answered first" : "user answered first");
        std::vector<SearchSource> sources = systemFirst ? system : user;
        // Three sources and two make five, in either order. Merged they are two flatpak refs with
        // two scopes each and apt with one, which gives the five rows wanted.
        sources.insert(sources.end(), (systemFirst ? user : system).begin(), (systemFirst ? user : system).end());
        // With the user daemon first, the front source is the flatpak copy that is not installed,
        // so the system copy has to be moved ahead of it. Flatpak precedes apt in both orders,
        // which makes it the one to be removed.
        SearchResult shown = promoteInstalled(hit(sources));
        // Set by hand, so that the false expected after the removal is a real change.
        shown.Installed = true;
        UninstallTarget target = uninstallTarget(shown);
        EXPECT_EQ(target.ID, "org.a.App");
        EXPECT_EQ(target.Backend, "flatpak");
        EXPECT_EQ(target.Scope, "system");

        // The operation is built from the target just computed, so the test also proves that what
        // uninstallTarget names is something resultAfterOp recognises.
        auto [after, refers] = resultAfterOp(shown, {.Type = "uninstall",
                                                     .Scope = target.Scope,
                                                     .Backend = target.Backend,
                                                     .PackageID = target.ID,
                                                     .State = "completed"});
        EXPECT_TRUE(refers);
        EXPECT_FALSE(after.Installed);
        // The flatpak rows have lost their mark because the installed copy was cleared and the
        // user daemon's copy had none. They name the ref, as two flatpak refs remain; apt has one
        // source and needs no more than its name.
        EXPECT_EQ(labels(installChoicesFor(after, true)), want);
    }
}

// Both functions look for the installed source and use its scope. If it names none, or nothing is
// installed, the backend's default applies: user for flatpak, system for apt.
TEST(InstallRules, AddOnsAndRemovalsGoWhereTheAppIsInstalled) {
    struct Case {
        const char* what;
        SearchResult result;
        const char* scope;
        UninstallTarget target;
    };
    // Built by hand because hit({}) gives a flatpak hit, whose default is user; apt shows that the
    // default follows the backend.
    SearchResult bareApt;
    bareApt.ID = "app";
    bareApt.Backend = "apt";
    const Case cases[] = {
        {"the installed source's scope",
         hit({source("apt", "app", "", false, "system"), source("flatpak", "org.a.App", "", true, "system")}),
         "system", {"org.a.App", "flatpak", "system"}},
        {"an installed source that names no scope: its backend's default",
         hit({source("apt", "app"), source("flatpak", "org.a.App", "", true)}), "user",
         {"org.a.App", "flatpak", "user"}},
        // The system daemon answered the search first: its scope is stamped
        // on the first source, but the app is installed nowhere.
        {"installed nowhere: the backend's default, not the first answer's scope",
         hit({source("flatpak", "org.a.App", "", false, "system"), source("flatpak", "org.a.App", "", false, "user")}),
         "user", {"org.a.App", "flatpak", "user"}},
        {"a hit without sources: its backend's default", bareApt, "system", {"app", "apt", "system"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // In every row this equals the target's scope: add-ons must land where the app itself
        // would be removed from.
        EXPECT_EQ(installedScope(c.result), c.scope);
        UninstallTarget target = uninstallTarget(c.result);
        EXPECT_EQ(target.ID, c.target.ID);
        EXPECT_EQ(target.Backend, c.target.Backend);
        EXPECT_EQ(target.Scope, c.target.Scope);
    }
}

// Installed for all users from the menu of a hit without sources: its removal
// goes there too.
TEST(InstallRules, AnInstallThatCompletesTellsWhereToRemoveFrom) {
    SearchResult shown = hit({});
    auto [after, refers] = resultAfterOp(
        shown, {.Type = "install", .Scope = "system", .Backend = "flatpak", .PackageID = "org.a.App", .State = "completed"});
    ASSERT_TRUE(refers);
    // The hit had no source, so the scope can only come from the one the install added. Without it
    // the target would fall back to flatpak's default, user, and miss the copy installed for all
    // users.
    UninstallTarget target = uninstallTarget(after);
    EXPECT_EQ(target.ID, "org.a.App");
    EXPECT_EQ(target.Backend, "flatpak");
    EXPECT_EQ(target.Scope, "system");
}

TEST(InstallRules, TheInstalledVersionIsTheInstalledSources) {
    SearchResult result = hit({source("apt", "app"), source("flatpak", "org.a.App", "", true, "system")});
    result.Version = "2.0";
    // The hit's own version is the one on offer. The installed source stands second and has
    // another, so neither the hit's version nor the first source's would pass.
    result.Sources[0].Version = "2.0";
    result.Sources[1].Version = "1.9";
    EXPECT_EQ(installedVersion(result), "");  // the hit does not say it is installed
    result.Installed = true;
    EXPECT_EQ(installedVersion(result), "1.9");
    // A hit without sources installs the version it offers.
    SearchResult bare = hit({});
    // With no source to hold a version, the one added by the install must take over the hit's 3.1.
    // The hit must also come back flagged as installed, or installedVersion would give an empty
    // string.
    bare.Version = "3.1";
    auto [after, refers] = resultAfterOp(
        bare, {.Type = "install", .Scope = "user", .Backend = "flatpak", .PackageID = "org.a.App", .State = "completed"});
    EXPECT_EQ(installedVersion(after), "3.1");
}

// The progress is a fraction from 0 to 1, and the text is a printf pattern in which %% stands for
// one percent sign. 0.425 is 42.5 percent and shows as 42; 0.999 shows as 99, so rounding cannot
// announce 100 before the work is done.
TEST(InstallRules, PercentIsTruncated) {
    EXPECT_EQ(percentText("Installing... %d%%", 0.425), "Installing... 42%");
    EXPECT_EQ(percentText("Installing... %d%%", 0.999), "Installing... 99%");
    EXPECT_EQ(percentText("Installing... %d%%", 1), "Installing... 100%");
}

TEST(AddonRules, Texts) {
    struct Case {
        AddonSummary addon;
        // The name, or the ID if there is none. Characters that look like markup come back as they
        // are.
        const char* title;
        // The summary on its own line, then version and size joined by a bullet; 1536 bytes are
        // 1536 / 1024 = 1.5 KiB. A missing part takes its separator with it, so a size alone has
        // no bullet and a summary alone no line break.
        const char* subtitle;
    };
    const Case cases[] = {
        {{.ID = "org.a.App.Plugin", .Name = "Plugin", .Summary = "Does more", .Version = "2.1", .Size = 1536},
         "Plugin", "Does more\n2.1 • 1.5 KiB"},
        {{.ID = "org.a.App.Plugin"}, "org.a.App.Plugin", ""},
        {{.ID = "x", .Name = "<b>X</b>", .Size = 1536}, "<b>X</b>", "1.5 KiB"},
        {{.ID = "x", .Summary = "Only a summary"}, "x", "Only a summary"},
        {{.ID = "x", .Version = "3"}, "x", "3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.addon.ID);
        EXPECT_EQ(addonRowTitle(c.addon), c.title);
        EXPECT_EQ(addonRowSubtitle(c.addon), c.subtitle);
    }
}

}  // namespace
}  // namespace store::ui
