// The app page's "Add-Ons" section: listed in the scope the app is installed
// in, so the add-ons of a system-wide app show as they are; for an app
// installed nowhere, in its backend's default scope.

#include <glib/gi18n.h>

#include "ui/widgets/addon_list.hpp"
#include "ui/app_page/app_page.hpp"
#include "ui/host/page_host.hpp"

namespace store::ui {

void AppPage::applyAddons(const Package& package) {
    auto ctrl = host_.controller();
    if (package.AddonCount <= 0 || package.AppID.empty() || !ctrl) return resetAddons();
    Scope scope = installedScope(pending_ ? *pending_ : SearchResult{package});
    std::string key = package.Backend + "|" + package.AppID + "|" + scope;
    if (key == addonsKey_) return;
    resetAddons();
    addonsKey_ = key;
    addons_ = std::make_unique<AddonList>(host_, package, scope);

    GtkWidget* title = gtk_label_new(_("Add-Ons"));
    gtk_widget_add_css_class(title, "title-4");
    gtk_label_set_xalign(GTK_LABEL(title), 0);
    gtk_box_append(addonsBox_, title);
    GtkWidget* list = gtk_list_box_new();
    gtk_list_box_set_selection_mode(GTK_LIST_BOX(list), GTK_SELECTION_NONE);
    gtk_widget_add_css_class(list, "boxed-list");
    gtk_box_append(addonsBox_, list);
    gtk_widget_set_visible(GTK_WIDGET(addonsBox_), TRUE);

    auto token = addonsList_.next();
    runInBackground(
        alive_,
        [ctrl, id = package.AppID, backend = package.Backend, scope] {
            return ctrl->ListAddons(Context::background(), id, backend, scope);
        },
        [this, token, list](Result<std::vector<AddonSummary>> got) {
            if (!addonsList_.isCurrent(token)) return;
            if (!got || got->empty()) return resetAddons();
            addons_->fill(GTK_LIST_BOX(list), *got);
        });
}

void AppPage::resetAddons() {
    addonsList_.forget();
    addonsKey_.clear();
    addons_.reset();
    while (GtkWidget* child = gtk_widget_get_first_child(GTK_WIDGET(addonsBox_))) gtk_box_remove(addonsBox_, child);
    gtk_widget_set_visible(GTK_WIDGET(addonsBox_), FALSE);
}

}  // namespace store::ui
