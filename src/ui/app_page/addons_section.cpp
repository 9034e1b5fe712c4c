/*
 * Shows a package's add-ons as a titled list that stays hidden when there is nothing to list.
 * Showing a package builds the widgets at once and fetches the add-ons in the background; the
 * reply fills the rows or, on failure or an empty list, takes the section down again. A key made
 * of backend, app ID and scope tells whether the list on display already fits.
 */
#include "ui/app_page/addons_section.hpp"

#include <glib/gi18n.h>

#include "ui/host/page_host.hpp"
#include "ui/widgets/addon_list.hpp"
#include "ui/widgets/builders.hpp"

namespace store::ui {

AddonsSection::AddonsSection(PageHost& host) : host_(host), box_(GTK_BOX(gtk_box_new(GTK_ORIENTATION_VERTICAL, 8))) {
    gtk_widget_set_visible(GTK_WIDGET(box_), FALSE);
}

AddonsSection::~AddonsSection() = default;

void AddonsSection::show(const Package& package, const Scope& scope) {
    auto ctrl = host_.controller();
    if (package.AddonCount <= 0 || package.AppID.empty() || !ctrl) return reset();
    std::string key = package.Backend + "|" + package.AppID + "|" + scope;
    if (key == key_) return;
    // Must come before the key is stored, since reset() clears it.
    reset();
    key_ = key;
    list_ = std::make_unique<AddonList>(host_, package, scope);

    gtk_box_append(box_, textLabel(_("Add-Ons"), {.classes = {"title-4"}}));
    GtkWidget* rows = gtk_list_box_new();
    gtk_list_box_set_selection_mode(GTK_LIST_BOX(rows), GTK_SELECTION_NONE);
    gtk_widget_add_css_class(rows, "boxed-list");
    gtk_box_append(box_, rows);
    gtk_widget_set_visible(GTK_WIDGET(box_), TRUE);

    auto token = listing_.next();
    runInBackground(
        alive_,
        [ctrl, id = package.AppID, backend = package.Backend, scope] {
            return ctrl->ListAddons(Context::background(), id, backend, scope);
        },
        [this, token, rows](Result<std::vector<AddonSummary>> got) {
            // reset() takes the rows out of the box and drops list_, so an outdated reply has to
            // be turned away before it touches either.
            if (!listing_.isCurrent(token)) return;
            // This also clears the key, so the next show() of the same package asks again.
            if (!got || got->empty()) return reset();
            list_->fill(GTK_LIST_BOX(rows), *got);
        });
}

void AddonsSection::reload(const Package& package, const Scope& scope) {
    // Without a key the comparison in show() cannot match, which forces a new listing for the same
    // package.
    key_.clear();
    show(package, scope);
}

void AddonsSection::follow(const OperationView& op, bool done) {
    if (list_) list_->onOperation(op, done);
}

void AddonsSection::reset() {
    listing_.forget();
    key_.clear();
    list_.reset();
    removeChildren(box_);
    gtk_widget_set_visible(GTK_WIDGET(box_), FALSE);
}

}  // namespace store::ui
