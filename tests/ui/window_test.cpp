// The main window with real widgets and a fake controller.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <future>
#include <vector>

#include "support/http_server.hpp"
#include "support/temp_dir.hpp"
#include "support/window_fixture.hpp"
#include "ui/explore/explore_page.hpp"
#include "ui/shell/shortcuts_dialog.hpp"
#include "ui/system/system_page.hpp"
#include "ui/widgets/alerts.hpp"
#include "ui/widgets/builders.hpp"
#include "ui/library/library_page.hpp"

namespace store::testing {
namespace {

using ::testing::_;
using ::testing::Return;

using WindowTest = WindowFixture;

// Begins and ends are counted, so overlapping refreshes share one spinner: after two begins the
// first end leaves one running and the button stays insensitive, and the second end brings the
// icon back.
TEST_F(WindowTest, RefreshCounter) {
    GtkWidget* button = GTK_WIDGET(window->refreshButton());
    window->beginRefreshSpin();
    window->beginRefreshSpin();
    window->endRefreshSpin();
    EXPECT_EQ(window->refreshChild(), "spin");
    EXPECT_FALSE(gtk_widget_get_sensitive(button));
    window->endRefreshSpin();
    EXPECT_EQ(window->refreshChild(), "icon");
    EXPECT_TRUE(gtk_widget_get_sensitive(button));
    window->endRefreshSpin();  // nothing running: no change, and the next begin still spins
    EXPECT_EQ(window->refreshChild(), "icon");
    // A surplus end must not take the count below zero: from -1 this begin would only get back to
    // 0, and the icon would stay.
    window->beginRefreshSpin();
    EXPECT_EQ(window->refreshChild(), "spin");
}

// Runs the window's own shortcut for keys ("<Control>f") once, as a key
// press would; false when the window has none for them. (The window's
// managed shortcuts show up twice: in their controller and in the window's.)
bool pressShortcut(GtkWidget* window, const std::string& keys) {
    bool found = false;
    // GTK hands over a new list model here, which the caller releases at the end. The items read
    // from it come with a reference of their own too, hence the unref in both loops.
    GListModel* controllers = gtk_widget_observe_controllers(window);
    for (guint i = 0; i < g_list_model_get_n_items(controllers); ++i) {
        auto* controller = static_cast<GtkEventController*>(g_list_model_get_item(controllers, i));
        // The type check sits in the loop condition so that a controller of another kind skips the
        // inner loop but still reaches its unref below. A shortcut controller is itself a list
        // model of its shortcuts.
        for (guint j = 0;
             GTK_IS_SHORTCUT_CONTROLLER(controller) && j < g_list_model_get_n_items(G_LIST_MODEL(controller)); ++j) {
            auto* shortcut = static_cast<GtkShortcut*>(g_list_model_get_item(G_LIST_MODEL(controller), j));
            gchar* trigger = gtk_shortcut_trigger_to_string(gtk_shortcut_get_trigger(shortcut));
            // The comparison is by exact text, so keys must be in GTK's spelling: "<Control>f"
            // matches, "<Ctrl>f" does not. The found flag stops a shortcut that is listed twice
            // from running twice, which for a toggle such as search would undo the first press.
            if (!found && keys == trigger) {
                found = true;
                gtk_shortcut_action_activate(gtk_shortcut_get_action(shortcut), GTK_SHORTCUT_ACTION_EXCLUSIVE, window,
                                             nullptr);
            }
            g_free(trigger);
            g_object_unref(shortcut);
        }
        g_object_unref(controller);
    }
    g_object_unref(controllers);
    return found;
}

// Drops the answer of pressShortcut, so a missing shortcut shows up only through the state the
// caller checks next.
void pressControlF(GtkWidget* window) {
    pressShortcut(window, "<Control>f");
}

// GTK's own spelling of an accelerator, as it hands them back.
std::string normalised(const char* accel) {
    // Going through the key value and modifier bits removes differences in spelling: "<Ctrl>f" and
    // "<Control>f" both come out as "<Control>f", which is also how pressShortcut reads a trigger.
    guint key = 0;
    GdkModifierType modifiers{};
    gtk_accelerator_parse(accel, &key, &modifiers);
    gchar* name = gtk_accelerator_name(key, modifiers);
    std::string out = name;
    g_free(name);
    return out;
}

// What the shortcuts window tells is what the keys do: an action's keys are
// its accelerators, the window's are in its shortcut controller.
TEST_F(WindowTest, TheShortcutsWindowShowsTheKeysThatAreSet) {
    for (const auto& group : ui::windowShortcuts()) {
        for (const auto& row : group.rows) {
            SCOPED_TRACE(row.title);
            std::vector<std::string> shown;
            for (const char* accel : row.accels) shown.push_back(normalised(accel));
            // How a row is checked depends on who owns its keys: an action's are compared with the
            // application's accelerators, the window's are pressed, and a widget's are not checked
            // here.
            switch (row.keysOf) {
                case ui::KeysOf::Action: {
                    ASSERT_NE(row.action, nullptr);
                    // The returned array belongs to the caller, so its strings are copied into the
                    // vector before it is freed. Comparing the vectors checks the order of the
                    // accelerators as well as their number.
                    gchar** set = gtk_application_get_accels_for_action(GTK_APPLICATION(app), row.action);
                    std::vector<std::string> accels(set, set + g_strv_length(set));
                    g_strfreev(set);
                    EXPECT_EQ(accels, shown);
                    std::string action = row.action;
                    // The action map knows actions by their bare names, so the four characters of
                    // "app." are cut off: "app.about" is looked up as "about". Actions with
                    // another prefix live in another map and are not looked up.
                    if (action.starts_with("app.")) {
                        EXPECT_NE(g_action_map_lookup_action(G_ACTION_MAP(app), action.substr(4).c_str()), nullptr);
                    }
                    break;
                }
                case ui::KeysOf::Window:
                    EXPECT_FALSE(row.accels.empty());
                    // This really runs the shortcuts, one after the other in the same window, so
                    // what one of them opens or toggles is still there when the next is pressed.
                    for (const std::string& keys : shown) EXPECT_TRUE(pressShortcut(root(), keys)) << keys;
                    break;
                case ui::KeysOf::Widget:
                    break;
            }
        }
    }
}

TEST_F(WindowTest, ControlFTogglesSearchOnSearchableViewsOnly) {
    auto searchBar = [this] { return GTK_SEARCH_BAR(findOfType(window->explore().widget(), GTK_TYPE_SEARCH_BAR)); };
    ASSERT_EQ(window->visibleView(), "explore");
    pressControlF(root());
    EXPECT_TRUE(gtk_toggle_button_get_active(window->searchToggle()));
    EXPECT_TRUE(gtk_search_bar_get_search_mode(searchBar()));
    // Focus in a search entry lands on the text widget inside it, so the entry may not report it
    // as its own. Asking for the focus child covers that, and gtk_widget_is_focus holds even while
    // the window is not the active one.
    EXPECT_TRUE(runUntil([&] {
        return gtk_widget_has_focus(GTK_WIDGET(window->explore().searchEntry())) ||
               gtk_widget_is_focus(GTK_WIDGET(window->explore().searchEntry())) ||
               gtk_widget_get_focus_child(GTK_WIDGET(window->explore().searchEntry()));
    }));
    pressControlF(root());
    EXPECT_FALSE(gtk_toggle_button_get_active(window->searchToggle()));
    EXPECT_FALSE(gtk_search_bar_get_search_mode(searchBar()));

    // The System tab is made visible by hand before the switch, since this test gives the window
    // no status that would reveal it.
    adw_view_stack_page_set_visible(window->system().tabPage(), TRUE);
    window->showView("system");
    pressControlF(root());
    EXPECT_FALSE(gtk_toggle_button_get_active(window->searchToggle()));
}

// No main loop runs between the calls and the checks, so the header has to change within showView
// itself. The refresh button goes the other way from the search toggle: shown on System, hidden on
// Explore.
TEST_F(WindowTest, LeavingASearchableViewDeactivatesTheToggle) {
    gtk_toggle_button_set_active(window->searchToggle(), TRUE);
    adw_view_stack_page_set_visible(window->system().tabPage(), TRUE);
    window->showView("system");
    EXPECT_FALSE(gtk_toggle_button_get_active(window->searchToggle()));
    EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(window->searchToggle())));
    EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(window->refreshButton())));
    EXPECT_STREQ(gtk_widget_get_tooltip_text(GTK_WIDGET(window->refreshButton())), "Check for Updates");
    window->showView("explore");
    EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(window->refreshButton())));
}

// Escape in the entry closes the bar on its own: the toggle must follow, or the
// next Control+F only "closes" a bar that is already closed.
TEST_F(WindowTest, TheToggleFollowsItsViewsSearchBarBothWays) {
    struct Case {
        const char* view;
        GtkSearchBar* bar;
    };
    // Both bars are fetched before their views are shown, so the pages must have built them by the
    // time the window exists.
    const Case cases[] = {{"explore", window->explore().searchBar()}, {"library", window->library().searchBar()}};
    for (const auto& [view, bar] : cases) {
        SCOPED_TRACE(view);
        window->showView(view);
        pressControlF(root());
        ASSERT_TRUE(gtk_search_bar_get_search_mode(bar));
        // Setting the mode on the bar goes round the toggle, so the toggle can learn of it only
        // from the bar.
        gtk_search_bar_set_search_mode(bar, FALSE);  // what Escape does
        EXPECT_FALSE(gtk_toggle_button_get_active(window->searchToggle()));
        pressControlF(root());
        EXPECT_TRUE(gtk_search_bar_get_search_mode(bar));
        EXPECT_TRUE(gtk_toggle_button_get_active(window->searchToggle()));
        pressControlF(root());
        EXPECT_FALSE(gtk_search_bar_get_search_mode(bar));
    }
}

// Pixels of a widget as it is drawn now (GDK's default memory format: four
// bytes each, alpha last).
struct Drawing {
    int width = 0;
    int height = 0;
    // Rows follow one another without padding, so a full drawing holds width * height * 4 bytes.
    // It is empty when the widget drew nothing, although width and height are set.
    std::vector<guchar> bytes;

    // The caller keeps x and y inside the drawing and makes sure that bytes is not empty. With a
    // width of 30, the pixel at (3, 10) starts at (10 * 30 + 3) * 4 = 1212. On a little-endian
    // machine the four bytes are blue, green, red and alpha.
    std::array<guchar, 4> at(int x, int y) const {
        const guchar* p = bytes.data() + (static_cast<std::size_t>(y) * width + x) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
};

// Records the widget's own drawing as a render node, lets the window's renderer turn that into a
// texture and copies its pixels out. The widget must be in a realized window and have a size,
// which is why callers wait for allocated() first.
Drawing draw(GtkWidget* widget) {
    Drawing out{gtk_widget_get_width(widget), gtk_widget_get_height(widget), {}};
    GdkPaintable* paintable = gtk_widget_paintable_new(widget);
    GtkSnapshot* snapshot = gtk_snapshot_new();
    gdk_paintable_snapshot(paintable, snapshot, out.width, out.height);
    // This consumes the snapshot, so it is not released separately. The node is null when nothing
    // was drawn.
    GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
    g_object_unref(paintable);
    if (node == nullptr) return out;
    // The viewport pins the texture to the widget's own rectangle. Without it the texture would
    // take the node's bounds, which can be smaller or larger than the widget, and at() would read
    // the wrong places.
    graphene_rect_t viewport = GRAPHENE_RECT_INIT(0, 0, float(out.width), float(out.height));
    GdkTexture* texture =
        gsk_renderer_render_texture(gtk_native_get_renderer(gtk_widget_get_native(widget)), node, &viewport);
    gsk_render_node_unref(node);
    // The buffer must have its full size before the download, which writes rows of width * 4 bytes
    // straight into it.
    out.bytes.resize(static_cast<std::size_t>(out.width) * out.height * 4);
    gdk_texture_download(texture, out.bytes.data(), static_cast<gsize>(out.width) * 4);
    g_object_unref(texture);
    return out;
}

// Being mapped is not enough to be drawn: until the first layout the size can still be zero, and
// draw() would have no pixels to give.
bool allocated(GtkWidget* widget) {
    return gtk_widget_get_mapped(widget) && gtk_widget_get_width(widget) > 0 && gtk_widget_get_height(widget) > 0;
}

// Header buttons are flat: beside the icon they draw nothing of their own.
TEST_F(WindowTest, TheHeaderButtonsAreAllDrawnFlat) {
    // Explore hides the refresh button, so waiting there for it to be allocated would time out.
    // Library shows it along with the search toggle.
    window->showView("library");
    // The primary property marks the one menu button that F10 opens, which tells the main menu
    // apart from other menu buttons in the tree.
    GtkWidget* menu = findWidget(
        root(), [](GtkWidget* w) { return GTK_IS_MENU_BUTTON(w) && gtk_menu_button_get_primary(GTK_MENU_BUTTON(w)); });
    ASSERT_NE(menu, nullptr);
    struct Case {
        const char* name;
        GtkWidget* button;
    };
    const Case cases[] = {{"Search", GTK_WIDGET(window->searchToggle())},
                          {"Refresh", GTK_WIDGET(window->refreshButton())},
                          {"Main Menu", menu}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(runUntil([&] { return allocated(c.button); }));
        // Only the button is rendered, not the header bar behind it. An alpha of 0 therefore means
        // that the button paints no background there, where a raised one would leave some alpha.
        Drawing drawn = draw(c.button);
        // Near the left edge, halfway down: background, never the icon.
        EXPECT_EQ(drawn.at(3, drawn.height / 2)[3], 0);
    }
}

TEST_F(WindowTest, AFailedTaskShowsAsFailedAndADoneOneAsDone) {
    struct Case {
        const char* state;
        const char* error;
        const char* status;
        bool reddish;
    };
    const Case cases[] = {
        {"failed", "disk full", "Failed: disk full", true},
        {"completed", "", "Done", false},
    };
    window->showView("library");
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        // Members are initialised in the order written, so n is raised in ID before PackageID
        // reads it: the first case is op1 with org.example.App1, the second op2 with
        // org.example.App2. Distinct ids keep the two rows apart.
        OperationView view{.ID = "op" + std::to_string(++n),
                           .Type = "install",
                           .Scope = "user",
                           .Backend = "flatpak",
                           .PackageID = "org.example.App" + std::to_string(n),
                           .State = "running",
                           .Progress = 0.4};
        // The operation is reported as running first, so that the final state arrives for one the
        // window already knows, as it does in use.
        window->presenter()->OperationProgress(view);
        view.State = c.state;
        view.Error = c.error;
        window->presenter()->OperationCompleted(view);
        drainMainLoop();
        // The row is recognised by the status label inside it, so a wrong text shows up as a
        // missing row, before any colour is looked at.
        GtkWidget* row = findWidget(
            root(), [&](GtkWidget* w) { return GTK_IS_LIST_BOX_ROW(w) && findLabel(w, c.status) != nullptr; });
        ASSERT_NE(row, nullptr);
        GtkWidget* bar = findOfType(row, GTK_TYPE_PROGRESS_BAR);
        ASSERT_TRUE(runUntil([&] { return allocated(bar); }));
        Drawing drawn = draw(bar);
        auto [b, g, r, a] = drawn.at(drawn.width / 2, drawn.height / 2);
        // A transparent pixel has all its channels at 0, so red would not exceed blue and the
        // "completed" case would pass with nothing drawn at all.
        ASSERT_GT(a, 0);
        // Comparing red with blue keeps the check independent of the theme's exact shades. The
        // channels are cast to int because a guchar would be printed as a character.
        EXPECT_EQ(r > b, c.reddish) << "red " << int(r) << ", blue " << int(b);
    }
}

// The System tab asks for attention exactly while an update waits: available
// to download, or staged for the next restart.
TEST_F(WindowTest, TheSystemTabAsksForAttentionWhileAnUpdateWaits) {
    auto* stack = ADW_VIEW_STACK(findOfType(root(), ADW_TYPE_VIEW_STACK));
    AdwViewStackPage* tab = adw_view_stack_get_page(stack, adw_view_stack_get_child_by_name(stack, "system"));
    OSDeployment booted{.Image = "registry.example/os:stable", .Version = "42.2"};
    OSDeployment next{.Image = "registry.example/os:stable", .Version = "43.1"};
    struct Case {
        const char* what;
        OSStatus status;
        bool attention;
    };
    // The order matters: the last case repeats the first after an update was staged, so it shows
    // that the mark is also taken away again.
    const Case cases[] = {
        {"up to date", {.Booted = booted}, false},
        {"an update to download", {.Booted = booted, .UpdateAvailable = true, .AvailableVersion = "43.1"}, true},
        {"an update staged", {.Booted = booted, .Staged = next}, true},
        {"up to date again", {.Booted = booted}, false},
    };
    // The default answer has to be in place before SetController, because the window learns from
    // it that there is a booted system and then reveals the tab.
    ON_CALL(*ctrl, OSStatus).WillByDefault(Return(OSStatus{.Booted = booted}));
    window->SetController(ctrl);
    ASSERT_TRUE(runUntil([&] { return adw_view_stack_page_get_visible(tab); }));
    // The refresh button acts for the view in front, and on System it checks for updates, which is
    // what asks OSCheckUpgrade below.
    window->showView("system");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ON_CALL(*ctrl, OSCheckUpgrade).WillByDefault(Return(c.status));
        g_signal_emit_by_name(window->refreshButton(), "clicked");
        // The spinner must be there as soon as the click returns. Otherwise the wait for the icon
        // below would be satisfied before the check had begun, and attention would be read too
        // early.
        ASSERT_EQ(window->refreshChild(), "spin");
        // The check's answer ends the spinner.
        ASSERT_TRUE(runUntil([&] { return window->refreshChild() == "icon"; }));
        EXPECT_EQ(adw_view_stack_page_get_needs_attention(tab), c.attention);
    }
}

// Every row keeps its keys in sight, in a wide window and in the narrowest.
TEST_F(WindowTest, TheShortcutsWindowShowsEveryKeyAtEveryWidth) {
    for (int width : {1100, 360}) {
        SCOPED_TRACE(width);
        // A window of its own per width: a mapped window keeps its size.
        GtkWidget* sized = adw_window_new();
        gtk_window_set_default_size(GTK_WINDOW(sized), width, 700);
        gtk_window_present(GTK_WINDOW(sized));
        ASSERT_TRUE(runUntil([&] { return gtk_widget_get_mapped(sized); }));
        ui::presentShortcutsDialog(sized);
        AdwDialog* dialog = nullptr;
        ASSERT_TRUE(runUntil([&] { return (dialog = adw_window_get_visible_dialog(ADW_WINDOW(sized))) != nullptr; }));
        EXPECT_TRUE(saveCaptureWhenDrawn(sized, "shortcuts-" + std::to_string(width) + ".png"));
        // A window cannot be narrower than its content's minimum, so content too wide for 360
        // would push the window beyond it and fail here, even if the keys fitted the enlarged
        // window.
        EXPECT_LE(gtk_widget_get_width(sized), width);
        int caps = 0;
        // findWidget serves as a plain tree walk: the callback returns false for every widget, so
        // the search never stops early and all the key caps get measured.
        findWidget(GTK_WIDGET(dialog), [&](GtkWidget* w) {
            if (!gtk_widget_has_css_class(w, "keycap")) return false;
            ++caps;
            graphene_rect_t box;
            // The bounds are taken in the window's coordinates, so they can be held against its
            // width: in a window 360 wide, a cap at 300 that is 50 wide ends at 350 and passes,
            // while one at 330 ends at 380 and fails.
            EXPECT_TRUE(gtk_widget_compute_bounds(w, sized, &box));
            EXPECT_GE(box.origin.x, 0);
            EXPECT_LE(box.origin.x + box.size.width, gtk_widget_get_width(sized)) << gtk_label_get_label(GTK_LABEL(w));
            return false;
        });
        // Without a lower bound, a dialog with no key caps at all would pass, as the checks above
        // would not have run once.
        EXPECT_GT(caps, 10);
        gtk_window_destroy(GTK_WINDOW(sized));
        drainMainLoop();
    }
}

TEST_F(WindowTest, NarrowWindowsUseTheBottomSwitcher) {
    GtkWidget* switcher = findOfType(root(), ADW_TYPE_VIEW_SWITCHER);
    auto* bar = ADW_VIEW_SWITCHER_BAR(findOfType(root(), ADW_TYPE_VIEW_SWITCHER_BAR));
    ASSERT_TRUE(switcher && bar);
    EXPECT_TRUE(gtk_widget_get_visible(switcher));
    EXPECT_FALSE(adw_view_switcher_bar_get_reveal(bar));

    // The new size takes effect only when the window is laid out again, so the change is waited
    // for. The layout has to switch somewhere between 500 and 900, in both directions.
    gtk_window_set_default_size(window->gtkWindow(), 500, 700);
    EXPECT_TRUE(runUntil([&] { return adw_view_switcher_bar_get_reveal(bar); }));
    EXPECT_FALSE(gtk_widget_get_visible(switcher));

    gtk_window_set_default_size(window->gtkWindow(), 900, 700);
    EXPECT_TRUE(runUntil([&] { return !adw_view_switcher_bar_get_reveal(bar); }));
    EXPECT_TRUE(gtk_widget_get_visible(switcher));
}

TEST_F(WindowTest, BannerOnlyWhenNoDaemonAnswers) {
    struct Case {
        DaemonStatus status;
        bool revealed;
    };
    // DaemonStatus lists the system daemon first and the user daemon second. One of them is enough
    // to keep the banner away; the case without either comes last, so the banner is seen going
    // from hidden to shown.
    const Case cases[] = {
        {{true, true}, false}, {{false, true}, false}, {{true, false}, false}, {{false, false}, true}};
    for (const auto& c : cases) {
        window->presenter()->ShowDaemonStatus(c.status);
        drainMainLoop();
        EXPECT_EQ(adw_banner_get_revealed(window->banner()), c.revealed);
        if (c.revealed) {
            EXPECT_STREQ(adw_banner_get_title(window->banner()),
                         "Store daemons unavailable - install and update features are disabled");
        }
    }
}

// The toast follows the state, not whether an error text came along.
TEST_F(WindowTest, CompletionToasts) {
    struct Case {
        OperationView view;
        const char* toast;
    };
    // The wording depends on State: a failure without an error text is still a failure, and the
    // colon appears only with a text. The markup characters in the third error must come through
    // as they are.
    const Case cases[] = {
        {{.ID = "1", .State = "completed"}, "Operation completed"},
        {{.ID = "2", .State = "failed"}, "Operation failed"},
        {{.ID = "3", .State = "failed", .Error = "disk <b>full</b>"}, "Operation failed: disk <b>full</b>"},
    };
    for (const auto& c : cases) {
        window->presenter()->OperationCompleted(c.view);
        EXPECT_TRUE(toastShown(c.toast)) << c.view.ID;
    }
}

TEST_F(WindowTest, HooksReceiveEveryEventUntilRemoved) {
    std::vector<std::pair<std::string, bool>> first, second;
    // The flag tells the two kinds of event apart: false for progress, true for completion. Ids
    // are handed out from 1 upwards in a new window.
    auto a = window->registerOpHook([&](const OperationView& v, bool done) { first.emplace_back(v.ID, done); });
    auto b = window->registerOpHook([&](const OperationView& v, bool done) { second.emplace_back(v.ID, done); });
    EXPECT_EQ(a.id(), 1u);
    EXPECT_EQ(b.id(), 2u);

    window->presenter()->OperationProgress({.ID = "op", .State = "running"});
    // The progress call is only queued until the loop runs. Without this drain the first hook
    // would be gone before the event was delivered, and its list would stay empty.
    drainMainLoop();
    window->unregisterOpHook(a.id());
    window->unregisterOpHook(99);  // unknown ids are ignored
    window->presenter()->OperationCompleted({.ID = "op", .State = "completed"});
    drainMainLoop();
    EXPECT_EQ(first, (std::vector<std::pair<std::string, bool>>{{"op", false}}));
    EXPECT_EQ(second, (std::vector<std::pair<std::string, bool>>{{"op", false}, {"op", true}}));

    // A hook that removes itself while running gets no later events.
    int calls = 0;
    // The handle is declared before the hook because the lambda refers to it, and it is assigned
    // before the loop runs, so it is filled by the time the hook resets it.
    ui::OpHookHandle self;
    self = window->registerOpHook([&](const OperationView&, bool) {
        ++calls;
        self.reset();
    });
    // Ids are not reused: 1 is free again by now, and still the next hook gets 3. An old id
    // therefore cannot remove someone else's hook.
    EXPECT_EQ(self.id(), 3u);
    // Both events are queued before the loop runs, so the second is already waiting when the hook
    // removes itself during the first. It must still not arrive, which leaves calls at 1.
    window->presenter()->OperationProgress({.ID = "x"});
    window->presenter()->OperationProgress({.ID = "y"});
    drainMainLoop();
    EXPECT_EQ(calls, 1);

    // Dropping the handle removes the hook; a handle outliving the window is harmless.
    int late = 0;
    {
        auto scoped = window->registerOpHook([&](const OperationView&, bool) { ++late; });
    }
    auto outliving = window->registerOpHook([&](const OperationView&, bool) { ++late; });
    window->presenter()->OperationProgress({.ID = "z"});
    drainMainLoop();
    // Two hooks were registered, but the scoped one left with its block before the event, so the
    // single count comes from the outliving one.
    EXPECT_EQ(late, 1);
    window.reset();
    outliving.reset();
}

TEST_F(WindowTest, OpenAppWithoutAnIDChangesNothing) {
    window->OpenApp("", "flatpak", "user");
    EXPECT_EQ(window->visibleView(), "explore");
    // The same call with an ID does change the view, which shows that the empty ID was what held
    // the first call back.
    window->OpenApp("org.example.App", "flatpak", "user");
    EXPECT_EQ(window->visibleView(), "library");
}

// The library's app page (where OpenApp and an installed row lead) finds the
// window's navigation view, which the window makes after its pages.
TEST_F(WindowTest, OpeningAnAppPushesItsPage) {
    window->OpenApp("org.example.App", "flatpak", "user");
    GListModel* stack = adw_navigation_view_get_navigation_stack(window->navigation());
    // The two entries are the window's root page and the app page on top of it. The model was
    // handed over by the call above, so it is released here.
    EXPECT_EQ(g_list_model_get_n_items(stack), 2u);
    g_object_unref(stack);
}

TEST_F(WindowTest, DisabledSources) {
    // The list from the daemons sets the starting state, and set() then flips both sources. A
    // switch is addressed by backend and scope together.
    window->presenter()->ShowBackends(
        {{.Backend = "apt", .Scope = "system", .Disabled = true}, {.Backend = "nix", .Scope = "user"}});
    drainMainLoop();
    EXPECT_TRUE(window->sourceSwitches().disabled("apt", "system"));
    EXPECT_FALSE(window->sourceSwitches().disabled("nix", "user"));
    window->sourceSwitches().set("nix", "user", true);
    window->sourceSwitches().set("apt", "system", false);
    EXPECT_TRUE(window->sourceSwitches().disabled("nix", "user"));
    EXPECT_FALSE(window->sourceSwitches().disabled("apt", "system"));
}

TEST_F(WindowTest, LicencePromptTextsAndRetryByType) {
    window->SetController(ctrl);
    // Without any package to name there is nothing to ask, so no dialog may appear.
    window->presenter()->LicenseRequired({.ID = "op"}, {});
    drainMainLoop();
    EXPECT_EQ(adw_application_window_get_visible_dialog(window->adwWindow()), nullptr);

    window->presenter()->LicenseRequired({.ID = "op"}, {"one"});
    AdwAlertDialog* alert = presentedAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_STREQ(adw_alert_dialog_get_heading(alert), "Accept package license?");
    EXPECT_STREQ(adw_alert_dialog_get_body(alert),
                 "The following package requires accepting a vendor license before it can be installed:\n\n• one");
    EXPECT_STREQ(adw_alert_dialog_get_default_response(alert), "accept");
    respond(alert, "cancel");
    drainMainLoop();

    // The flag is atomic because the controller's calls can run away from the main thread, which
    // polls it below.
    std::atomic<bool> retried = false;
    // The expectations must stand before the answer is given. The scope and the package names have
    // to arrive just as the request carried them, with the names in the same order.
    EXPECT_CALL(*ctrl, AcceptNixLicense(_, "user", std::vector<std::string>{"a", "b", "c"}))
        .WillOnce(Return(store::Status{}));
    // The retry repeats what was refused, chosen by Type: an "update" goes to ApplyUpdate with its
    // package, backend and scope.
    EXPECT_CALL(*ctrl, ApplyUpdate(_, "pkg", "nix", "user")).WillOnce([&](auto&&...) {
        retried = true;
        return Result<std::string>("new-op");
    });
    window->presenter()->LicenseRequired(
        {.ID = "op", .Type = "update", .Scope = "user", .Backend = "nix", .PackageID = "pkg"}, {"a", "b", "c"});
    alert = presentedAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_STREQ(adw_alert_dialog_get_body(alert),
                 "The following packages requires accepting a vendor license before it can be installed:\n\n"
                 "• a\n• b\n• c");
    respond(alert, "accept");
    EXPECT_TRUE(runUntil([&] { return retried.load(); }));
}

TEST_F(WindowTest, FailedAcceptanceIsToldAndNotRetried) {
    window->SetController(ctrl);
    EXPECT_CALL(*ctrl, AcceptNixLicense).WillOnce(Return(std::unexpected(Error("denied"))));
    // The operation is an install, so Install is the call that a retry would make. It must not
    // follow when the acceptance itself failed.
    EXPECT_CALL(*ctrl, Install).Times(0);
    window->presenter()->LicenseRequired({.ID = "op", .Type = "install", .Scope = "system"}, {"x"});
    AdwAlertDialog* alert = presentedAlert();
    ASSERT_NE(alert, nullptr);
    respond(alert, "accept");
    EXPECT_TRUE(toastShown("Could not accept license: denied"));
}

TEST_F(WindowTest, ARefusalWaitingForItsLicenceQuestionIsNotToldAsAFailure) {
    window->SetController(ctrl);
    EXPECT_CALL(*ctrl, AcceptNixLicense).Times(0);
    EXPECT_CALL(*ctrl, Install).Times(0);
    // The licence question and the later failure carry the same ID, and that is what lets the
    // window tie them together.
    OperationView refused{.ID = "op-1", .Type = "install", .Scope = "user", .Backend = "nix", .PackageID = "studio"};
    // The daemon asks first, then ends the operation refused.
    window->presenter()->LicenseRequired(refused, {"studio"});
    refused.State = "failed";
    refused.Error = "licence not accepted";
    window->presenter()->OperationCompleted(refused);
    AdwAlertDialog* alert = presentedAlert();
    ASSERT_NE(alert, nullptr);
    // A toast for the refusal would be queued work, so the loop has to run before its absence
    // means anything.
    drainMainLoop();
    EXPECT_EQ(findLabel(root(), "Operation failed: licence not accepted"), nullptr);

    // Declined: nothing more is said of it, while other failures still are.
    respond(alert, "cancel");
    // Silence is kept for the refused operation alone. Waiting for this other toast also gives the
    // answer to the dialog time to be handled before the last check.
    window->presenter()->OperationCompleted({.ID = "op-2", .State = "failed", .Error = "disk full"});
    EXPECT_TRUE(toastShown("Operation failed: disk full"));
    EXPECT_EQ(findLabel(root(), "Operation failed: licence not accepted"), nullptr);
}

TEST_F(WindowTest, FlatpakrefDialogOffersTheAvailableDaemons) {
    auto path = std::filesystem::temp_directory_path() / "window-test.flatpakref";
    std::FILE* f = std::fopen(path.c_str(), "w");
    // Title ends up in the dialog's heading and Name in its body as the application ID.
    std::fputs("[Flatpak Ref]\nName=org.example.Paint\nTitle=Paint\nUrl=not a url\n", f);
    std::fclose(f);
    window->SetController(ctrl);

    struct Case {
        DaemonStatus status;
        bool user, system;
        const char* defaultResponse;
    };
    // The system daemon comes first in the status. A response is offered only for a daemon that
    // answers, and the default is "user" whenever that is possible, "system" otherwise.
    const Case cases[] = {
        {{true, true}, true, true, "user"},
        {{true, false}, false, true, "system"},
        {{false, true}, true, false, "user"},
    };
    for (const auto& c : cases) {
        ON_CALL(*ctrl, Status).WillByDefault(Return(c.status));
        window->OpenFlatpakref(path.string());
        AdwAlertDialog* alert = presentedAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_STREQ(adw_alert_dialog_get_heading(alert), "Install Paint?");
        EXPECT_STREQ(adw_alert_dialog_get_body(alert), "Application ID: org.example.Paint");
        EXPECT_TRUE(adw_alert_dialog_has_response(alert, "cancel"));
        EXPECT_EQ(adw_alert_dialog_has_response(alert, "user"), c.user);
        EXPECT_EQ(adw_alert_dialog_has_response(alert, "system"), c.system);
        EXPECT_STREQ(adw_alert_dialog_get_default_response(alert), c.defaultResponse);
        EXPECT_STREQ(adw_alert_dialog_get_close_response(alert), "cancel");
        respond(alert, "cancel");
        // The dialog has to be gone before the next pass, or presentedAlert() could pick up the
        // old one.
        drainMainLoop();
    }

    ON_CALL(*ctrl, Status).WillByDefault(Return(DaemonStatus{}));
    window->OpenFlatpakref(path.string());
    EXPECT_TRUE(toastShown("Store daemons unavailable - cannot install"));
    window->OpenFlatpakref("/NO/SUCH/FILE.flatpakref");
    // The overlay shows one toast at a time, so this one may have to wait for the previous to go,
    // hence a timeout longer than the usual five seconds. Only the start of the text is compared,
    // as the rest is the error's own wording.
    EXPECT_TRUE(runUntil(
        [&] {
            return findWidget(root(), [](GtkWidget* w) {
                       return GTK_IS_LABEL(w) &&
                              std::string(gtk_label_get_label(GTK_LABEL(w))).starts_with("Could not open flatpakref: ");
                   }) != nullptr;
        },
        std::chrono::seconds(12)));
    std::filesystem::remove(path);
}

// Emits the window's drop as a finished drag would, with what the drag
// carried; gives whether the window took it.
bool drop(GtkWidget* window, const GValue* value) {
    GtkDropTarget* target = nullptr;
    GListModel* controllers = gtk_widget_observe_controllers(window);
    for (guint i = 0; i < g_list_model_get_n_items(controllers) && target == nullptr; ++i) {
        auto* controller = static_cast<GtkEventController*>(g_list_model_get_item(controllers, i));
        // The pointer stays good after the unref below because the window holds its controllers
        // itself.
        if (GTK_IS_DROP_TARGET(controller)) target = GTK_DROP_TARGET(controller);
        g_object_unref(controller);
    }
    g_object_unref(controllers);
    if (target == nullptr) {
        // The function returns a value, so gtest's ASSERT macros cannot be used in it. The failure
        // is recorded and false returned instead.
        ADD_FAILURE() << "the window takes no drops";
        return false;
    }
    // The signal writes its answer here, and FALSE stands if no handler takes the drop.
    gboolean taken = FALSE;
    g_signal_emit_by_name(target, "drop", value, 20.0, 20.0, &taken);
    return taken;
}

// Owns the GValue a drag would deliver, either text or a list of files: the constructors
// initialise it and the destructor releases its content.
struct DropValue {
    GValue value = G_VALUE_INIT;
    explicit DropValue(const std::string& text) {
        g_value_init(&value, G_TYPE_STRING);
        g_value_set_string(&value, text.c_str());
    }
    explicit DropValue(const std::vector<std::string>& paths) {
        GSList* files = nullptr;
        for (const auto& path : paths) files = g_slist_append(files, g_file_new_for_path(path.c_str()));
        g_value_init(&value, GDK_TYPE_FILE_LIST);
        // The value takes over the new file list and frees it when unset. The list holds its own
        // references to the files, so the temporary GSList can be freed completely afterwards.
        g_value_take_boxed(&value, gdk_file_list_new_from_list(files));
        g_slist_free_full(files, g_object_unref);
    }
    // A copy would share the same content and release it a second time. The case table still
    // works, because its elements are built in place.
    DropValue(const DropValue&) = delete;
    ~DropValue() { g_value_unset(&value); }
};

// A file from a file manager or a link from a browser opens the same
// question as the command line; anything else is refused and asks nothing.
TEST_F(WindowTest, ADroppedFlatpakrefAsksToInstallIt) {
    const std::string paint = "[Flatpak Ref]\nName=org.example.Paint\nTitle=Paint\nUrl=not a url\n";
    auto folder = TempDir::create();
    ASSERT_TRUE(folder);
    // The space in the name makes the text case below depend on decoding "%20".
    const std::string path = folder->path() + "/Paint Drop.flatpakref";
    std::FILE* f = std::fopen(path.c_str(), "w");
    std::fputs(paint.c_str(), f);
    std::fclose(f);
    auto server = HttpServer::start();
    ASSERT_TRUE(server);
    (*server)->serve("/paint.flatpakref", {{.body = paint}});
    window->SetController(ctrl);
    ON_CALL(*ctrl, Status).WillByDefault(Return(DaemonStatus{true, true}));

    struct Case {
        const char* what;
        DropValue value;
        bool taken;
    };
    // notes.txt is not created, so its refusal can rest on nothing but the name. The text with the
    // file address ends in a line break, as lists of addresses from a drag do, and that must not
    // become part of the path.
    const Case cases[] = {
        {"a file", DropValue(std::vector<std::string>{path}), true},
        {"the one such file of several", DropValue(std::vector<std::string>{folder->path() + "/notes.txt", path}),
         true},
        {"its file address as text", DropValue("file://" + folder->path() + "/Paint%20Drop.flatpakref\r\n"), true},
        {"a flatpak+ link as text", DropValue("flatpak+" + (*server)->url("/paint.flatpakref")), true},
        {"another file", DropValue(std::vector<std::string>{folder->path() + "/notes.txt"}), false},
        {"other text", DropValue("Paint"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Whether the drop is taken is settled at once, while the question follows later, once the
        // file or link has been read.
        EXPECT_EQ(drop(root(), &c.value.value), c.taken);
        if (!c.taken) {
            drainMainLoop();
            EXPECT_EQ(adw_application_window_get_visible_dialog(window->adwWindow()), nullptr);
            continue;
        }
        AdwAlertDialog* alert = presentedAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_STREQ(adw_alert_dialog_get_heading(alert), "Install Paint?");
        respond(alert, "cancel");
        drainMainLoop();
    }
}

TEST_F(WindowTest, AHungDaemonLeavesTheWindowAnsweringWhileAFlatpakrefWaits) {
    auto path = std::filesystem::temp_directory_path() / "window-hung-test.flatpakref";
    std::FILE* f = std::fopen(path.c_str(), "w");
    std::fputs("[Flatpak Ref]\nName=org.example.Paint\nTitle=Paint\n", f);
    std::fclose(f);
    window->SetController(ctrl);

    // The user daemon holds its ping until the test lets go, or at most a while.
    std::promise<void> letGo;
    std::shared_future<void> released = letGo.get_future().share();
    // Raised only while Status is being waited on, so the main loop can see it only when the call
    // runs on another thread.
    std::atomic<bool> asking = false;
    EXPECT_CALL(*ctrl, Status).WillOnce([&] {
        asking = true;
        released.wait_for(std::chrono::seconds(3));
        // Had the call blocked the main thread, the flag would be down again by the time runUntil
        // looked, and the test would fail as it should. The three seconds keep such a run from
        // hanging for good.
        asking = false;
        return DaemonStatus{.System = true, .User = false};
    });
    window->OpenFlatpakref(path.string());
    EXPECT_TRUE(runUntil([&] { return asking.load(); })) << "the main loop stood still while the daemons were asked";
    // The dialog cannot be built before the status is known, so the daemon is let go before the
    // alert is waited for.
    letGo.set_value();

    AdwAlertDialog* alert = presentedAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_FALSE(adw_alert_dialog_has_response(alert, "user"));
    EXPECT_STREQ(adw_alert_dialog_get_default_response(alert), "system");
    respond(alert, "cancel");
    std::filesystem::remove(path);
}

TEST_F(WindowTest, UninstallConfirmation) {
    struct Case {
        int addons;
        const char* body;
        const char* response;
        bool uninstalls;
    };
    // Without add-ons the body is empty, one add-on gets the singular and three the plural. Only
    // the "uninstall" response may run the callback.
    const Case cases[] = {
        {0, "", "cancel", false},
        {1, "Its 1 add-on will be removed as well.", "uninstall", true},
        {3, "Its 3 add-ons will be removed as well.", "close", false},
    };
    for (const auto& c : cases) {
        bool uninstalled = false;
        ui::confirmUninstall(root(), "Paint", c.addons, [&] { uninstalled = true; });
        AdwAlertDialog* alert = presentedAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_STREQ(adw_alert_dialog_get_heading(alert), "Uninstall Paint?");
        EXPECT_STREQ(adw_alert_dialog_get_body(alert), c.body);
        EXPECT_STREQ(adw_alert_dialog_get_default_response(alert), "cancel");
        EXPECT_STREQ(adw_alert_dialog_get_close_response(alert), "cancel");
        EXPECT_EQ(adw_alert_dialog_get_response_appearance(alert, "uninstall"), ADW_RESPONSE_DESTRUCTIVE);
        if (std::string_view(c.response) == "close") {
            // Closing gives the dialog's close response, "cancel" here, so it has to count as a
            // refusal.
            adw_dialog_close(ADW_DIALOG(alert));  // as Escape does
        } else {
            respond(alert, c.response);
        }
        // The callback refers to a variable of this pass, so the answer has to be handled before
        // the pass ends.
        drainMainLoop();
        EXPECT_EQ(uninstalled, c.uninstalls) << c.addons;
    }
}

TEST_F(WindowTest, SharedButtons) {
    // Without a callback the button has nothing to do and is insensitive, but its tooltip still
    // gives the count.
    GtkWidget* inert = ui::addonButton(2, nullptr);
    // A new widget carries a floating reference. Sinking it makes the test the owner, so the unref
    // afterwards frees a button that was never put into a window.
    g_object_ref_sink(inert);
    EXPECT_FALSE(gtk_widget_get_sensitive(inert));
    EXPECT_STREQ(gtk_widget_get_tooltip_text(inert), "Manage Add-Ons (2)");
    g_object_unref(inert);

    int clicks = 0;
    GtkWidget* live = ui::addonButton(1, [&] { ++clicks; });
    g_object_ref_sink(live);
    g_signal_emit_by_name(live, "clicked");
    EXPECT_EQ(clicks, 1);
    g_object_unref(live);

    // The button is checked for its look and its tooltip, and is not clicked.
    GtkWidget* donate = ui::donationButton(window->gtkWindow(), "");
    g_object_ref_sink(donate);
    EXPECT_TRUE(gtk_widget_has_css_class(donate, "suggested-action"));
    EXPECT_STREQ(gtk_widget_get_tooltip_text(donate), "Support This Application");
    g_object_unref(donate);
}

// Icon-only buttons are found by their name: each is read out as its tooltip says.
TEST_F(WindowTest, IconButtonsAreNamedByTheirTooltips) {
    struct Case {
        const char* what;
        GtkWidget* button;
        const char* tooltip;
    };
    const Case cases[] = {
        {"button", ui::iconButton(GTK_TYPE_BUTTON, "list-add-symbolic", "Add"), "Add"},
        {"toggle", ui::iconButton(GTK_TYPE_TOGGLE_BUTTON, "system-search-symbolic", "Search"), "Search"},
        {"menu", ui::iconButton(GTK_TYPE_MENU_BUTTON, "open-menu-symbolic", "Main Menu"), "Main Menu"},
        {"flat", ui::flatIconButton("edit-copy-symbolic", "Copy Link"), "Copy Link"},
        {"add-ons", ui::addonButton(2, nullptr), "Manage Add-Ons (2)"},
        {"donation", ui::donationButton(window->gtkWindow(), ""), "Support This Application"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_object_ref_sink(c.button);
        EXPECT_STREQ(gtk_widget_get_tooltip_text(c.button), c.tooltip);
        // The check returns null when the accessible label matches, otherwise a newly allocated
        // description of the difference, which is printed and then freed. The message below avoids
        // streaming a null pointer, and g_free accepts one.
        char* mismatch =
            gtk_test_accessible_check_property(GTK_ACCESSIBLE(c.button), GTK_ACCESSIBLE_PROPERTY_LABEL, c.tooltip);
        EXPECT_EQ(mismatch, nullptr) << (mismatch ? mismatch : "");
        g_free(mismatch);
        g_object_unref(c.button);
    }
}

}  // namespace
}  // namespace store::testing
