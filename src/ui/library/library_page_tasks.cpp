// The library's tasks: one row per package operation the daemons report,
// and what each operation's end changes in the lists.

#include <glib/gi18n.h>

#include "base/signal.hpp"
#include "ui/library/library_page.hpp"
#include "ui/rules/system_rules.hpp"
#include "ui/widgets/builders.hpp"

namespace store::ui {

namespace {

// Keeps a row for each package operation it follows and carries the end of an operation over into
// the library's lists. Progress and completion reports both go through trackTask, which makes the
// row on an operation's first report and updates it afterwards; a completion then also clears the
// marks of waiting updates and removals. tasks_ maps an operation's ID to its row, taskKey_ maps a
// task's key to the latest ID that used it, and finishedTasks_ counts the rows marked done, so the
// three must change together.
constexpr int StatusWidthChars = 40;

// A failed task must not read as a finished one: its full bar and its text
// take the error colour.
void showFailed(GtkProgressBar* bar, GtkLabel* status) {
    gtk_widget_add_css_class(GTK_WIDGET(bar), "error");
    gtk_widget_remove_css_class(GTK_WIDGET(status), "dim-label");
    gtk_widget_add_css_class(GTK_WIDGET(status), "error");
}

}  // namespace

// The section and its clear button both start hidden; refreshTasksVisibility decides from then on
// when each is seen.
GtkWidget* LibraryPage::buildTasksSection() {
    tasksSection_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
    gtk_widget_set_visible(tasksSection_, FALSE);
    gtk_box_append(GTK_BOX(tasksSection_), textLabel(_("Tasks"), {.classes = {"heading"}}));
    tasksList_ = GTK_LIST_BOX(gtk_list_box_new());
    gtk_list_box_set_selection_mode(tasksList_, GTK_SELECTION_NONE);
    gtk_widget_add_css_class(GTK_WIDGET(tasksList_), "cards-list");
    gtk_box_append(GTK_BOX(tasksSection_), GTK_WIDGET(tasksList_));
    clearBtn_ = GTK_BUTTON(gtk_button_new_with_label(_("Clear Finished Tasks")));
    gtk_widget_add_css_class(GTK_WIDGET(clearBtn_), "destructive-action");
    gtk_widget_add_css_class(GTK_WIDGET(clearBtn_), "flat");
    gtk_widget_set_halign(GTK_WIDGET(clearBtn_), GTK_ALIGN_CENTER);
    gtk_widget_set_visible(GTK_WIDGET(clearBtn_), FALSE);
    connectSignal(clearBtn_, "clicked", alive_.guard([this](GtkButton*) { onClearFinished(); }));
    gtk_box_append(GTK_BOX(tasksSection_), GTK_WIDGET(clearBtn_));
    return tasksSection_;
}

// The returned pointers own nothing, and the row widget has no parent yet: trackTask appends it to
// tasksList_, which then keeps it alive. Taking a row off that list must therefore go with
// dropping its tasks_ entry.
LibraryPage::TaskRow LibraryPage::buildTaskRow(const OperationView& view) {
    TaskRow out;
    std::string title = taskTitle(view);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    setMargins(box, 12, 12, 8, 8);
    GtkWidget* line = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    out.title = GTK_LABEL(textLabel(title, {.classes = {"heading"}, .ellipsize = true}));
    gtk_box_append(GTK_BOX(line), GTK_WIDGET(out.title));
    out.status = GTK_LABEL(textLabel(C_("task state", "Pending"), {.classes = {"dim-label", "caption"},
                                                    .xalign = 1,
                                                    .ellipsize = true,
                                                    .maxChars = StatusWidthChars}));
    // Takes the line's spare width, so that xalign 1 sets the text against the right edge.
    gtk_widget_set_hexpand(GTK_WIDGET(out.status), TRUE);
    gtk_box_append(GTK_BOX(line), GTK_WIDGET(out.status));
    gtk_box_append(GTK_BOX(box), line);
    out.progress = GTK_PROGRESS_BAR(gtk_progress_bar_new());
    gtk_progress_bar_set_fraction(out.progress, view.Progress);
    gtk_box_append(GTK_BOX(box), GTK_WIDGET(out.progress));

    out.row = gtk_list_box_row_new();
    gtk_list_box_row_set_activatable(GTK_LIST_BOX_ROW(out.row), FALSE);
    gtk_widget_add_css_class(out.row, "card");
    gtk_accessible_update_property(GTK_ACCESSIBLE(out.row), GTK_ACCESSIBLE_PROPERTY_LABEL, title.c_str(), -1);
    gtk_list_box_row_set_child(GTK_LIST_BOX_ROW(out.row), box);
    return out;
}

// A completion can be the first report of an operation, and still gets a row. Say operation 7 has
// ended and 9 arrives with the same task key: row 7 goes, finishedTasks_ drops by one and the key
// points to 9. Had 7 still been running, both rows would stay, with the key on 9.
void LibraryPage::trackTask(const OperationView& view, bool done) {
    if (isOSOp(view.Type)) return;
    auto it = tasks_.find(view.ID);
    bool added = it == tasks_.end();
    if (added) {
        std::string key = taskKey(view);
        // A finished task of the same kind gives way to the new one; a running one stays.
        if (auto older = taskKey_.find(key); older != taskKey_.end()) {
            auto row = tasks_.find(older->second);
            if (row != tasks_.end() && row->second.done) {
                // The widget pointer is stored in the entry, so the row leaves the list before the
                // entry is erased.
                gtk_list_box_remove(tasksList_, row->second.row);
                tasks_.erase(row);
                --finishedTasks_;
            }
        }
        TaskRow row = buildTaskRow(view);
        gtk_list_box_append(tasksList_, row.row);
        it = tasks_.emplace(view.ID, row).first;
        taskKey_[key] = view.ID;
    }
    TaskRow& row = it->second;
    gtk_progress_bar_set_fraction(row.progress, view.Progress);
    // An empty status keeps the last text, which is "Pending" at first, and an unchanged one does
    // not touch the label.
    if (!view.Status.empty() && view.Status != gtk_label_get_text(row.status)) {
        gtk_label_set_text(row.status, view.Status.c_str());
    }
    if (done) {
        // Counts a row once, even if its completion is reported again; the clear button's
        // visibility rests on this count.
        finishedTasks_ += row.done ? 0 : 1;
        row.done = true;
        // Fills the bar wherever progress stopped, so a task that failed at 0.4 also ends at 1.
        gtk_progress_bar_set_fraction(row.progress, 1);
        if (std::string status = finishedStatus(view); !status.empty()) gtk_label_set_text(row.status, status.c_str());
        if (view.State == StateFailed) showFailed(row.progress, row.status);
    }
    // Progress alone changes nothing around the row.
    if (added || done) {
        refreshTasksVisibility();
        refreshEmptyState();
    }
}

void LibraryPage::refreshTasksVisibility() {
    gtk_widget_set_visible(tasksSection_, searchFilter_.empty() && !tasks_.empty());
    gtk_widget_set_visible(GTK_WIDGET(clearBtn_), finishedTasks_ > 0);
}

void LibraryPage::onClearFinished() {
    // Running tasks keep their rows. Each finished row's widget is removed inside the test, while
    // its entry still holds the pointer.
    std::erase_if(tasks_, [this](const auto& entry) {
        if (!entry.second.done) return false;
        gtk_list_box_remove(tasksList_, entry.second.row);
        return true;
    });
    finishedTasks_ = 0;
    // Runs after tasks_ has been thinned out, as it drops the keys whose ID is no longer there.
    // Keys of running tasks stay.
    std::erase_if(taskKey_, [this](const auto& entry) { return !tasks_.contains(entry.second); });
    refreshTasksVisibility();
    refreshEmptyState();
}

void LibraryPage::operationProgress(const OperationView& view) {
    trackTask(view, false);
}

void LibraryPage::operationCompleted(const OperationView& view) {
    trackTask(view, true);
    if (isOSOp(view.Type)) return;

    std::string key = operationKey(view);
    bool completed = view.State == StateCompleted;
    bool endedBadly = view.State == StateFailed || view.State == StateCancelled;
    // Tested before the plain OpUpdate branch, so that a run over a whole scope ends that scope's
    // wait instead of being taken for one package's update.
    if (isUpdateAll(view)) {
        // Only the scope's own update-all ends its wait, never another operation in it.
        pendingApply_.erase(view.Scope);
        // Also after a failure: a run that failed half-way may have updated some packages.
        refresh();
    } else if (view.Type == OpUpdate) {
        // The mark goes however the update ended, and before any row is filled again: fillUpdate
        // shows the spinner for a key still in updating_, and onSingleUpdate ignores clicks on it.
        updating_.erase(key);
        if (completed) {
            removeUpdate(key);
            refresh();  // the installed row shows the new version
        } else if (auto row = updateRows_.find(key); endedBadly && row != updateRows_.end()) {
            resetUpdateButton(row->second);
        }
    } else if (view.Type == OpUninstall) {
        // Cleared before the lists change, since fillInstalled gives a busy button to a key still
        // in removing_.
        removing_.erase(key);
        if (completed) {
            removeInstalled(key);
            refresh();  // its pending update and the badge go with it
        } else if (auto row = installedRows_.find(key); endedBadly && row != installedRows_.end()) {
            setUninstallBusy(row->second.uninstall, false);
        }
    } else if (view.Type == OpInstall && completed) {
        refresh();
    }
    // With two scopes waiting, the end of the first leaves the button on "Updating..." and the end
    // of the second restores it. A single update that ends in between finds pendingApply_ filled
    // and changes nothing here.
    if (view.Type == OpUpdate && pendingApply_.empty()) restoreUpdateAll();
}

}  // namespace store::ui
