#pragma once

// The UI layer in short.
//
// Ownership. The entry owns the Window. The Window owns its GtkWindow, the
// icon cache, the operation hooks and the page objects: one View per stack
// page (explore, library, system) and the preferences. A page owns what it
// opens (its app page, its dialogs' state). Widgets belong to their
// parents in the widget tree; C++ objects keep plain pointers to the widgets
// they update and live as long as what owns them.
//
// Hosting. Pages, cards and dialogs see the window only as a PageHost
// (page_host.hpp): controller, toasts, icon cache, window, navigation view,
// header patching, operation hooks, refresh spinner, tab marks and disabled
// sources. A test gives a page a small fake host instead of a window. The
// window loops over its views (view.hpp) for start-up, view switches, search,
// refresh and operation events, so no code here names a view; presenter
// results go to the page that shows them (window_presenter.cpp).
//
// Threads. Widgets and page state live on the main thread. Controller calls
// block, so pages make them from background work that holds copies only (the
// controller pointer, arguments) and answers on the main loop while its owner
// lives: runInBackground(alive_, work, done) (base/alive.hpp). Writes that
// must keep their order go through a one-thread WorkQueue
// (base/work_queue.hpp); a reply that may be stale is checked against
// RequestTokens (base/request_tokens.hpp). The controller calls presenter()
// on its own threads; that object copies and posts, and the window itself is
// only ever held and released on the main thread.
//
// Lifetimes. A closure that captures `this` of an object that does not own
// what calls it (a dialog's response, an application action, a button that
// may outlive its page) is wrapped in alive_.guard(...). Operation hooks are
// held through an OpHookHandle (op_hooks.hpp); icon callbacks take an owner.
// Lists with loading, empty and error states use a StatusStack
// (status_stack.hpp).
//
// Files: window.cpp construction and wiring, window_build.cpp the widget
// tree and actions, window_events.cpp the reactions, hooks, toasts and tab
// marks, window_presenter.cpp the Presenter. The licence prompt and the
// .flatpakref confirmation are units of their own on the host.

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

class ExplorePage;
class LibraryPage;
class SystemPage;
class Preferences;
class View;
class WindowPresenter;

// The key of one source in the disabled-source map.
std::string srcKey(const Backend& backend, const Scope& scope);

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

    // PageHost.
    std::shared_ptr<FrontendController> controller() const override { return ctrl_; }
    const Alive& alive() const override { return alive_; }
    GtkWindow* gtkWindow() const override { return GTK_WINDOW(window_); }
    AdwNavigationView* navigation() const override { return mainNav_; }
    IconCache& icons() override { return icons_; }
    void toast(const std::string& text) override;
    void patchHeader(AdwHeaderBar* header) override;
    void showCategory(const std::string& name) override;
    OpHookHandle registerOpHook(OpHook hook) override;
    void beginRefreshSpin() override;
    void endRefreshSpin() override;
    void setUpdatesBadge(unsigned count) override;
    void setSystemTabVisible(bool visible) override;
    void setSystemNeedsAttention(bool attention) override;
    bool osAvailable() const override;
    bool sourceDisabled(const Backend& backend, const Scope& scope) const override;
    void setSourceDisabled(const Backend& backend, const Scope& scope, bool disabled) override;

    void unregisterOpHook(std::uint64_t id);
    void setDisabledSources(std::map<std::string, bool> sources);

    // Names and widgets the tests look at.
    std::string visibleView() const;
    void showView(const char* name);
    GtkToggleButton* searchToggle() const { return searchBtn_; }
    GtkButton* refreshButton() const { return refreshBtn_; }
    std::string refreshChild() const { return gtk_stack_get_visible_child_name(refreshStack_); }
    AdwBanner* banner() const { return banner_; }
    ExplorePage& explore() { return *explore_; }
    LibraryPage& library() { return *library_; }

private:
    friend class WindowPresenter;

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
    void fanOut(const OperationView& view, bool done);

    AdwApplication* app_;
    AdwApplicationWindow* window_ = nullptr;
    std::shared_ptr<WindowPresenter> presenter_;
    std::shared_ptr<FrontendController> ctrl_;
    AdwToastOverlay* toastOverlay_ = nullptr;
    AdwNavigationView* mainNav_ = nullptr;
    AdwNavigationPage* rootPage_ = nullptr;
    AdwViewStack* viewStack_ = nullptr;
    AdwViewStackPage* libraryTab_ = nullptr;
    AdwViewStackPage* systemTab_ = nullptr;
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
    OpHooks opHooks_;
    std::unique_ptr<ExplorePage> explore_;
    std::unique_ptr<LibraryPage> library_;
    std::unique_ptr<SystemPage> system_;
    std::unique_ptr<Preferences> sources_;
    // The stack's views, in stack order.
    std::vector<View*> views_;
    std::map<std::string, bool> disabledSources_;
    bool destroyed_ = false;
    Alive alive_;
};

}  // namespace store::ui
