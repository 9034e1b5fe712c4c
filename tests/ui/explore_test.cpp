// The explore page on a fake host with a mock controller: which grid a reply
// lands on, the category tiles and their failures, and the navigation between
// the category page and app pages.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <set>

#include "support/fake_host.hpp"
#include "support/mock_frontend_controller.hpp"
#include "support/ui_helpers.hpp"
#include "ui/explore/explore_page.hpp"
#include "ui/shell/style.hpp"

namespace store::testing {
namespace {

using ::testing::_;
using ::testing::NiceMock;
using ::testing::Return;

// The id is built from the name, so hit("Ink") gets "org.test.Ink". Tests that end an operation or
// read an opened id rely on this form. ID and AppID are the same here.
ui::ListedHit hit(const std::string& name) {
    ui::ListedHit result;
    result.ID = "org.test." + name;
    result.AppID = result.ID;
    result.Name = name;
    result.Backend = "flatpak";
    return result;
}

std::vector<std::string> cardNames(const ui::CardGrid& grid) {
    std::vector<std::string> names;
    for (const auto& result : grid.results()) names.push_back(result.Name);
    return names;
}

// Every request's tag, in the order the controller was called.
struct Tags {
    // Guards seen, which mocked controller calls append to while the test thread polls it.
    // ALongResultListBuildsOnlyTheCardsInSight also borrows it for its own list of opened ids.
    std::mutex mu;
    std::vector<RequestTokens::Token> seen;
    // Has to run inside the mocked controller call, because it records whichever tag is current at
    // that moment. Called later from the test body, it would not record that request's tag.
    void add() {
        std::lock_guard lock(mu);
        seen.push_back(ReplyTag::current());
    }
    std::size_t size() {
        std::lock_guard lock(mu);
        return seen.size();
    }
    // Returns a copy made under the lock. An index at or past the end throws std::out_of_range, so
    // a request that never came ends the test instead of giving a stray token.
    RequestTokens::Token at(std::size_t i) {
        std::lock_guard lock(mu);
        return seen.at(i);
    }
};

// The label showing text (markup or not), if any.
GtkWidget* findText(GtkWidget* root, const std::string& text) {
    // gtk_label_get_text gives the text as displayed, with parsed markup removed. A search for
    // "<b>down</b>" therefore matches only a label that shows the tags literally, which is how the
    // tests tell plain text from markup.
    return findWidget(root, [&](GtkWidget* w) { return GTK_IS_LABEL(w) && text == gtk_label_get_text(GTK_LABEL(w)); });
}

// Counts criticals and warnings of one library, such as a page pushed twice.
struct Criticals {
    // The log handler is given a raw pointer to this object, so the object must stay where it was
    // built and not be copied while the handler is registered.
    explicit Criticals(const char* domain)
        : domain(domain),
          handler(g_log_set_handler(
              domain, static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING),
              [](const gchar*, GLogLevelFlags, const gchar*, gpointer self) { ++static_cast<Criticals*>(self)->count; },
              this)) {}
    // Removing the handler here ends the use of that raw pointer before count is gone.
    ~Criticals() { g_log_remove_handler(domain, handler); }
    const char* domain;
    // Declared before handler on purpose: members are initialised in declaration order, so the
    // counter is already 0 when the callback that raises it is registered.
    std::atomic<int> count = 0;
    guint handler;
};

struct ExploreTest : ::testing::Test {
    FakeHost host;
    // A NiceMock stays quiet about calls no test has set up, so a page may use other controller
    // methods without noise. The host gets a copy of this shared pointer in SetUp.
    std::shared_ptr<NiceMock<MockFrontendController>> ctrl = std::make_shared<NiceMock<MockFrontendController>>();
    Tags tags;

    void SetUp() override {
        host.ctrl = ctrl;
        // Search and SearchByCategory record their tags in one shared list, so nextTag hands them
        // out in call order whichever grid asked. ListCategories records nothing, so loading the
        // tiles does not shift that order.
        ON_CALL(*ctrl, Search).WillByDefault([this](const Context&, const SearchQuery&) { tags.add(); });
        ON_CALL(*ctrl, SearchByCategory).WillByDefault([this](const Context&, const Category&) { tags.add(); });
        ON_CALL(*ctrl, ListCategories).WillByDefault(Return(std::vector<CategoryCount>{}));
        gtk_window_present(host.gtkWindow());
    }

    // Setting the text alone asks nothing. The "activate" signal, which Enter sends, starts the
    // search, so both steps are needed and in this order.
    void search(ui::ExplorePage& page, const char* text) {
        gtk_editable_set_text(GTK_EDITABLE(page.searchEntry()), text);
        g_signal_emit_by_name(page.searchEntry(), "activate");
    }
    // The tag of the next request not yet taken, once it has been made.
    RequestTokens::Token nextTag() {
        // Requests are taken first in, first out. After two searches and one category, three calls
        // give indexes 0, 1 and 2. Take one tag for each request made, or a later call returns an
        // older one. If no request arrives, the expectation fails and at() then throws, since
        // taken equals the size.
        EXPECT_TRUE(runUntil([&] { return tags.size() > taken; }));
        return tags.at(taken++);
    }
    std::size_t taken = 0;
    AdwNavigationPage* visiblePage() { return adw_navigation_view_get_visible_page(host.navigation()); }
};

// The two grids keep separate ideas of their latest request. The test holds three tags at once,
// two from searches and one from a category, and answers them out of order.
TEST_F(ExploreTest, RepliesLandOnlyOnTheGridThatAskedAndOnlyWhileLatest) {
    ui::ExplorePage page(host);
    adw_navigation_view_push(host.navigation(), adw_navigation_page_new(page.widget(), "Explore"));

    search(page, "old");
    auto oldSearch = nextTag();
    search(page, "new");
    auto newSearch = nextTag();
    // The category is asked for while the newer search is still unanswered. Asking for it must not
    // make that search stale.
    page.showCategory("Games");
    auto games = nextTag();

    struct Step {
        const char* what;
        RequestTokens::Token tag;
        const char* name;
        std::vector<std::string> results;
        std::vector<std::string> categoryResults;
        const char* child;
    };
    // Steps run in order on one page, so each expectation includes what earlier steps left behind.
    // "New" has to survive the three later replies, and "Chess" the untagged one.
    const Step steps[] = {
        // The newer search answers while the category is pending: the results grid, not the category page.
        {"newer search", newSearch, "New", {"New"}, {}, "results"},
        {"older, slower search", oldSearch, "Old", {"New"}, {}, "results"},
        {"category", games, "Chess", {"New"}, {"Chess"}, "results"},
        {"untagged push", RequestTokens::None, "Stray", {"New"}, {"Chess"}, "results"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        page.showResults(step.tag, {hit(step.name)});
        // Both grids are checked after each reply, so one that lands on the wrong grid fails even
        // if the right grid is correct too.
        EXPECT_EQ(cardNames(page.results()), step.results);
        EXPECT_EQ(cardNames(page.categoryResults()), step.categoryResults);
        EXPECT_EQ(page.visibleChild(), step.child);
    }

    // A new category makes the older category's reply stale.
    page.showCategory("Office");
    auto office = nextTag();
    // The games tag was accepted a moment ago and is now outdated. An empty grid proves two
    // things: the old "Chess" was cleared for the new category, and "Checkers" was refused.
    page.showResults(games, {hit("Checkers")});
    EXPECT_TRUE(page.categoryResults().results().empty());
    page.showResults(office, {hit("Sheets")});
    EXPECT_EQ(cardNames(page.categoryResults()), std::vector<std::string>{"Sheets"});
}

TEST_F(ExploreTest, SearchRunsOnEnterAndAnEmptiedEntryReturnsToBrowsing) {
    // The matcher and Times(1) make a second search, or one for another text, a failure. An
    // explicit action replaces the fixture's default one, so it must record the tag itself or
    // nextTag would find nothing.
    EXPECT_CALL(*ctrl, Search(_, ::testing::Field(&SearchQuery::Text, "tide"))).Times(1).WillOnce([this] {
        tags.add();
    });
    ui::ExplorePage page(host);
    gtk_editable_set_text(GTK_EDITABLE(page.searchEntry()), "tide");
    drainMainLoop();
    EXPECT_EQ(tags.size(), 0u);  // typing alone asks nothing

    g_signal_emit_by_name(page.searchEntry(), "activate");
    auto tag = nextTag();
    // An answer with no hits still counts as the answer to the latest search: it switches to the
    // "no-results" child instead of an empty grid.
    page.showResults(tag, {});
    EXPECT_EQ(page.visibleChild(), "no-results");
    EXPECT_NE(findLabel(page.widget(), "No matches"), nullptr);

    // Cleared: browsing at once, and the late answer of that search no longer shows.
    gtk_editable_set_text(GTK_EDITABLE(page.searchEntry()), "");
    EXPECT_TRUE(runUntil([&] { return page.visibleChild() == "browse"; }));
    // No newer search was made, so only clearing the entry can have made this tag stale.
    page.showResults(tag, {hit("Late")});
    EXPECT_EQ(page.visibleChild(), "browse");

    g_signal_emit_by_name(page.searchEntry(), "activate");  // Enter on an empty entry asks nothing
    drainMainLoop();
    EXPECT_EQ(tags.size(), 1u);
}

// The counts sit on both sides of the limit: "Tiny" with 4 is left out and "audio" with 5 is kept.
// The lower-case "audio" would come last in a plain byte comparison but has to come first here.
TEST_F(ExploreTest, CategoryTilesSortIgnoringCaseAndSkipSmallCategories) {
    ON_CALL(*ctrl, ListCategories)
        .WillByDefault(Return(std::vector<CategoryCount>{{.Name = "Office", .Count = 9},
                                                         {.Name = "Tiny", .Count = 4},
                                                         {.Name = "audio", .Count = 5},
                                                         {.Name = "Typesetting", .Count = 6}}));
    ui::ExplorePage page(host);
    page.loadCategoriesOnce();
    ASSERT_TRUE(runUntil([&] { return page.browse().state() == ui::StatusStack::State::Content; }));
    std::vector<std::string> tiles;
    // The lookup returns null past the last tile, which ends the loop. Each tile carries its
    // category's name as its widget name, so the order can be read without looking for labels.
    for (int i = 0; GtkFlowBoxChild* child = gtk_flow_box_get_child_at_index(page.categoryTiles(), i); ++i) {
        tiles.push_back(gtk_widget_get_name(GTK_WIDGET(child)));
    }
    EXPECT_EQ(tiles, (std::vector<std::string>{"audio", "Office", "Typesetting"}));
    EXPECT_NE(findLabel(page.widget(), "6 apps"), nullptr);

    page.loadCategoriesOnce();  // loaded once: never again
    drainMainLoop();
    ::testing::Mock::VerifyAndClearExpectations(ctrl.get());
}

TEST_F(ExploreTest, CategoryFailuresShowTheirTextAsItCame) {
    struct Case {
        Result<std::vector<CategoryCount>> answer;
        std::string text;
    };
    // Two kinds of failure end in the same error state: a call that fails, and one that succeeds
    // with an empty list. The first text holds tags and an ampersand, which would be lost or
    // rejected if it were read as markup.
    const Case cases[] = {
        {std::unexpected(Error("no daemon answered: <b>down</b> & out")), "no daemon answered: <b>down</b> & out"},
        {std::vector<CategoryCount>{}, "The catalog came back empty."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A later ON_CALL takes precedence over an earlier one. This puts the failing answer back
        // in front, after the round before left the controller answering with "Games".
        ON_CALL(*ctrl, ListCategories).WillByDefault(Return(c.answer));
        ui::ExplorePage page(host);
        page.loadCategoriesOnce();
        ASSERT_TRUE(runUntil([&] { return page.browse().state() == ui::StatusStack::State::Error; }));
        EXPECT_NE(findText(page.widget(), c.text), nullptr);

        // "Try Again" once the daemons answer.
        ON_CALL(*ctrl, ListCategories)
            .WillByDefault(Return(std::vector<CategoryCount>{{.Name = "Games", .Count = 7}}));
        // The button is found by its label. g_strcmp0 accepts null, which gtk_button_get_label
        // returns for buttons that have no label.
        auto* retry = GTK_BUTTON(findWidget(page.widget(), [](GtkWidget* w) {
            return GTK_IS_BUTTON(w) && g_strcmp0(gtk_button_get_label(GTK_BUTTON(w)), "Try Again") == 0;
        }));
        ASSERT_NE(retry, nullptr);
        // The answer was changed before this click because retrying asks the controller again. Its
        // one category has 7 apps, above the limit of 5, so there is a tile to show.
        g_signal_emit_by_name(retry, "clicked");
        EXPECT_TRUE(runUntil([&] { return page.browse().state() == ui::StatusStack::State::Content; }));
    }
}

TEST_F(ExploreTest, PagesAlreadyOnTheStackAreReturnedTo) {
    // Pushing a page that is already on the navigation stack makes libadwaita log a critical. The
    // page pointers alone might look right after such a push, so the count is checked at the end
    // as well.
    Criticals criticals("Adwaita");
    ui::ExplorePage page(host);
    adw_navigation_view_push(host.navigation(), adw_navigation_page_new(page.widget(), "Explore"));
    ui::ListedHit chess = hit("Chess");

    // Category → card → pill → category.
    page.showCategory("Games");
    EXPECT_EQ(visiblePage(), page.categoryPage());
    // The reply has to be in the grid before a card is activated, since position 0 means nothing
    // in an empty one.
    page.showResults(nextTag(), {chess});
    g_signal_emit_by_name(page.categoryResults().gridView(), "activate", 0u);
    EXPECT_EQ(visiblePage(), host.appPage->page());
    // The category page now lies beneath the app page. Showing a category again must go back to
    // that same page, so the pointer is compared and not just the title.
    page.showCategory("Games");
    EXPECT_EQ(visiblePage(), page.categoryPage());

    // Detail → pill → category → card → detail.
    page.showResults(nextTag(), {chess});
    drainMainLoop();
    g_signal_emit_by_name(page.categoryResults().gridView(), "activate", 0u);
    EXPECT_EQ(visiblePage(), host.appPage->page());
    EXPECT_EQ(criticals.count, 0);
}

// An explore page in a window of its own, width wide when given: a mapped
// window keeps its size, and a new grid starts at its top.
struct PageInWindow {
    FakeHost host;
    // Optional so that it can be built in the constructor body, after the host has its controller
    // and size. Being declared after host, it is destroyed first, while the host it was given
    // still exists.
    std::optional<ui::ExplorePage> page;
    // A width of 0 leaves the window's default size alone. The size is set before the window is
    // presented, so the first layout already uses it.
    explicit PageInWindow(std::shared_ptr<FrontendController> ctrl, int width = 0) {
        host.ctrl = std::move(ctrl);
        if (width > 0) gtk_window_set_default_size(host.gtkWindow(), width, 800);
        page.emplace(host);
        adw_navigation_view_push(host.navigation(), adw_navigation_page_new(page->widget(), "Explore"));
        gtk_window_present(host.gtkWindow());
    }
};

TEST_F(ExploreTest, LooksRightWideAndNarrow) {
    // Installed before any window exists, so both widths are laid out and captured with the
    // store's own styles.
    ui::installStoreCSS();
    std::vector<ui::ListedHit> hits;
    // The overlong name is there to push the layout: if a card asked for its full width, the
    // narrow window would have to grow.
    for (const char* name : {"Tidewater", "Inkblot", "A name much longer than any card can show", "Sheets",
                             "Chess", "Paint", "Notes"}) {
        ui::ListedHit r = hit(name);
        r.Summary = "Does one thing, and does it well";
        r.Installed = std::string(name) == "Inkblot";
        hits.push_back(r);
    }
    for (int width : {1100, 360}) {
        SCOPED_TRACE(width);
        // Each width has its own host and window but shares the fixture's controller, so tags keep
        // counting on across both rounds.
        PageInWindow sized(ctrl, width);
        ui::ExplorePage& page = *sized.page;
        search(page, "a");
        page.showResults(nextTag(), hits);
        drainMainLoop();
        GtkWidget* window = GTK_WIDGET(sized.host.gtkWindow());
        EXPECT_TRUE(saveCaptureWhenDrawn(window, "explore-results-" + std::to_string(width) + ".png"));
        // A default size does not stop a window from growing to its content's minimum width, so
        // this catches content too wide for 360. It is read after the capture because a widget not
        // yet allocated reports 0, which would pass.
        EXPECT_LE(gtk_widget_get_width(window), width);

        page.showCategory("Graphics");
        page.showResults(nextTag(), hits);
        drainMainLoop();
        EXPECT_TRUE(saveCaptureWhenDrawn(window, "explore-category-" + std::to_string(width) + ".png"));
        EXPECT_LE(gtk_widget_get_width(window), width);
    }
}

// The cards the grid has built: those in sight and a few around them.
int builtCards(const ui::CardGrid& grid) {
    int count = 0;
    for (GtkWidget* cell = gtk_widget_get_first_child(GTK_WIDGET(grid.gridView())); cell;
         cell = gtk_widget_get_next_sibling(cell)) {
        if (GtkWidget* card = gtk_widget_get_first_child(cell); card && gtk_widget_has_css_class(card, "card")) ++count;
    }
    return count;
}

TEST_F(ExploreTest, ALongResultListBuildsOnlyTheCardsInSight) {
    ui::ExplorePage page(host);
    adw_navigation_view_push(host.navigation(), adw_navigation_page_new(page.widget(), "Explore"));
    search(page, "many");
    std::vector<ui::ListedHit> many;
    for (int i = 0; i < 2000; ++i) many.push_back(hit("App" + std::to_string(i)));
    page.showResults(nextTag(), many);
    ASSERT_TRUE(runUntil([&] { return builtCards(page.results()) > 0; }));
    // A loose limit that leaves room for cards kept around the view, yet far below the 2000
    // results.
    EXPECT_LT(builtCards(page.results()), 200);

    // The last card opens like the first: the list behind the grid is whole.
    std::vector<std::string> opened;
    // Opening a card asks for details, so the id requested shows which result was opened. Repeated
    // calls are allowed here and would show up as extra entries in the list.
    EXPECT_CALL(*ctrl, GetDetails).WillRepeatedly([&](const Context&, const std::string& id, const Backend&, const Scope&) {
        std::lock_guard lock(tags.mu);
        opened.push_back(id);
    });
    // "activate" carries only a position, so the last result can be opened without scrolling to it
    // or building its card. Positions run from 0 to 1999, which makes 2000 the first one outside.
    g_signal_emit_by_name(page.results().gridView(), "activate", 1999u);
    g_signal_emit_by_name(page.results().gridView(), "activate", 2000u);  // past the end: nothing
    ASSERT_TRUE(runUntil([&] {
        std::lock_guard lock(tags.mu);
        return !opened.empty();
    }));
    // The wait above ends at the first id. Draining the loop gives a wrong request from the second
    // activation time to arrive before the list is compared.
    drainMainLoop();
    {
        std::lock_guard lock(tags.mu);
        EXPECT_EQ(opened, std::vector<std::string>{"org.test.App1999"});
    }

    // Back on the grid, a new answer replaces all of it.
    adw_navigation_view_pop(host.navigation());
    search(page, "few");
    page.showResults(nextTag(), {hit("Only")});
    EXPECT_TRUE(runUntil([&] { return builtCards(page.results()) == 1; }));
}

// The headings the grid holds so far, in grid order.
std::vector<std::string> gridHeadings(const ui::CardGrid& grid) {
    GListModel* model = G_LIST_MODEL(gtk_grid_view_get_model(grid.gridView()));
    std::vector<std::string> headings;
    for (guint i = 0; i < g_list_model_get_n_items(model); ++i) {
        auto* item = GTK_STRING_OBJECT(g_list_model_get_item(model, i));
        headings.emplace_back(gtk_string_object_get_string(item));
        // g_list_model_get_item returns a reference the caller owns. It is dropped only after the
        // string has been copied into headings.
        g_object_unref(item);
    }
    return headings;
}

// numbered("App", 3) gives App0, App1 and App2, so a result's number is also its position. A count
// of 0 gives an empty list.
std::vector<ui::ListedHit> numbered(const std::string& prefix, int count) {
    std::vector<ui::ListedHit> hits;
    for (int i = 0; i < count; ++i) hits.push_back(hit(prefix + std::to_string(i)));
    return hits;
}

// The cards side by side in the grid's first row.
int firstRowCards(const ui::CardGrid& grid) {
    GtkWidget* view = GTK_WIDGET(grid.gridView());
    GtkWidget* first = gtk_widget_get_first_child(view);
    if (first == nullptr) return 0;
    graphene_rect_t top{};
    if (!gtk_widget_compute_bounds(first, view, &top)) return 0;
    int count = 0;
    for (GtkWidget* cell = first; cell; cell = gtk_widget_get_next_sibling(cell)) {
        graphene_rect_t bounds{};
        // Cells the grid has hidden or not yet placed are skipped, since their bounds say nothing
        // about the columns on screen.
        if (gtk_widget_get_child_visible(cell) && gtk_widget_compute_bounds(cell, view, &bounds) &&
            bounds.origin.y == top.origin.y) {
            ++count;
        }
    }
    return count;
}

TEST_F(ExploreTest, TheGridKeepsCardsOnlyForTheColumnsItShows) {
    struct Case {
        int width;
        int columns;
    };
    for (auto [width, columns] : {Case{360, 1}, Case{800, 2}, Case{1100, 3}}) {
        SCOPED_TRACE(width);
        PageInWindow sized(ctrl, width);
        ui::ExplorePage& page = *sized.page;
        search(page, "many");
        page.showResults(nextTag(), numbered("App", 2000));
        // The column limit follows the width the grid is given, so it settles only after a layout.
        // Counting cards before that could measure the old limit.
        ASSERT_TRUE(
            runUntil([&] { return gtk_grid_view_get_max_columns(page.results().gridView()) == guint(columns); }));
        drainMainLoop();
        EXPECT_EQ(firstRowCards(page.results()), columns);
        // The grid keeps 30 rows of its most columns and one more above and below.
        EXPECT_LE(builtCards(page.results()), columns * 32 + 1);
    }
}

// Cards the grid makes while it goes back up from its end, as a wheel turns
// it after End, are shown like the others: no place near the view is left
// without one.
TEST_F(ExploreTest, CardsMadeWhileTheGridGoesBackUpAreShown) {
    PageInWindow sized(ctrl, 1100);
    ui::ExplorePage& page = *sized.page;
    search(page, "many");
    page.showResults(nextTag(), numbered("App", 2000));
    GtkGridView* view = page.results().gridView();
    // The model fills in steps, and scrolling to position 1999 needs that position to exist, so
    // all 2000 must be there first.
    ASSERT_TRUE(runUntil([&] { return g_list_model_get_n_items(G_LIST_MODEL(gtk_grid_view_get_model(view))) == 2000; }));
    gtk_grid_view_scroll_to(view, 1999, GTK_LIST_SCROLL_FOCUS, nullptr);
    drainMainLoop();
    auto cells = [&] {
        std::set<GtkWidget*> out;
        for (GtkWidget* cell = gtk_widget_get_first_child(GTK_WIDGET(view)); cell;
             cell = gtk_widget_get_next_sibling(cell)) {
            out.insert(cell);
        }
        return out;
    };
    // Cells are told apart by address. A new cell that reuses a freed address is taken for an old
    // one, so made can come out too low but not too high.
    std::set<GtkWidget*> seen = cells();
    std::size_t made = 0;
    GtkAdjustment* offset = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(view));
    GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(view));
    int frames = 0;
    // The plus turns the lambda into a plain function pointer that G_CALLBACK can cast. The
    // swapped connection passes the address of frames as the first argument.
    gulong counting = g_signal_connect_swapped(clock, "after-paint", G_CALLBACK(+[](int* n) { ++*n; }), &frames);
    for (int turn = 0; turn < 60; ++turn) {
        gtk_adjustment_set_value(offset, gtk_adjustment_get_value(offset) - 400);
        int before = frames;
        // Waits for a frame painted after the scroll, because the grid moves and makes cells
        // during layout, not when the adjustment changes.
        ASSERT_TRUE(runUntil([&] { return frames > before; }));
        for (GtkWidget* cell : cells()) {
            EXPECT_TRUE(gtk_widget_get_visible(cell)) << "a place without its card after turn " << turn;
            made += seen.insert(cell).second ? 1 : 0;
        }
    }
    // The frame clock outlives the local counter, so the handler has to go before frames leaves
    // scope.
    g_signal_handler_disconnect(clock, counting);
    // What this is about: the grid made cards on the way up.
    EXPECT_GT(made, 0u);
}

TEST_F(ExploreTest, ANewListFillsInAScreenfulAtATime) {
    // Listens for GTK's own complaints while an update touches a result the grid has not reached
    // yet.
    Criticals criticals("Gtk");
    ui::ExplorePage page(host);
    adw_navigation_view_push(host.navigation(), adw_navigation_page_new(page.widget(), "Explore"));
    search(page, "many");
    page.showResults(nextTag(), numbered("App", 2000));
    // The first frame builds about a screenful, not every card the grid keeps.
    ASSERT_TRUE(runUntil([&] { return builtCards(page.results()) > 0; }));
    // At most 32 cards at first, against the limit of 200 used once the whole list is in. The
    // difference is what filling in by steps saves on the first frame.
    EXPECT_LE(builtCards(page.results()), 32);

    // An install ends for a result not yet in the grid: it comes in once, installed.
    page.operationCompleted({.Type = "install",
                             .Scope = "user",
                             .Backend = "flatpak",
                             .PackageID = "org.test.App1999",
                             .State = "completed"});
    // Checked without waiting: results() already holds the whole answer, while the model behind
    // the grid may still be growing towards this place.
    EXPECT_TRUE(page.results().results()[1999].Installed);
    // 2000 headings from App0 to App1999 mean the changed result came in at its own place, neither
    // lost nor added a second time.
    ASSERT_TRUE(runUntil([&] { return gridHeadings(page.results()).size() == 2000; }));
    auto headings = gridHeadings(page.results());
    EXPECT_EQ(headings.front(), "App0");
    EXPECT_EQ(headings.back(), "App1999");
    EXPECT_LT(builtCards(page.results()), 200);
    EXPECT_EQ(criticals.count, 0);
}

// The cards the grid shows, in grid order: each one's widget and heading.
std::vector<std::pair<GtkWidget*, std::string>> shownCards(const ui::CardGrid& grid) {
    std::vector<std::pair<GtkWidget*, std::string>> cards;
    for (GtkWidget* cell = gtk_widget_get_first_child(GTK_WIDGET(grid.gridView())); cell;
         cell = gtk_widget_get_next_sibling(cell)) {
        GtkWidget* card = gtk_widget_get_first_child(cell);
        // Leaves out cells without a child, hidden cards, and cells the grid keeps but does not
        // show. What remains can be compared place by place with the expected list.
        if (card == nullptr || !gtk_widget_get_visible(card) || !gtk_widget_get_child_visible(cell)) continue;
        GtkWidget* heading =
            findWidget(card, [](GtkWidget* w) { return GTK_IS_LABEL(w) && gtk_widget_has_css_class(w, "heading"); });
        // A card without a heading gives an empty string, which matches none of the expected
        // names, so the comparison fails instead of skipping the card.
        cards.emplace_back(card, heading != nullptr ? gtk_label_get_text(GTK_LABEL(heading)) : "");
    }
    return cards;
}

// A new answer while the last one is still filling in: the grid ends with the
// new one alone, on the cards the old one had for the places both have.
TEST_F(ExploreTest, ANewAnswerReplacesAListStillFillingIn) {
    struct Case {
        int first;
        int second;
    };
    // Between them the cases cut a long list down to one card, replace it with another long one,
    // grow a short one, and empty the grid altogether.
    const Case cases[] = {{2000, 1}, {2000, 300}, {40, 2000}, {300, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + " then " + std::to_string(c.second));
        PageInWindow own(ctrl);
        ui::ExplorePage& page = *own.page;
        search(page, "first");
        page.showResults(nextTag(), numbered("Old", c.first));
        ASSERT_TRUE(runUntil([&] { return builtCards(page.results()) > 0; }));
        std::set<GtkWidget*> oldCards;
        // Remembers the first answer's card widgets by address, to see later whether they were
        // reused.
        for (const auto& [card, heading] : shownCards(page.results())) oldCards.insert(card);
        search(page, "second");
        page.showResults(nextTag(), numbered("New", c.second));
        std::vector<std::string> expected;
        for (int i = 0; i < c.second; ++i) expected.push_back("New" + std::to_string(i));
        // The whole list is compared, so a leftover "Old" entry or a late batch from the first
        // answer keeps this from coming true.
        EXPECT_TRUE(runUntil([&] { return gridHeadings(page.results()) == expected; }));
        // The cards say what the new list has, from its first; those the old
        // list had for these places are the ones showing it.
        drainMainLoop();
        auto cards = shownCards(page.results());
        EXPECT_EQ(cards.empty(), c.second == 0);
        for (std::size_t i = 0; i < cards.size(); ++i) {
            // A leftover card beyond the end of the new list stops the test here, before expected
            // is read out of range.
            ASSERT_LT(i, expected.size());
            EXPECT_EQ(cards[i].second, expected[i]);
        }
        if (!cards.empty()) {
            // Reuse shows as the same widget now carrying new text: the first card must be one
            // that was on screen for the old answer.
            EXPECT_TRUE(oldCards.contains(cards.front().first)) << "the first card was built anew";
        }
        // Some frames later it still is.
        GtkWidget* window = GTK_WIDGET(own.host.gtkWindow());
        int frames = 0;
        GdkFrameClock* clock = gtk_widget_get_frame_clock(window);
        gulong counting = g_signal_connect_swapped(clock, "after-paint", G_CALLBACK(+[](int* n) { ++*n; }), &frames);
        EXPECT_TRUE(runUntil([&] {
            // An idle window paints no frames, so each check asks for another draw. Without this
            // the count might never reach 3.
            gtk_widget_queue_draw(window);
            return frames >= 3;
        }));
        g_signal_handler_disconnect(clock, counting);
        // A batch of the old answer still waiting when the new one came would have been added
        // during those frames.
        EXPECT_EQ(gridHeadings(page.results()), expected);
    }
}

// The texts on the cards of a grid, in grid order.
std::vector<std::string> statusTexts(const ui::CardGrid& grid) {
    std::vector<std::string> texts;
    for (GtkWidget* cell = gtk_widget_get_first_child(GTK_WIDGET(grid.gridView())); cell;
         cell = gtk_widget_get_next_sibling(cell)) {
        // Each cell gives one entry, with a dash when the text is missing, so positions stay
        // aligned and the size tells how many cells there are.
        GtkWidget* installed = findText(cell, "installed");
        texts.push_back(installed != nullptr ? "installed" : "-");
    }
    return texts;
}

TEST_F(ExploreTest, EndedInstallsAndRemovalsRedrawTheCardsTheyTouch) {
    ui::ExplorePage page(host);
    adw_navigation_view_push(host.navigation(), adw_navigation_page_new(page.widget(), "Explore"));
    ui::ListedHit ink = hit("Ink");
    // The source has the same backend, scope and id as the operations below, which lets an ended
    // operation be matched to this result.
    ink.Sources = {{.Backend = "flatpak", .Ref = "org.test.Ink", .Scope = "user"}};
    ui::ListedHit paint = hit("Paint");
    paint.Installed = true;
    paint.Sources = {{.Backend = "flatpak", .Ref = "org.test.Paint", .Installed = true, .Scope = "user"}};
    search(page, "i");
    page.showResults(nextTag(), {ink, paint});
    page.showCategory("Graphics");
    // The category gets the same two apps in the opposite order, so an update that went by
    // position instead of by app would change the wrong card in one of the grids.
    page.showResults(nextTag(), {paint, ink});
    ASSERT_TRUE(runUntil([&] { return statusTexts(page.categoryResults()).size() == 2; }));

    auto op = [](const char* type, const char* state, const char* id) {
        return OperationView{.Type = type, .Scope = "user", .Backend = "flatpak", .PackageID = id, .State = state};
    };
    struct Step {
        const char* what;
        OperationView op;
        std::vector<bool> installed;  // Ink, Paint
    };
    // Each step starts from the state the one before left. After the install both are installed,
    // and the removal then leaves only Ink.
    const Step steps[] = {
        {"a failed install changes nothing", op("install", "failed", "org.test.Ink"), {false, true}},
        {"an ended install", op("install", "completed", "org.test.Ink"), {true, true}},
        {"an ended removal", op("uninstall", "completed", "org.test.Paint"), {true, false}},
        {"another app's removal", op("uninstall", "completed", "org.test.Other"), {true, false}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        page.operationCompleted(step.op);
        auto flag = [](bool on) { return std::string(on ? "installed" : "-"); };
        // Index 0 of the search grid and index 1 of the category grid are both Ink, because the
        // two answers were given in opposite orders.
        EXPECT_EQ(page.results().results()[0].Installed, step.installed[0]);
        EXPECT_EQ(page.categoryResults().results()[1].Installed, step.installed[0]);
        // The cards on screen say it, not only the lists behind them.
        std::vector<std::string> shown{flag(step.installed[1]), flag(step.installed[0])};
        EXPECT_TRUE(runUntil([&] { return statusTexts(page.categoryResults()) == shown; }));
    }
}

}  // namespace
}  // namespace store::testing
