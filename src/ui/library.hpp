/*
 * Puts the library page in a header-only form: showing the page leads to loadOnce, the refresh
 * button leads to refresh, and the entry duplicates are the one list kept from a reply.
 */
#pragma once

// The "library" view: installed apps, updates and tasks.

#include <vector>

#include "base/request_tokens.hpp"
#include "ui/search_page.hpp"
#include "ui/status_stack.hpp"

namespace store::ui {

class LibraryPage : public SearchPage {
public:
    explicit LibraryPage(PageHost& host);

    Tab tab() const override;
    void activated() override { loadOnce(); }
    std::string refreshTooltip() const override;
    void refreshPressed() override { refresh(); }

    void refresh() {}
    void loadOnce() {}
    void showInstalled(RequestTokens::Token, const std::vector<InstalledPackage>&) {}
    void showUpdates(RequestTokens::Token, const std::vector<UpdateInfo>&) {}
    void showEntryDuplicates(RequestTokens::Token, const std::vector<EntryDuplicate>& duplicates) {
        // Replaces the whole list whatever the token, so the last call wins and an empty vector
        // clears it.
        duplicates_ = duplicates;
    }
    void showDetails(RequestTokens::Token, const Package&) {}
    void openDetail(const InstalledPackage&) {}

private:
    // Empty until something is installed, updated or running.
    StatusStack content_;
    std::vector<EntryDuplicate> duplicates_;
};

}  // namespace store::ui
