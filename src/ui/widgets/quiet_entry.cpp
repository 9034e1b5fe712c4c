#include "ui/widgets/quiet_entry.hpp"

#include <memory>

#include "base/signal.hpp"

namespace store::ui {

namespace {

using Then = void (*)(GtkWidget* widget, GtkWidget* parent);

// Runs then with widget and its parent once widget has one.
void whenParented(GtkWidget* widget, Then then) {
    if (GtkWidget* parent = gtk_widget_get_parent(widget)) return then(widget, parent);
    auto handler = std::make_shared<gulong>(0);
    *handler = connectSignal(widget, "notify::parent", [handler, then](GtkWidget* self, GParamSpec*) {
        GtkWidget* parent = gtk_widget_get_parent(self);
        if (parent == nullptr) return;
        // Disconnecting frees this handler: what runs after it is copied first.
        Then run = then;
        g_signal_handler_disconnect(self, *handler);
        run(self, parent);
    });
}

}  // namespace

void enterQuietly(GtkWidget* child) {
    whenParented(child, [](GtkWidget*, GtkWidget* row) {
        gtk_widget_set_visible(row, FALSE);
        whenParented(row, [](GtkWidget* row, GtkWidget*) {
            // Asking for a style computes it: a hidden part's marks are not
            // handed on, and once styled it has none left when shown.
            GdkRGBA color;
            gtk_widget_get_color(row, &color);
            gtk_widget_set_visible(row, TRUE);
        });
    });
}

}  // namespace store::ui
