/*
 * Gives the presenter calls empty bodies, so a derived class compiles and runs with just the
 * overrides it cares about.
 */
#pragma once

// A presenter that ignores everything; tests and benchmarks override only the
// calls they watch.

#include "core/ports.hpp"

namespace store::testing {

// Arguments come by value, and an override must repeat that exactly: taking a const reference
// instead declares a different function, which the override keyword turns into a compile error.
class NullPresenter : public Presenter {
public:
    void LicenseRequired(OperationView, std::vector<std::string>) override {}
    void OperationCompleted(OperationView) override {}
    void OperationProgress(OperationView) override {}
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
};

}  // namespace store::testing
