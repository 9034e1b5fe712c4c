#pragma once

// The "library" view: pending updates, tasks and installed apps in one
// column. library_page.cpp builds the page, loads it and keeps the installed list;
// library_page_updates.cpp the updates section; library_page_tasks.cpp the tasks
// section and the reactions to operation events. The rules they follow
// (texts, keys, order, filters) are in library_rules.hpp.
//
// Updates, running updates and removals are keyed by backend, scope and ID
// (installedRowKey), so one package in two scopes or backends is two rows
// that finish apart. Rows are built when a list arrives or the order
// changes; the filter only shows and hides them, a batch per frame
// (RowReveal), and only rows near the part in sight are drawn (RowsInSight),
// so typing in a long library stays smooth.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/request_tokens.hpp"
#include "ui/widgets/row_icons.hpp"
#include "ui/widgets/row_reveal.hpp"
#include "ui/widgets/rows_in_sight.hpp"
#include "ui/rules/library_rules.hpp"
#include "ui/host/search_page.hpp"
#include "ui/widgets/status_stack.hpp"

namespace store::ui {

class LibraryPage : public SearchPage, public ReplyReceiver {
public:
    explicit LibraryPage(PageHost& host);

    Tab tab() const override;
    void activated() override { loadOnce(); }
    std::string refreshTooltip() const override;
    void refreshPressed() override { refresh(); }
    void operationProgress(const OperationView& view) override;
    void operationCompleted(const OperationView& view) override;

    // Reloads installed apps and updates from both daemons.
    void refresh();
    // A daemon found updates: a list already loaded asks for them again.
    void updatesAnnounced();
    void loadOnce();
    void showInstalled(RequestTokens::Token tag, const std::vector<InstalledPackage>& packages) override;
    void showUpdates(RequestTokens::Token tag, const std::vector<UpdateInfo>& updates) override;
    void showEntryDuplicates(RequestTokens::Token tag, const std::vector<EntryDuplicate>& duplicates) override;
    void openAppPage(const InstalledPackage& package);

    // What the tests look at.
    bool showsEmpty() const { return content_->state() == StatusStack::State::Empty; }
    GtkListBox* installedList() const { return installedList_; }
    GtkListBox* updatesList() const { return updatesList_; }
    GtkListBox* tasksList() const { return tasksList_; }
    GtkLabel* installedHeading() const { return installedTitle_; }
    GtkLabel* updatesHeading() const { return updatesTitle_; }
    GtkButton* updateAllButton() const { return updateAllBtn_; }
    GtkButton* clearButton() const { return clearBtn_; }
    GtkWidget* updatesSection() const { return updatesSection_; }
    GtkWidget* tasksSection() const { return tasksSection_; }
    void setSort(LibrarySort sort);

private:
    struct InstalledRow {
        GtkWidget* row = nullptr;
        GtkWidget* uninstall = nullptr;
        InstalledPackage package{};
        std::string filterText{};  // made with the row, so a keystroke lower-cases nothing
    };
    struct UpdateRow {
        GtkWidget* row = nullptr;
        GtkImage* icon = nullptr;
        GtkLabel* name = nullptr;
        GtkButton* button = nullptr;
        GtkLabel* label = nullptr;
        GtkSpinner* spinner = nullptr;
        UpdateInfo update{};
    };
    struct TaskRow {
        GtkWidget* row = nullptr;
        GtkLabel* title = nullptr;
        GtkLabel* status = nullptr;
        GtkProgressBar* progress = nullptr;
        bool done = false;
    };

    // library_page.cpp
    GtkWidget* buildColumn();
    GtkWidget* buildInstalledSection();
    GtkWidget* buildSortButton();
    void onSearchChanged();
    // Empty exactly when nothing is installed, pending or listed as a task.
    void refreshEmptyState();
    void rebuildInstalled();
    void filterInstalled();
    void refreshInstalledTitle();
    InstalledRow buildInstalledRow(const InstalledPackage& package, const std::string& key);
    void onUninstallClicked(const std::string& key);
    void doUninstall(const std::string& key);
    void setUninstallBusy(GtkWidget* button, bool busy);
    void removeInstalled(const std::string& key);

    // library_page_updates.cpp
    GtkWidget* buildUpdatesSection();
    void askForUpdates(std::function<void()> done);
    void rebuildUpdates();
    void filterUpdates();
    void refreshUpdateRows();
    void buildUpdateRow(const std::map<std::string, const InstalledPackage*>& byID, const UpdateInfo& update);
    void applyUpdateIcon(const std::map<std::string, const InstalledPackage*>& byID, UpdateRow& row);
    void onSingleUpdate(const std::string& key);
    void applyUpdatingState(UpdateRow& row);
    void resetUpdateButton(UpdateRow& row);
    void onUpdateAll();
    void restoreUpdateAll();
    void removeUpdate(const std::string& key);

    // library_page_tasks.cpp
    GtkWidget* buildTasksSection();
    void trackTask(const OperationView& view, bool done);
    TaskRow buildTaskRow(const OperationView& view);
    void refreshTasksVisibility();
    void onClearFinished();

    // Set by buildColumn; what is made from them is made in the constructor's
    // body, so no member depends on the order the members are declared in.
    GtkWidget* updatesSection_ = nullptr;
    GtkLabel* updatesTitle_ = nullptr;
    GtkListBox* updatesList_ = nullptr;
    GtkButton* updateAllBtn_ = nullptr;
    GtkWidget* tasksSection_ = nullptr;
    GtkListBox* tasksList_ = nullptr;
    GtkButton* clearBtn_ = nullptr;
    GtkLabel* installedTitle_ = nullptr;
    GtkListBox* installedList_ = nullptr;
    LibrarySort sortBy_ = LibrarySort::Name;
    GtkWidget* column_ = nullptr;
    std::optional<StatusStack> content_;
    RowIcons rowIcons_{host_.icons()};
    std::optional<RowReveal> installedReveal_;
    std::optional<RowReveal> updatesReveal_;
    std::optional<RowsInSight> inSight_;

    std::string searchFilter_;
    bool loaded_ = false;
    RequestTokens installedRequests_;
    RequestTokens updateRequests_;

    std::vector<InstalledPackage> installed_;
    // installed_'s sort names, made when the list arrives.
    std::vector<std::string> installedNames_;
    std::vector<EntryDuplicate> duplicates_;
    // Since the installed rows were built: their notes must be made again.
    bool duplicatesChanged_ = false;
    // Sorted; rows follow this order.
    std::vector<UpdateInfo> updates_;
    std::map<std::string, UpdateRow> updateRows_;
    std::map<std::string, InstalledRow> installedRows_;
    std::map<std::string, TaskRow> tasks_;
    std::map<std::string, std::string> taskKey_;
    std::size_t finishedTasks_ = 0;
    // Scopes whose update-all runs.
    std::set<Scope> pendingApply_;
    // Row keys of single updates and removals in flight.
    std::set<std::string> updating_;
    std::set<std::string> removing_;
};

}  // namespace store::ui
