// The window object, its wiring to the controller, and the presenter methods.

#include "ui/window.hpp"

#include <glib/gi18n.h>

#include "base/main_loop.hpp"
#include "base/signal.hpp"
#include "ui/helpers.hpp"

namespace store::ui {

// The separator keeps different pairs apart: without it, "ab" with "c" and "a" with "bc" would
// both give "abc".
std::string srcKey(const Backend& backend, const Scope& scope) {
    return backend + "\x1f" + scope;
}

// Built in two steps because weak_from_this() is empty inside the constructor. By the time build()
// runs the shared_ptr exists, so post() works from there on.
std::shared_ptr<Window> Window::NewWindow(AdwApplication* app) {
    std::shared_ptr<Window> window(new Window(app));
    window->build();
    return window;
}

Window::Window(AdwApplication* app) : app_(app) {
    window_ = ADW_APPLICATION_WINDOW(adw_application_window_new(GTK_APPLICATION(app)));
    // Held until this object goes, so the pointer stays valid after the window closes.
    g_object_ref(window_);
    gtk_window_set_title(GTK_WINDOW(window_), _("Store"));
    gtk_window_set_default_size(GTK_WINDOW(window_), 1100, 760);
    gtk_widget_set_size_request(GTK_WIDGET(window_), 360, 500);
    // post() and the destructor read this flag: the widget can be destroyed by GTK while this
    // object lives on.
    connectSignal(window_, "destroy", [this](GtkWidget*) { destroyed_ = true; });
    installStoreCSS();
    explore_ = std::make_unique<ExplorePage>(*this);
    library_ = std::make_unique<LibraryPage>(*this);
    system_ = std::make_unique<OSPage>(*this);
    sources_ = std::make_unique<SourcesPage>(*this);
}

Window::~Window() {
    for (const char* action : {"preferences", "about", "quit"}) g_action_map_remove_action(G_ACTION_MAP(app_), action);
    // If GTK has already destroyed the window, only the reference taken in the constructor is left
    // to drop. Otherwise the destroy handler still runs during this call, while the members it
    // touches exist.
    if (!destroyed_) gtk_window_destroy(GTK_WINDOW(window_));
    g_object_unref(window_);
}

// The queued closure holds a weak pointer, so waiting work does not keep the window alive. Once
// locked, self keeps it alive until fn returns. Work that comes up after the window was closed or
// freed is dropped silently.
void Window::post(std::function<void(Window&)> fn) {
    postToMain([weak = weak_from_this(), fn = std::move(fn)] {
        auto self = weak.lock();
        if (self && !self->destroyed_) fn(*self);
    });
}

void Window::SetController(std::shared_ptr<FrontendController> ctrl) {
    // The window and all pages get the controller before the first load starts, since loading
    // needs it.
    ctrl_ = ctrl;
    explore_->setController(ctrl);
    library_->setController(ctrl);
    system_->setController(ctrl);
    sources_->setController(ctrl);
    explore_->loadCategoriesOnce();
    system_->refresh();
    // Captures the controller and not this, so the call can finish even if the window goes first.
    runInBackground([ctrl] { ctrl->ListBackends(Context::background()); });
}

void Window::OpenApp(const std::string& appID, const Backend& backend, const Scope& scope) {
    if (appID.empty()) return;
    // Pages pushed on top of the root page would cover the tab that showView selects.
    adw_navigation_view_pop_to_page(mainNav_, rootPage_);
    showView("library");
    // Only the identity is known here, so the other fields keep their defaults and appID serves as
    // both ID and AppID.
    InstalledPackage package;
    package.ID = appID;
    package.AppID = appID;
    package.Backend = backend;
    package.Scope = scope;
    library_->openDetail(package);
}

void Window::ShowDaemonStatus(DaemonStatus status) {
    std::string text = status.Ready() ? "" : _("Store daemons unavailable - install and update features are disabled");
    {
        // The lock covers the stored copy only. The closure below carries its own text, so the
        // main thread needs no lock to fill the banner. An empty text, meaning ready, hides the
        // banner.
        std::lock_guard guard(daemonTextMu_);
        daemonText_ = text;
    }
    post([text](Window& w) {
        adw_banner_set_title(w.banner_, text.c_str());
        adw_banner_set_revealed(w.banner_, !text.empty());
    });
}

void Window::ShowSearchResults(std::vector<SearchResult> results) {
    post([results = std::move(results)](Window& w) { w.explore_->showResults(results); });
}

void Window::ShowDetails(Package package) {
    post([package = std::move(package)](Window& w) {
        w.explore_->showDetails(package);
        w.library_->showDetails(package);
    });
}

void Window::ShowEntryDuplicates(std::vector<EntryDuplicate> duplicates) {
    post([duplicates = std::move(duplicates)](Window& w) { w.library_->showEntryDuplicates(duplicates); });
}

void Window::ShowInstalled(std::vector<InstalledPackage> packages) {
    post([packages = std::move(packages)](Window& w) { w.library_->showInstalled(packages); });
}

void Window::ShowUpdates(std::vector<UpdateInfo> updates) {
    post([updates = std::move(updates)](Window& w) { w.library_->showUpdates(updates); });
}

void Window::ShowRepositories(Backend backend, std::vector<Repository> repositories) {
    post([backend = std::move(backend), repositories = std::move(repositories)](Window& w) {
        w.sources_->showRepositories(backend, repositories);
    });
}

void Window::ShowBackends(std::vector<BackendInfo> backends) {
    post([backends = std::move(backends)](Window& w) {
        // Holds disabled sources only, and replaces the previous map as a whole: a source enabled
        // since the last call is simply absent.
        std::map<std::string, bool> disabled;
        for (const auto& info : backends) {
            if (info.Disabled) disabled[srcKey(info.Backend, info.Scope)] = true;
        }
        // Done before the page is updated, so sourceDisabled() already answers from the new list
        // while the page shows it.
        w.setDisabledSources(std::move(disabled));
        w.sources_->showBackends(backends);
    });
}

void Window::OperationProgress(OperationView view) {
    post([view = std::move(view)](Window& w) { w.fanOut(view, false); });
}

void Window::OperationCompleted(OperationView view) {
    post([view = std::move(view)](Window& w) {
        // Pages and hooks hear of the end before the toast appears. The toast judges success by an
        // empty Error alone, not by State.
        w.fanOut(view, true);
        w.toast(view.Error.empty() ? std::string(_("Operation completed"))
                                   : std::string(_("Operation failed: ")) + view.Error);
    });
}

void Window::LicenseRequired(OperationView view, std::vector<std::string> packages) {
    post([view = std::move(view), packages = std::move(packages)](Window& w) { w.showLicensePrompt(view, packages); });
}

void Window::ShowError(std::string message) {
    post([message = std::move(message)](Window& w) { w.toast(message); });
}

void Window::ShowMessage(std::string message) {
    post([message = std::move(message)](Window& w) { w.toast(message); });
}

}  // namespace store::ui
