#pragma once

// One row of the library's list, as its list models hold it: a small GObject
// around a C++ value. An installed app and a pending update are records, and
// the list view makes their widgets when the row comes into sight; a row the
// page keeps a widget of its own for (a section's heading, a task, the clear
// button) lends that widget to the list while it is in sight. Main thread only.

#include <gtk/gtk.h>

#include <cstddef>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "base/gobject_ptr.hpp"
#include "storeapi/records.hpp"

namespace store::ui {

struct InstalledEntry {
    InstalledPackage package;
    std::string key;         // installedRowKey
    std::string filterText;  // made once, so a keystroke lower-cases nothing
    std::string sortName;    // the lower-cased display name
    std::string meta;        // the meta text with its duplicate note
    std::string iconURL;
    std::size_t delivered = 0;  // its place in the list as delivered: the last tie of the order
    bool operator==(const InstalledEntry&) const = default;
};

struct UpdateEntry {
    UpdateInfo update;
    std::string key;   // updateKey
    std::string name;  // updateDisplayName
    std::string iconURL;
    bool operator==(const UpdateEntry&) const = default;
};

struct KeptRow {
    GObjectPtr<GtkWidget> widget;
    std::string name;                 // what the row is read out as
    GtkListItem* boundTo = nullptr;  // the list row showing the widget, while one does
};

using LibraryRow = std::variant<InstalledEntry, UpdateEntry, KeptRow>;

// A new item holding row.
GObjectPtr<GObject> newLibraryItem(LibraryRow row);
// A row kept as widget, named name.
GObjectPtr<GObject> newKeptItem(GtkWidget* widget, std::string name);
// The row an item holds.
LibraryRow& libraryRow(gpointer item);
// Renames a kept row, also while it is in sight.
void renameKeptRow(gpointer item, const std::string& name);

// Items by row key.
using LibraryItems = std::map<std::string, GObjectPtr<GObject>>;
// The same keys with the very same items.
bool sameItems(const LibraryItems& a, const LibraryItems& b);
// Makes store hold items, in that order.
void replaceItems(GListStore* store, const std::vector<GObjectPtr<GObject>>& items);

}  // namespace store::ui
