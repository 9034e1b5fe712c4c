// The header-bar kit on real libadwaita windows. Xvfb has no window manager,
// so a stand-in grants maximize and minimize requests the way one would.

#include <gtest/gtest.h>

#include <adwaita.h>

#include <format>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/gobject_ptr.hpp"
#include "headerkit/de.hpp"
#include "headerkit/windowfix.hpp"
#include "support/run_main_until.hpp"
#include "support/scoped_env.hpp"
#include "support/window_states.hpp"

namespace store::headerkit {
namespace {

using namespace std::chrono_literals;
using testing::runMainUntil;
using testing::ScopedEnv;

TEST(IsKDE, LooksForKDEInTheCurrentDesktopIgnoringCase) {
    struct Case {
        std::optional<std::string> desktop;
        bool kde;
    };
    // The match is on "kde" anywhere in the value, which is why "X-Kde-Plasma" counts and "Plasma"
    // alone doesn't. An unset variable and an empty one both mean no.
    const Case cases[] = {
        {"KDE", true}, {"kde", true},    {"GNOME:KDE", true},     {"X-Kde-Plasma", true}, {std::nullopt, false},
        {"", false},   {"GNOME", false}, {"ubuntu:GNOME", false}, {"Plasma", false},      {"XFCE", false},
    };
    for (const auto& c : cases) {
        ScopedEnv desktop("XDG_CURRENT_DESKTOP", c.desktop);
        EXPECT_EQ(IsKDE(), c.kde) << c.desktop.value_or("(unset)");
    }
}

// Every descendant of a widget, depth first.
void collect(GtkWidget* widget, std::vector<GtkWidget*>& out) {
    // Appends to out without clearing it and leaves out the starting widget. A parent comes before
    // its children, so equal trees give equal sequences.
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child)) {
        out.push_back(child);
        collect(child, out);
    }
}

// The widget tree under a header bar as text: type names, button icons and
// which title buttons it shows.
std::string describe(AdwHeaderBar* bar) {
    std::vector<GtkWidget*> all;
    collect(GTK_WIDGET(bar), all);
    // The getters return gboolean, an int, so the line reads like "start=1 end=1".
    std::string out = std::format("start={} end={}\n", adw_header_bar_get_show_start_title_buttons(bar),
                                  adw_header_bar_get_show_end_title_buttons(bar));
    for (GtkWidget* widget : all) {
        // Type names instead of addresses, so two separately built bars can have the same
        // description.
        out += G_OBJECT_TYPE_NAME(widget);
        // The icon name is null for a button without one, and building a std::string from null is
        // undefined.
        if (GTK_IS_BUTTON(widget) && gtk_button_get_icon_name(GTK_BUTTON(widget))) {
            out += std::string(" ") + gtk_button_get_icon_name(GTK_BUTTON(widget));
        }
        out += "\n";
    }
    return out;
}

// The icon buttons shown in a header bar, by icon name, without those of
// libadwaita's own title buttons.
std::map<std::string, GtkWidget*> buttonsByIcon(AdwHeaderBar* bar) {
    std::vector<GtkWidget*> all;
    collect(GTK_WIDGET(bar), all);
    std::map<std::string, GtkWidget*> out;
    for (GtkWidget* widget : all) {
        // gtk_widget_is_visible also looks at the ancestors, so a button inside a hidden box is
        // left out.
        if (GTK_IS_BUTTON(widget) && gtk_button_get_icon_name(GTK_BUTTON(widget)) && gtk_widget_is_visible(widget) &&
            gtk_widget_get_ancestor(widget, GTK_TYPE_WINDOW_CONTROLS) == nullptr) {
            // Buttons sharing an icon fall together into one entry, so the size checks in the
            // tests count distinct icons.
            out[gtk_button_get_icon_name(GTK_BUTTON(widget))] = widget;
        }
    }
    return out;
}

double leftEdge(GtkWidget* widget, GtkWidget* within) {
    // Maps the widget's own origin into the other widget's coordinates. That needs both in the
    // same widget tree, and a position means something only after layout, so show the window
    // first.
    graphene_point_t origin = GRAPHENE_POINT_INIT(0, 0), out;
    EXPECT_TRUE(gtk_widget_compute_point(widget, within, &origin, &out));
    return out.x;
}

bool windowIsMinimized(GtkWindow* window) {
    // There is no surface until the window is realized; such a window counts as not minimized.
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
    return surface && (gdk_toplevel_get_state(GDK_TOPLEVEL(surface)) & GDK_TOPLEVEL_STATE_MINIMIZED);
}

// Emits the signal directly, so no pointer input or focus is needed.
void click(GtkWidget* button) {
    g_signal_emit_by_name(button, "clicked");
}

class HeaderKit : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // G_APPLICATION_NON_UNIQUE keeps the application from claiming its id on the session bus,
        // so another instance can't take over its role.
        app = ADW_APPLICATION(g_object_new(ADW_TYPE_APPLICATION, "application-id", "io.marrowdale.Store.HeaderKitTest",
                                           "flags", G_APPLICATION_NON_UNIQUE, nullptr));
        // Registering runs the application's startup, which has to come before the first window is
        // added to it.
        g_application_register(G_APPLICATION(app), nullptr, nullptr);
        auto started = testing::WindowStates::start();
        ASSERT_TRUE(started) << started.error().text();
        // The raw static pointer now owns the object, and TearDownTestSuite deletes it. It stays
        // null if starting failed, which delete accepts.
        windowStates = std::move(*started).release();
    }
    static void TearDownTestSuite() {
        delete windowStates;
        g_object_unref(app);
    }

    // A window whose content is a toolbar view with one header bar.
    struct Shell {
        // Both pointers are borrowed. GTK keeps a toplevel alive until gtk_window_destroy, so each
        // test has to destroy or close its window, and the bar goes with it.
        AdwApplicationWindow* window;
        AdwHeaderBar* bar;
    };
    static Shell newShell() {
        auto* window = ADW_APPLICATION_WINDOW(adw_application_window_new(GTK_APPLICATION(app)));
        gtk_window_set_default_size(GTK_WINDOW(window), 640, 400);
        GtkWidget* toolbar = adw_toolbar_view_new();
        GtkWidget* bar = adw_header_bar_new();
        adw_toolbar_view_add_top_bar(ADW_TOOLBAR_VIEW(toolbar), bar);
        adw_application_window_set_content(window, toolbar);
        return {window, ADW_HEADER_BAR(bar)};
    }
    static void show(GtkWindow* window) {
        gtk_window_present(window);
        // The assertion returns from this helper only, so the calling test carries on after a
        // failure. The short run that follows leaves time for layout.
        ASSERT_TRUE(runMainUntil([&] { return gtk_widget_get_mapped(GTK_WIDGET(window)); }, 5s));
        testing::runMainFor(100ms);
    }

    static inline AdwApplication* app = nullptr;
    static inline testing::WindowStates* windowStates = nullptr;
};

TEST_F(HeaderKit, UnderKDEThePatchedBarCarriesMinimizeMaximizeCloseAtItsEnd) {
    ScopedEnv desktop("XDG_CURRENT_DESKTOP", "KDE");
    Shell shell = newShell();
    PatchHeaderBar(shell.bar, shell.window);
    // Packed after the patch on purpose: items packed at the end line up inwards, so this one must
    // land left of the window buttons.
    GtkWidget* menu = gtk_menu_button_new();
    gtk_menu_button_set_icon_name(GTK_MENU_BUTTON(menu), "open-menu-symbolic");
    adw_header_bar_pack_end(shell.bar, menu);
    show(GTK_WINDOW(shell.window));

    EXPECT_TRUE(adw_header_bar_get_show_start_title_buttons(shell.bar));
    // libadwaita's own end buttons have to be off, or the window would carry two sets.
    EXPECT_FALSE(adw_header_bar_get_show_end_title_buttons(shell.bar));

    auto buttons = buttonsByIcon(shell.bar);
    struct Expected {
        const char* icon;
        const char* tooltip;
    };
    const Expected expected[] = {
        {"window-minimize-symbolic", "Minimize"},
        {"window-maximize-symbolic", "Maximize"},
        {"window-close-symbolic", "Close"},
    };
    double previous = leftEdge(menu, GTK_WIDGET(shell.bar));
    for (const auto& e : expected) {
        // Checked first because operator[] on a missing icon would insert a null widget.
        ASSERT_TRUE(buttons.contains(e.icon)) << e.icon;
        GtkWidget* button = buttons[e.icon];
        EXPECT_STREQ(gtk_widget_get_tooltip_text(button), e.tooltip);
        EXPECT_TRUE(gtk_widget_has_css_class(button, "flat")) << e.icon;
        // Returns null when the label matches, otherwise a newly allocated description, which
        // g_free below releases; it takes null as well.
        char* mismatch =
            gtk_test_accessible_check_property(GTK_ACCESSIBLE(button), GTK_ACCESSIBLE_PROPERTY_LABEL, e.tooltip);
        EXPECT_EQ(mismatch, nullptr) << e.icon << ": " << (mismatch ? mismatch : "");
        g_free(mismatch);
        // Left to right: the menu packed afterwards, then minimize, maximize, close.
        double left = leftEdge(button, GTK_WIDGET(shell.bar));
        EXPECT_GT(left, previous) << e.icon;
        previous = left;
    }
    gtk_window_destroy(GTK_WINDOW(shell.window));
}

TEST_F(HeaderKit, UnderKDETheButtonsControlTheWindow) {
    ScopedEnv desktop("XDG_CURRENT_DESKTOP", "kde");
    Shell shell = newShell();
    PatchHeaderBar(shell.bar, shell.window);
    GtkWindow* window = GTK_WINDOW(shell.window);
    show(window);
    auto buttons = buttonsByIcon(shell.bar);
    ASSERT_EQ(buttons.size(), 3u);

    ASSERT_FALSE(gtk_window_is_maximized(window));
    click(buttons["window-maximize-symbolic"]);
    // The state changes only once the request has been granted, so it is waited for and not read
    // right after the click.
    EXPECT_TRUE(runMainUntil([&] { return gtk_window_is_maximized(window); }, 5s)) << "first click maximizes";
    // The map isn't read again, so this is the same button even if its icon has changed meanwhile.
    click(buttons["window-maximize-symbolic"]);
    EXPECT_TRUE(runMainUntil([&] { return !gtk_window_is_maximized(window); }, 5s)) << "second click restores";

    click(buttons["window-minimize-symbolic"]);
    EXPECT_TRUE(runMainUntil([&] { return windowIsMinimized(window); }, 5s));

    bool destroyed = false;
    // The window is gone once the close goes through, which is why this test has no
    // gtk_window_destroy at its end.
    g_signal_connect_swapped(window, "destroy", G_CALLBACK(+[](bool* flag) { *flag = true; }), &destroyed);
    click(buttons["window-close-symbolic"]);
    EXPECT_TRUE(runMainUntil([&] { return destroyed; }, 5s));
}

// A header bar on any page controls the window it was given, and once that
// window is gone its buttons do nothing.
TEST_F(HeaderKit, TheButtonsActOnTheGivenWindowOnly) {
    ScopedEnv desktop("XDG_CURRENT_DESKTOP", "ubuntu:KDE");
    Shell main = newShell();
    Shell other = newShell();
    // The bar sits in one window and is bound to the other, so a button that acted on the window
    // around it would show up below.
    PatchHeaderBar(other.bar, main.window);
    show(GTK_WINDOW(main.window));
    show(GTK_WINDOW(other.window));
    auto buttons = buttonsByIcon(other.bar);
    ASSERT_EQ(buttons.size(), 3u);

    click(buttons["window-maximize-symbolic"]);
    EXPECT_TRUE(runMainUntil([&] { return gtk_window_is_maximized(GTK_WINDOW(main.window)); }, 5s));
    EXPECT_FALSE(gtk_window_is_maximized(GTK_WINDOW(other.window)));

    GWeakRef weak;
    g_weak_ref_init(&weak, main.window);
    gtk_window_destroy(GTK_WINDOW(main.window));
    EXPECT_TRUE(runMainUntil(
        [&] {
            // g_weak_ref_get returns a strong reference. It has to be dropped at once, or the
            // check would itself keep the window alive and never succeed.
            gpointer alive = g_weak_ref_get(&weak);
            if (alive != nullptr) g_object_unref(alive);
            return alive == nullptr;
        },
        5s));
    g_weak_ref_clear(&weak);
    // Includes close: with its target gone it must not fall back to the window the bar sits in,
    // which the visibility check confirms.
    for (auto& [icon, button] : buttons) click(button);
    testing::runMainFor(100ms);
    EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(other.window)));
    gtk_window_destroy(GTK_WINDOW(other.window));
}

TEST_F(HeaderKit, UnderOtherDesktopsTheBarIsLeftAsLibadwaitaBuildsIt) {
    Shell untouched = newShell();
    // The reference comes from a bar that was never patched, and one text comparison covers the
    // title button flags, the widget tree and the icons together.
    std::string plain = describe(untouched.bar);
    for (std::optional<std::string> value :
         {std::optional<std::string>(), std::optional<std::string>("GNOME"), std::optional<std::string>("ubuntu:GNOME"),
          std::optional<std::string>("XFCE"), std::optional<std::string>("")}) {
        ScopedEnv desktop("XDG_CURRENT_DESKTOP", value);
        Shell shell = newShell();
        PatchHeaderBar(shell.bar, shell.window);
        EXPECT_EQ(describe(shell.bar), plain) << value.value_or("(unset)");
        gtk_window_destroy(GTK_WINDOW(shell.window));
    }
    gtk_window_destroy(GTK_WINDOW(untouched.window));
}

}  // namespace
}  // namespace store::headerkit
