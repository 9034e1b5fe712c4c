#include "app/desktop_presenter.hpp"

#include "base/main_loop.hpp"

namespace store::app {

void DesktopPresenter::withSession(std::function<void(WorkSession&)> fn) const {
    // Locked on the main thread, where the session lives and ends.
    postToMain([weak = session_, fn = std::move(fn)] {
        if (auto session = weak.lock()) fn(*session);
    });
}

void DesktopPresenter::OperationStarted(OperationView view) {
    names_.keep(view.PackageID);
    window_->OperationStarted(view);
    withSession([view = std::move(view)](WorkSession& session) { session.started(view); });
}

void DesktopPresenter::OperationCompleted(OperationView view) {
    std::string name = names_.nameOf(view.PackageID);
    int updateCount = names_.updateCount(view.Scope);
    window_->OperationCompleted(view);
    withSession([view = std::move(view), name = std::move(name), updateCount](WorkSession& session) {
        session.ended(view, name, updateCount);
    });
}

void DesktopPresenter::OperationProgress(OperationView view) {
    window_->OperationProgress(std::move(view));
}

void DesktopPresenter::LicenseRequired(OperationView view, std::vector<std::string> packages) {
    window_->LicenseRequired(std::move(view), std::move(packages));
}

void DesktopPresenter::ShowBackends(std::vector<BackendInfo> backends) {
    window_->ShowBackends(std::move(backends));
}

void DesktopPresenter::ShowDaemonStatus(DaemonStatus status) {
    window_->ShowDaemonStatus(status);
}

void DesktopPresenter::ShowDetails(Package package) {
    names_.learn(package);
    window_->ShowDetails(std::move(package));
}

void DesktopPresenter::ShowEntryDuplicates(std::vector<EntryDuplicate> duplicates) {
    window_->ShowEntryDuplicates(std::move(duplicates));
}

void DesktopPresenter::ShowError(std::string message) {
    window_->ShowError(std::move(message));
}

void DesktopPresenter::ShowInstalled(std::vector<InstalledPackage> packages) {
    names_.learn(packages);
    window_->ShowInstalled(std::move(packages));
}

void DesktopPresenter::ShowMessage(std::string message) {
    window_->ShowMessage(std::move(message));
}

void DesktopPresenter::ShowRepositories(Backend backend, std::vector<Repository> repositories) {
    window_->ShowRepositories(std::move(backend), std::move(repositories));
}

void DesktopPresenter::ShowSearchResults(std::vector<SearchResult> results) {
    names_.learn(results);
    window_->ShowSearchResults(std::move(results));
}

void DesktopPresenter::ShowUpdates(std::vector<UpdateInfo> updates) {
    names_.learn(updates);
    window_->ShowUpdates(std::move(updates));
}

void DesktopPresenter::UpdatesAvailable(Scope scope, std::uint32_t count) {
    window_->UpdatesAvailable(scope, count);
    withSession([count](WorkSession& session) { session.updatesAnnounced(count); });
}

}  // namespace store::app
