// The library's pending updates: one row per update, "Update" per row and
// "Update All" per scope.

#include <glib/gi18n.h>

#include <algorithm>
#include <set>

#include "base/alive.hpp"
#include "base/signal.hpp"
#include "ui/fetch/icon_address.hpp"
#include "ui/library/library_page.hpp"
#include "ui/widgets/builders.hpp"

namespace store::ui {

namespace {

// Turns the pending updates into list rows and starts updates, for one package or for whole
// scopes. showUpdates sorts a delivered list into updates_, rebuildUpdates makes entries that
// placeRows matches against the items already there, and filterUpdates fits the header to what the
// filter lets through. A click marks its key in updating_, or the scopes in pendingApply_, and the
// work starts in the background. The marks outlast a successful start and are cleared when the
// operation's completion arrives.
constexpr int UpdateIconTarget = 64;
constexpr int SectionGap = 12;
constexpr int HeadingGap = 8;
// Equal to the margin the cards have in library_page_rows.cpp, so that the header lines up with
// them; change both together.
constexpr int RowSides = 12;

}  // namespace

GtkWidget* LibraryPage::buildUpdatesHeader() {
    updatesHeader_ = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    setMargins(updatesHeader_, RowSides, RowSides, SectionGap, HeadingGap);
    updatesTitle_ = GTK_LABEL(textLabel(_("Pending Updates"), {.classes = {"heading"}, .wrap = true}));
    gtk_widget_set_hexpand(GTK_WIDGET(updatesTitle_), TRUE);
    gtk_box_append(GTK_BOX(updatesHeader_), GTK_WIDGET(updatesTitle_));
    updateAllBtn_ = GTK_BUTTON(gtk_button_new_with_label(_("Update All")));
    gtk_widget_add_css_class(GTK_WIDGET(updateAllBtn_), "suggested-action");
    gtk_widget_set_sensitive(GTK_WIDGET(updateAllBtn_), FALSE);
    connectSignal(updateAllBtn_, "clicked", alive_.guard([this](GtkButton*) { onUpdateAll(); }));
    gtk_box_append(GTK_BOX(updatesHeader_), GTK_WIDGET(updateAllBtn_));
    // Stays hidden until showKept puts the header into its slot and makes it visible.
    gtk_widget_set_visible(updatesHeader_, FALSE);
    return updatesHeader_;
}

// A tag other than None must still be the current request, so a late answer cannot replace a newer
// list; None skips that check.
void LibraryPage::showUpdates(RequestTokens::Token tag, const std::vector<UpdateInfo>& updates) {
    if (tag != RequestTokens::None && !updateRequests_.isCurrent(tag)) return;
    updates_ = sortedUpdates(updates);
    setBadge(static_cast<unsigned>(updates_.size()));
    rebuildUpdates();
}

void LibraryPage::rebuildUpdates() {
    // The list on screen before its rows come, so that a long list comes a
    // screenful at a time rather than as every row the list view keeps.
    refreshEmptyState();
    auto byID = installedByID(installed_);
    std::vector<UpdateEntry> entries;
    std::set<std::string> keys;
    for (const auto& update : updates_) {
        std::string key = updateKey(update);
        // Rows are found by key, so only the first update with a given key gets one.
        if (!keys.insert(key).second) continue;
        std::string url;
        // Without an installed app of that ID the address stays empty, and the row is filled with
        // FallbackAppIcon at hand.
        if (auto it = byID.find(update.PackageID); it != byID.end()) {
            url = PickURL(it->second->IconURLs, it->second->IconURL, UpdateIconTarget);
        }
        entries.push_back({.update = update, .key = key, .name = updateDisplayName(byID, update), .iconURL = url});
    }
    placeRows(updatesStore_.get(), updateItems_, std::move(entries));
    filterUpdates();
}

// Applies the same test as the list's own filter, so the header's count agrees with the rows.
std::size_t LibraryPage::updatesMatching() const {
    return std::ranges::count_if(updateItems_, [this](const auto& entry) {
        return matchUpdate(state_->filter, std::get<UpdateEntry>(libraryRow(entry.second.get())).update);
    });
}

// With five rows of which the filter matches two, shown is 2 and the title is built from 2 and 5.
// With no match the header leaves the list and its title is left as it was.
void LibraryPage::filterUpdates() {
    std::size_t shown = updatesMatching();
    showKept(updatesSlot_.get(), updatesItem_.get(), shown > 0);
    refreshEmptyState();
    if (shown == 0) {
        gtk_widget_set_sensitive(GTK_WIDGET(updateAllBtn_), FALSE);
        return;
    }
    std::string title = updatesTitle(shown, updateItems_.size(), !state_->filter.empty());
    gtk_label_set_text(updatesTitle_, title.c_str());
    renameKeptRow(updatesItem_.get(), title);
    // A filter change during an update-all must not make the button clickable again.
    gtk_widget_set_sensitive(GTK_WIDGET(updateAllBtn_), pendingApply_.empty());
}

// placeRows keeps the item of an unchanged update and fills its row again if in sight, so a new
// name or icon does not move the list.
void LibraryPage::refreshUpdateRows() {
    // Names and icons come from the installed apps: changed rows get new items.
    if (!updateItems_.empty()) rebuildUpdates();
}

void LibraryPage::onSingleUpdate(const std::string& key) {
    auto ctrl = host_.controller();
    auto it = updateItems_.find(key);
    if (!ctrl || it == updateItems_.end() || updating_.contains(key)) return;
    showUpdating(key, true);
    const UpdateInfo& update = std::get<UpdateEntry>(libraryRow(it->second.get())).update;
    // The fields are copied into the task here, so the background work does not read the row's
    // item, which may be refilled or removed meanwhile.
    runInBackground(
        alive_,
        [ctrl, id = update.PackageID, backend = update.Backend, scope = update.Scope] {
            return ctrl->ApplyUpdate(Context::background(), id, backend, scope);
        },
        [this, key](Result<std::string> started) {
            // The controller reports a request that failed to start; the row can be tried again.
            if (!started) showUpdating(key, false);
        });
}

void LibraryPage::showUpdating(const std::string& key, bool updating) {
    if (updating) {
        updating_.insert(key);
    } else {
        updating_.erase(key);
    }
    // A row out of sight needs only the mark: fillUpdate reads updating_ when the row is next
    // bound.
    auto row = updatesInSight_.find(key);
    if (row == updatesInSight_.end()) return;
    UpdateView& view = *row->second;
    gtk_widget_set_sensitive(GTK_WIDGET(view.button), !updating);
    gtk_widget_set_visible(GTK_WIDGET(view.label), !updating);
    gtk_widget_set_visible(GTK_WIDGET(view.spinner), updating);
    gtk_spinner_set_spinning(view.spinner, updating);
}

void LibraryPage::onUpdateAll() {
    auto ctrl = host_.controller();
    if (!ctrl || updates_.empty()) return;
    pendingApply_.clear();
    // Scopes come from the whole list, including updates the filter hides. Three updates in two
    // scopes start two runs.
    for (const auto& update : updates_) pendingApply_.insert(update.Scope);
    gtk_widget_set_sensitive(GTK_WIDGET(updateAllBtn_), FALSE);
    gtk_button_set_label(updateAllBtn_, _("Updating..."));
    for (const Scope& scope : pendingApply_) {
        runInBackground(
            alive_, [ctrl, scope] { return ctrl->ApplyAllUpdates(Context::background(), scope); },
            [this, scope](Result<std::string> started) {
                // The controller reports the failure; without a run to wait for, the button comes back.
                if (started) return;
                pendingApply_.erase(scope);
                if (pendingApply_.empty()) restoreUpdateAll();
            });
    }
}

// Does not look at pendingApply_ itself: callers make sure it is empty first.
void LibraryPage::restoreUpdateAll() {
    gtk_button_set_label(updateAllBtn_, _("Update All"));
    bool anyShown = std::ranges::any_of(updateItems_, [this](const auto& entry) {
        return matchUpdate(state_->filter, std::get<UpdateEntry>(libraryRow(entry.second.get())).update);
    });
    gtk_widget_set_sensitive(GTK_WIDGET(updateAllBtn_), anyShown);
}

// The key is read again after the entry is erased, so it must not refer to the string stored in
// updateItems_.
void LibraryPage::removeUpdate(const std::string& key) {
    auto it = updateItems_.find(key);
    if (it == updateItems_.end()) return;
    guint position = 0;
    if (g_list_store_find(updatesStore_.get(), it->second.get(), &position)) {
        g_list_store_remove(updatesStore_.get(), position);
    }
    updateItems_.erase(it);
    // The update must leave updates_ too, or the next rebuildUpdates would bring its row back.
    std::erase_if(updates_, [&key](const UpdateInfo& update) { return updateKey(update) == key; });
    setBadge(static_cast<unsigned>(updates_.size()));
    filterUpdates();
}

}  // namespace store::ui
