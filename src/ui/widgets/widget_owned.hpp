#pragma once

// A C++ object that lives exactly as long as a widget: a dialog's or a
// subpage's state, dropped when GTK finalizes the widget it belongs to.

#include <gtk/gtk.h>

#include <memory>

namespace store::ui {

template <class T>
T* ownByWidget(GtkWidget* widget, std::unique_ptr<T> object) {
    T* raw = object.release();
    g_object_set_data_full(G_OBJECT(widget), "store-owned-state", raw, [](gpointer data) { delete static_cast<T*>(data); });
    return raw;
}

}  // namespace store::ui
