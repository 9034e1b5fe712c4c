/*
 * Shows an app's add-ons as rows whose single button installs or removes, either in a caller's
 * list box or in a dialog built here. Filling the list enters the rows in rows_ by add-on ID; a
 * click disables the row's button and starts the operation in the background, and operation events
 * then find the same row by that ID. Building, clicking and events all draw the button through
 * applyState, which also records the installed state that the next click reads. The list does not
 * subscribe to events itself: its owner forwards them, as the dialog does with its hook.
 */
#include "ui/widgets/addon_list.hpp"

#include <glib/gi18n.h>

#include <memory>

#include "base/signal.hpp"
#include "ui/rules/addon_rules.hpp"
#include "ui/fetch/icon_address.hpp"
#include "ui/rules/install_rules.hpp"
#include "ui/widgets/icon_cache.hpp"
#include "ui/host/page_host.hpp"
#include "ui/widgets/builders.hpp"
#include "ui/widgets/status_stack.hpp"
#include "ui/rules/text_rules.hpp"

namespace store::ui {

namespace {

constexpr const char* AddonIcon = "application-x-addon-symbolic";

}  // namespace

AddonList::AddonList(PageHost& host, Package parent, Scope scope)
    : host_(host), parent_(std::move(parent)), scope_(std::move(scope)) {}

// Only appends: rows already in the box stay. A repeated ID takes over the entry in rows_, so
// events and button() reach the row built last.
void AddonList::fill(GtkListBox* list, const std::vector<AddonSummary>& addons) {
    for (const AddonSummary& addon : addons) gtk_list_box_append(list, buildRow(addon));
}

GtkWidget* AddonList::buildRow(const AddonSummary& addon) {
    GtkWidget* row = adw_action_row_new();
    // Names and summaries come from daemons: plain text.
    adw_preferences_row_set_use_markup(ADW_PREFERENCES_ROW(row), FALSE);
    // Set once markup is off, so a name such as "A & B" is not parsed as markup; the subtitle
    // follows the same switch.
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(row), addonRowTitle(addon).c_str());
    adw_action_row_set_subtitle(ADW_ACTION_ROW(row), addonRowSubtitle(addon).c_str());

    GtkWidget* icon = gtk_image_new();
    gtk_image_set_pixel_size(GTK_IMAGE(icon), 40);
    gtk_widget_set_valign(icon, GTK_ALIGN_CENTER);
    // The add-on's own icon comes first, then the parent app's; if both are empty, Apply gets an
    // empty address along with the fallback icon name.
    std::string url = PickURL(addon.IconURLs, addon.IconURL, 64);
    if (url.empty()) url = PickURL(parent_.IconURLs, parent_.IconURL, 64);
    host_.icons().Apply(GTK_IMAGE(icon), url, AddonIcon);
    adw_action_row_add_prefix(ADW_ACTION_ROW(row), icon);

    GtkWidget* button = gtk_button_new();
    gtk_widget_set_valign(button, GTK_ALIGN_CENTER);
    adw_action_row_add_suffix(ADW_ACTION_ROW(row), button);
    std::string id = addon.ID;
    // The ID is copied because addon is only borrowed for this call, while the click comes later.
    connectSignal(button, "clicked", alive_.guard([this, id](GtkButton*) { toggle(id); }));

    // The widget pointers are borrowed; the list box owns the row. The reference stays good
    // because a std::map does not move its entries.
    AddonRow& entry = rows_[addon.ID] = AddonRow{addon, row, GTK_BUTTON(button)};
    applyState(entry, addon.Installed, false, "");
    return row;
}

// label is read only while busy, so the other callers pass "". The installed value given with a
// busy state matters too: it is what the button returns to if the operation fails.
void AddonList::applyState(AddonRow& row, bool installed, bool busy, const std::string& label) {
    row.summary.Installed = installed;
    GtkWidget* button = GTK_WIDGET(row.btn);
    gtk_widget_set_sensitive(button, !busy);
    // All three classes go first, since a button switches between Install and Remove during its
    // life and would otherwise keep the old look.
    for (const char* css : {"flat", "suggested-action", "destructive-action"}) gtk_widget_remove_css_class(button, css);
    if (busy) {
        gtk_button_set_label(row.btn, label.c_str());
    } else if (installed) {
        gtk_button_set_label(row.btn, _("Remove"));
        gtk_widget_add_css_class(button, "destructive-action");
        gtk_widget_add_css_class(button, "flat");
    } else {
        gtk_button_set_label(row.btn, C_("verb", "Install"));
        gtk_widget_add_css_class(button, "suggested-action");
    }
}

void AddonList::toggle(const std::string& id) {
    auto found = rows_.find(id);
    auto ctrl = host_.controller();
    if (found == rows_.end() || !ctrl) return;
    bool wasInstalled = found->second.summary.Installed;
    // Disabled before the start is even requested, so a second click cannot start the operation
    // twice. After a successful start it stays disabled until onOperation brings the final event.
    applyState(found->second, wasInstalled, true, wasInstalled ? _("Removing...") : _("Installing..."));
    Backend backend = parent_.Backend;
    Scope scope = scope_;
    // The worker gets copies and never touches the list; rows_ is read again only in the reply.
    runInBackground(
        alive_,
        [ctrl, id, backend, scope, wasInstalled] {
            return wasInstalled ? ctrl->Uninstall(Context::background(), id, backend, scope)
                                : ctrl->Install(Context::background(), id, backend, scope);
        },
        [this, id, wasInstalled](Result<std::string> started) {
            // No event follows a start that failed (the controller shows why):
            // the button comes back.
            auto row = rows_.find(id);
            if (!started && row != rows_.end()) applyState(row->second, wasInstalled, false, "");
        });
}

// Progress stores the state from before the operation: an install at 40 shows "Installing 40%"
// with Installed false. If it then ends in a state other than "completed", the row goes back to
// "Install"; if it completes, Installed becomes true and the button reads "Remove". Other
// operation types leave the row alone while they run.
void AddonList::onOperation(const OperationView& op, bool done) {
    auto found = rows_.find(op.PackageID);
    if (found == rows_.end()) return;
    AddonRow& row = found->second;
    if (done) {
        if (op.State != "completed") return applyState(row, row.summary.Installed, false, "");
        if (op.Type == "install") applyState(row, true, false, "");
        if (op.Type == "uninstall") applyState(row, false, false, "");
        return;
    }
    // Translators: the progress in percent; "%%" is the percent sign.
    if (op.Type == "install") applyState(row, false, true, percentText(_("Installing %d%%"), op.Progress));
    // Translators: the progress in percent; "%%" is the percent sign.
    if (op.Type == "uninstall") applyState(row, true, true, percentText(_("Removing %d%%"), op.Progress));
}

GtkButton* AddonList::button(const std::string& id) const {
    auto found = rows_.find(id);
    return found == rows_.end() ? nullptr : found->second.btn;
}

namespace {

// What an open dialog keeps; the dialog owns it.
struct AddonsDialog {
    AddonsDialog(PageHost& host, const Scope& scope, const Package& parent, GtkWidget* content)
        : addons(host, parent, scope),
          status(content, {.loading = _("Loading add-ons..."),
                           .loadingIcon = "content-loading-symbolic",
                           .emptyIcon = AddonIcon,
                           .emptyTitle = _("No add-ons available"),
                           .errorTitle = _("Could not load add-ons")}) {}

    AddonList addons;
    StatusStack status;
    // Declared after addons and so destroyed before it: the hook's callback uses that list.
    OpHookHandle hook;
    Alive alive;
};

}  // namespace

// Without a controller no dialog opens. Otherwise it is presented at once in its loading state,
// and the reply of ListAddons switches it to the error, the empty page or the rows.
void openAddonsDialog(PageHost& host, const Scope& scope, const Package& parent) {
    auto ctrl = host.controller();
    if (!ctrl) return;

    GtkWidget* list = gtk_list_box_new();
    gtk_list_box_set_selection_mode(GTK_LIST_BOX(list), GTK_SELECTION_NONE);
    gtk_widget_add_css_class(list, "boxed-list");
    // Keeps a short list at the height of its rows instead of stretching the box down the whole
    // dialog.
    gtk_widget_set_valign(list, GTK_ALIGN_START);
    setMargins(list, 12);
    GtkWidget* scroller = gtk_scrolled_window_new();
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    gtk_widget_set_hexpand(scroller, TRUE);
    gtk_widget_set_vexpand(scroller, TRUE);
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scroller), list);

    auto* state = new AddonsDialog(host, scope, parent, scroller);
    gtk_widget_set_vexpand(state->status.widget(), TRUE);

    GtkWidget* toolbar = adw_toolbar_view_new();
    adw_toolbar_view_add_top_bar(ADW_TOOLBAR_VIEW(toolbar), adw_header_bar_new());
    adw_toolbar_view_set_content(ADW_TOOLBAR_VIEW(toolbar), state->status.widget());

    std::string name = parent.Name.empty() ? parent.ID : parent.Name;
    AdwDialog* dialog = adw_dialog_new();
    // Translators: %s is the app's name.
    adw_dialog_set_title(dialog, printfText(_("Add-Ons for %s"), name.c_str()).c_str());
    adw_dialog_set_content_width(dialog, 520);
    adw_dialog_set_content_height(dialog, 640);
    adw_dialog_set_child(dialog, toolbar);
    // From here the dialog owns state and deletes it when it is finalized; the raw pointers
    // captured below rely on that.
    g_object_set_data_full(G_OBJECT(dialog), "store-addons", state,
                           [](gpointer data) { delete static_cast<AddonsDialog*>(data); });

    // Events that arrive before the rows exist find no entry in rows_ and are ignored.
    state->hook = host.registerOpHook([state](const OperationView& op, bool done) { state->addons.onOperation(op, done); });
    // Closing ends the subscription at once, as the dialog object may outlive its closing while
    // something still holds a reference.
    connectSignal(dialog, "closed", [state](AdwDialog*) { state->hook.reset(); });
    adw_dialog_present(dialog, GTK_WIDGET(host.gtkWindow()));

    // Copied out of parent, a reference that need not last until the worker runs.
    std::string appID = parent.AppID.empty() ? parent.ID : parent.AppID;
    Backend backend = parent.Backend;
    runInBackground(
        state->alive, [ctrl, appID, backend, scope] { return ctrl->ListAddons(Context::background(), appID, backend, scope); },
        [state, list](Result<std::vector<AddonSummary>> got) {
            if (!got) return state->status.showError(got.error().text());
            if (got->empty()) return state->status.showEmpty();
            state->addons.fill(GTK_LIST_BOX(list), *got);
            state->status.showContent();
        });
}

}  // namespace store::ui
