#pragma once

// The application window: it owns the pages, the icon cache and the
// operation hooks, and is the PageHost every page, card and dialog asks for
// what belongs to the window. src/ui/README.md maps the rooms around it.
//
// Files: window.cpp construction and wiring, window_build.cpp the widget
// tree and actions, window_events.cpp the reactions, hooks, toasts and tab
// marks, window_presenter.cpp the Presenter.

#include <adwaita.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/gobject_ptr.hpp"
#include "core/ports.hpp"
#include "ui/widgets/icon_cache.hpp"
#include "ui/host/op_hooks.hpp"
#include "ui/host/page_host.hpp"

namespace store::ui {

class AppPage;
class ExplorePage;
class LibraryPage;
class SystemPage;
class Preferences;
class View;
class WindowPresenter;

class Window final : public PageHost, public std::enable_shared_from_this<Window> {
public:
    static std::shared_ptr<Window> NewWindow(AdwApplication* app);
    ~Window() override;

    // What the controller holds: its calls may come on any thread, and
    // holding it never keeps the window alive.
    std::shared_ptr<Presenter> presenter() const;

    AdwApplicationWindow* adwWindow() const { return window_; }

    void SetController(std::shared_ptr<FrontendController> ctrl);
    void OpenApp(const std::string& appID, const Backend& backend, const Scope& scope);
    // Fetches and parses the file in the background, then asks where to install it.
    void OpenFlatpakref(const std::string& source);
    // Shows the Explore view searching for text.
    void ShowSearch(const std::string& text);

    // PageHost.
    std::shared_ptr<FrontendController> controller() const override { return ctrl_; }
    const Alive& alive() const override { return alive_; }
    GtkWindow* gtkWindow() const override { return GTK_WINDOW(window_); }
    AdwNavigationView* navigation() const override { return mainNav_; }
    IconCache& icons() override { return icons_; }
    ReplyRouter& replies() override { return replies_; }
    void toast(const std::string& text) override;
    void patchHeader(AdwHeaderBar* header) override;
    void showCategory(const std::string& name) override;
    void openApp(const SearchResult& result) override;
    OpHookHandle registerOpHook(OpHook hook) override;
    void beginRefreshSpin() override;
    void endRefreshSpin() override;
    bool osAvailable() const override;
    SourceSwitches& sourceSwitches() override { return sourceSwitches_; }

    void unregisterOpHook(std::uint64_t id);

    // What the presenter hands over, on the main thread.
    // Whether the window was closed; nothing is shown in it any more.
    bool closed() const { return destroyed_; }
    // An empty text hides the banner.
    void showDaemonBanner(const std::string& text);
    // To the app page, the views in stack order, then the hooks.
    void operationEvent(const OperationView& view, bool done);

    // Names and widgets the tests look at.
    std::string visibleView() const;
    void showView(const char* name);
    GtkToggleButton* searchToggle() const { return searchBtn_; }
    GtkButton* refreshButton() const { return refreshBtn_; }
    std::string refreshChild() const { return gtk_stack_get_visible_child_name(refreshStack_); }
    AdwBanner* banner() const { return banner_; }
    ExplorePage& explore() { return *explore_; }
    LibraryPage& library() { return *library_; }
    SystemPage& system() { return *system_; }
    AppPage& appPage() { return *appPage_; }

private:
    explicit Window(AdwApplication* app);
    void build();
    GtkWidget* buildRootPage();
    void installActions();
    void showAbout();
    View* currentView() const;
    void onViewChanged();
    void followSearchBar(GtkSearchBar* bar);
    void onSearchToggled();
    void toggleActiveSearch();
    void onRefresh();
    void refreshByKey();

    AdwApplication* app_;
    AdwApplicationWindow* window_ = nullptr;
    std::shared_ptr<WindowPresenter> presenter_;
    std::shared_ptr<FrontendController> ctrl_;
    AdwToastOverlay* toastOverlay_ = nullptr;
    AdwNavigationView* mainNav_ = nullptr;
    AdwNavigationPage* rootPage_ = nullptr;
    AdwViewStack* viewStack_ = nullptr;
    AdwBanner* banner_ = nullptr;
    GtkToggleButton* searchBtn_ = nullptr;
    // Ties searchBtn_ to the visible view's search bar; held, so that
    // unbinding stays safe after either end is gone.
    GObjectPtr<GBinding> searchBinding_;
    GtkButton* refreshBtn_ = nullptr;
    GtkStack* refreshStack_ = nullptr;
    GtkSpinner* refreshSpin_ = nullptr;
    int refreshCount_ = 0;

    IconCache icons_;
    ReplyRouter replies_;
    OpHooks opHooks_;
    std::unique_ptr<ExplorePage> explore_;
    std::unique_ptr<LibraryPage> library_;
    std::unique_ptr<SystemPage> system_;
    std::unique_ptr<Preferences> sources_;
    // One app page, whichever view opens it: it is pushed over the views.
    std::unique_ptr<AppPage> appPage_;
    // The stack's views, in stack order.
    std::vector<View*> views_;
    SourceSwitches sourceSwitches_;
    bool destroyed_ = false;
    Alive alive_;
};

}  // namespace store::ui
