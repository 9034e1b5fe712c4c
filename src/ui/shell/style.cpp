#include "ui/shell/style.hpp"

#include <gtk/gtk.h>
extern "C" {
#include "store-resources.h"
}

namespace store::ui {

void installStoreCSS() {
    GdkDisplay* display = gdk_display_get_default();
    static bool installed = false;
    if (display == nullptr || installed) return;
    installed = true;
    store_resources_register_resource();
    // Icons the current Adwaita theme no longer has; a theme that has them wins.
    gtk_icon_theme_add_resource_path(gtk_icon_theme_get_for_display(display), "/io/marrowdale/Store/icons");
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_resource(provider, "/io/marrowdale/Store/style.css");
    gtk_style_context_add_provider_for_display(display, GTK_STYLE_PROVIDER(provider),
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);
}

}  // namespace store::ui
