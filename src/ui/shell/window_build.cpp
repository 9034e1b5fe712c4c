// Building the window's widget tree, its actions and the about dialog.

#include <glib/gi18n.h>

#include <functional>
#include <vector>

#include "base/signal.hpp"
#include "config.hpp"
#include "headerkit/windowfix.hpp"
#include "ui/library/library_page.hpp"
#include "ui/system/system_page.hpp"
#include "ui/preferences/preferences.hpp"
#include "ui/host/view.hpp"
#include "ui/shell/flatpakref_drop.hpp"
#include "ui/shell/shortcuts_dialog.hpp"
#include "ui/shell/window.hpp"
#include "ui/shell/window_presenter.hpp"
#include "ui/widgets/builders.hpp"

namespace store::ui {

namespace {

// The value must be initialised with its type before it is set. The breakpoint keeps its own copy,
// so v is released here. When the condition stops holding, the breakpoint puts the property back
// to what it was, so no opposite setter is needed.
void setBoolOnBreakpoint(AdwBreakpoint* breakpoint, GtkWidget* target, const char* property, bool value) {
    GValue v = G_VALUE_INIT;
    g_value_init(&v, G_TYPE_BOOLEAN);
    g_value_set_boolean(&v, value);
    adw_breakpoint_add_setter(breakpoint, G_OBJECT(target), property, &v);
    g_value_unset(&v);
}

// A shortcut of the window's own controller that runs whenever its keys are
// pressed (and reports them handled).
void addShortcut(GtkEventController* controller, const char* keys, std::function<void()> run) {
    using Run = std::function<void()>;
    // GTK carries the callback as a bare pointer, so run moves to the heap and the action owns it.
    // The last argument deletes it when the action is destroyed.
    GtkShortcutAction* action = gtk_callback_action_new(
        [](GtkWidget*, GVariant*, gpointer run) -> gboolean {
            (*static_cast<Run*>(run))();
            return TRUE;
        },
        new Run(std::move(run)), [](gpointer run) { delete static_cast<Run*>(run); });
    // The shortcut takes over the trigger and the action, and the controller takes over the
    // shortcut, so nothing is unreferenced here.
    gtk_shortcut_controller_add_shortcut(GTK_SHORTCUT_CONTROLLER(controller),
                                         gtk_shortcut_new(gtk_shortcut_trigger_parse_string(keys), action));
}

}  // namespace

// The toast overlay wraps the whole navigation view, so a toast stays visible over pages pushed on
// top of the root page. Adding the root page to the still empty navigation view also makes it the
// visible one.
void Window::build() {
    toastOverlay_ = ADW_TOAST_OVERLAY(adw_toast_overlay_new());
    mainNav_ = ADW_NAVIGATION_VIEW(adw_navigation_view_new());
    adw_navigation_view_add(mainNav_, ADW_NAVIGATION_PAGE(buildRootPage()));
    adw_toast_overlay_set_child(toastOverlay_, GTK_WIDGET(mainNav_));
    adw_application_window_set_content(window_, GTK_WIDGET(toastOverlay_));

    GtkEventController* shortcuts = gtk_shortcut_controller_new();
    gtk_shortcut_controller_set_scope(GTK_SHORTCUT_CONTROLLER(shortcuts), GTK_SHORTCUT_SCOPE_MANAGED);
    addShortcut(shortcuts, "<Control>f", alive_.guard([this] { toggleActiveSearch(); }));
    for (const char* keys : {"F5", "<Control>r"}) {
        addShortcut(shortcuts, keys, alive_.guard([this] { refreshByKey(); }));
    }
    // The window takes ownership of the controller, so it must be filled by then or reached only
    // through the window.
    gtk_widget_add_controller(GTK_WIDGET(window_), shortcuts);

    // What is dropped on the window is opened as from the command line.
    acceptFlatpakrefDrops(GTK_WIDGET(window_),
                          alive_.guard([this](const std::string& source) { OpenFlatpakref(source); }));

    installActions();
}

// Order matters here: the views must already have their widgets, and both header buttons and the
// banner must exist before onViewChanged runs, since that shows, hides and relabels the buttons.
GtkWidget* Window::buildRootPage() {
    viewStack_ = ADW_VIEW_STACK(adw_view_stack_new());
    gtk_widget_set_vexpand(GTK_WIDGET(viewStack_), TRUE);
    // The order of views_ is the order of the tabs. attachTab receives the stack page, the object
    // that carries a tab's title, visibility and attention mark.
    for (View* view : views_) {
        View::Tab tab = view->tab();
        view->attachTab(
            adw_view_stack_add_titled_with_icon(viewStack_, view->widget(), tab.name, tab.title.c_str(), tab.icon));
    }

    GtkWidget* switcher = adw_view_switcher_new();
    adw_view_switcher_set_stack(ADW_VIEW_SWITCHER(switcher), viewStack_);
    // The wide style stays at every width; a narrow window hides this switcher and reveals the
    // bottom bar instead.
    adw_view_switcher_set_policy(ADW_VIEW_SWITCHER(switcher), ADW_VIEW_SWITCHER_POLICY_WIDE);
    GtkWidget* header = adw_header_bar_new();
    adw_header_bar_set_title_widget(ADW_HEADER_BAR(header), switcher);
    patchHeader(ADW_HEADER_BAR(header));

    searchBtn_ = GTK_TOGGLE_BUTTON(iconButton(GTK_TYPE_TOGGLE_BUTTON, "system-search-symbolic", _("Search")));
    // "toggled" also fires when code changes the button, as followSearchBar and its binding do, so
    // onSearchToggled must tolerate being called with the state the bar already has.
    connectSignal(searchBtn_, "toggled", alive_.guard([this](GtkToggleButton*) { onSearchToggled(); }));
    adw_header_bar_pack_start(ADW_HEADER_BAR(header), GTK_WIDGET(searchBtn_));

    // beginRefreshSpin and endRefreshSpin switch between these two children by name, so "icon" and
    // "spin" must match the strings there. A stack sizes itself for its largest child, so the
    // button does not jump.
    refreshStack_ = GTK_STACK(gtk_stack_new());
    gtk_stack_add_named(refreshStack_, gtk_image_new_from_icon_name("view-refresh-symbolic"), "icon");
    refreshSpin_ = GTK_SPINNER(gtk_spinner_new());
    gtk_stack_add_named(refreshStack_, GTK_WIDGET(refreshSpin_), "spin");
    gtk_stack_set_visible_child_name(refreshStack_, "icon");
    refreshBtn_ = GTK_BUTTON(gtk_button_new());
    gtk_button_set_child(refreshBtn_, GTK_WIDGET(refreshStack_));
    // Only icon and label buttons are drawn flat in a header bar by themselves;
    // this one holds a stack, and must look like its neighbours.
    gtk_widget_add_css_class(GTK_WIDGET(refreshBtn_), "flat");
    setTooltipAndName(GTK_WIDGET(refreshBtn_), _("Refresh"));
    connectSignal(refreshBtn_, "clicked", alive_.guard([this](GtkButton*) { onRefresh(); }));
    adw_header_bar_pack_start(ADW_HEADER_BAR(header), GTK_WIDGET(refreshBtn_));

    // The "app." prefix looks the actions up on the application. They are added later, by
    // installActions; the items find them by name then.
    GMenu* menu = g_menu_new();
    g_menu_append(menu, _("Preferences"), "app.preferences");
    g_menu_append(menu, _("Keyboard Shortcuts"), "app.shortcuts");
    g_menu_append(menu, _("About Store"), "app.about");
    GtkWidget* menuButton = iconButton(GTK_TYPE_MENU_BUTTON, "open-menu-symbolic", _("Main Menu"));
    gtk_menu_button_set_menu_model(GTK_MENU_BUTTON(menuButton), G_MENU_MODEL(menu));
    // The primary menu is the one F10 opens.
    gtk_menu_button_set_primary(GTK_MENU_BUTTON(menuButton), TRUE);
    g_object_unref(menu);
    adw_header_bar_pack_end(ADW_HEADER_BAR(header), menuButton);

    // The presenter keeps the latest text, so a daemon status that came before the banner existed
    // is still shown. Later ones arrive through showDaemonBanner. Empty text keeps the banner
    // folded.
    std::string text = presenter_->daemonText();
    banner_ = ADW_BANNER(adw_banner_new(text.c_str()));
    adw_banner_set_revealed(banner_, !text.empty());

    GtkWidget* switcherBar = adw_view_switcher_bar_new();
    adw_view_switcher_bar_set_stack(ADW_VIEW_SWITCHER_BAR(switcherBar), viewStack_);

    GtkWidget* toolbar = adw_toolbar_view_new();
    adw_toolbar_view_add_top_bar(ADW_TOOLBAR_VIEW(toolbar), header);
    adw_toolbar_view_add_top_bar(ADW_TOOLBAR_VIEW(toolbar), GTK_WIDGET(banner_));
    adw_toolbar_view_set_content(ADW_TOOLBAR_VIEW(toolbar), GTK_WIDGET(viewStack_));
    adw_toolbar_view_add_bottom_bar(ADW_TOOLBAR_VIEW(toolbar), switcherBar);

    // The sp unit grows with the text scale. At scale 1 the limit is 550 pixels, at 1.5 it is 825,
    // so a window 800 pixels wide is narrow only in the second case.
    AdwBreakpoint* narrow = adw_breakpoint_new(adw_breakpoint_condition_parse("max-width: 550sp"));
    setBoolOnBreakpoint(narrow, switcher, "visible", false);
    setBoolOnBreakpoint(narrow, switcherBar, "reveal", true);
    adw_application_window_add_breakpoint(window_, narrow);

    connectSignal(viewStack_, "notify::visible-child-name",
                  alive_.guard([this](AdwViewStack*, GParamSpec*) { onViewChanged(); }));
    // The stack picked its visible child while the views were being added, before the handler was
    // connected, so the first view has to be handled by hand.
    onViewChanged();

    rootPage_ = adw_navigation_page_new(toolbar, _("Store"));
    // Typing reaches a view's search only while the keys go to the root page:
    // not on a page pushed over it, nor in a dialog.
    for (View* view : views_) {
        if (view->searchesByTyping()) gtk_search_bar_set_key_capture_widget(view->searchBar(), GTK_WIDGET(rootPage_));
    }
    return GTK_WIDGET(rootPage_);
}

void Window::patchHeader(AdwHeaderBar* header) {
    headerkit::PatchHeaderBar(header, window_);
}

// The actions live in the application's map under their bare names. Adding one with a name already
// there replaces it, so a later window on the same application would take them over.
void Window::installActions() {
    struct Entry {
        const char* name;
        // A plain function pointer suffices because the lambdas capture nothing; the window is
        // passed in when the action runs.
        void (*run)(Window&);
    };
    const Entry entries[] = {
        {"preferences", [](Window& w) { w.sources_->present(); }},
        {"shortcuts", [](Window& w) { presentShortcutsDialog(GTK_WIDGET(w.window_)); }},
        {"about", [](Window& w) { w.showAbout(); }},
        {"quit", [](Window& w) { g_application_quit(G_APPLICATION(w.app_)); }},
    };
    for (const auto& entry : entries) {
        GSimpleAction* action = g_simple_action_new(entry.name, nullptr);
        // The application, not the window, owns its actions; they may outlive it.
        connectSignal(action, "activate",
                      alive_.guard([this, run = entry.run](GSimpleAction*, GVariant*) { run(*this); }));
        g_action_map_add_action(G_ACTION_MAP(app_), G_ACTION(action));
        // The map holds its own reference by now.
        g_object_unref(action);
    }
    // The keys the shortcuts window shows are the keys that are set.
    for (const auto& group : windowShortcuts()) {
        for (const auto& row : group.rows) {
            if (row.keysOf != KeysOf::Action) continue;
            // GTK expects a null-terminated array, so a copy is extended: one key becomes that key
            // and nullptr. A row without keys gives just nullptr, which clears the action's
            // accelerators.
            std::vector<const char*> accels = row.accels;
            accels.push_back(nullptr);
            gtk_application_set_accels_for_action(GTK_APPLICATION(app_), row.action, accels.data());
        }
    }
}

void Window::refreshByKey() {
    // As a click would: only while the button is on screen and not busy.
    GtkWidget* button = GTK_WIDGET(refreshBtn_);
    // Mapped, not merely visible: when a page is pushed over the root page, the button keeps its
    // visible flag but is no longer on screen. It is insensitive while the refresh spinner runs.
    if (gtk_widget_get_mapped(button) && gtk_widget_is_sensitive(button)) onRefresh();
}

void Window::showAbout() {
    AdwDialog* about = adw_about_dialog_new();
    AdwAboutDialog* dialog = ADW_ABOUT_DIALOG(about);
    adw_about_dialog_set_application_name(dialog, _("Store"));
    adw_about_dialog_set_application_icon(dialog, STORE_APP_ID);
    adw_about_dialog_set_version(dialog, STORE_VERSION);
    adw_about_dialog_set_developer_name(dialog, STORE_ABOUT_DEVELOPER_NAME);
    adw_about_dialog_set_copyright(dialog, STORE_ABOUT_COPYRIGHT);
    adw_about_dialog_set_license_type(dialog, GTK_LICENSE_GPL_3_0);
    // Splitting "A, B" gives "A" and " B", and stripping turns the second into "B". g_strstrip
    // works in place, so the array can still be freed as a whole after the dialog has copied it.
    gchar** developers = g_strsplit(STORE_ABOUT_DEVELOPERS, ",", -1);
    for (gchar** name = developers; *name != nullptr; ++name) g_strstrip(*name);
    adw_about_dialog_set_developers(dialog, const_cast<const char**>(developers));
    g_strfreev(developers);
    // A build may leave any of these strings empty; its entry is then left out instead of leading
    // nowhere.
    if (*STORE_ABOUT_WEBSITE) adw_about_dialog_set_website(dialog, STORE_ABOUT_WEBSITE);
    if (*STORE_ABOUT_ISSUE_URL) adw_about_dialog_set_issue_url(dialog, STORE_ABOUT_ISSUE_URL);
    if (*STORE_ABOUT_WIKI_URL) adw_about_dialog_add_link(dialog, _("Wiki"), STORE_ABOUT_WIKI_URL);
    if (*STORE_ABOUT_FORUM_URL) adw_about_dialog_add_link(dialog, _("Forum"), STORE_ABOUT_FORUM_URL);
    adw_dialog_present(about, GTK_WIDGET(window_));
}

}  // namespace store::ui
