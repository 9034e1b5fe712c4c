#pragma once

// The "library" view: pending updates, tasks and installed apps in one
// column. library_page.cpp builds the page, loads it and keeps the installed list;
// library_page_rows.cpp the list and its rows; library_page_updates.cpp the
// updates section; library_page_tasks.cpp the tasks section and the
// reactions to operation events. The rules they follow
// (texts, keys, order, filters) are in library_rules.hpp.
//
// Updates, running updates and removals are keyed by backend, scope and ID
// (installedRowKey), so one package in two scopes or backends is two rows
// that finish apart. The column is one recycling list view over the sections
// one after another (library_item.hpp): only the rows near what is in sight
// have widgets, made or filled when they come near, so a library of
// thousands costs what a few screenfuls do. The order of the installed apps
// runs in steps, the filter in one pass over texts made once per app, and a
// change that replaces the rows the list keeps reaches it a screenful a
// frame (library_page_rows.cpp), so typing and sorting in a long library
// stay smooth.

#include <gtk/gtk.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/gobject_ptr.hpp"
#include "base/request_tokens.hpp"
#include "ui/library/library_item.hpp"
#include "ui/widgets/row_icons.hpp"
#include "ui/rules/library_rules.hpp"
#include "ui/host/search_page.hpp"
#include "ui/widgets/status_stack.hpp"
#include "ui/widgets/style_pass.hpp"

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
    void showInstalled(RequestTokens::Token tag, std::vector<InstalledPackage> packages) override;
    void showUpdates(RequestTokens::Token tag, const std::vector<UpdateInfo>& updates) override;
    void showEntryDuplicates(RequestTokens::Token tag, const std::vector<EntryDuplicate>& duplicates) override;
    void openAppPage(const InstalledPackage& package);

    // What the tests look at. The shown models hold library items
    // (library_item.hpp) in display order; a new order reaches them, and
    // the list takes them, in steps, done once settled() holds.
    bool showsEmpty() const { return content_->state() == StatusStack::State::Empty; }
    GtkListView* listView() const { return list_; }
    GListModel* installedShown() const { return installedShown_.get(); }
    GListModel* updatesShown() const { return updatesShown_.get(); }
    GListModel* tasksShown() const { return tasksShown_.get(); }
    bool settled() const;
    // The widget of an installed app's or an update's row while it is in
    // sight, by its key; null while it is not.
    GtkWidget* installedRowInSight(const std::string& key) const;
    GtkWidget* updateRowInSight(const std::string& key) const;
    GtkLabel* installedHeading() const { return installedTitle_; }
    GtkLabel* updatesHeading() const { return updatesTitle_; }
    GtkButton* updateAllButton() const { return updateAllBtn_; }
    GtkButton* clearButton() const { return clearBtn_; }
    // Shown exactly while their section is in the list.
    GtkWidget* updatesSection() const { return updatesHeader_; }
    GtkWidget* tasksSection() const { return tasksHeading_; }
    void setSort(LibrarySort sort);

private:
    // What the filter and the order of the models read; shared with them,
    // as the list view may hold them longer than the page lives.
    struct ListState {
        std::string filter;
        LibrarySort sort = LibrarySort::Name;
    };
    // The widgets of an installed app's row, made once per row of the list
    // view and filled by each item it shows.
    struct InstalledView {
        GtkWidget* root = nullptr;
        GtkImage* icon = nullptr;
        GtkLabel* name = nullptr;
        GtkLabel* meta = nullptr;
        GtkWidget* extras = nullptr;  // donation and add-on buttons
        GtkWidget* uninstall = nullptr;
        std::string key;
    };
    struct UpdateView {
        GtkWidget* root = nullptr;
        GtkImage* icon = nullptr;
        GtkLabel* name = nullptr;
        GtkLabel* meta = nullptr;
        GtkButton* button = nullptr;
        GtkLabel* label = nullptr;
        GtkSpinner* spinner = nullptr;
        std::string key;
        GtkListItem* listItem = nullptr;  // the row it is the child of
    };
    struct TaskRow {
        GObjectPtr<GObject> item;
        GtkLabel* title = nullptr;
        GtkLabel* status = nullptr;
        GtkProgressBar* progress = nullptr;
        bool done = false;
    };

    // library_page.cpp
    GtkWidget* buildInstalledHeader();
    GtkWidget* buildSortButton();
    void onSearchChanged();
    // Empty exactly when nothing is installed, pending or listed as a task.
    void refreshEmptyState();
    // Shows list (the installedListsGiven_ it was) unless a later one was given.
    void placeInstalled(std::uint64_t list, std::vector<InstalledPackage> packages,
                        std::vector<InstalledEntry> entries);
    void refreshInstalledTitle();
    // How many installed apps and updates the filter lets through.
    std::size_t installedMatching() const;
    std::size_t updatesMatching() const;
    void onUninstallClicked(const std::string& key);
    void doUninstall(const std::string& key);
    // Marks a removal in flight (or no longer) and shows it on its row.
    void setUninstallBusy(const std::string& key, bool busy);
    static void lookBusy(GtkWidget* uninstall, bool busy);
    void removeInstalled(const std::string& key);

    // library_page_rows.cpp: the list view, its models and its rows.
    GtkWidget* buildList();
    void buildModels();
    // Puts item into the list (in slot, a model of one row at most) or takes it out.
    static void showKept(GListStore* slot, GObject* item, bool shown);
    void bind(GtkListItem* listItem);
    void unbind(GtkListItem* listItem);
    void onActivate(guint position);
    // Rows of each long section a frame while they come back after a
    // change: a screenful of the tallest window.
    static constexpr guint RevealStep = 16;
    // Before a change that may replace every row the list keeps: the
    // sections from `from` down keep their first kept rows, and the rest
    // comes back a screenful a frame, from the next frame on. The updates
    // stay as they are when only the installed apps below them change.
    enum class RevealFrom { Updates, Installed };
    void revealInSteps(guint kept, RevealFrom from);
    // Makes store hold the rows of entries (one per key) in their order: an
    // unchanged row keeps its item in shown, and with it its row in sight;
    // an unchanged list changes nothing on screen. An update whose name or
    // icon alone changed keeps its item too, filled again. For
    // InstalledEntry and UpdateEntry.
    template <class Entry>
    void placeRows(GListStore* store, LibraryItems& shown, std::vector<Entry> entries);
    // Fills again the rows in sight of these updates.
    void refillInSight(const std::vector<std::string>& updateKeys);
    // The next screenful; false once everything is back.
    bool revealMore();
    InstalledView* installedView(GtkListItem* listItem);
    UpdateView* updateView(GtkListItem* listItem);
    void fillInstalled(InstalledView& view, const InstalledEntry& entry);
    void fillUpdate(UpdateView& view, const UpdateEntry& entry);

    // Asks both daemons for their updates; done runs once they answered.
    void askForUpdates(std::function<void()> done);

    // library_page_updates.cpp
    GtkWidget* buildUpdatesHeader();
    void rebuildUpdates();
    void filterUpdates();
    void refreshUpdateRows();
    void onSingleUpdate(const std::string& key);
    void showUpdating(const std::string& key, bool updating);
    void onUpdateAll();
    void restoreUpdateAll();
    void removeUpdate(const std::string& key);

    // library_page_tasks.cpp
    void buildTaskRows();
    void trackTask(const OperationView& view, bool done);
    TaskRow buildTaskRow(const OperationView& view);
    void refreshTasksVisibility();
    void removeTaskItem(GObject* item);
    void onClearFinished();

    GtkWidget* updatesHeader_ = nullptr;
    GtkLabel* updatesTitle_ = nullptr;
    GtkButton* updateAllBtn_ = nullptr;
    GtkWidget* tasksHeading_ = nullptr;
    GtkButton* clearBtn_ = nullptr;
    GtkLabel* installedTitle_ = nullptr;
    GtkListView* list_ = nullptr;
    std::optional<StatusStack> content_;
    RowIcons rowIcons_{host_.icons()};

    // The list's models, top to bottom: each section's heading (a slot of
    // one kept row at most) and its rows, flattened into one.
    std::shared_ptr<ListState> state_ = std::make_shared<ListState>();
    GObjectPtr<GListStore> updatesSlot_, tasksSlot_, clearSlot_, installedSlot_;
    GObjectPtr<GObject> updatesItem_, tasksItem_, clearItem_, installedItem_;
    GObjectPtr<GListStore> installedStore_, updatesStore_, tasksStore_;
    GObjectPtr<GtkFilter> installedFilter_, updatesFilter_, tasksFilter_;
    GObjectPtr<GtkSorter> installedSorter_;
    GObjectPtr<GtkSortListModel> installedSorted_;
    GObjectPtr<GListModel> installedShown_, updatesShown_, tasksShown_;
    // What of the shown rows the list has, while they come back in steps.
    GObjectPtr<GtkSliceListModel> installedSlice_, updatesSlice_;
    guint revealTick_ = 0;
    std::size_t rowsFilled_ = 0;  // rows of apps and updates filled so far
    GObjectPtr<GListModel> rows_;
    // Rows in sight by key, so a change of state reaches the one on screen.
    std::map<std::string, InstalledView*> installedInSight_;
    std::map<std::string, UpdateView*> updatesInSight_;
    bool toTopPosted_ = false;  // the list goes back to its top once its models settle
    std::unique_ptr<StylePass> stylePass_;  // for each row of an app or update built

    bool loaded_ = false;
    RequestTokens installedRequests_;
    RequestTokens updateRequests_;

    std::vector<InstalledPackage> installed_;
    // Installed lists given and shown, counted: a long one is prepared on a
    // worker, and only the last given is shown.
    std::uint64_t installedListsGiven_ = 0;
    std::uint64_t installedListsPlaced_ = 0;
    std::set<std::string> removedWhilePrepared_;  // removals the list being prepared predates
    std::vector<EntryDuplicate> duplicates_;
    // The items of the installed and update models by key: one each.
    LibraryItems installedItems_;
    LibraryItems updateItems_;
    // Sorted; the update rows follow this order.
    std::vector<UpdateInfo> updates_;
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
