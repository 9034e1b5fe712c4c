/*
 * On KDE, swaps a header bar's built-in end buttons for hand-made ones; on other desktops it
 * leaves the bar alone. Each button is tied to a small function that receives the window itself,
 * so a click goes straight to GTK's window calls.
 */
#include "headerkit/windowfix.hpp"

#include <glib/gi18n.h>

#include "headerkit/de.hpp"

namespace store::headerkit {

namespace {

void closeWindow(GtkWindow* window) {
    gtk_window_close(window);
}

void toggleMaximized(GtkWindow* window) {
    // Asked anew on every click, so a window maximized by other means is still restored.
    if (gtk_window_is_maximized(window)) {
        gtk_window_unmaximize(window);
    } else {
        gtk_window_maximize(window);
    }
}

void minimizeWindow(GtkWindow* window) {
    gtk_window_minimize(window);
}

void packWindowButton(AdwHeaderBar* bar, AdwApplicationWindow* window, const char* icon, const char* tooltip,
                      void (*action)(GtkWindow*)) {
    GtkWidget* button = gtk_button_new_from_icon_name(icon);
    gtk_widget_add_css_class(button, "flat");
    gtk_widget_set_tooltip_text(button, tooltip);
    gtk_accessible_update_property(GTK_ACCESSIBLE(button), GTK_ACCESSIBLE_PROPERTY_LABEL, tooltip, -1);
    // Tied to the window's lifetime: no reference cycle through the window's
    // own children, and no call after the window is gone.
    g_signal_connect_object(button, "clicked", G_CALLBACK(action), window, G_CONNECT_SWAPPED);
    adw_header_bar_pack_end(bar, button);
}

}  // namespace

void PatchHeaderBar(AdwHeaderBar* bar, AdwApplicationWindow* window) {
    if (!IsKDE()) return;
    adw_header_bar_set_show_end_title_buttons(bar, FALSE);
    // Each later button lands left of the earlier ones, so the row reads minimize, maximize,
    // close.
    packWindowButton(bar, window, "window-close-symbolic", _("Close"), closeWindow);
    packWindowButton(bar, window, "window-maximize-symbolic", _("Maximize"), toggleMaximized);
    packWindowButton(bar, window, "window-minimize-symbolic", _("Minimize"), minimizeWindow);
}

}  // namespace store::headerkit
