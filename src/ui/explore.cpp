#include "ui/explore.hpp"

#include <glib/gi18n.h>

namespace store::ui {

namespace {

// What the view shows until the categories arrive.
GtkWidget* loadingView() {
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
    gtk_widget_set_halign(box, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(box, GTK_ALIGN_CENTER);
    gtk_widget_set_margin_top(box, 48);
    GtkWidget* spinner = gtk_spinner_new();
    gtk_widget_set_size_request(spinner, 32, 32);
    gtk_spinner_start(GTK_SPINNER(spinner));
    gtk_box_append(GTK_BOX(box), spinner);
    GtkWidget* label = gtk_label_new(_("Loading categories…"));
    gtk_widget_add_css_class(label, "dim-label");
    gtk_box_append(GTK_BOX(box), label);
    return box;
}

}  // namespace

ExplorePage::ExplorePage(Window& window) : SearchPage(window, _("Search apps"), loadingView()) {}

}  // namespace store::ui
