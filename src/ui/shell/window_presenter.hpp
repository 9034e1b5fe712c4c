#pragma once

// The window's side of the core's Presenter port. The controller calls it on
// its own threads and holds it only weakly; each call copies its arguments
// and posts the work to the main loop, where it runs while the window lives.
// It holds the window weakly too, so whichever thread drops the last
// reference to it frees nothing but this small object.

#include <memory>
#include <mutex>
#include <string>

#include "core/ports.hpp"

namespace store::ui {

class Window;

class WindowPresenter final : public Presenter {
public:
    explicit WindowPresenter(std::weak_ptr<Window> window) : window_(std::move(window)) {}

    // The banner text of the latest daemon status; empty means no banner.
    std::string daemonText() const;

    void LicenseRequired(OperationView view, std::vector<std::string> packages) override;
    void OperationCompleted(OperationView view) override;
    void OperationProgress(OperationView view) override;
    // The window follows an operation from its first event on.
    void OperationStarted(OperationView) override {}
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
    // The window asks for updates itself; an announcement is the desktop's business.
    void UpdatesAvailable(Scope, std::uint32_t) override {}

private:
    // Runs fn on the main loop unless the window is gone by then.
    void post(std::function<void(Window&)> fn) const;

    std::weak_ptr<Window> window_;
    mutable std::mutex daemonTextMu_;
    std::string daemonText_;
};

}  // namespace store::ui
