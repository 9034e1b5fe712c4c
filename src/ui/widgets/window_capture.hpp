#pragma once

// Pictures of the running window, for people checking the UI on a headless
// machine (make run without a display) and for the UI tests.

#include <gtk/gtk.h>

#include <chrono>
#include <functional>
#include <string>

#include "base/error.hpp"

namespace store::ui {

// Renders what the widget shows now and writes it as a PNG file.
Status saveCapture(GtkWidget* widget, const std::string& path);

// Calls done on the main loop once the widget has been painted and then
// settle has passed, so content that arrives right after mapping is in.
void whenDrawn(GtkWidget* widget, std::chrono::milliseconds settle, std::function<void()> done);

}  // namespace store::ui
