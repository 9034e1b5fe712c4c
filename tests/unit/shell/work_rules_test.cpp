/*
 * Checks the rules behind three things the shell tells the user: why running work holds off the
 * session's end, what a notice says when work ends, and which name a package goes by. RunningWork
 * is fed starts and ends by operation ID and answers with a reason. endingNotice turns a finished
 * operation, a name and an update count into a notice or nothing. PackageNames learns from lists
 * and pages as they are shown and supplies names and counts of that kind. The three are tested
 * apart from each other, with plain values and no mocks.
 */
#include <gtest/gtest.h>

#include "app/ending_notice.hpp"
#include "app/package_names.hpp"
#include "app/running_work.hpp"

namespace store::app {
namespace {

// Sets just the ID, type and state, and leaves the other fields at their defaults.
OperationView op(std::string id, std::string type, std::string state = "pending") {
    return {.ID = std::move(id), .Type = std::move(type), .State = std::move(state)};
}

TEST(RunningWork, TheWeightiestKindRunningGivesTheReason) {
    struct Case {
        std::vector<std::string> types;
        std::string reason;
    };
    // The cases fix a ranking and not an order of arrival: install outweighs uninstall, update
    // outweighs both even when it starts between them, and the OS kinds outweigh the package kinds
    // they are paired with. Rollback and channel switch share one text, and a type that isn't
    // known still gets a general reason instead of an empty one.
    const Case cases[] = {
        {{}, ""},
        {{"uninstall"}, "Removing software"},
        {{"uninstall", "install"}, "Installing software"},
        {{"install", "update", "uninstall"}, "Updating software"},
        {{"install", "os-upgrade"}, "Updating the operating system"},
        {{"os-rollback"}, "Changing the operating system"},
        {{"os-switch", "update"}, "Changing the operating system"},
        {{"something-new"}, "Changing software"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.types));
        RunningWork work;
        // Each operation needs its own ID (op0, op1 and so on), because a second start with the
        // same ID doesn't count as another operation.
        for (std::size_t i = 0; i < c.types.size(); ++i) work.started(op("op" + std::to_string(i), c.types[i]));
        EXPECT_EQ(work.busy(), !c.types.empty());
        EXPECT_EQ(work.inhibitReason(), c.reason);
    }
}

TEST(RunningWork, EndsCountOnlyForOperationsStartedHere) {
    RunningWork work;
    work.started(op("a", "os-upgrade"));
    work.started(op("b", "install"));
    work.started(op("b", "install"));  // told twice, still one
    // An ID that was never started here returns false and changes nothing, so the caller can tell
    // its own operations from others.
    EXPECT_FALSE(work.ended("elsewhere"));
    EXPECT_TRUE(work.ended("a"));
    // With the OS upgrade gone, the reason falls back to what still runs. It is worked out from
    // the remaining operations, not kept from the weightiest one seen.
    EXPECT_EQ(work.inhibitReason(), "Installing software");
    EXPECT_FALSE(work.ended("a"));
    // "b" was started twice but needs only one end. If starts were counted, the work would stay
    // busy here.
    EXPECT_TRUE(work.ended("b"));
    EXPECT_FALSE(work.busy());
    EXPECT_EQ(work.inhibitReason(), "");
}

TEST(EndingNotice, TextAndTargetOfEachEnding) {
    // The base for most cases below, a completed install. The two helpers take it by value and
    // return a changed copy, so one case can't affect the next.
    OperationView install{.ID = "1",
                          .Type = "install",
                          .Scope = "user",
                          .Backend = "flatpak",
                          .PackageID = "org.tidewater.Tidewater",
                          .State = "completed"};
    auto failed = [](OperationView view, std::string error) {
        view.State = "failed";
        view.Error = std::move(error);
        return view;
    };
    auto as = [](OperationView view, std::string type, std::string packageID) {
        view.Type = std::move(type);
        view.PackageID = std::move(packageID);
        return view;
    };
    // The three places a click can lead to: the package's page when the operation names a package,
    // the library when it doesn't, and the system view for an OS upgrade.
    const NoticeTarget page{.appID = "org.tidewater.Tidewater", .backend = "flatpak", .scope = "user"};
    const NoticeTarget library{.view = "library"};
    const NoticeTarget system{.view = "system"};
    struct Case {
        const char* what;
        OperationView view;
        std::string name;
        int updateCount;
        std::optional<Notice> expected;
    };
    // The name falls back in steps: the learned name, then the package ID, then a general word
    // such as "App". The count matters only for a finished update without a package: 3 gives "3
    // updates", 1 the singular, and 0 a text with no number. A failure adds its error after a
    // colon, or nothing when the error is empty. Removals, rollbacks, channel switches and
    // operations without a type give no notice, even when a removal fails. The last case shows
    // that a name isn't used as a format string.
    const Case cases[] = {
        {"installed", install, "Tidewater", 0, Notice{.title = "Tidewater is installed", .target = page}},
        {"failed install", failed(install, "disk full"), "Tidewater", 0,
         Notice{.title = "Could not install Tidewater: disk full", .target = page}},
        {"failed without a text", failed(install, ""), "Tidewater", 0,
         Notice{.title = "Could not install Tidewater", .target = page}},
        {"a name never seen", install, "", 0, Notice{.title = "org.tidewater.Tidewater is installed", .target = page}},
        {"from a .flatpakref", as(install, "install", ""), "", 0, Notice{.title = "App installed", .target = library}},
        {"failed .flatpakref", failed(as(install, "install", ""), "no such ref"), "", 0,
         Notice{.title = "Could not install the app: no such ref", .target = library}},
        {"one update", as(install, "update", "org.tidewater.Tidewater"), "Tidewater", 0,
         Notice{.title = "Tidewater is updated", .target = page}},
        {"failed update", failed(as(install, "update", "org.tidewater.Tidewater"), "offline"), "Tidewater", 0,
         Notice{.title = "Could not update Tidewater: offline", .target = page}},
        {"three updates", as(install, "update", ""), "", 3, Notice{.title = "3 updates installed", .target = library}},
        {"one of all updates", as(install, "update", ""), "", 1,
         Notice{.title = "1 update installed", .target = library}},
        {"updates not counted", as(install, "update", ""), "", 0,
         Notice{.title = "Updates installed", .target = library}},
        {"failed updates", failed(as(install, "update", ""), "offline"), "", 3,
         Notice{.title = "Could not install updates: offline", .target = library}},
        {"image upgrade", as(install, "os-upgrade", ""), "", 0,
         Notice{.title = "Operating system update ready",
                .body = "Restart the computer to start using it.",
                .target = system}},
        {"failed image upgrade", failed(as(install, "os-upgrade", ""), "daemon stopped"), "", 0,
         Notice{.title = "Could not update the operating system: daemon stopped", .target = system}},
        {"removal", as(install, "uninstall", "org.tidewater.Tidewater"), "Tidewater", 0, std::nullopt},
        {"failed removal", failed(as(install, "uninstall", "org.tidewater.Tidewater"), "busy"), "Tidewater", 0,
         std::nullopt},
        {"rollback", as(install, "os-rollback", ""), "", 0, std::nullopt},
        {"channel switch", as(install, "os-switch", ""), "", 0, std::nullopt},
        {"started elsewhere", OperationView{.ID = "x", .State = "completed", .Progress = 1}, "", 0, std::nullopt},
        {"a % in a name is kept", install, "100% Tide", 0, Notice{.title = "100% Tide is installed", .target = page}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto notice = endingNotice(c.view, c.name, c.updateCount);
        // Stops the whole test on a mismatch, because the lines below read both optionals. When
        // both are empty, there is nothing further to compare.
        ASSERT_EQ(notice.has_value(), c.expected.has_value());
        if (!notice) continue;
        EXPECT_EQ(notice->title, c.expected->title);
        EXPECT_EQ(notice->body, c.expected->body);
        EXPECT_EQ(notice->target, c.expected->target);
    }
}

TEST(EndingNotice, AnnouncedUpdatesAreCountedAndLeadToTheLibrary) {
    // The count 1 takes the singular and 3 the plural; body and target are the same for both.
    for (auto [count, title] : {std::pair{1u, "1 update available"}, std::pair{3u, "3 updates available"}}) {
        Notice notice = updatesNotice(count);
        EXPECT_EQ(notice.title, title);
        EXPECT_EQ(notice.body, "Install them from the library.");
        EXPECT_EQ(notice.target, NoticeTarget{.view = "library"});
    }
}

TEST(PackageNames, NamesByIDAndRefAndCountsByScope) {
    PackageNames names;
    SearchResult tide;
    tide.ID = "tidewater";
    tide.Name = "Tidewater";
    // A source's ref is a second key for the same name, so an operation that knows only the ref
    // still finds it.
    tide.Sources = {{.Backend = "flatpak", .Ref = "app/org.tidewater.Tidewater/x86_64/stable"}};
    SearchResult nameless;
    nameless.ID = "nameless";
    names.learn(std::vector<SearchResult>{tide, nameless});
    EXPECT_EQ(names.nameOf("tidewater"), "Tidewater");
    EXPECT_EQ(names.nameOf("app/org.tidewater.Tidewater/x86_64/stable"), "Tidewater");
    // A package without a name gives the same empty answer as one that was never seen, which lets
    // the caller fall back to something else.
    EXPECT_EQ(names.nameOf("nameless"), "");
    EXPECT_EQ(names.nameOf(""), "");

    Package renamed;
    renamed.ID = "tidewater";
    renamed.Name = "Tidewater Player";
    names.learn(renamed);
    EXPECT_EQ(names.nameOf("tidewater"), "Tidewater Player") << "the latest name wins";

    // Updates are counted by scope whether or not they have a name: "a" and "b" make 2 for the
    // user, "c" makes 1 for the system.
    names.learn(std::vector<UpdateInfo>{{.PackageID = "a", .Name = "A", .Scope = "user"},
                                        {.PackageID = "b", .Scope = "user"},
                                        {.PackageID = "c", .Scope = "system"}});
    EXPECT_EQ(names.updateCount("user"), 2);
    EXPECT_EQ(names.updateCount("system"), 1);
    EXPECT_EQ(names.nameOf("a"), "A");
    // A list of one scope's updates leaves the other's count alone.
    names.learn(std::vector<UpdateInfo>{{.PackageID = "d", .Scope = "system"}, {.PackageID = "e", .Scope = "system"}});
    EXPECT_EQ(names.updateCount("user"), 2);
    // Two, not three: a new list replaces the count of the scope it covers and doesn't add to it.
    EXPECT_EQ(names.updateCount("system"), 2);
    // An empty list names no scope, so it can't be about one of them only, and both counts go to
    // zero.
    names.learn(std::vector<UpdateInfo>{});
    EXPECT_EQ(names.updateCount("user"), 0);
    EXPECT_EQ(names.updateCount("system"), 0);
}

TEST(PackageNames, OnlyTheLatestListIsKnownBesideWhatAnOperationKept) {
    auto listOf = [](std::string id, std::string name) {
        SearchResult result;
        result.ID = std::move(id);
        result.Name = std::move(name);
        return std::vector<SearchResult>{result};
    };
    PackageNames names;
    names.learn(listOf("tidewater", "Tidewater"));
    names.learn(listOf("inkwell", "Inkwell"));
    // Has to come before the next list, since learning a list drops the names of the one before
    // it. "tidewater" wasn't kept and is lost by then.
    names.keep("inkwell");
    names.learn(listOf("pinegrain", "Pinegrain"));
    EXPECT_EQ(names.nameOf("tidewater"), "") << "an earlier list's names are forgotten";
    EXPECT_EQ(names.nameOf("inkwell"), "Inkwell") << "an operation's package keeps its name";
    EXPECT_EQ(names.nameOf("pinegrain"), "Pinegrain");

    Package renamed;
    renamed.ID = "pinegrain";
    renamed.Name = "Pinegrain Studio";
    // A single package adds to what is known and wins over the list for its own key, without
    // making the list forgotten.
    names.learn(renamed);
    EXPECT_EQ(names.nameOf("pinegrain"), "Pinegrain Studio") << "a page shown after the list wins";
    // The same key now comes from a newer list, so the page's name gives way. What was learned
    // last wins in either direction.
    names.learn(listOf("pinegrain", "Pinegrain"));
    EXPECT_EQ(names.nameOf("pinegrain"), "Pinegrain") << "a list shown after the page wins";
}

// A list's names are looked up by the whole key: one that begins another,
// or sorts next to it, is a key of its own; of a key listed twice, the
// later result names it.
TEST(PackageNames, AListsKeysAreFoundWholeAndTheLaterOfTwoNamesIt) {
    auto hit = [](std::string id, std::string name, std::vector<std::string> refs = {}) {
        SearchResult result;
        result.ID = std::move(id);
        result.Name = std::move(name);
        for (auto& ref : refs) result.Sources.push_back({.Backend = "flatpak", .Ref = std::move(ref)});
        return result;
    };
    PackageNames names;
    // Two keys appear twice, "zephyr" as an ID and the org.tide ref under two packages. The ref
    // belongs to "apricot", which comes later in the list although it sorts before "tidewater", so
    // the list's order decides and not the alphabet.
    names.learn(std::vector<SearchResult>{hit("tidewater", "Tidewater", {"app/org.tide/x86_64/stable"}),
                                          hit("tide", "Tide"), hit("tidewater2", "Tidewater Two"),
                                          hit("zephyr", "First"), hit("apricot", "Apricot", {"app/org.tide/x86_64/stable"}),
                                          hit("zephyr", "Second")});
    struct Case {
        const char* key;
        const char* name;
    };
    // The misses probe the edges of a lookup: "tidewate" and "app/org.tide" only begin a key,
    // "tidewater3" would sort right after "tidewater2", and "aaa" and "zzz" lie before the first
    // and after the last key.
    for (const auto& [key, name] : {Case{"tidewater", "Tidewater"}, Case{"tide", "Tide"},
                                    Case{"tidewater2", "Tidewater Two"}, Case{"tidewate", ""}, Case{"tidewater3", ""},
                                    Case{"zephyr", "Second"}, Case{"app/org.tide/x86_64/stable", "Apricot"},
                                    Case{"app/org.tide", ""}, Case{"aaa", ""}, Case{"zzz", ""}}) {
        EXPECT_EQ(names.nameOf(key), name) << key;
    }
}

}  // namespace
}  // namespace store::app
