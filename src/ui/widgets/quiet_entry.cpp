#include "ui/widgets/quiet_entry.hpp"

namespace store::ui {

namespace {

using Then = void (*)(GtkWidget* widget, GtkWidget* parent);

struct Waiting {
    gulong handler = 0;
    Then then = nullptr;
};

// Runs then with widget's parent once widget has one.
void whenParented(GtkWidget* widget, Then then) {
    if (GtkWidget* parent = gtk_widget_get_parent(widget)) return then(widget, parent);
    auto* waiting = new Waiting{.then = then};
    waiting->handler = g_signal_connect_data(
        widget, "notify::parent", G_CALLBACK(+[](GtkWidget* self, GParamSpec*, gpointer data) {
            GtkWidget* parent = gtk_widget_get_parent(self);
            if (parent == nullptr) return;
            auto* waiting = static_cast<Waiting*>(data);
            Then then = waiting->then;
            // Frees waiting: nothing of it is read after this.
            g_signal_handler_disconnect(self, waiting->handler);
            then(self, parent);
        }),
        waiting, [](gpointer data, GClosure*) { delete static_cast<Waiting*>(data); }, GConnectFlags(0));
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
