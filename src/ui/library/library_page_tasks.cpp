// The library's tasks: one row per package operation the daemons report,
// and what each operation's end changes in the lists.

#include <glib/gi18n.h>

#include "base/signal.hpp"
#include "ui/library/library_page.hpp"
#include "ui/rules/system_rules.hpp"
#include "ui/widgets/builders.hpp"

namespace store::ui {

namespace {

constexpr int StatusWidthChars = 40;
constexpr int RowSides = 12;
constexpr int SectionGap = 12;
constexpr int HeadingGap = 8;
constexpr int CardGap = 10;

// A failed task must not read as a finished one: its full bar and its text
// take the error colour.
void showFailed(GtkProgressBar* bar, GtkLabel* status) {
    gtk_widget_add_css_class(GTK_WIDGET(bar), "error");
    gtk_widget_remove_css_class(GTK_WIDGET(status), "dim-label");
    gtk_widget_add_css_class(GTK_WIDGET(status), "error");
}

}  // namespace

void LibraryPage::buildTaskRows() {
    tasksHeading_ = textLabel(_("Tasks"), {.classes = {"heading"}});
    setMargins(tasksHeading_, RowSides, RowSides, SectionGap, HeadingGap);
    tasksItem_ = newKeptItem(tasksHeading_, _("Tasks"));
    clearBtn_ = GTK_BUTTON(gtk_button_new_with_label(_("Clear Finished Tasks")));
    gtk_widget_add_css_class(GTK_WIDGET(clearBtn_), "destructive-action");
    gtk_widget_add_css_class(GTK_WIDGET(clearBtn_), "flat");
    gtk_widget_set_halign(GTK_WIDGET(clearBtn_), GTK_ALIGN_CENTER);
    connectSignal(clearBtn_, "clicked", alive_.guard([this](GtkButton*) { onClearFinished(); }));
    clearItem_ = newKeptItem(GTK_WIDGET(clearBtn_), _("Clear Finished Tasks"));
    showKept(tasksSlot_.get(), tasksItem_.get(), false);
    showKept(clearSlot_.get(), clearItem_.get(), false);
}

LibraryPage::TaskRow LibraryPage::buildTaskRow(const OperationView& view) {
    TaskRow out;
    std::string title = taskTitle(view);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    setMargins(box, 12, 12, 8, 8);
    GtkWidget* line = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    out.title = GTK_LABEL(textLabel(title, {.classes = {"heading"}, .ellipsize = true}));
    gtk_box_append(GTK_BOX(line), GTK_WIDGET(out.title));
    out.status = GTK_LABEL(
        textLabel(C_("task state", "Pending"),
                  {.classes = {"dim-label", "caption"}, .xalign = 1, .ellipsize = true, .maxChars = StatusWidthChars}));
    gtk_widget_set_hexpand(GTK_WIDGET(out.status), TRUE);
    gtk_box_append(GTK_BOX(line), GTK_WIDGET(out.status));
    gtk_box_append(GTK_BOX(box), line);
    out.progress = GTK_PROGRESS_BAR(gtk_progress_bar_new());
    gtk_progress_bar_set_fraction(out.progress, view.Progress);
    gtk_box_append(GTK_BOX(box), GTK_WIDGET(out.progress));

    GtkWidget* card = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    setMargins(card, RowSides, RowSides, 0, CardGap);
    gtk_widget_add_css_class(card, "card");
    gtk_box_append(GTK_BOX(card), box);
    out.item = newKeptItem(card, title);
    return out;
}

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
                removeTaskItem(row->second.item.get());
                tasks_.erase(row);
                --finishedTasks_;
            }
        }
        TaskRow row = buildTaskRow(view);
        g_list_store_append(tasksStore_.get(), row.item.get());
        it = tasks_.emplace(view.ID, std::move(row)).first;
        taskKey_[key] = view.ID;
    }
    TaskRow& row = it->second;
    gtk_progress_bar_set_fraction(row.progress, view.Progress);
    if (!view.Status.empty() && view.Status != gtk_label_get_text(row.status)) {
        gtk_label_set_text(row.status, view.Status.c_str());
    }
    if (done) {
        finishedTasks_ += row.done ? 0 : 1;
        row.done = true;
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
    bool shown = state_->filter.empty() && !tasks_.empty();
    showKept(tasksSlot_.get(), tasksItem_.get(), shown);
    showKept(clearSlot_.get(), clearItem_.get(), shown && finishedTasks_ > 0);
}

void LibraryPage::removeTaskItem(GObject* item) {
    guint position = 0;
    if (g_list_store_find(tasksStore_.get(), item, &position)) g_list_store_remove(tasksStore_.get(), position);
}

void LibraryPage::onClearFinished() {
    std::erase_if(tasks_, [this](const auto& entry) {
        if (!entry.second.done) return false;
        removeTaskItem(entry.second.item.get());
        return true;
    });
    finishedTasks_ = 0;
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
    if (isUpdateAll(view)) {
        // Only the scope's own update-all ends its wait, never another operation in it.
        pendingApply_.erase(view.Scope);
        // Also after a failure: a run that failed half-way may have updated some packages.
        refresh();
    } else if (view.Type == OpUpdate) {
        showUpdating(key, false);
        if (completed) {
            removeUpdate(key);
            refresh();  // the installed row shows the new version
        }
    } else if (view.Type == OpUninstall) {
        if (completed) {
            removing_.erase(key);
            removeInstalled(key);
            refresh();  // its pending update and the badge go with it
        } else {
            setUninstallBusy(key, false);
        }
    } else if (view.Type == OpInstall && completed) {
        refresh();
    }
    if (view.Type == OpUpdate && pendingApply_.empty()) restoreUpdateAll();
}

}  // namespace store::ui
