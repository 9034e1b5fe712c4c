#pragma once

// The program's one window and the core's Presenter. Presenter calls arrive
// on any thread; each copies its arguments and posts the work to the GTK main
// loop. Everything else here runs on the main thread.

#include <adwaita.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "core/ports.hpp"
#include "storeapi/flatpakref.hpp"
#include "ui/explore.hpp"
#include "ui/iconcache.hpp"
#include "ui/library.hpp"
#include "ui/os_page.hpp"
#include "ui/sources.hpp"

namespace store::ui {

// Called with every operation event: done is false for progress, true for completion.
using OpHook = std::function<void(const OperationView& view, bool done)>;

// The key of one source in the disabled-source map.
std::string srcKey(const Backend& backend, const Scope& scope);

class Window final : public Presenter, public std::enable_shared_from_this<Window> {
public:
    static std::shared_ptr<Window> NewWindow(AdwApplication* app);
    ~Window() override;

    GtkWindow* gtkWindow() const { return GTK_WINDOW(window_); }
    AdwApplicationWindow* adwWindow() const { return window_; }

    void SetController(std::shared_ptr<FrontendController> ctrl);
    void OpenApp(const std::string& appID, const Backend& backend, const Scope& scope);
    // Fetches and parses the file in the background, then asks where to install it.
    void OpenFlatpakref(const std::string& source);

    // Presenter.
    void LicenseRequired(OperationView view, std::vector<std::string> packages) override;
    void OperationCompleted(OperationView view) override;
    void OperationProgress(OperationView view) override;
    void ShowBackends(std::vector<BackendInfo> backends) override;
    void ShowDaemonStatus(DaemonStatus status) override;
    void ShowDetails(Package package) override;
    void ShowEntryDuplicates(std::vector<EntryDuplicate> duplicates) override;
    void ShowError(std::string message) override;
    void ShowInstalled(std::vector<InstalledPackage> packages) override;
    void ShowMessage(std::string message) override;
    void ShowRepositories(Backend backend, std::vector<Repository> repositories) override;
    void ShowSearchResults(std::vector<SearchResult> results) override;
    void ShowUpdates(std::vector<UpdateInfo> updates) override;

    // For the pages and dialogs (main thread).
    void toast(const std::string& text);
    std::uint64_t registerOpHook(OpHook hook);
    void unregisterOpHook(std::uint64_t id);
    void beginRefreshSpin();
    void endRefreshSpin();
    void setUpdatesBadge(unsigned count);
    void setSystemTabVisible(bool visible);
    void setSystemNeedsAttention(bool attention);
    bool sourceDisabled(const Backend& backend, const Scope& scope) const;
    void setSourceDisabled(const Backend& backend, const Scope& scope, bool disabled);
    void setDisabledSources(std::map<std::string, bool> sources);
    void patchHeader(AdwHeaderBar* header);
    const std::shared_ptr<FrontendController>& controller() const { return ctrl_; }
    IconCache& icons() { return icons_; }

    // Runs fn on the main loop unless the window is gone by then.
    void post(std::function<void(Window&)> fn);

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
    explicit Window(AdwApplication* app);
    void build();
    GtkWidget* buildRootPage();
    void installActions();
    void showAbout();
    void onViewChanged();
    void onSearchToggled();
    void toggleActiveSearch();
    void onRefresh();
    void fanOut(const OperationView& view, bool done);
    void confirmFlatpakrefInstall(const std::string& text, const FlatpakRef& ref);
    void showLicensePrompt(const OperationView& view, const std::vector<std::string>& packages);
    // Runs on a background thread; toasts go through the window while it lives.
    static void acceptLicenseAndRetry(const std::weak_ptr<Window>& window, FrontendController& ctrl,
                                      const OperationView& view, const std::vector<std::string>& packages);

    AdwApplication* app_;
    AdwApplicationWindow* window_ = nullptr;
    std::shared_ptr<FrontendController> ctrl_;
    AdwToastOverlay* toastOverlay_ = nullptr;
    AdwNavigationView* mainNav_ = nullptr;
    AdwNavigationPage* rootPage_ = nullptr;
    AdwViewStack* viewStack_ = nullptr;
    AdwViewStackPage* libraryTab_ = nullptr;
    AdwViewStackPage* systemTab_ = nullptr;
    AdwBanner* banner_ = nullptr;
    GtkToggleButton* searchBtn_ = nullptr;
    GtkButton* refreshBtn_ = nullptr;
    GtkStack* refreshStack_ = nullptr;
    GtkSpinner* refreshSpin_ = nullptr;
    int refreshCount_ = 0;

    // Written by ShowDaemonStatus on the controller's thread.
    std::mutex daemonTextMu_;
    std::string daemonText_;

    IconCache icons_;
    std::unique_ptr<ExplorePage> explore_;
    std::unique_ptr<LibraryPage> library_;
    std::unique_ptr<OSPage> system_;
    std::unique_ptr<SourcesPage> sources_;
    std::map<std::string, bool> disabledSources_;
    std::map<std::uint64_t, OpHook> opHooks_;
    std::uint64_t nextOpHook_ = 0;
    bool destroyed_ = false;
};

}  // namespace store::ui
