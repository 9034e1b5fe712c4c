// The dialog's "Sources" page: one group per backend, one row per scope,
// each with its on/off switch and its subpage.

#include <glib/gi18n.h>

#include "base/gobject_ptr.hpp"
#include "base/signal.hpp"
#include "ui/preferences/preferences_dialog.hpp"
#include "ui/rules/backend_traits.hpp"
#include "ui/rules/text_rules.hpp"
#include "ui/widgets/builders.hpp"

namespace store::ui {

// Rebuilds the page from the groups in the shared state. Preferences::showBackends calls it for
// each report that arrives while the dialog is open, so rows and switches can be replaced while a
// write is still under way.
void PreferencesDialog::populateSources() {
    for (GtkWidget* group : sourceGroups_) adw_preferences_page_remove(srcPage_, ADW_PREFERENCES_GROUP(group));
    // The pointers have to go together with the widgets, or the next rebuild would remove the same
    // groups again.
    sourceGroups_.clear();
    for (const auto& group : state_->groups()) {
        GtkWidget* widget = adw_preferences_group_new();
        // Backend identifiers come from the daemons.
        gchar* title = g_markup_escape_text(backendDisplayName(group.backend).c_str(), -1);
        // The title is read as markup, hence the escaped copy; the rows below turn markup off
        // instead.
        adw_preferences_group_set_title(ADW_PREFERENCES_GROUP(widget), title);
        g_free(title);
        for (const auto& scope : group.scopes) {
            adw_preferences_group_add(ADW_PREFERENCES_GROUP(widget), buildSourceRow(group.backend, scope));
        }
        adw_preferences_page_add(srcPage_, ADW_PREFERENCES_GROUP(widget));
        sourceGroups_.push_back(widget);
    }
}

GtkWidget* PreferencesDialog::buildSourceRow(const Backend& backend, const Scope& scope) {
    BackendInfo info = state_->info(backend, scope);
    GtkWidget* row = adw_action_row_new();
    // Set before the title and subtitle, so that text with an ampersand or angle bracket is shown
    // as it is.
    adw_preferences_row_set_use_markup(ADW_PREFERENCES_ROW(row), FALSE);
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(row), scopeLabel(scope).c_str());
    if (!info.Version.empty()) adw_action_row_set_subtitle(ADW_ACTION_ROW(row), info.Version.c_str());
    gtk_list_box_row_set_activatable(GTK_LIST_BOX_ROW(row), TRUE);
    // Backend and scope are captured by value, because the references point into groups that the
    // next report replaces. The row opens its subpage whether the backend is available or not.
    connectSignal(row, "activated", [this, backend, scope](AdwActionRow*) { openSource(backend, scope); });

    if (info.Available) {
        GtkWidget* toggle = gtk_switch_new();
        // The host keeps what is disabled, so the switch shows the inverse. It is set before the
        // handler is connected, so filling it in writes nothing.
        gtk_switch_set_active(GTK_SWITCH(toggle), !host_.sourceSwitches().disabled(backend, scope));
        gtk_widget_set_valign(toggle, GTK_ALIGN_CENTER);
        gtk_widget_set_tooltip_text(toggle, _("Enable this source"));
        // The switch gets a name with backend and scope, since the visible row title gives the
        // scope alone.
        std::string name = factLine(backendDisplayName(backend), scopeLabel(scope));
        gtk_accessible_update_property(GTK_ACCESSIBLE(toggle), GTK_ACCESSIBLE_PROPERTY_LABEL, name.c_str(), -1);
        connectSignal(toggle, "notify::active", [this, backend, scope](GObject* object, GParamSpec*) {
            // True while setSourceEnabled puts a switch back; without this check the reversal
            // would be queued as a new write.
            if (updating_) return;
            setSourceEnabled(backend, scope, GTK_SWITCH(object), gtk_switch_get_active(GTK_SWITCH(object)));
        });
        adw_action_row_add_suffix(ADW_ACTION_ROW(row), toggle);
    } else {
        GtkWidget* label = textLabel(_("unavailable"), {.classes = {"dim-label", "caption"}, .xalign = 0.5});
        gtk_widget_set_valign(label, GTK_ALIGN_CENTER);
        adw_action_row_add_suffix(ADW_ACTION_ROW(row), label);
    }
    GtkWidget* arrow = gtk_image_new_from_icon_name("go-next-symbolic");
    gtk_widget_add_css_class(arrow, "dim-label");
    gtk_widget_set_valign(arrow, GTK_ALIGN_CENTER);
    adw_action_row_add_suffix(ADW_ACTION_ROW(row), arrow);
    return row;
}

void PreferencesDialog::setSourceEnabled(const Backend& backend, const Scope& scope, GtkSwitch* toggle, bool enabled) {
    auto ctrl = host_.controller();
    if (!ctrl) return;
    // The switch is put back only while the dialog, and the switch, are there.
    auto putBack = alive_.guard([this, toggle = GObjectWeak<GtkSwitch>(toggle), enabled] {
        auto shown = toggle.get();
        if (!shown) return;
        // Held to the end of this function, which covers the notify::active signal that set_active
        // emits before it returns.
        auto quiet = updating_.hold();
        gtk_switch_set_active(shown.get(), !enabled);
    });
    // What the window keeps is updated even when the dialog has closed meanwhile.
    PageHost& host = host_;
    state_->writes().run(
        host_.alive(),
        [ctrl, backend, scope, enabled] {
            // The change is applied to the document as just read, so the other entries in Disabled
            // are kept.
            return writeSettings(*ctrl, {scope}, [backend, enabled](DaemonSettings& settings) {
                settings.Sources.Disabled = withSourceEnabled(settings.Sources.Disabled, backend, enabled);
            });
        },
        [&host, backend, scope, enabled, putBack](std::vector<ScopeWrite> writes) mutable {
            // One scope was passed in, so there is exactly one result.
            const ScopeWrite& write = writes.front();
            // An unavailable daemon has no error but saved nothing, so it counts as a failure
            // here. Switching off (enabled false) stores true as the disabled state on success; on
            // failure the switch returns to on.
            if (!write.error && !write.unavailable) {
                host.sourceSwitches().set(backend, scope, !enabled);
                return;
            }
            std::string text = write.error ? write.error->text() : std::string(_("daemon unavailable"));
            host.toast(printfText(_("Could not update source: %s"), text.c_str()));
            putBack();
        });
}

}  // namespace store::ui
