/*
 * Checks the questions the controller puts to its daemons and how it joins the answers. A query
 * goes to the clients of its scope in parallel; their parts are merged, sorted and pushed to the
 * presenter, while categories and addons are returned to the caller. FanOutLimits governs slow
 * daemons: wholeWait is how long a push waits for everyone, lateJoin when a missing part is given
 * up. The timed cases use mocks that answer after a delay or hang until their context ends, and
 * compare what was shown and when.
 */
#include <gmock/gmock.h>

#include <chrono>
#include <condition_variable>
#include <format>
#include <mutex>
#include <optional>
#include <thread>

#include "controller_fixture.hpp"
#include "core/errors.hpp"

namespace store::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::_;
using ::testing::ElementsAre;
using ::testing::InSequence;
using ::testing::IsEmpty;
using ::testing::Return;
using ::testing::SaveArg;

using Hits = std::vector<SearchResult>;

// An answer that arrives after a delay, to fix which daemon answers first.
auto answerAfter(std::chrono::milliseconds delay, Hits hits) {
    // The delay and the hits are held by value, because the action runs later, inside the query.
    // It sleeps regardless of the context, unlike answer() below.
    return [delay, hits](const Context&, const std::string&) -> Result<Hits> {
        std::this_thread::sleep_for(delay);
        return hits;
    };
}

using ControllerQueries = ControllerFixture;

TEST_F(ControllerQueries, StatusAndStartReportEachDaemon) {
    struct Case {
        bool systemPresent, systemUp, userPresent, userUp;
        DaemonStatus expected;
        bool ready;
    };
    // Absent and present but not answering must look the same in the status. One daemon that
    // answers is enough for Ready(): {false, true} is ready, {false, false} is not.
    const Case cases[] = {
        {true, true, true, true, {true, true}, true},    {true, false, true, true, {false, true}, true},
        {true, true, true, false, {true, false}, true},  {true, false, true, false, {false, false}, false},
        {false, false, true, true, {false, true}, true}, {false, false, false, false, {false, false}, false},
    };
    for (const auto& c : cases) {
        ON_CALL(*system, IsAvailable).WillByDefault(Return(c.systemUp));
        ON_CALL(*user, IsAvailable).WillByDefault(Return(c.userUp));
        auto controller = make({.system = c.systemPresent, .user = c.userPresent});
        EXPECT_EQ(controller->Status(), c.expected);
        EXPECT_EQ(controller->Status().Ready(), c.ready);
        // Expected only now, after the Status() calls above: asking for the status pushes nothing,
        // Start() does.
        EXPECT_CALL(*presenter, ShowDaemonStatus(c.expected));
        controller->Start();
        ::testing::Mock::VerifyAndClearExpectations(presenter.get());
    }
}

TEST_F(ControllerQueries, SearchAsksTheDaemonsOfTheScope) {
    struct Case {
        Scope scope;
        bool userPresent;
        std::vector<std::string> expected;
    };
    // An empty scope asks both daemons, and so does an unknown one like "bogus", since a search
    // does not reject scopes the way a start does. A scope whose daemon is absent still pushes a
    // list, an empty one, so the page gets its answer.
    const Case cases[] = {
        {"", true, {"a/apt", "b/apt"}},      {"system", true, {"a/apt"}},
        {"user", true, {"b/apt"}},           {"user", false, {}},
        {"bogus", true, {"a/apt", "b/apt"}},
    };
    for (const auto& c : cases) {
        ON_CALL(*system, Search(_, "term")).WillByDefault(Return(Hits{hit("a", "apt")}));
        ON_CALL(*user, Search(_, "term")).WillByDefault(Return(Hits{hit("b", "apt")}));
        auto controller = make({.user = c.userPresent});
        Hits shown;
        EXPECT_CALL(*presenter, ShowSearchResults).WillOnce(SaveArg<0>(&shown));
        controller->Search(ctx, {.Text = "term", .Scope = c.scope});
        EXPECT_EQ(keysOf(shown), c.expected) << "scope " << c.scope;
        ::testing::Mock::VerifyAndClearExpectations(presenter.get());
    }
}

// The first answer of a duplicate stays; the later one adds that it is
// installed and the sources the first lacks, so which daemon answers first
// does not decide what can be installed from where.
TEST_F(ControllerQueries, SearchMergesDuplicatesIntoTheFirstAnswer) {
    // Both hits share ID and backend, which makes them duplicates, but differ in name and in the
    // sources they know.
    auto systemHit = hit("org.example.Paint", "flatpak", "Paint (system)");
    systemHit.Sources = {{.Backend = "flatpak", .Ref = "app/paint", .Scope = "system"},
                         {.Backend = "flatpak", .Ref = "app/paint-beta", .Scope = "system"}};
    auto userHit = hit("org.example.Paint", "flatpak", "Paint (user)", true);
    userHit.Sources = {{.Backend = "flatpak", .Ref = "app/paint", .Installed = true, .Scope = "user"},
                       {.Backend = "flatpak", .Ref = "app/paint-beta", .Installed = true, .Scope = "system"}};
    // The delay of 100ms fixes the order, so the system hit is the one that stays and the user hit
    // is merged into it.
    EXPECT_CALL(*system, Search).WillOnce(answerAfter(0ms, {systemHit}));
    EXPECT_CALL(*user, Search).WillOnce(answerAfter(100ms, {userHit}));
    auto controller = make();

    Hits shown;
    EXPECT_CALL(*presenter, ShowSearchResults).WillOnce(SaveArg<0>(&shown));
    controller->Search(ctx, {.Text = "paint"});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Name, "Paint (system)");
    EXPECT_TRUE(shown[0].Installed);
    // Sources match on their scope as well as their ref. The user's app/paint differs in scope and
    // is added at the end; its app/paint-beta is the system one already listed, so that entry only
    // becomes installed. The order of the first answer is kept.
    const std::vector<SearchSource> merged = {
        {.Backend = "flatpak", .Ref = "app/paint", .Scope = "system"},
        {.Backend = "flatpak", .Ref = "app/paint-beta", .Installed = true, .Scope = "system"},
        {.Backend = "flatpak", .Ref = "app/paint", .Installed = true, .Scope = "user"},
    };
    EXPECT_EQ(shown[0].Sources, merged);
}

TEST_F(ControllerQueries, SearchSortsByIDThenBackend) {
    ON_CALL(*system, Search).WillByDefault(Return(Hits{hit("B", "apt"), hit("A", "apt")}));
    ON_CALL(*user, Search).WillByDefault(Return(Hits{hit("A", "flatpak"), hit("a", "apt")}));
    auto controller = make();
    Hits shown;
    EXPECT_CALL(*presenter, ShowSearchResults).WillOnce(SaveArg<0>(&shown));
    controller->Search(ctx, {.Text = "x"});
    // IDs compare by character code, so the capitals "A" and "B" come before "a". The two hits
    // with ID "A" are ordered by backend, apt before flatpak.
    EXPECT_THAT(keysOf(shown), ElementsAre("A/apt", "A/flatpak", "B/apt", "a/apt"));
}

TEST_F(ControllerQueries, SearchFiltersByBackendAndTagsUntaggedSources) {
    auto tagged = hit("one", "flatpak");
    // One source already names its scope, one does not. The user daemon sends both, so only the
    // second may be tagged "user".
    tagged.Sources = {{.Backend = "flatpak", .Scope = "system"}, {.Backend = "flatpak"}};
    ON_CALL(*user, Search).WillByDefault(Return(Hits{tagged, hit("two", "apt")}));
    auto systemHit = hit("three", "flatpak");
    systemHit.Sources = {{.Backend = "flatpak"}};
    ON_CALL(*system, Search).WillByDefault(Return(Hits{systemHit}));
    auto controller = make();

    Hits shown;
    EXPECT_CALL(*presenter, ShowSearchResults).WillOnce(SaveArg<0>(&shown));
    // No scope is given, so both daemons answer; "two" is dropped because its backend is apt.
    controller->Search(ctx, {.Text = "x", .Backend = "flatpak"});
    ASSERT_THAT(keysOf(shown), ElementsAre("one/flatpak", "three/flatpak"));
    EXPECT_EQ(shown[0].Sources[0].Scope, "system");  // the daemon's own tag stays
    EXPECT_EQ(shown[0].Sources[1].Scope, "user");
    EXPECT_EQ(shown[1].Sources[0].Scope, "system");
}

TEST_F(ControllerQueries, FailedDaemonsContributeNothing) {
    // A failing search is not shown as an error: no ShowError is expected, so the strict presenter
    // would fail on one.
    ON_CALL(*system, Search).WillByDefault(Return(std::unexpected(Error("search: boom"))));
    ON_CALL(*user, Search).WillByDefault(Return(Hits{hit("b", "apt")}));
    auto controller = make();
    EXPECT_CALL(*presenter, ShowSearchResults(::testing::SizeIs(1)));
    controller->Search(ctx, {.Text = "x"});

    ON_CALL(*user, Search).WillByDefault(Return(std::unexpected(Error("search: down"))));
    // With both daemons failing, an empty list is still pushed, so that the page does not wait for
    // a result.
    EXPECT_CALL(*presenter, ShowSearchResults(IsEmpty()));
    controller->Search(ctx, {.Text = "x"});

    // Without any client there is nobody to ask, and the empty push must come all the same.
    auto none = make({.system = false, .user = false});
    EXPECT_CALL(*presenter, ShowSearchResults(IsEmpty()));
    none->Search(ctx, {.Text = "x"});
}

TEST_F(ControllerQueries, DaemonsAreAskedInParallel) {
    EXPECT_CALL(*system, Search).WillOnce(answerAfter(300ms, {hit("a", "apt")}));
    EXPECT_CALL(*user, Search).WillOnce(answerAfter(300ms, {hit("b", "apt")}));
    auto controller = make();
    EXPECT_CALL(*presenter, ShowSearchResults(::testing::SizeIs(2)));
    auto started = std::chrono::steady_clock::now();
    controller->Search(ctx, {.Text = "x"});
    // Asked one after the other, the two would take at least 600ms; in parallel they take about
    // 300ms, so 550ms separates the two.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 550ms);
}

// A daemon's part of a merged query: one item after a while, or, when it
// hangs, nothing until the call's context ends.
struct Part {
    // No value stands for a daemon that hangs; Part{0ms} answers at once.
    std::optional<std::chrono::milliseconds> after;
};
constexpr Part Hangs{};

// Makes a mock action that gives one item, or fails with the context's error. It ignores the
// call's other arguments, so the same action fits client methods with different parameters. Unlike
// answerAfter, it ends as soon as the controller gives the call up.
template <class T>
auto answer(Part part, T item) {
    return [part, item](const Context& calls, auto&&...) -> Result<std::vector<T>> {
        if (!part.after) {
            std::mutex mu;
            std::condition_variable never;
            std::unique_lock lock(mu);
            // The predicate stays false and nobody notifies, so only the end of the call's context
            // gets past this wait, and the result is then an error.
            auto ended = calls.wait(lock, never, [] { return false; });
            return std::unexpected(ended.error());
        }
        // Late, but given up with its context like any call.
        std::mutex mu;
        std::condition_variable never;
        std::unique_lock lock(mu);
        (void)calls.withTimeout(*part.after).wait(lock, never, [] { return false; });
        // The wait above ends by its own delay or because the call's context ended. Asking the
        // outer context tells the two apart: if it is still live, the delay simply ran out and the
        // item is returned.
        if (auto ended = calls.err()) return std::unexpected(*ended);
        return std::vector<T>{item};
    };
}

// Each merged list query, with a daemon's part of it: an item of its own,
// so that merging keeps both daemons' parts.
struct ListQuery {
    const char* name;
    // The id keeps search hits of the two daemons from being merged as duplicates. The queries
    // that ignore it join their lists without merging, so equal default items still count as two.
    std::function<void(MockStoreClient&, Part, const char* id)> answerWith;
    std::function<void(Controller&, const Context&)> run;
};

// The list queries share one pattern of showing and waiting, so the tests below run the same cases
// over this table; a new list query can be added here to be covered by them.
const ListQuery listQueries[] = {
    {"Search",
     [](MockStoreClient& c, Part p, const char* id) { ON_CALL(c, Search).WillByDefault(answer(p, hit(id, "apt"))); },
     [](Controller& c, const Context& ctx) { c.Search(ctx, {.Text = "x"}); }},
    {"SearchByCategory",
     [](MockStoreClient& c, Part p, const char* id) {
         ON_CALL(c, SearchByCategory).WillByDefault(answer(p, hit(id, "apt")));
     },
     [](Controller& c, const Context& ctx) { c.SearchByCategory(ctx, "Games"); }},
    {"ListInstalled",
     [](MockStoreClient& c, Part p, const char*) {
         ON_CALL(c, ListInstalled).WillByDefault(answer(p, InstalledPackage{}));
         // Asked after the list: it is late with it, not twice as late.
         ON_CALL(c, ListEntryDuplicates).WillByDefault(answer(p.after ? Part{0ms} : Hangs, EntryDuplicate{}));
     },
     [](Controller& c, const Context& ctx) { c.ListInstalled(ctx, ""); }},
    {"CheckUpdates",
     [](MockStoreClient& c, Part p, const char*) { ON_CALL(c, CheckUpdates).WillByDefault(answer(p, UpdateInfo{})); },
     [](Controller& c, const Context& ctx) { c.CheckUpdates(ctx, ""); }},
    {"ListBackends",
     [](MockStoreClient& c, Part p, const char*) { ON_CALL(c, ListBackends).WillByDefault(answer(p, BackendInfo{})); },
     [](Controller& c, const Context& ctx) { c.ListBackends(ctx); }},
};

struct ControllerWithAHungDaemon : ControllerQueries {
    // Short limits keep the tests quick but lie far enough apart to tell a push at 200ms from one
    // near 1000ms. They are set in the constructor because make() hands them to the controller.
    ControllerWithAHungDaemon() { limits = {.wholeWait = 200ms, .lateJoin = 1000ms}; }

    // What each list push carried, by its number of items, and when it came.
    struct Shown {
        std::vector<std::size_t> sizes;
        std::vector<std::chrono::milliseconds> at;
    };
    Shown shown;
    // Starting point for the times in shown.at; a test that checks these sets it again just before
    // its query.
    std::chrono::steady_clock::time_point began = std::chrono::steady_clock::now();

    // Has to be called again in each round, because VerifyAndClearExpectations at the end of a
    // round removes these expectations.
    void recordShowings() {
        // A generic lambda, since the four pushes carry lists of different types and only the size
        // and the time matter.
        auto note = [this](auto list) {
            shown.sizes.push_back(list.size());
            shown.at.push_back(
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began));
        };
        EXPECT_CALL(*presenter, ShowSearchResults).WillRepeatedly(note);
        EXPECT_CALL(*presenter, ShowInstalled).WillRepeatedly(note);
        EXPECT_CALL(*presenter, ShowUpdates).WillRepeatedly(note);
        EXPECT_CALL(*presenter, ShowBackends).WillRepeatedly(note);
        // Always just before the installed list; what it carries is checked with it.
        EXPECT_CALL(*presenter, ShowEntryDuplicates).Times(::testing::AnyNumber());
    }
};

// What arrived in time is shown; a part that hangs is given up at the late
// limit, and the query returns then, so a caller's spinner always stops.
TEST_F(ControllerWithAHungDaemon, ListsShowTheAnsweringDaemonsPartInTime) {
    for (const auto& query : listQueries) {
        // Either daemon may be the one that hangs, so an answer must not depend on which of them
        // is asked first.
        for (bool userHangs : {true, false}) {
            SCOPED_TRACE(std::format("{}, the {} daemon hangs", query.name, userHangs ? "user" : "system"));
            query.answerWith(*system, userHangs ? Part{0ms} : Hangs, "a");
            query.answerWith(*user, userHangs ? Hangs : Part{0ms}, "b");
            auto controller = make();
            shown = {};
            recordShowings();
            began = std::chrono::steady_clock::now();
            query.run(*controller, ctx);
            auto returned = std::chrono::steady_clock::now() - began;

            // One push with one item: giving up the hung part at the late limit changes nothing,
            // so the list is not shown again.
            ASSERT_EQ(shown.sizes, std::vector<std::size_t>{1});
            // The part that came at once is held until wholeWait, in case the other still makes it
            // into the same push.
            EXPECT_GE(shown.at[0], limits.wholeWait);
            EXPECT_LT(shown.at[0], limits.lateJoin / 2) << "not held back by the hung part";
            // The query itself stays until lateJoin, the point at which the hung part is given up.
            // The extra second above it only allows for a slow machine.
            EXPECT_GE(returned, limits.lateJoin);
            EXPECT_LT(returned, limits.lateJoin + 1s);
            ::testing::Mock::VerifyAndClearExpectations(presenter.get());
        }
    }
}

TEST_F(ControllerWithAHungDaemon, ALatePartIsShownAgainWithTheRest) {
    struct Case {
        const char* what;
        Part system, user;
        std::vector<std::size_t> sizes;
    };
    // With wholeWait at 200ms, 50ms is in time and both parts go out together. A part at 500ms
    // misses the first push and causes a second with both items. With parts at 300ms and 600ms
    // there is nothing to show at 200ms, so the pushes come as the parts do. Each delay lies under
    // the 1000ms of lateJoin, so no part is given up.
    const Case cases[] = {
        {"both in time: shown once", {0ms}, {50ms}, {2}},
        {"one late: shown without it, then with it", {0ms}, {500ms}, {1, 2}},
        {"both late: nothing empty shown before the first", {300ms}, {600ms}, {1, 2}},
    };
    for (const auto& query : listQueries) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::format("{}, {}", query.name, c.what));
            query.answerWith(*system, c.system, "a");
            query.answerWith(*user, c.user, "b");
            auto controller = make();
            shown = {};
            recordShowings();
            query.run(*controller, ctx);
            EXPECT_EQ(shown.sizes, c.sizes);
            ::testing::Mock::VerifyAndClearExpectations(presenter.get());
        }
    }
}

TEST_F(ControllerWithAHungDaemon, NeitherAnsweringShowsAnEmptyListOnceTheyAreGivenUp) {
    EXPECT_CALL(*system, Search).WillOnce(answer(Hangs, hit("a", "apt")));
    EXPECT_CALL(*user, Search).WillOnce(answer(Hangs, hit("b", "apt")));
    auto controller = make();
    // Exactly one push, and an empty one: nothing is shown at wholeWait, when an empty list could
    // be taken for the answer, but only once both parts have been given up.
    EXPECT_CALL(*presenter, ShowSearchResults(IsEmpty()));
    auto started = std::chrono::steady_clock::now();
    controller->Search(ctx, {.Text = "x"});
    EXPECT_LT(std::chrono::steady_clock::now() - started, limits.lateJoin + 1s);
}

// Categories are asked in parallel too, and returned once: a daemon that has
// not answered in time adds nothing and holds nothing back.
TEST_F(ControllerWithAHungDaemon, CategoriesComeFromTheDaemonsThatAnsweredInTime) {
    ON_CALL(*system, ListCategories).WillByDefault(answer(Part{0ms}, CategoryCount{.Name = "Games", .Apps = {"P"}}));
    // Both parts miss the 200ms of wholeWait. The one at 700ms would still be within lateJoin,
    // which a list push would wait for but categories do not.
    for (Part userPart : {Hangs, Part{700ms}}) {
        ON_CALL(*user, ListCategories).WillByDefault(answer(userPart, CategoryCount{.Name = "Audio", .Apps = {"A"}}));
        auto started = std::chrono::steady_clock::now();
        // The controller is a temporary and is destroyed at the end of this statement, so the time
        // checked below also covers its destruction while the user's part is still outstanding.
        auto counts = make()->ListCategories(ctx);
        EXPECT_LT(std::chrono::steady_clock::now() - started, 600ms);
        ASSERT_TRUE(counts);
        ASSERT_EQ(counts->size(), 1u);
        EXPECT_EQ((*counts)[0].Name, "Games");
    }
}

TEST_F(ControllerQueries, CategoryResultsSortByNameIgnoringCaseThenByBackend) {
    ON_CALL(*system, SearchByCategory(_, "Graphics"))
        .WillByDefault(Return(Hits{hit("z", "apt", "Zebra"), hit("m", "apt", "Mango"), hit("Kiwi", "apt", "")}));
    ON_CALL(*user, SearchByCategory(_, "Graphics"))
        .WillByDefault(Return(Hits{hit("a", "flatpak", "apple"), hit("m2", "flatpak", "mango")}));
    auto controller = make();
    Hits shown;
    EXPECT_CALL(*presenter, ShowSearchResults).WillOnce(SaveArg<0>(&shown));
    controller->SearchByCategory(ctx, "Graphics");
    // A hit without a name sorts by its ID, so "Kiwi" falls between "apple" and "Mango". The two
    // mangos are equal once case is ignored, and the backend decides: apt before flatpak.
    EXPECT_THAT(keysOf(shown), ElementsAre("a/flatpak", "Kiwi/apt", "m/apt", "m2/flatpak", "z/apt"));
}

TEST_F(ControllerQueries, ListInstalledShowsDuplicatesFirstThenPackagesByName) {
    InstalledPackage b, a;
    b.Name = "Beta";
    a.Name = "Alpha";
    ON_CALL(*system, ListInstalled).WillByDefault(Return(std::vector<InstalledPackage>{b}));
    ON_CALL(*user, ListInstalled).WillByDefault(Return(std::vector<InstalledPackage>{a}));
    ON_CALL(*user, ListEntryDuplicates)
        .WillByDefault(Return(std::vector<EntryDuplicate>{{.ID = "x.desktop", .Winner = "flatpak"}}));
    auto controller = make();

    // Holds for the expectations made from here to the end of the test, so duplicates must come
    // before packages in both rounds. The page can then know the duplicates when it gets the list.
    InSequence order;
    EXPECT_CALL(*presenter, ShowEntryDuplicates(::testing::SizeIs(1)));
    std::vector<InstalledPackage> shown;
    EXPECT_CALL(*presenter, ShowInstalled).WillOnce(SaveArg<0>(&shown));
    controller->ListInstalled(ctx, "");
    ASSERT_EQ(shown.size(), 2u);
    // Alpha comes from the user daemon and Beta from the system one, so this order shows that the
    // joined list is sorted, not just strung together.
    EXPECT_EQ(shown[0].Name, "Alpha");

    EXPECT_CALL(*presenter, ShowEntryDuplicates(IsEmpty()));
    EXPECT_CALL(*presenter, ShowInstalled(IsEmpty()));
    make({.system = false, .user = false})->ListInstalled(ctx, "");
}

TEST_F(ControllerQueries, UpdatesAndBackendsAreJoined) {
    ON_CALL(*system, CheckUpdates).WillByDefault(Return(std::vector<UpdateInfo>{{.PackageID = "s"}}));
    ON_CALL(*user, CheckUpdates).WillByDefault(Return(std::vector<UpdateInfo>{{.PackageID = "u"}}));
    ON_CALL(*system, ListBackends).WillByDefault(Return(std::vector<BackendInfo>{{.Backend = "apt"}}));
    ON_CALL(*user, ListBackends).WillByDefault(Return(std::vector<BackendInfo>{{.Backend = "flatpak"}}));
    auto controller = make();
    EXPECT_CALL(*presenter, ShowUpdates(::testing::SizeIs(2)));
    controller->CheckUpdates(ctx, "");
    EXPECT_CALL(*presenter, ShowUpdates(::testing::SizeIs(1)));
    // A scope of "user" leaves the system daemon out, so one of the two updates remains; the empty
    // scope above asked both.
    controller->CheckUpdates(ctx, "user");
    EXPECT_CALL(*presenter, ShowBackends(::testing::SizeIs(2)));
    controller->ListBackends(ctx);
}

TEST_F(ControllerQueries, CategoriesCountDistinctAppsAcrossDaemons) {
    using Counts = std::vector<CategoryCount>;
    // The daemon's own count of 99 must give way to the apps it lists. Q is in both daemons' lists
    // and counts once, so Games ends at 3 for P, Q and R.
    ON_CALL(*system, ListCategories)
        .WillByDefault(Return(Counts{{.Name = "Games", .Count = 99, .Apps = {"P", "Q"}},
                                     {.Name = "Audio", .Count = 1, .Apps = {"A"}},
                                     {.Name = "Empty", .Count = 5, .Apps = {}}}));
    ON_CALL(*user, ListCategories)
        .WillByDefault(Return(Counts{{.Name = "Games", .Apps = {"Q", "R"}}, {.Name = "Video", .Apps = {"V"}}}));
    auto controller = make();
    auto counts = controller->ListCategories(ctx);
    ASSERT_TRUE(counts);
    // Collected as pairs to check order along with counts: the highest count comes first, and
    // equal counts go by name, so Audio stands before Video.
    std::vector<std::pair<std::string, std::int64_t>> got;
    for (const auto& c : *counts) {
        got.emplace_back(c.Name, c.Count);
        // The app lists serve only to count distinct apps across daemons and are emptied before
        // the result is returned.
        EXPECT_TRUE(c.Apps.empty());
    }
    // A category reported without its app list keeps the daemon's count
    // instead of vanishing with 0 ("Empty" has no apps listed, but 5 apps).
    EXPECT_THAT(
        got, ElementsAre(std::pair{"Empty", 5}, std::pair{"Games", 3}, std::pair{"Audio", 1}, std::pair{"Video", 1}));

    // One failing daemon is tolerated. Without the user's part Games is left with P and Q, so 2,
    // and still comes second after Empty with its 5.
    ON_CALL(*user, ListCategories).WillByDefault(Return(std::unexpected(Error("list categories: down"))));
    counts = controller->ListCategories(ctx);
    ASSERT_TRUE(counts);
    EXPECT_EQ((*counts)[1].Name, "Games");
    EXPECT_EQ((*counts)[1].Count, 2);
}

TEST_F(ControllerQueries, CategoriesFailOnlyWhenNoDaemonAnswers) {
    ON_CALL(*system, ListCategories).WillByDefault(Return(std::unexpected(Error("system broke"))));
    ON_CALL(*user, ListCategories).WillByDefault(Return(std::unexpected(Error("user broke"))));
    auto failed = make()->ListCategories(ctx);
    ASSERT_FALSE(failed);
    // Both daemons failed, but a single cause is reported, here the user daemon's.
    EXPECT_EQ(failed.error().text(), "no daemon answered: user broke");
    // The added prefix wraps the daemon's error and does not replace it, so a caller can still
    // test for the cause.
    EXPECT_TRUE(failed.error().is(Error("user broke")));

    // With no client at all nothing was asked, so the error is the plain unavailable one, without
    // the prefix for failed answers.
    auto none = make({.system = false, .user = false})->ListCategories(ctx);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().text(), "daemon unavailable");
}

TEST_F(ControllerQueries, DetailsAndRepositoriesShowTheirErrors) {
    struct Case {
        Scope scope;
        bool systemPresent;
        std::string shown;
    };
    // Scopes are compared exactly, so "System" with a capital is invalid. The message quotes the
    // scope, and a quote inside it is escaped.
    const Case cases[] = {
        {"", true, R"(invalid scope: "")"},
        {"System", true, R"(invalid scope: "System")"},
        {"sys\"tem", true, R"(invalid scope: "sys\"tem")"},
        {"system", false, "daemon unavailable"},
    };
    for (const auto& c : cases) {
        auto controller = make({.system = c.systemPresent});
        // Once for the details and once for the repositories: both calls check the scope and the
        // daemon in the same way.
        EXPECT_CALL(*presenter, ShowError(c.shown)).Times(2);
        controller->GetDetails(ctx, "id", "apt", c.scope);
        controller->ListRepositories(ctx, "flatpak", c.scope);
        ::testing::Mock::VerifyAndClearExpectations(presenter.get());
    }

    auto controller = make();
    // A valid scope and a present daemon: now the client's own error is shown, unchanged.
    EXPECT_CALL(*system, GetDetails(_, "id", "apt")).WillOnce(Return(std::unexpected(Error("get details: gone"))));
    EXPECT_CALL(*presenter, ShowError("get details: gone"));
    controller->GetDetails(ctx, "id", "apt", "system");

    Package found;
    found.ID = "id";
    EXPECT_CALL(*user, GetDetails(_, "id", "apt")).WillOnce(Return(found));
    EXPECT_CALL(*presenter, ShowDetails(found));
    controller->GetDetails(ctx, "id", "apt", "user");

    EXPECT_CALL(*user, ListRepositories(_, "flatpak")).WillOnce(Return(std::vector<Repository>{{.ID = "r"}}));
    // The backend is passed on with the list, so the presenter can tell whose repositories these
    // are.
    EXPECT_CALL(*presenter, ShowRepositories("flatpak", ::testing::SizeIs(1)));
    controller->ListRepositories(ctx, "flatpak", "user");
}

TEST_F(ControllerQueries, AddonsReturnErrorsToTheCaller) {
    auto controller = make({.user = false});
    auto invalid = controller->ListAddons(ctx, "id", "flatpak", "");
    ASSERT_FALSE(invalid);
    // Errors are compared by identity here, not by text, and go only to the caller; the strict
    // presenter would fail on a ShowError.
    EXPECT_TRUE(invalid.error().is(ErrInvalidScope));
    auto missing = controller->ListAddons(ctx, "id", "flatpak", "user");
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().is(ErrDaemonUnavailable));

    EXPECT_CALL(*system, ListAddons(_, "id", "flatpak")).WillOnce(Return(std::vector<AddonSummary>{{.ID = "addon"}}));
    auto addons = controller->ListAddons(ctx, "id", "flatpak", "system");
    ASSERT_TRUE(addons);
    EXPECT_EQ(addons->at(0).ID, "addon");
}

TEST_F(ControllerQueries, CloseClosesEveryClientAndReportsTheFirstError) {
    // Each client must be closed even after an earlier one has failed. Of the two errors the
    // user's is returned, since closing goes system, user, os, and the first failure is kept.
    EXPECT_CALL(*system, Close).WillOnce(Return(store::Status{}));
    EXPECT_CALL(*user, Close).WillOnce(Return(std::unexpected(Error("user close"))));
    EXPECT_CALL(*os, Close).WillOnce(Return(std::unexpected(Error("os close"))));
    auto closed = make()->Close();
    ASSERT_FALSE(closed);
    EXPECT_EQ(closed.error().text(), "user close");
}

}  // namespace
}  // namespace store::testing
