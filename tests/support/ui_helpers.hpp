#pragma once

// Driving real widgets in tests: running the main loop until something
// holds, finding widgets in a tree, saving what they show.

#include <adwaita.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "support/run_main_until.hpp"
#include "ui/widgets/window_capture.hpp"

namespace store::testing {

// Runs the main loop until done() holds or the timeout passes.
inline bool runUntil(const std::function<bool()>& done,
                     std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
    return runMainUntil(done, timeout);
}

// The first widget below root (root included) that satisfies match, depth first.
inline GtkWidget* findWidget(GtkWidget* root, const std::function<bool(GtkWidget*)>& match) {
    if (match(root)) return root;
    for (GtkWidget* child = gtk_widget_get_first_child(root); child; child = gtk_widget_get_next_sibling(child)) {
        if (GtkWidget* found = findWidget(child, match)) return found;
    }
    return nullptr;
}

inline GtkWidget* findOfType(GtkWidget* root, GType type) {
    return findWidget(root, [type](GtkWidget* w) { return G_TYPE_CHECK_INSTANCE_TYPE(w, type); });
}

inline GtkWidget* findLabel(GtkWidget* root, const std::string& text) {
    return findWidget(root,
                      [&text](GtkWidget* w) { return GTK_IS_LABEL(w) && text == gtk_label_get_label(GTK_LABEL(w)); });
}

// Waits until the widget has been drawn, then saves it as name in the
// directory STORE_SCREENSHOTS names, for people to look at. False when it
// was not drawn in time or could not be saved.
inline bool saveCaptureWhenDrawn(GtkWidget* widget, const std::string& name) {
    bool drawn = false;
    ui::whenDrawn(widget, std::chrono::milliseconds(300), [&drawn] { drawn = true; });
    if (!runUntil([&] { return drawn; })) return false;
    const char* dir = std::getenv("STORE_SCREENSHOTS");
    if (dir == nullptr) return false;
    std::filesystem::create_directories(dir);
    return bool(ui::saveCapture(widget, std::filesystem::path(dir) / name));
}

}  // namespace store::testing
