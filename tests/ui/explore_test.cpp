// The explore page on a fake host with a mock controller: which grid a reply
// lands on, the category tiles and their failures, and the navigation between
// the category page and app pages.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "support/fake_host.hpp"
#include "support/mock_frontend_controller.hpp"
#include "support/ui_helpers.hpp"
#include "ui/explore.hpp"

namespace store::testing {
namespace {

using ::testing::_;
using ::testing::NiceMock;
using ::testing::Return;

SearchResult hit(const std::string& name) {
    SearchResult result;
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
    std::mutex mu;
    std::vector<RequestTokens::Token> seen;
    void add() {
        std::lock_guard lock(mu);
        seen.push_back(ReplyTag::current());
    }
    std::size_t size() {
        std::lock_guard lock(mu);
        return seen.size();
    }
    RequestTokens::Token at(std::size_t i) {
        std::lock_guard lock(mu);
        return seen.at(i);
    }
};

// The label showing text (markup or not), if any.
GtkWidget* findText(GtkWidget* root, const std::string& text) {
    return findWidget(root, [&](GtkWidget* w) { return GTK_IS_LABEL(w) && text == gtk_label_get_text(GTK_LABEL(w)); });
}

// Counts criticals of libadwaita, such as a page pushed twice.
struct AdwaitaCriticals {
    std::atomic<int> count = 0;
    guint handler = g_log_set_handler(
        "Adwaita", static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING),
        [](const gchar*, GLogLevelFlags, const gchar*, gpointer self) { ++static_cast<AdwaitaCriticals*>(self)->count; },
        this);
    ~AdwaitaCriticals() { g_log_remove_handler("Adwaita", handler); }
};

struct ExploreTest : ::testing::Test {
    FakeHost host;
    std::shared_ptr<NiceMock<MockFrontendController>> ctrl = std::make_shared<NiceMock<MockFrontendController>>();
    Tags tags;

    void SetUp() override {
        host.ctrl = ctrl;
        ON_CALL(*ctrl, Search).WillByDefault([this](const Context&, const SearchQuery&) { tags.add(); });
        ON_CALL(*ctrl, SearchByCategory).WillByDefault([this](const Context&, const Category&) { tags.add(); });
        ON_CALL(*ctrl, ListCategories).WillByDefault(Return(std::vector<CategoryCount>{}));
        gtk_window_present(host.gtkWindow());
    }

    void search(ui::ExplorePage& page, const char* text) {
        gtk_editable_set_text(GTK_EDITABLE(page.searchEntry()), text);
        g_signal_emit_by_name(page.searchEntry(), "activate");
    }
    // The tag of the next request not yet taken, once it has been made.
    RequestTokens::Token nextTag() {
        EXPECT_TRUE(runUntil([&] { return tags.size() > taken; }));
        return tags.at(taken++);
    }
    std::size_t taken = 0;
    AdwNavigationPage* visiblePage() { return adw_navigation_view_get_visible_page(host.navigation()); }
};

TEST_F(ExploreTest, RepliesLandOnlyOnTheGridThatAskedAndOnlyWhileLatest) {
    ui::ExplorePage page(host);
    adw_navigation_view_push(host.navigation(), adw_navigation_page_new(page.widget(), "Explore"));

    search(page, "old");
    auto oldSearch = nextTag();
    search(page, "new");
    auto newSearch = nextTag();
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
        EXPECT_EQ(cardNames(page.results()), step.results);
        EXPECT_EQ(cardNames(page.categoryResults()), step.categoryResults);
        EXPECT_EQ(page.visibleChild(), step.child);
    }

    // A new category makes the older category's reply stale.
    page.showCategory("Office");
    auto office = nextTag();
    page.showResults(games, {hit("Checkers")});
    EXPECT_TRUE(page.categoryResults().results().empty());
    page.showResults(office, {hit("Sheets")});
    EXPECT_EQ(cardNames(page.categoryResults()), std::vector<std::string>{"Sheets"});
}

TEST_F(ExploreTest, SearchRunsOnEnterAndAnEmptiedEntryReturnsToBrowsing) {
    EXPECT_CALL(*ctrl, Search(_, ::testing::Field(&SearchQuery::Text, "tide"))).Times(1).WillOnce([this] {
        tags.add();
    });
    ui::ExplorePage page(host);
    gtk_editable_set_text(GTK_EDITABLE(page.searchEntry()), "tide");
    drainMainLoop();
    EXPECT_EQ(tags.size(), 0u);  // typing alone asks nothing

    g_signal_emit_by_name(page.searchEntry(), "activate");
    auto tag = nextTag();
    page.showResults(tag, {});
    EXPECT_EQ(page.visibleChild(), "no-results");
    EXPECT_NE(findLabel(page.widget(), "No matches"), nullptr);

    // Cleared: browsing at once, and the late answer of that search no longer shows.
    gtk_editable_set_text(GTK_EDITABLE(page.searchEntry()), "");
    EXPECT_TRUE(runUntil([&] { return page.visibleChild() == "browse"; }));
    page.showResults(tag, {hit("Late")});
    EXPECT_EQ(page.visibleChild(), "browse");

    g_signal_emit_by_name(page.searchEntry(), "activate");  // Enter on an empty entry asks nothing
    drainMainLoop();
    EXPECT_EQ(tags.size(), 1u);
}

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
    const Case cases[] = {
        {std::unexpected(Error("no daemon answered: <b>down</b> & out")), "no daemon answered: <b>down</b> & out"},
        {std::vector<CategoryCount>{}, "The catalog came back empty."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ON_CALL(*ctrl, ListCategories).WillByDefault(Return(c.answer));
        ui::ExplorePage page(host);
        page.loadCategoriesOnce();
        ASSERT_TRUE(runUntil([&] { return page.browse().state() == ui::StatusStack::State::Error; }));
        EXPECT_NE(findText(page.widget(), c.text), nullptr);

        // "Try Again" once the daemons answer.
        ON_CALL(*ctrl, ListCategories)
            .WillByDefault(Return(std::vector<CategoryCount>{{.Name = "Games", .Count = 7}}));
        auto* retry = GTK_BUTTON(findWidget(page.widget(), [](GtkWidget* w) {
            return GTK_IS_BUTTON(w) && g_strcmp0(gtk_button_get_label(GTK_BUTTON(w)), "Try Again") == 0;
        }));
        ASSERT_NE(retry, nullptr);
        g_signal_emit_by_name(retry, "clicked");
        EXPECT_TRUE(runUntil([&] { return page.browse().state() == ui::StatusStack::State::Content; }));
    }
}

TEST_F(ExploreTest, PagesAlreadyOnTheStackAreReturnedTo) {
    AdwaitaCriticals criticals;
    ui::ExplorePage page(host);
    adw_navigation_view_push(host.navigation(), adw_navigation_page_new(page.widget(), "Explore"));
    SearchResult chess = hit("Chess");
    chess.AppStream = store::AppStream{.Categories = {"Games"}};

    // Category → card → pill → category.
    page.showCategory("Games");
    EXPECT_EQ(visiblePage(), page.categoryPage());
    page.showResults(nextTag(), {chess});
    g_signal_emit_by_name(gtk_flow_box_get_child_at_index(page.categoryResults().flowBox(), 0), "activate");
    EXPECT_EQ(visiblePage(), page.detail().page());
    page.showCategory("Games");
    EXPECT_EQ(visiblePage(), page.categoryPage());

    // Detail → pill → category → card → detail.
    page.showResults(nextTag(), {chess});
    drainMainLoop();
    g_signal_emit_by_name(gtk_flow_box_get_child_at_index(page.categoryResults().flowBox(), 0), "activate");
    EXPECT_EQ(visiblePage(), page.detail().page());
    EXPECT_EQ(criticals.count, 0);
}

TEST_F(ExploreTest, ALongResultListIsBuiltInBatches) {
    ui::ExplorePage page(host);
    search(page, "many");
    std::vector<SearchResult> many;
    for (int i = 0; i < 400; ++i) many.push_back(hit("App" + std::to_string(i)));
    page.showResults(nextTag(), many);
    EXPECT_FALSE(page.results().filled());  // not all at once
    ASSERT_TRUE(runUntil([&] { return page.results().filled(); }, std::chrono::seconds(60)));
    EXPECT_NE(gtk_flow_box_get_child_at_index(page.results().flowBox(), 399), nullptr);

    // A new answer replaces a grid that is still filling.
    search(page, "few");
    auto few = nextTag();
    page.showResults(few, many);
    page.showResults(few, {hit("Only")});
    drainMainLoop();
    EXPECT_EQ(gtk_flow_box_get_child_at_index(page.results().flowBox(), 1), nullptr);
}

}  // namespace
}  // namespace store::testing
