#pragma once

// Dropping a .flatpakref on the window: a file from a file manager, or its
// address (a "flatpak+https" link) as text from a browser.

#include <gtk/gtk.h>

#include <functional>
#include <string>

namespace store::ui {

// The source a dropped value names, as the command line would give it, or
// empty: of a GdkFileList the first file that names one (by its path, or
// its address when it has no local path), of a string its first line that does.
std::string flatpakrefSourceOfDrop(const GValue* value);

// Lets files and text be dropped on widget; open runs with the source of a
// drop that names one, and any other drop is refused.
void acceptFlatpakrefDrops(GtkWidget* widget, std::function<void(const std::string& source)> open);

}  // namespace store::ui
