// The floor the store's start is measured against: a libadwaita application
// with one window holding a header bar, marking when it is mapped the way the
// store does.

#include <adwaita.h>

#include "base/startup_marks.hpp"

namespace {

void activate(AdwApplication* app) {
    GtkWidget* window = adw_application_window_new(GTK_APPLICATION(app));
    gtk_window_set_title(GTK_WINDOW(window), "Bare");
    gtk_window_set_default_size(GTK_WINDOW(window), 1100, 760);
    GtkWidget* view = adw_toolbar_view_new();
    adw_toolbar_view_add_top_bar(ADW_TOOLBAR_VIEW(view), adw_header_bar_new());
    adw_application_window_set_content(ADW_APPLICATION_WINDOW(window), view);
    g_signal_connect(window, "map", G_CALLBACK(+[](GtkWidget*) { store::markStartup("mapped"); }), nullptr);
    gtk_window_present(GTK_WINDOW(window));
}

}  // namespace

int main(int argc, char** argv) {
    AdwApplication* app = adw_application_new("io.marrowdale.BareWindow", G_APPLICATION_NON_UNIQUE);
    g_signal_connect(app, "activate", G_CALLBACK(activate), nullptr);
    int status = g_application_run(G_APPLICATION(app), argc, argv);
    g_object_unref(app);
    return status;
}
