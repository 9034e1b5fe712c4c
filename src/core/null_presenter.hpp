#pragma once

// A presenter that ignores everything: what the controller talks to once the
// window is gone, and a base for fakes that watch only a few calls.

#include "core/ports.hpp"

namespace store {

class NullPresenter : public Presenter {
public:
    void LicenseRequired(OperationView, std::vector<std::string>) override {}
    void OperationCompleted(OperationView) override {}
    void OperationProgress(OperationView) override {}
    void OperationStarted(OperationView) override {}
    void ShowBackends(std::vector<BackendInfo>) override {}
    void ShowDaemonStatus(DaemonStatus) override {}
    void ShowDetails(Package) override {}
    void ShowEntryDuplicates(std::vector<EntryDuplicate>) override {}
    void ShowError(std::string) override {}
    void ShowInstalled(std::vector<InstalledPackage>) override {}
    void ShowMessage(std::string) override {}
    void ShowRepositories(Backend, std::vector<Repository>) override {}
    void ShowSearchResults(std::vector<SearchResult>) override {}
    void ShowUpdates(std::vector<UpdateInfo>) override {}
    void UpdatesAvailable(Scope, std::uint32_t) override {}
};

}  // namespace store
