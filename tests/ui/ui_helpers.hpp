#pragma once

// Driving real widgets in tests: running the main loop until something
// holds, and finding widgets in a tree.

#include <adwaita.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "ui/screenshot.hpp"

namespace store::testing {

// Iterates the default main context until done() holds or the timeout passes.
inline bool runUntil(const std::function<bool()>& done,
                     std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
    auto until = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        g_main_context_iteration(nullptr, FALSE);
        g_usleep(1000);
    }
    return true;
}

// Lets pending idle work (posted presenter calls) run.
inline void drainMainLoop() {
    for (int i = 0; i < 50; ++i) {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        g_usleep(1000);
    }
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
inline bool saveScreenshotWhenDrawn(GtkWidget* widget, const std::string& name) {
    bool drawn = false;
    ui::whenDrawn(widget, std::chrono::milliseconds(300), [&drawn] { drawn = true; });
    if (!runUntil([&] { return drawn; })) return false;
    const char* dir = std::getenv("STORE_SCREENSHOTS");
    if (dir == nullptr) return false;
    std::filesystem::create_directories(dir);
    return bool(ui::saveScreenshot(widget, std::filesystem::path(dir) / name));
}

}  // namespace store::testing
