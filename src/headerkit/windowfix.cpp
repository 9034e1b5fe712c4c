#include "headerkit/windowfix.hpp"

#include <glib/gi18n.h>

#include "headerkit/de.hpp"

namespace store::headerkit {

namespace {

void packControl(AdwHeaderBar* header, const char* icon, const char* tooltip, GCallback onClick,
                 AdwApplicationWindow* window) {
    GtkWidget* button = gtk_button_new_from_icon_name(icon);
    gtk_widget_add_css_class(button, "flat");
    gtk_widget_set_tooltip_text(button, tooltip);
    gtk_accessible_update_property(GTK_ACCESSIBLE(button), GTK_ACCESSIBLE_PROPERTY_LABEL, tooltip, -1);
    g_signal_connect_object(button, "clicked", onClick, window, G_CONNECT_SWAPPED);
    adw_header_bar_pack_end(header, button);
}

void toggleMaximized(GtkWindow* window) {
    if (gtk_window_is_maximized(window)) {
        gtk_window_unmaximize(window);
    } else {
        gtk_window_maximize(window);
    }
}

}  // namespace

void PatchHeaderBar(AdwHeaderBar* header, AdwApplicationWindow* window) {
    if (!IsKDE()) return;
    adw_header_bar_set_show_end_title_buttons(header, FALSE);
    packControl(header, "window-close-symbolic", _("Close"), G_CALLBACK(gtk_window_close), window);
    packControl(header, "window-maximize-symbolic", _("Maximize"), G_CALLBACK(toggleMaximized), window);
    packControl(header, "window-minimize-symbolic", _("Minimize"), G_CALLBACK(gtk_window_minimize), window);
}

}  // namespace store::headerkit
