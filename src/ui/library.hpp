#pragma once

// The "library" view: installed apps, updates and tasks.

#include <vector>

#include "ui/search_page.hpp"

namespace store::ui {

class LibraryPage : public SearchPage {
public:
    explicit LibraryPage(Window& window);

    void refresh() {}
    void loadOnce() {}
    void showInstalled(const std::vector<InstalledPackage>&) {}
    void showUpdates(const std::vector<UpdateInfo>&) {}
    void showEntryDuplicates(const std::vector<EntryDuplicate>& duplicates) { duplicates_ = duplicates; }
    void showDetails(const Package&) {}
    void openDetail(const InstalledPackage&) {}
    void operationProgress(const OperationView&) {}
    void operationCompleted(const OperationView&) {}

private:
    std::vector<EntryDuplicate> duplicates_;
};

}  // namespace store::ui
