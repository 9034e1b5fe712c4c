// The window object and its wiring to the controller.

#include "ui/shell/window.hpp"

#include <glib/gi18n.h>

#include "base/main_loop.hpp"
#include "base/signal.hpp"
#include "config.hpp"
#include "ui/app_page/app_page.hpp"
#include "ui/explore/explore_page.hpp"
#include "ui/shell/flatpakref_prompt.hpp"
#include "ui/shell/style.hpp"
#include "ui/library/library_page.hpp"
#include "ui/system/system_page.hpp"
#include "ui/preferences/preferences.hpp"
#include "ui/shell/window_presenter.hpp"

namespace store::ui {

// Construction takes two stages because the presenter is made from a shared_ptr to the window,
// which does not exist until the constructor has returned. The constructor is private, so
// make_shared could not call it; hence the plain new.
std::shared_ptr<Window> Window::NewWindow(AdwApplication* app) {
    std::shared_ptr<Window> window(new Window(app));
    window->presenter_ = std::make_shared<WindowPresenter>(window);
    window->build();
    return window;
}

Window::Window(AdwApplication* app) : app_(app) {
    window_ = ADW_APPLICATION_WINDOW(adw_application_window_new(GTK_APPLICATION(app)));
    // Held until this object goes, so the pointer stays valid after the window closes.
    g_object_ref(window_);
    gtk_window_set_title(GTK_WINDOW(window_), _("Store"));
    // Window lists and docks that do not go by the desktop file (X11's) show it.
    gtk_window_set_icon_name(GTK_WINDOW(window_), STORE_APP_ID);
    gtk_window_set_default_size(GTK_WINDOW(window_), 1100, 760);
    gtk_widget_set_size_request(GTK_WIDGET(window_), 360, 500);
    connectSignal(window_, "destroy", alive_.guard([this](GtkWidget*) { destroyed_ = true; }));
    installStoreCSS();
    // The pages receive a window that is only partly set up: mainNav_, viewStack_ and presenter_
    // are still null here, so a page constructor must not rely on them.
    explore_ = std::make_unique<ExplorePage>(*this);
    library_ = std::make_unique<LibraryPage>(*this);
    system_ = std::make_unique<SystemPage>(*this);
    sources_ = std::make_unique<Preferences>(*this);
    appPage_ = std::make_unique<AppPage>(*this);
    // Preferences and the app page are left out, so the start() loop in SetController does not
    // reach them.
    views_ = {explore_.get(), library_.get(), system_.get()};
}

Window::~Window() {
    // GTK lives on the main thread; so must the window's end.
    if (!onMainThread()) g_critical("the window was released off the main thread");
    // These actions sit on the application, so destroying the window would not remove them.
    for (const char* action : {"preferences", "shortcuts", "about", "quit"}) {
        g_action_map_remove_action(G_ACTION_MAP(app_), action);
    }
    // A window the user has closed is already destroyed and must not be destroyed again. The
    // reference taken in the constructor is released in either case, after the last use of
    // window_.
    if (!destroyed_) gtk_window_destroy(GTK_WINDOW(window_));
    g_object_unref(window_);
}

std::shared_ptr<Presenter> Window::presenter() const {
    return presenter_;
}

void Window::SetController(std::shared_ptr<FrontendController> ctrl) {
    // Stored before the views start, so that a view asking for controller() in start() gets this
    // one.
    ctrl_ = ctrl;
    for (View* view : views_) view->start();
    // The result is discarded. The lambda holds its own reference, so the controller outlives the
    // call even if the window goes first.
    runInBackground([ctrl] { ctrl->ListBackends(Context::background()); });
}

void Window::OpenApp(const std::string& appID, const Backend& backend, const Scope& scope) {
    if (appID.empty()) return;
    // Leaves any page pushed over the views first; otherwise it would still cover the library view
    // selected next.
    adw_navigation_view_pop_to_page(mainNav_, rootPage_);
    adw_view_stack_set_visible_child(viewStack_, library_->widget());
    // Carries only what identifies the app, with appID serving as both ID and AppID; the other
    // fields keep their defaults.
    InstalledPackage package;
    package.ID = appID;
    package.AppID = appID;
    package.Backend = backend;
    package.Scope = scope;
    library_->openAppPage(package);
}

void Window::openApp(const SearchResult& result) {
    appPage_->attach(mainNav_);
    appPage_->Show(result);
}

void Window::OpenFlatpakref(const std::string& source) {
    openFlatpakref(*this, source);
}

void Window::ShowSearch(const std::string& text) {
    adw_navigation_view_pop_to_page(mainNav_, rootPage_);
    adw_view_stack_set_visible_child(viewStack_, explore_->widget());
    // The toggle is tied to the visible view's search bar, so the Explore view has to be selected
    // before it is switched on.
    gtk_toggle_button_set_active(searchBtn_, TRUE);
    explore_->search(text);
}

}  // namespace store::ui
