// The library's pending updates: one row per update, "Update" per row and
// "Update All" per scope.

#include <glib/gi18n.h>

#include <algorithm>

#include "base/alive.hpp"
#include "base/signal.hpp"
#include "ui/fetch/icon_address.hpp"
#include "ui/library/library_page.hpp"
#include "ui/widgets/builders.hpp"

namespace store::ui {

namespace {

constexpr int UpdateIconSize = 48;
constexpr int UpdateIconTarget = 64;
constexpr int UpdateButtonWidth = 96;

GtkWidget* listBox() {
    GtkWidget* list = gtk_list_box_new();
    gtk_list_box_set_selection_mode(GTK_LIST_BOX(list), GTK_SELECTION_NONE);
    gtk_widget_add_css_class(list, "cards-list");
    return list;
}

}  // namespace

GtkWidget* LibraryPage::buildUpdatesSection() {
    updatesSection_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
    gtk_widget_set_visible(updatesSection_, FALSE);
    GtkWidget* header = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    updatesTitle_ = GTK_LABEL(textLabel(_("Pending Updates"), {.classes = {"heading"}, .wrap = true}));
    gtk_widget_set_hexpand(GTK_WIDGET(updatesTitle_), TRUE);
    gtk_box_append(GTK_BOX(header), GTK_WIDGET(updatesTitle_));
    updateAllBtn_ = GTK_BUTTON(gtk_button_new_with_label(_("Update All")));
    gtk_widget_add_css_class(GTK_WIDGET(updateAllBtn_), "suggested-action");
    gtk_widget_set_sensitive(GTK_WIDGET(updateAllBtn_), FALSE);
    connectSignal(updateAllBtn_, "clicked", alive_.guard([this](GtkButton*) { onUpdateAll(); }));
    gtk_box_append(GTK_BOX(header), GTK_WIDGET(updateAllBtn_));
    gtk_box_append(GTK_BOX(updatesSection_), header);
    updatesList_ = GTK_LIST_BOX(listBox());
    gtk_box_append(GTK_BOX(updatesSection_), GTK_WIDGET(updatesList_));
    return updatesSection_;
}

void LibraryPage::showUpdates(RequestTokens::Token tag, const std::vector<UpdateInfo>& updates) {
    if (tag != RequestTokens::None && !updateRequests_.isCurrent(tag)) return;
    updates_ = sortedUpdates(updates);
    setBadge(static_cast<unsigned>(updates_.size()));
    rebuildUpdates();
}

void LibraryPage::rebuildUpdates() {
    for (auto& [key, row] : updateRows_) gtk_list_box_remove(updatesList_, row.row);
    updateRows_.clear();
    auto byID = installedByID(installed_);
    for (const auto& update : updates_) {
        if (!updateRows_.contains(updateKey(update))) buildUpdateRow(byID, update);
    }
    filterUpdates();
}

void LibraryPage::filterUpdates() {
    std::size_t shown = 0;
    std::vector<std::pair<GtkWidget*, bool>> rows;
    rows.reserve(updateRows_.size());
    for (GtkWidget* row = gtk_widget_get_first_child(GTK_WIDGET(updatesList_)); row != nullptr;
         row = gtk_widget_get_next_sibling(row)) {
        auto it = updateRows_.find(gtk_widget_get_name(row));
        if (it == updateRows_.end()) continue;
        bool visible = matchUpdate(searchFilter_, it->second.update);
        rows.emplace_back(row, visible);
        shown += visible ? 1 : 0;
    }
    updatesReveal_->apply(rows);
    if (shown == 0) {
        gtk_widget_set_visible(updatesSection_, FALSE);
        gtk_widget_set_sensitive(GTK_WIDGET(updateAllBtn_), FALSE);
        refreshEmptyState();
        return;
    }
    refreshEmptyState();
    gtk_widget_set_visible(updatesSection_, TRUE);
    gtk_label_set_text(updatesTitle_, updatesTitle(shown, updateRows_.size(), !searchFilter_.empty()).c_str());
    gtk_widget_set_sensitive(GTK_WIDGET(updateAllBtn_), pendingApply_.empty());
}

void LibraryPage::refreshUpdateRows() {
    if (updateRows_.empty()) return;
    auto byID = installedByID(installed_);
    for (auto& [key, row] : updateRows_) {
        applyUpdateIcon(byID, row);
        gtk_label_set_text(row.name, updateDisplayName(byID, row.update).c_str());
    }
}

void LibraryPage::buildUpdateRow(const std::map<std::string, const InstalledPackage*>& byID,
                                 const UpdateInfo& update) {
    std::string key = updateKey(update);
    UpdateRow row{.update = update};
    std::string name = updateDisplayName(byID, update);

    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    setMargins(box, 12, 12, 8, 8);

    row.icon = GTK_IMAGE(gtk_image_new());
    gtk_image_set_pixel_size(row.icon, UpdateIconSize);
    gtk_widget_set_valign(GTK_WIDGET(row.icon), GTK_ALIGN_CENTER);
    gtk_widget_add_css_class(GTK_WIDGET(row.icon), "library-icon");
    applyUpdateIcon(byID, row);
    gtk_box_append(GTK_BOX(box), GTK_WIDGET(row.icon));

    GtkWidget* text = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    gtk_widget_set_hexpand(text, TRUE);
    gtk_widget_set_valign(text, GTK_ALIGN_CENTER);
    row.name = GTK_LABEL(textLabel(name, {.classes = {"heading"}, .ellipsize = true}));
    gtk_box_append(GTK_BOX(text), GTK_WIDGET(row.name));
    gtk_box_append(GTK_BOX(text),
                   textLabel(updateMetaText(update), {.classes = {"dim-label", "caption"}, .ellipsize = true}));
    gtk_box_append(GTK_BOX(box), text);

    GtkWidget* inner = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_widget_set_halign(inner, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(inner, GTK_ALIGN_CENTER);
    row.spinner = GTK_SPINNER(gtk_spinner_new());
    gtk_widget_set_visible(GTK_WIDGET(row.spinner), FALSE);
    gtk_box_append(GTK_BOX(inner), GTK_WIDGET(row.spinner));
    row.label = GTK_LABEL(gtk_label_new(C_("verb", "Update")));
    gtk_box_append(GTK_BOX(inner), GTK_WIDGET(row.label));
    row.button = GTK_BUTTON(gtk_button_new());
    gtk_button_set_child(row.button, inner);
    gtk_widget_set_valign(GTK_WIDGET(row.button), GTK_ALIGN_CENTER);
    gtk_widget_set_size_request(GTK_WIDGET(row.button), UpdateButtonWidth, -1);
    // Named as it reads, also while the spinner stands in for the text.
    gtk_accessible_update_property(GTK_ACCESSIBLE(row.button), GTK_ACCESSIBLE_PROPERTY_LABEL, C_("verb", "Update"), -1);
    connectSignal(row.button, "clicked", alive_.guard([this, key](GtkButton*) { onSingleUpdate(key); }));
    gtk_box_append(GTK_BOX(box), GTK_WIDGET(row.button));

    row.row = gtk_list_box_row_new();
    gtk_widget_set_name(row.row, key.c_str());
    gtk_list_box_row_set_activatable(GTK_LIST_BOX_ROW(row.row), FALSE);
    gtk_widget_add_css_class(row.row, "card");
    gtk_accessible_update_property(GTK_ACCESSIBLE(row.row), GTK_ACCESSIBLE_PROPERTY_LABEL, name.c_str(), -1);
    gtk_list_box_row_set_child(GTK_LIST_BOX_ROW(row.row), box);
    gtk_list_box_append(updatesList_, row.row);
    if (updating_.contains(key)) applyUpdatingState(row);
    updateRows_.emplace(std::move(key), row);
}

void LibraryPage::applyUpdateIcon(const std::map<std::string, const InstalledPackage*>& byID, UpdateRow& row) {
    std::string url;
    if (auto it = byID.find(row.update.PackageID); it != byID.end()) {
        url = PickURL(it->second->IconURLs, it->second->IconURL, UpdateIconTarget);
    }
    rowIcons_.apply(row.icon, url, FallbackAppIcon);
}

void LibraryPage::onSingleUpdate(const std::string& key) {
    auto ctrl = host_.controller();
    auto it = updateRows_.find(key);
    if (!ctrl || it == updateRows_.end() || updating_.contains(key)) return;
    updating_.insert(key);
    applyUpdatingState(it->second);
    const UpdateInfo& update = it->second.update;
    runInBackground(
        alive_,
        [ctrl, id = update.PackageID, backend = update.Backend, scope = update.Scope] {
            return ctrl->ApplyUpdate(Context::background(), id, backend, scope);
        },
        [this, key](Result<std::string> started) {
            // The controller reports a request that failed to start; the row can be tried again.
            if (started) return;
            updating_.erase(key);
            if (auto row = updateRows_.find(key); row != updateRows_.end()) resetUpdateButton(row->second);
        });
}

void LibraryPage::applyUpdatingState(UpdateRow& row) {
    gtk_widget_set_sensitive(GTK_WIDGET(row.button), FALSE);
    gtk_widget_set_visible(GTK_WIDGET(row.label), FALSE);
    gtk_widget_set_visible(GTK_WIDGET(row.spinner), TRUE);
    gtk_spinner_start(row.spinner);
}

void LibraryPage::resetUpdateButton(UpdateRow& row) {
    gtk_spinner_stop(row.spinner);
    gtk_widget_set_visible(GTK_WIDGET(row.spinner), FALSE);
    gtk_widget_set_visible(GTK_WIDGET(row.label), TRUE);
    gtk_widget_set_sensitive(GTK_WIDGET(row.button), TRUE);
}

void LibraryPage::onUpdateAll() {
    auto ctrl = host_.controller();
    if (!ctrl || updates_.empty()) return;
    pendingApply_.clear();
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

void LibraryPage::restoreUpdateAll() {
    gtk_button_set_label(updateAllBtn_, _("Update All"));
    bool anyShown = std::ranges::any_of(updateRows_, [this](const auto& entry) {
        return matchUpdate(searchFilter_, entry.second.update);
    });
    gtk_widget_set_sensitive(GTK_WIDGET(updateAllBtn_), anyShown);
}

void LibraryPage::removeUpdate(const std::string& key) {
    auto it = updateRows_.find(key);
    if (it == updateRows_.end()) return;
    gtk_list_box_remove(updatesList_, it->second.row);
    updateRows_.erase(it);
    std::erase_if(updates_, [&key](const UpdateInfo& update) { return updateKey(update) == key; });
    setBadge(static_cast<unsigned>(updates_.size()));
    filterUpdates();
}

}  // namespace store::ui
