// The library page on a fake host: installed rows, updates and tasks driven
// by presenter pushes and operation events, with a mock controller.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <format>
#include <string>
#include <vector>

#include "support/fake_host.hpp"
#include "support/mock_frontend_controller.hpp"
#include "support/temp_dir.hpp"
#include "support/ui_helpers.hpp"
#include "ui/widgets/icon_cache.hpp"
#include "ui/library/library_page.hpp"

namespace store::testing {
namespace {

using ::testing::_;
using ::testing::NiceMock;
using ::testing::Return;

// Builds an installed package with a fixed version of "1.0", which the filter test types to show
// that versions do not match. The size stays 0 unless a test cares about sorting.
InstalledPackage installed(const char* id, const char* name, const char* backend, const char* scope,
                           std::int64_t size = 0) {
    InstalledPackage p;
    p.ID = id;
    p.Name = name;
    p.Backend = backend;
    p.Scope = scope;
    p.Version = "1.0";
    p.InstalledSize = size;
    return p;
}

UpdateInfo update(const char* id, const char* name, const char* backend, const char* scope) {
    return {.PackageID = id, .Name = name, .Backend = backend, .Scope = scope, .CurrentVersion = "1.0",
            .NewVersion = "1.1"};
}

// Status, Error and the display name stay unset, so a task title falls back to the package ID and
// a test fills in the rest by hand. Progress is 0.5 even for finished states, which lets a test
// tell a bar filled by the page from one copied from the event. An empty package ID stands for an
// update of a whole scope.
OperationView op(const char* id, std::string_view type, const char* package, const char* backend, const char* scope,
                 std::string_view state = "running") {
    return {.ID = id,
            .Type = std::string(type),
            .Scope = scope,
            .Backend = backend,
            .PackageID = package,
            .State = std::string(state),
            .Progress = 0.5};
}

// The row key of each installed app or update a shown model holds, in
// order, once the filter and the order have settled.
std::vector<std::string> shownKeys(ui::LibraryPage& page, GListModel* model) {
    EXPECT_TRUE(runUntil([&] { return page.settled(); })) << "the filter or the order never settled";
    std::vector<std::string> out;
    for (guint i = 0; i < g_list_model_get_n_items(model); ++i) {
        auto item = GObjectPtr<GObject>::adopt(static_cast<GObject*>(g_list_model_get_item(model, i)));
        if (auto* entry = std::get_if<ui::InstalledEntry>(&ui::libraryRow(item.get()))) out.push_back(entry->key);
        if (auto* entry = std::get_if<ui::UpdateEntry>(&ui::libraryRow(item.get()))) out.push_back(entry->key);
    }
    return out;
}

// The widget of each row a shown model holds, in order: a kept row's own,
// an installed app's or update's once it is in sight (null when it does not
// come: keep the lists short).
std::vector<GtkWidget*> shownRows(ui::LibraryPage& page, GListModel* model) {
    EXPECT_TRUE(runUntil([&] { return page.settled(); })) << "the filter or the order never settled";
    auto widgets = [&] {
        std::vector<GtkWidget*> out;
        for (guint i = 0; i < g_list_model_get_n_items(model); ++i) {
            auto item = GObjectPtr<GObject>::adopt(static_cast<GObject*>(g_list_model_get_item(model, i)));
            const ui::LibraryRow& row = ui::libraryRow(item.get());
            if (auto* kept = std::get_if<ui::KeptRow>(&row)) out.push_back(kept->widget.get());
            if (auto* entry = std::get_if<ui::InstalledEntry>(&row)) out.push_back(page.installedRowInSight(entry->key));
            if (auto* entry = std::get_if<ui::UpdateEntry>(&row)) out.push_back(page.updateRowInSight(entry->key));
        }
        return out;
    };
    EXPECT_TRUE(runUntil([&] { return !std::ranges::contains(widgets(), nullptr); })) << "a row never came in sight";
    return widgets();
}

// Returns a copy, so the result stays valid when the page later changes the label.
std::string text(GtkLabel* label) {
    return gtk_label_get_text(label);
}

GtkWidget* button(GtkWidget* row) {
    return findOfType(row, GTK_TYPE_BUTTON);
}

// Reads the widget's own flag, not the effective state that also takes in its parents, so a test
// sees what was set on the button itself.
bool sensitive(GtkWidget* widget) {
    return gtk_widget_get_sensitive(widget);
}

// Whether the row's update button is in the updating state: insensitive, its spinner shown.
bool updating(GtkWidget* row) {
    GtkWidget* spinner = findOfType(row, GTK_TYPE_SPINNER);
    // Both halves must hold, so a false result also covers a button that is merely disabled or a
    // spinner shown beside a live button.
    return !sensitive(button(row)) && gtk_widget_get_visible(spinner);
}

// The texts of a task row: title, then status.
std::vector<std::string> taskTexts(GtkWidget* row) {
    std::vector<std::string> out;
    // The predicate matches nothing on purpose: by answering false for each widget it keeps the
    // search going past the first label, and the texts are gathered as a side effect.
    findWidget(row, [&out](GtkWidget* w) {
        if (GTK_IS_LABEL(w)) out.push_back(gtk_label_get_text(GTK_LABEL(w)));
        return false;
    });
    return out;
}

struct LibraryTest : ::testing::Test {
    FakeHost host;
    std::shared_ptr<NiceMock<MockFrontendController>> ctrl = std::make_shared<NiceMock<MockFrontendController>>();
    std::unique_ptr<ui::LibraryPage> page;
    // Number of ListInstalled calls so far, used as the sign that the page refreshed. Atomic, so
    // it can be raised off the main thread while the test polls it.
    std::atomic<int> listings{0};

    void SetUp() override {
        host.ctrl = ctrl;
        ON_CALL(*ctrl, ApplyUpdate(_, _, _, _)).WillByDefault(Return(Result<std::string>("op")));
        ON_CALL(*ctrl, ApplyAllUpdates(_, _)).WillByDefault(Return(Result<std::string>("op")));
        ON_CALL(*ctrl, Uninstall(_, _, _, _)).WillByDefault(Return(Result<std::string>("op")));
        ON_CALL(*ctrl, ListInstalled(_, _)).WillByDefault([this](const Context&, const Scope&) { ++listings; });
        page = std::make_unique<ui::LibraryPage>(host);
        g_object_ref_sink(page->widget());
        // On a shown window: the list makes widgets only for rows in sight.
        gtk_window_set_default_size(host.gtkWindow(), 1100, 800);
        adw_navigation_view_push(host.navigation(), adw_navigation_page_new(page->widget(), "Library"));
        gtk_window_present(host.gtkWindow());
    }
    void TearDown() override {
        GtkWidget* widget = page->widget();
        page.reset();
        g_object_unref(widget);
        drainMainLoop();
    }

    // Waits until the page asked for the installed list once more than before.
    bool refreshedAfter(int before) {
        // Compares with a count taken before the event, so listings from earlier steps cannot
        // satisfy the wait.
        return runUntil([&] { return listings.load() > before; });
    }
    // Lets background answers of the page come back.
    void settle() { drainMainLoop(); }

    std::vector<GtkWidget*> installedRows() { return shownRows(*page, page->installedShown()); }
    std::vector<GtkWidget*> updateRows() { return shownRows(*page, page->updatesShown()); }
    std::vector<GtkWidget*> taskRows() { return shownRows(*page, page->tasksShown()); }
};

TEST_F(LibraryTest, NothingInstalledShowsTheEmptyPage) {
    // Checked both before any list has arrived and after two empty ones: neither state may leave
    // the empty page. The heading then carries no count, rather than "0 Installed Apps".
    EXPECT_TRUE(page->showsEmpty());
    page->showInstalled(RequestTokens::None, {});
    page->showUpdates(RequestTokens::None, {});
    EXPECT_TRUE(page->showsEmpty());
    EXPECT_EQ(text(page->installedHeading()), "Installed Apps");
    EXPECT_NE(findLabel(page->widget(), "Nothing installed yet"), nullptr);
}

TEST_F(LibraryTest, HeadingsCountAndTheFilterNarrowsRowsAndHidesTasks) {
    page->showInstalled(RequestTokens::None, {installed("org.a.Ink", "Inkwell", "flatpak", "user"),
                                              installed("paint", "Paint", "apt", "system"),
                                              installed("org.b.Notes", "Notes", "flatpak", "user")});
    page->showUpdates(RequestTokens::None, {update("paint", "Paint", "apt", "system"),
                                            update("org.b.Notes", "Notes", "flatpak", "user")});
    page->operationProgress(op("op-1", OpInstall, "org.c.Game", "flatpak", "user"));
    EXPECT_FALSE(page->showsEmpty());
    EXPECT_EQ(text(page->installedHeading()), "3 Installed Apps");
    EXPECT_EQ(text(page->updatesHeading()), "Pending Updates · 2");
    EXPECT_EQ(page->marks().badge, 2u);
    EXPECT_TRUE(gtk_widget_get_visible(page->tasksSection()));

    struct Case {
        const char* typed;
        const char* installedHeading;
        std::size_t installedRows;
        const char* updatesHeading;  // empty: the section is hidden
        bool tasksShown;
    };
    const Case cases[] = {
        {"  PAINT ", "1 of 3 Installed Apps", 1, "Pending Updates · 1 of 2", false},
        {"flatpak", "2 of 3 Installed Apps", 2, "Pending Updates · 1 of 2", false},
        {"org.a", "1 of 3 Installed Apps", 1, "", false},
        {"1.0", "0 of 3 Installed Apps", 0, "", false},  // versions are not searched
        {"", "3 Installed Apps", 3, "Pending Updates · 2", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        gtk_editable_set_text(GTK_EDITABLE(page->searchEntry()), c.typed);
        g_signal_emit_by_name(page->searchEntry(), "search-changed");
        EXPECT_EQ(text(page->installedHeading()), c.installedHeading);
        EXPECT_EQ(installedRows().size(), c.installedRows);
        EXPECT_EQ(gtk_widget_get_visible(page->updatesSection()), *c.updatesHeading != '\0');
        if (*c.updatesHeading != '\0') {
            EXPECT_EQ(text(page->updatesHeading()), c.updatesHeading);
        }
        EXPECT_EQ(gtk_widget_get_visible(page->tasksSection()), c.tasksShown);
    }
}

TEST_F(LibraryTest, SortsByNameOrSize) {
    page->showInstalled(RequestTokens::None, {installed("b", "b", "flatpak", "user", 100),
                                              installed("none", "Zed", "apt", "system", 0),
                                              installed("a", "A", "flatpak", "user", 100),
                                              installed("big", "Big", "apt", "system", 500)});
    auto names = [&] { return shownKeys(*page, page->installedShown()); };
    auto key = [](const char* backend, const char* scope, const char* id) {
        return ui::installedRowKey(backend, scope, id);
    };
    EXPECT_EQ(names(), (std::vector<std::string>{key("flatpak", "user", "a"), key("flatpak", "user", "b"),
                                                 key("apt", "system", "big"), key("apt", "system", "none")}));
    page->setSort(ui::LibrarySort::Size);
    EXPECT_EQ(names(), (std::vector<std::string>{key("apt", "system", "big"), key("flatpak", "user", "a"),
                                                 key("flatpak", "user", "b"), key("apt", "system", "none")}));
}

// One package ID in two scopes is two rows: each updates and finishes on its own.
TEST_F(LibraryTest, TheSameIDInTwoScopesHasTwoRowsThatFinishApart) {
    page->showInstalled(RequestTokens::None, {installed("org.t.Tide", "Tide", "flatpak", "system"),
                                              installed("org.t.Tide", "Tide", "flatpak", "user")});
    page->showUpdates(RequestTokens::None, {update("org.t.Tide", "Tide", "flatpak", "system"),
                                            update("org.t.Tide", "Tide", "flatpak", "user")});
    auto rows = updateRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(text(page->updatesHeading()), "Pending Updates · 2");
    // Rows sort by scope after name: "system" before "user".
    g_signal_emit_by_name(button(rows[0]), "clicked");
    g_signal_emit_by_name(button(rows[1]), "clicked");
    EXPECT_TRUE(updating(rows[0]));
    EXPECT_TRUE(updating(rows[1]));
    settle();

    page->operationCompleted(op("op-1", OpUpdate, "org.t.Tide", "flatpak", "user", StateCompleted));
    rows = updateRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(updating(rows[0])) << "the system scope's update still runs";
    EXPECT_EQ(text(page->updatesHeading()), "Pending Updates · 1");
    EXPECT_EQ(page->marks().badge, 1u);

    // A rebuild keeps the running one busy.
    page->showUpdates(RequestTokens::None, {update("org.t.Tide", "Tide", "flatpak", "system")});
    ASSERT_EQ(updateRows().size(), 1u);
    EXPECT_TRUE(updating(updateRows()[0]));
}

TEST_F(LibraryTest, OnlyTheUpdateAllOfAScopeEndsItsWait) {
    page->showUpdates(RequestTokens::None, {update("a", "A", "flatpak", "system"), update("b", "B", "flatpak", "user")});
    GtkWidget* all = GTK_WIDGET(page->updateAllButton());
    // One click has to become one request for each scope that has updates, here exactly one for
    // system and one for user.
    EXPECT_CALL(*ctrl, ApplyAllUpdates(_, Scope("system"))).WillOnce(Return(Result<std::string>("s")));
    EXPECT_CALL(*ctrl, ApplyAllUpdates(_, Scope("user"))).WillOnce(Return(Result<std::string>("u")));
    g_signal_emit_by_name(all, "clicked");
    // After both requests have been answered the label must still read "Updating...": a successful
    // start does not end the wait, only the completion events do.
    settle();
    EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(all)), "Updating...");

    struct Step {
        OperationView event;
        const char* label;
        bool sensitive;
    };
    // The steps share one page and build on each other. Events "i" and "x" name a package and so
    // are not the end of an update of all. "s" has an empty package ID and ends the wait for
    // system, but the button stays busy for user until "u" arrives.
    const Step steps[] = {
        // An install and a single update in a waiting scope change nothing.
        {op("i", OpInstall, "c", "flatpak", "system", StateCompleted), "Updating...", false},
        {op("x", OpUpdate, "z", "flatpak", "user", StateCompleted), "Updating...", false},
        {op("s", OpUpdate, "", "flatpak", "system", StateCompleted), "Updating...", false},
        {op("u", OpUpdate, "", "flatpak", "user", StateCompleted), "Update All", true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.event.ID);
        page->operationCompleted(step.event);
        EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(all)), step.label);
        EXPECT_EQ(sensitive(all), step.sensitive);
    }
}

TEST_F(LibraryTest, AnUpdateAllThatFailsToStartGivesTheButtonBack) {
    page->showUpdates(RequestTokens::None, {update("a", "A", "flatpak", "system")});
    GtkWidget* all = GTK_WIDGET(page->updateAllButton());
    // When the start fails no completion event will follow, so the failed answer alone has to
    // release the button.
    EXPECT_CALL(*ctrl, ApplyAllUpdates(_, _)).WillOnce(Return(Result<std::string>(std::unexpected(Error("no")))));
    g_signal_emit_by_name(all, "clicked");
    ASSERT_TRUE(runUntil([&] { return sensitive(all); }));
    EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(all)), "Update All");
}

TEST_F(LibraryTest, ASingleUpdateThatFailsToStartCanBeTriedAgain) {
    page->showUpdates(RequestTokens::None, {update("a", "A", "flatpak", "system")});
    EXPECT_CALL(*ctrl, ApplyUpdate(_, "a", Backend("flatpak"), Scope("system")))
        .WillOnce(Return(Result<std::string>(std::unexpected(Error("no")))))
        .WillOnce(Return(Result<std::string>("op")));
    GtkWidget* row = updateRows()[0];
    g_signal_emit_by_name(button(row), "clicked");
    ASSERT_TRUE(runUntil([&] { return !updating(row); }));
    // A refresh does not bring the spinner back either.
    page->showUpdates(RequestTokens::None, {update("a", "A", "flatpak", "system")});
    row = updateRows()[0];
    EXPECT_FALSE(updating(row));
    g_signal_emit_by_name(button(row), "clicked");
    EXPECT_TRUE(updating(row));
    settle();
}

TEST_F(LibraryTest, AFailedUpdateGivesItsButtonBackAndStaysListed) {
    page->showUpdates(RequestTokens::None, {update("a", "A", "flatpak", "system")});
    GtkWidget* row = updateRows()[0];
    g_signal_emit_by_name(button(row), "clicked");
    settle();
    auto failed = op("op", OpUpdate, "a", "flatpak", "system", StateFailed);
    failed.Error = "disk full";
    page->operationCompleted(failed);
    EXPECT_FALSE(updating(row));
    EXPECT_EQ(updateRows().size(), 1u);
    EXPECT_EQ(taskTexts(taskRows()[0]),
              (std::vector<std::string>{"Updating a · flatpak", "Failed: disk full"}));
}

// A removal in flight keeps its busy button through rebuilds, and gets it
// back at once when the request fails to start.
TEST_F(LibraryTest, RemovalsInFlightStayBusyThroughRebuilds) {
    auto list = std::vector<InstalledPackage>{installed("a", "A", "flatpak", "user"),
                                              installed("b", "B", "flatpak", "user")};
    page->showInstalled(RequestTokens::None, list);
    auto trash = [&](std::size_t i) { return button(installedRows()[i]); };
    EXPECT_CALL(*ctrl, Uninstall(_, "a", _, _)).WillOnce(Return(Result<std::string>("op")));
    EXPECT_CALL(*ctrl, Uninstall(_, "b", _, _)).WillOnce(Return(Result<std::string>(std::unexpected(Error("no")))));
    // Confirmed as the dialog answers it.
    gtk_window_present(host.gtkWindow());
    for (std::size_t i : {0u, 1u}) {
        g_signal_emit_by_name(trash(i), "clicked");
        AdwDialog* dialog = adw_window_get_visible_dialog(ADW_WINDOW(host.gtkWindow()));
        ASSERT_NE(dialog, nullptr);
        g_signal_emit_by_name(dialog, "response", "uninstall");
        adw_dialog_force_close(dialog);
    }
    settle();
    EXPECT_FALSE(sensitive(trash(0)));
    EXPECT_TRUE(sensitive(trash(1)));

    page->showInstalled(RequestTokens::None, list);
    EXPECT_FALSE(sensitive(trash(0)));
    page->setSort(ui::LibrarySort::Size);
    EXPECT_FALSE(sensitive(trash(0)));
    page->operationCompleted(op("op", OpUninstall, "a", "flatpak", "user", StateFailed));
    EXPECT_TRUE(sensitive(trash(0)));
}

// What an operation's end changed on the daemons is fetched again.
TEST_F(LibraryTest, CompletionsThatChangeTheListsRefreshThem) {
    page->showInstalled(RequestTokens::None, {installed("a", "A", "flatpak", "user")});
    page->showUpdates(RequestTokens::None, {update("a", "A", "flatpak", "user"), update("b", "B", "apt", "system")});
    struct Case {
        OperationView event;
        bool refreshes;
    };
    const Case cases[] = {
        {op("1", OpUninstall, "a", "flatpak", "user", StateCompleted), true},
        {op("2", OpUpdate, "b", "apt", "system", StateCompleted), true},
        {op("3", OpUpdate, "", "", "system", StateFailed), true},
        {op("4", OpInstall, "c", "flatpak", "user", StateCompleted), true},
        {op("5", OpInstall, "c", "flatpak", "user", StateFailed), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event.ID);
        settle();
        int before = listings.load();
        page->operationCompleted(c.event);
        if (c.refreshes) {
            EXPECT_TRUE(refreshedAfter(before));
        } else {
            settle();
            EXPECT_EQ(listings.load(), before);
        }
    }
    EXPECT_TRUE(installedRows().empty());
}

// Task rows count as something to show, on the way in and on the way out.
TEST_F(LibraryTest, TasksAloneLeaveTheEmptyPageAndClearingTheLastGoesBack) {
    page->showInstalled(RequestTokens::None, {});
    page->operationProgress(op("op-1", OpInstall, "org.c.Game", "flatpak", "user"));
    EXPECT_FALSE(page->showsEmpty());
    auto failed = op("op-1", OpInstall, "org.c.Game", "flatpak", "user", StateFailed);
    failed.Error = "no network";
    page->operationCompleted(failed);
    // A failed task stays on show until the user clears it, so its error can be read.
    EXPECT_FALSE(page->showsEmpty());
    EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(page->clearButton())));
    // Clearing takes the last thing the page had to show, and the empty page must return without a
    // new list being pushed.
    g_signal_emit_by_name(page->clearButton(), "clicked");
    EXPECT_TRUE(page->showsEmpty());
    EXPECT_EQ(text(page->installedHeading()), "Installed Apps");
}

TEST_F(LibraryTest, TaskRowsFollowTheirOperationAndOnlyFinishedOnesGiveWay) {
    page->operationProgress(op("op-1", OpInstall, "org.c.Game", "flatpak", "user"));
    auto rows = taskRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(taskTexts(rows[0]), (std::vector<std::string>{"Installing org.c.Game · flatpak", "Pending"}));
    EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(page->clearButton())));

    // A second install of the same package while the first runs: both rows stay.
    page->operationProgress(op("op-2", OpInstall, "org.c.Game", "flatpak", "user"));
    EXPECT_EQ(taskRows().size(), 2u);
    auto status = op("op-2", OpInstall, "org.c.Game", "flatpak", "user", StateCompleted);
    status.Status = "Installing";
    page->operationCompleted(status);
    EXPECT_EQ(taskTexts(taskRows()[1])[1], "Done");
    EXPECT_EQ(gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(findOfType(taskRows()[1],
                                                                          GTK_TYPE_PROGRESS_BAR))),
              1.0);

    // The next one replaces the finished row, not the running one.
    page->operationProgress(op("op-3", OpInstall, "org.c.Game", "flatpak", "user"));
    rows = taskRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(taskTexts(rows[0])[1], "Pending");
    EXPECT_EQ(taskTexts(rows[1])[1], "Pending");

    // Clearing keeps running rows; OS operations never show here.
    page->operationCompleted(op("op-1", OpInstall, "org.c.Game", "flatpak", "user", StateCancelled));
    EXPECT_EQ(taskTexts(taskRows()[0])[1], "Cancelled");
    page->operationProgress(op("os", OpOSUpgrade, "", "", "system"));
    g_signal_emit_by_name(page->clearButton(), "clicked");
    rows = taskRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(taskTexts(rows[0])[1], "Pending");
}

TEST_F(LibraryTest, StaleListsAreDropped) {
    page->refresh();
    EXPECT_EQ(host.refreshSpins, 1);
    // The spinner stops once both lists have come back.
    EXPECT_TRUE(runUntil([&] { return host.refreshSpins == 0; }));
    page->showInstalled(RequestTokens::None, {installed("a", "A", "flatpak", "user")});
    RequestTokens other;
    page->showInstalled(other.next(), {});
    EXPECT_EQ(installedRows().size(), 1u);
}

// On screen, the rows in sight of a long list follow each keystroke within
// a few frames, also when keystrokes come faster than that, and the rest
// follows; only the rows near what is in sight have widgets, whatever the
// length of the list.
TEST_F(LibraryTest, ALongListOnScreenFollowsEveryKeystroke) {
    GtkWidget* window = GTK_WIDGET(host.gtkWindow());
    constexpr int Apps = 2000;
    std::vector<InstalledPackage> list;
    for (int n = 0; n < Apps; ++n) {
        std::string name = std::format("{} {:04}", n % 2 ? "Odd" : "Even", n);
        list.push_back(installed(name.c_str(), name.c_str(), "flatpak", "user"));
    }
    page->showInstalled(RequestTokens::None, list);
    ASSERT_TRUE(runUntil([&] { return gtk_widget_get_mapped(GTK_WIDGET(page->listView())) && page->settled(); }));

    auto rowWidgets = [&] {
        std::size_t n = 0;
        for (GtkWidget* c = gtk_widget_get_first_child(GTK_WIDGET(page->listView())); c;
             c = gtk_widget_get_next_sibling(c)) {
            n += GTK_IS_WIDGET(c) ? 1 : 0;
        }
        return n;
    };
    // Frames keep coming while this counts them.
    int frames = 0;
    auto count = [](GtkWidget*, GdkFrameClock*, gpointer n) -> gboolean {
        ++*static_cast<int*>(n);
        return G_SOURCE_CONTINUE;
    };
    guint counter = gtk_widget_add_tick_callback(window, count, &frames, nullptr);

    const std::vector<std::vector<const char*>> steps = {
        {"odd"}, {""}, {"even 1"}, {"", "odd 1"}, {"odd", "", "even 0"}, {"9"}, {""},
    };
    for (const auto& typedInTurn : steps) {
        const char* typed = typedInTurn.back();  // in quick succession; the last one counts
        SCOPED_TRACE(typed);
        for (const char* text : typedInTurn) {
            gtk_editable_set_text(GTK_EDITABLE(page->searchEntry()), text);
            g_signal_emit_by_name(page->searchEntry(), "search-changed");
        }
        std::vector<std::string> expected;
        for (const auto& p : list) {
            if (ui::lowered(p.Name).contains(typed)) expected.push_back(ui::installedRowKey(p.Backend, p.Scope, p.ID));
        }
        EXPECT_EQ(text(page->installedHeading()),
                  *typed ? std::format("{} of {} Installed Apps", expected.size(), Apps)
                         : std::format("{} Installed Apps", Apps));
        std::ranges::sort(expected);
        // The first row in name order is in sight, with a widget showing it.
        int seen = frames;
        ASSERT_TRUE(runUntil([&] {
            auto first =
                GObjectPtr<GObject>::adopt(static_cast<GObject*>(g_list_model_get_item(page->installedShown(), 0)));
            return first && std::get<ui::InstalledEntry>(ui::libraryRow(first.get())).key == expected.front() &&
                   page->installedRowInSight(expected.front()) != nullptr;
        }));
        EXPECT_LE(frames, seen + 5) << "the rows in sight took more than a few frames";
        ASSERT_TRUE(runUntil([&] { return page->settled(); }));
        auto shown = shownKeys(*page, page->installedShown());
        ASSERT_EQ(shown.size(), expected.size());
        EXPECT_EQ(shown.front(), expected.front()) << "the rows are not in name order";
        std::ranges::sort(shown);
        EXPECT_EQ(shown, expected);
        EXPECT_LT(rowWidgets(), 300u) << "rows far out of sight have widgets";
    }
    gtk_widget_remove_tick_callback(window, counter);
}

// A refresh that changes a few apps of a long list refills their rows only:
// a person scrolled far down stays where they are.
TEST_F(LibraryTest, AFewChangedAppsKeepALongListWhereItIs) {
    std::vector<InstalledPackage> list;
    for (int n = 0; n < 2000; ++n) {
        std::string name = std::format("App {:04}", n);
        list.push_back(installed(name.c_str(), name.c_str(), "flatpak", "user"));
    }
    auto key = [&](int n) { return ui::installedRowKey(list[n].Backend, list[n].Scope, list[n].ID); };
    page->showInstalled(RequestTokens::None, list);
    ASSERT_TRUE(runUntil([&] { return gtk_widget_get_mapped(GTK_WIDGET(page->listView())) && page->settled(); }));
    drainMainLoop();  // a list at its top goes back there once its models settle
    // Halfway down, as a person turning the wheel gets there.
    GtkAdjustment* offset = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(page->listView()));
    ASSERT_TRUE(runUntil([&] { return gtk_adjustment_get_upper(offset) > 0; }));
    gtk_adjustment_set_value(offset, gtk_adjustment_get_upper(offset) / 2);
    ASSERT_TRUE(runUntil([&] { return page->installedRowInSight(key(1000)) != nullptr; }));
    ASSERT_EQ(page->installedRowInSight(key(0)), nullptr);

    list[1000].Version = list[1500].Version = "2.0";
    page->showInstalled(RequestTokens::None, list);
    ASSERT_TRUE(runUntil([&] { return page->settled(); }));
    drainMainLoop();
    EXPECT_NE(page->installedRowInSight(key(1000)), nullptr);
    EXPECT_EQ(page->installedRowInSight(key(0)), nullptr) << "the list went back to its top";
}

// A long list's rows are made on a worker; a list given meanwhile is the one
// shown, even when the long one is ready after it.
TEST_F(LibraryTest, AListGivenWhileALongOneIsPreparedIsTheOneShown) {
    std::vector<InstalledPackage> longList;
    for (int n = 0; n < 2000; ++n) {
        std::string name = std::format("App {:04}", n);
        longList.push_back(installed(name.c_str(), name.c_str(), "flatpak", "user"));
    }
    std::vector<InstalledPackage> shortList = {installed("Tidewater", "Tidewater", "flatpak", "user")};
    struct Case {
        const char* name;
        std::vector<std::vector<InstalledPackage>*> given;
        std::size_t shown;
    };
    for (const auto& [name, given, shown] : {Case{"short after long", {&longList, &shortList}, 1},
                                             Case{"long after long", {&longList, &longList}, 2000},
                                             Case{"long after short", {&shortList, &longList}, 2000}}) {
        SCOPED_TRACE(name);
        page->showInstalled(RequestTokens::None, {});
        for (auto* list : given) page->showInstalled(RequestTokens::None, *list);
        ASSERT_TRUE(runUntil([&] { return page->settled(); }));
        drainMainLoop();
        EXPECT_EQ(g_list_model_get_n_items(page->installedShown()), shown);
        EXPECT_EQ(text(page->installedHeading()), std::format("{} Installed Apps", shown));
    }
}

// An app removed while a long list that still has it is prepared stays removed.
TEST_F(LibraryTest, AnAppRemovedWhileALongListIsPreparedStaysRemoved) {
    std::vector<InstalledPackage> list;
    for (int n = 0; n < 2000; ++n) {
        std::string name = std::format("App {:04}", n);
        list.push_back(installed(name.c_str(), name.c_str(), "flatpak", "user"));
    }
    page->showInstalled(RequestTokens::None, list);
    page->operationCompleted(op("1", OpUninstall, list[0].ID.c_str(), "flatpak", "user", StateCompleted));
    ASSERT_TRUE(runUntil([&] { return page->settled(); }));
    drainMainLoop();
    EXPECT_EQ(g_list_model_get_n_items(page->installedShown()), 1999u);
    EXPECT_EQ(text(page->installedHeading()), "1999 Installed Apps");
}

// The first answer of a long library reaches a page still showing that
// nothing is there: its rows come a screenful at a time all the same, rather
// than every row the list view keeps filled at once.
TEST_F(LibraryTest, AFirstLongListOfUpdatesComesAScreenfulAtATime) {
    ASSERT_TRUE(runUntil([&] { return gtk_widget_get_mapped(page->widget()); }));
    ASSERT_TRUE(page->showsEmpty());
    std::vector<UpdateInfo> updates;
    for (int n = 0; n < 300; ++n) {
        std::string name = std::format("App {:03}", n);
        updates.push_back(update(name.c_str(), name.c_str(), "flatpak", "user"));
    }
    auto rowsInSight = [&] {
        return std::ranges::count_if(updates, [&](const auto& u) { return page->updateRowInSight(ui::updateKey(u)); });
    };
    page->showUpdates(RequestTokens::None, updates);
    EXPECT_LE(rowsInSight(), 32) << "every row the list keeps was filled at once";
    EXPECT_TRUE(runUntil([&] { return page->settled() && page->updateRowInSight(ui::updateKey(updates.front())); }));
}

// The installed apps, answered after a long list of updates, come in below
// them: a person reading down the updates stays where they are. namesTheUpdates:
// the installed apps are the updated ones, as on a first load, and name their
// updates, and the rows in sight take the new names where they are.
void expectUpdatesStayInPlace(LibraryTest& t, bool namesTheUpdates) {
    ui::LibraryPage* page = t.page.get();
    std::vector<UpdateInfo> updates;
    for (int n = 0; n < 300; ++n) {
        std::string id = std::format("org.test.Update{:03}", n);
        updates.push_back(update(id.c_str(), std::format("Update {:03}", n).c_str(), "flatpak", "user"));
    }
    std::vector<InstalledPackage> apps;
    for (int n = 0; n < 2000; ++n) {
        bool updated = namesTheUpdates && n < 300;
        std::string id = updated ? std::format("org.test.Update{:03}", n) : std::format("org.test.App{:04}", n);
        std::string name = updated ? std::format("Named {:03}", n) : std::format("App {:04}", n);
        apps.push_back(installed(id.c_str(), name.c_str(), "flatpak", "user"));
    }
    ASSERT_TRUE(runUntil([&] { return gtk_widget_get_mapped(page->widget()); }));
    page->showUpdates(RequestTokens::None, updates);
    ASSERT_TRUE(runUntil([&] { return page->settled(); }));
    drainMainLoop();  // a list at its top goes back there once its models settle
    GtkAdjustment* offset = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(page->listView()));
    gtk_adjustment_set_value(offset, gtk_adjustment_get_upper(offset) / 2);
    const std::string reading = ui::updateKey(updates[150]);
    ASSERT_TRUE(runUntil([&] { return page->updateRowInSight(reading) != nullptr; }));
    auto onScreen = [&] {
        graphene_point_t origin = GRAPHENE_POINT_INIT(0, 0), point;
        EXPECT_TRUE(
            gtk_widget_compute_point(page->updateRowInSight(reading), GTK_WIDGET(page->listView()), &origin, &point));
        return point.y;
    };
    float at = onScreen();

    page->showInstalled(RequestTokens::None, apps);
    bool stayed = true;
    ASSERT_TRUE(runUntil([&] {
        stayed = stayed && page->updateRowInSight(reading) != nullptr;
        return page->settled() && g_list_model_get_n_items(page->installedShown()) == apps.size();
    }));
    drainMainLoop();
    EXPECT_TRUE(stayed) << "the updates went out of sight while the installed apps came in";
    ASSERT_TRUE(stayed);
    EXPECT_EQ(onScreen(), at) << "the updates moved on screen";
    EXPECT_EQ(text(GTK_LABEL(findOfType(page->updateRowInSight(reading), GTK_TYPE_LABEL))),
              namesTheUpdates ? "Named 150" : "Update 150");
    EXPECT_EQ(text(page->installedHeading()), "2000 Installed Apps");
}

TEST_F(LibraryTest, InstalledAppsAnsweredLaterLeaveTheUpdatesAboveThemInPlace) {
    expectUpdatesStayInPlace(*this, false);
}

TEST_F(LibraryTest, InstalledAppsThatNameTheUpdatesRenameThemInPlace) {
    expectUpdatesStayInPlace(*this, true);
}

// An icon file is decoded away from the main thread, once: later rows get it at once.
TEST(RowIcons, FileIconsAreDecodedOnceAndShared) {
    auto dir = TempDir::create();
    ASSERT_TRUE(dir);
    std::string path = dir->file("icon.png");
    std::vector<guchar> pixels(16 * 16 * 4, 0x80);
    GBytes* bytes = g_bytes_new(pixels.data(), pixels.size());
    GdkTexture* texture = gdk_memory_texture_new(16, 16, GDK_MEMORY_R8G8B8A8, bytes, 16 * 4);
    ASSERT_TRUE(gdk_texture_save_to_png(texture, path.c_str()));
    g_object_unref(texture);
    g_bytes_unref(bytes);

    ui::IconCache cache(dir->path());
    ui::RowIcons icons(cache);
    auto image = [] { return GObjectPtr<GtkImage>::ref(GTK_IMAGE(gtk_image_new())); };
    auto first = image();
    auto gone = image();
    icons.apply(first.get(), "file://" + path, "fallback-icon");
    icons.apply(gone.get(), "file://" + path, "fallback-icon");
    EXPECT_EQ(gtk_image_get_storage_type(first.get()), GTK_IMAGE_ICON_NAME);
    gone = {};  // a row dropped while its icon is decoded
    ASSERT_TRUE(runUntil([&] { return gtk_image_get_storage_type(first.get()) == GTK_IMAGE_PAINTABLE; }));
    auto later = image();
    icons.apply(later.get(), "file://" + path, "fallback-icon");
    EXPECT_EQ(gtk_image_get_paintable(later.get()), gtk_image_get_paintable(first.get()));
    // In the layout a frame draws from: the file's has straight alpha.
    EXPECT_EQ(gdk_texture_get_format(GDK_TEXTURE(gtk_image_get_paintable(first.get()))), GDK_MEMORY_DEFAULT);
    // Icon names and missing files go to the icon cache as they are.
    icons.apply(later.get(), "starred-symbolic", "fallback-icon");
    EXPECT_STREQ(gtk_image_get_icon_name(later.get()), "starred-symbolic");
}

// For people to look at: the library with updates and tasks, and empty, wide and narrow.
TEST_F(LibraryTest, Screenshots) {
    GtkWidget* window = GTK_WIDGET(host.gtkWindow());
    auto capture = [&](int width, const std::string& name) {
        gtk_window_set_default_size(GTK_WINDOW(window), width, 720);
        gtk_window_present(GTK_WINDOW(window));
        // The window's frame takes a few pixels of its size.
        EXPECT_TRUE(runUntil([&] { return std::abs(gtk_widget_get_width(window) - width) <= 10; }))
            << gtk_widget_get_width(window);
        EXPECT_TRUE(saveCaptureWhenDrawn(window, name));
    };
    capture(1100, "library-empty-1100.png");
    capture(360, "library-empty-360.png");

    auto tide = installed("org.tidewater.Tidewater", "Tidewater", "flatpak", "system", 41943040);
    auto apt = installed("tidewater", "Tidewater", "apt", "system", 30408704);
    tide.DesktopIDs = apt.DesktopIDs = {"org.tidewater.Tidewater.desktop"};
    tide.AddonCount = 2;
    page->showEntryDuplicates(RequestTokens::None,
                              {{.ID = "org.tidewater.Tidewater.desktop", .Winner = "flatpak", .Loser = "apt"}});
    page->showInstalled(RequestTokens::None, {tide, apt, installed("io.shelfmark.Shelfmark", "Shelfmark", "flatpak",
                                                                   "user", 36700160)});
    page->showUpdates(RequestTokens::None, {update("org.tidewater.Tidewater", "Tidewater", "flatpak", "system"),
                                            update("io.shelfmark.Shelfmark", "Shelfmark", "flatpak", "user")});
    auto running = op("op-1", OpUpdate, "io.shelfmark.Shelfmark", "flatpak", "user");
    running.Status = "Downloading Shelfmark 3.1.0";
    page->operationProgress(running);
    auto failed = op("op-2", OpInstall, "hollowtide-radio", "snap", "system", StateFailed);
    failed.Error = "download interrupted: the mirror sent a damaged archive";
    page->operationCompleted(failed);
    g_signal_emit_by_name(button(updateRows()[1]), "clicked");
    capture(1100, "library-1100.png");
    capture(360, "library-360.png");
    settle();
}

}  // namespace
}  // namespace store::testing
