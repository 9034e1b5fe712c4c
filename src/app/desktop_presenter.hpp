#pragma once

// The presenter the controller talks to. It hands every push on to the
// window's presenter as it is, and tells the WorkSession of the starts and
// ends of operations on the main loop, naming each package by what the
// answers on their way to the window called it. The window's presenter drops
// everything once the window is destroyed; this one keeps telling the session,
// which outlives it. Called on the controller's threads.

#include <memory>

#include "app/package_names.hpp"
#include "app/work_session.hpp"
#include "core/ports.hpp"

namespace store::app {

class DesktopPresenter final : public Presenter {
public:
    DesktopPresenter(std::shared_ptr<Presenter> window, std::weak_ptr<WorkSession> session)
        : window_(std::move(window)), session_(std::move(session)) {}

    void LicenseRequired(OperationView view, std::vector<std::string> packages) override;
    void OperationCompleted(OperationView view) override;
    void OperationProgress(OperationView view) override;
    void OperationStarted(OperationView view) override;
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
    void UpdatesAvailable(Scope scope, std::uint32_t count) override;

private:
    // Runs fn on the main loop with the session, while it lives.
    void withSession(std::function<void(WorkSession&)> fn) const;

    std::shared_ptr<Presenter> window_;
    std::weak_ptr<WorkSession> session_;
    PackageNames names_;
};

}  // namespace store::app
