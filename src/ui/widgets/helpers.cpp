/*
 * Combines ready-made buttons and the uninstall question with application-wide styling and small
 * lookups on the system. installStoreCSS loads the bundled icons and stylesheet for the display,
 * and its flag is the only state kept between calls. Web addresses, the donation button's
 * included, go out through launchURL, which filters them first. Other functions find the desktop
 * entry for a search result, look for a tool that can raise privileges, empty containers and move
 * the navigation view to a page.
 */
#include "ui/widgets/helpers.hpp"

#include <gio/gdesktopappinfo.h>
#include <glib/gi18n.h>

#include "base/signal.hpp"
#include "ui/rules/app_page_rules.hpp"
#include "ui/rules/text_rules.hpp"
extern "C" {
#include "store-resources.h"
}

namespace store::ui {

GtkWidget* flatIconButton(const char* icon, const std::string& tooltip) {
    GtkWidget* button = gtk_button_new_from_icon_name(icon);
    gtk_widget_add_css_class(button, "flat");
    gtk_widget_set_valign(button, GTK_ALIGN_CENTER);
    gtk_widget_set_tooltip_text(button, tooltip.c_str());
    // An icon alone gives a screen reader nothing to say, so the tooltip text doubles as the name;
    // -1 ends the argument list.
    gtk_accessible_update_property(GTK_ACCESSIBLE(button), GTK_ACCESSIBLE_PROPERTY_LABEL, tooltip.c_str(), -1);
    return button;
}

void installStoreCSS() {
    GdkDisplay* display = gdk_display_get_default();
    static bool installed = false;
    // The flag is set only once a display exists, so a call made too early does nothing and a
    // later one can still do the work.
    if (display == nullptr || installed) return;
    installed = true;
    // Has to come before the icon path and the stylesheet, as both are read out of this resource.
    store_resources_register_resource();
    // Icons the current Adwaita theme no longer has; a theme that has them wins.
    gtk_icon_theme_add_resource_path(gtk_icon_theme_get_for_display(display), "/io/marrowdale/Store/icons");
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_resource(provider, "/io/marrowdale/Store/style.css");
    gtk_style_context_add_provider_for_display(display, GTK_STYLE_PROVIDER(provider),
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    // The display keeps its own reference to the provider, so this one can go.
    g_object_unref(provider);
}

GtkWidget* donationButton(GtkWindow* window, const std::string& address) {
    GtkWidget* button = flatIconButton("emblem-favorite-symbolic", _("Support This Application"));
    gtk_widget_add_css_class(button, "circular");
    gtk_widget_add_css_class(button, "suggested-action");
    // The click does nothing for an address that isWebAddress refuses.
    connectSignal(button, "clicked", [window, address](GtkButton*) { launchURL(window, address); });
    return button;
}

GtkWidget* addonButton(int count, std::function<void()> onClick) {
    gchar* tooltip = g_strdup_printf(_("Manage Add-Ons (%d)"), count);
    GtkWidget* button = flatIconButton("application-x-addon-symbolic", tooltip);
    g_free(tooltip);
    // An empty callback would throw when called, so the button is disabled instead of connected.
    if (onClick) {
        connectSignal(button, "clicked", [onClick = std::move(onClick)](GtkButton*) { onClick(); });
    } else {
        gtk_widget_set_sensitive(button, FALSE);
    }
    return button;
}

void confirmUninstall(GtkWidget* parent, const std::string& name, int addonCount, std::function<void()> confirm) {
    std::string heading = formatWith(_("Uninstall %s?"), name);
    std::string body;
    // The count is passed twice, once to choose the plural form and once to fill in the number: 2
    // gives "Its 2 add-ons will be removed as well." At 0 the body stays empty.
    if (addonCount > 0) {
        gchar* text = g_strdup_printf(
            ngettext("Its %d add-on will be removed as well.", "Its %d add-ons will be removed as well.", addonCount),
            addonCount);
        body = text;
        g_free(text);
    }
    AdwDialog* dialog = adw_alert_dialog_new(heading.c_str(), body.c_str());
    AdwAlertDialog* alert = ADW_ALERT_DIALOG(dialog);
    adw_alert_dialog_add_response(alert, "cancel", _("Cancel"));
    adw_alert_dialog_add_response(alert, "uninstall", _("Uninstall"));
    adw_alert_dialog_set_response_appearance(alert, "uninstall", ADW_RESPONSE_DESTRUCTIVE);
    // Enter and Escape both lead to "cancel", so removing takes a deliberate choice.
    adw_alert_dialog_set_default_response(alert, "cancel");
    adw_alert_dialog_set_close_response(alert, "cancel");
    connectSignal(dialog, "response", [confirm = std::move(confirm)](AdwAlertDialog*, const char* response) {
        // Compared as a string_view because == on two C strings would compare their addresses.
        // confirm must not be empty, as it is called unchecked.
        if (std::string_view(response) == "uninstall") confirm();
    });
    adw_dialog_present(dialog, parent);
}

void launchURL(GtkWindow* window, const std::string& address) {
    // Other addresses are dropped without a message.
    if (!isWebAddress(address)) return;
    GtkUriLauncher* launcher = gtk_uri_launcher_new(address.c_str());
    // The launch is asynchronous and keeps the launcher alive until it ends, so the unref below is
    // fine. With no callback given, a failure goes unreported.
    gtk_uri_launcher_launch(launcher, window, nullptr, nullptr, nullptr);
    g_object_unref(launcher);
}

GObjectPtr<GAppInfo> desktopAppInfo(const SearchResult& result) {
    // Candidates are tried in this order and the first installed entry wins. With an empty AppID
    // and the ID "org.example.Paint", the first lookup is "org.example.Paint.desktop"; Name is
    // tried only if that finds nothing.
    for (const std::string* candidate : {&result.AppID, &result.ID, &result.Name}) {
        if (candidate->empty()) continue;
        std::string id = *candidate + ".desktop";
        if (GDesktopAppInfo* found = g_desktop_app_info_new(id.c_str())) {
            // adopt takes over the new reference, so the caller's pointer releases it.
            return GObjectPtr<GAppInfo>::adopt(G_APP_INFO(found));
        }
    }
    return {};
}

bool canEscalate() {
    // Either tool on the PATH is enough. This tells only that one is present, not that the user
    // would be authorised.
    for (const char* tool : {"pkexec", "run0"}) {
        gchar* path = g_find_program_in_path(tool);
        bool exists = path != nullptr;
        g_free(path);
        if (exists) return true;
    }
    return false;
}

// Rows move up after each removal, so index 0 is asked for until it is empty; counting upwards
// would skip every other row.
void clearListBox(GtkListBox* list) {
    while (GtkListBoxRow* row = gtk_list_box_get_row_at_index(list, 0)) gtk_list_box_remove(list, GTK_WIDGET(row));
}

void clearFlowBox(GtkFlowBox* flow) {
    // The flow box wraps its children in GtkFlowBoxChild, and it is the wrapper that is removed.
    while (GtkFlowBoxChild* child = gtk_flow_box_get_child_at_index(flow, 0)) {
        gtk_flow_box_remove(flow, GTK_WIDGET(child));
    }
}

void pushOrReturn(AdwNavigationView* nav, AdwNavigationPage* page) {
    GListModel* stack = adw_navigation_view_get_navigation_stack(nav);
    bool onStack = false;
    for (guint i = 0, n = g_list_model_get_n_items(stack); i < n && !onStack; ++i) {
        GObject* item = G_OBJECT(g_list_model_get_item(stack, i));
        onStack = item == G_OBJECT(page);
        g_object_unref(item);
    }
    g_object_unref(stack);
    // Popping to a page drops those above it, so going back to an earlier page does not lengthen
    // the history.
    if (onStack) {
        adw_navigation_view_pop_to_page(nav, page);
    } else {
        adw_navigation_view_push(nav, page);
    }
}

}  // namespace store::ui
