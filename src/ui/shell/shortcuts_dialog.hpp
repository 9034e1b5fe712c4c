#pragma once

// The Keyboard Shortcuts window: every key the window answers, in groups.
// GTK 4.18 deprecates its own shortcuts window and libadwaita 1.7 has none,
// so this is a plain dialog of rows, each showing its keys as key caps.

#include <adwaita.h>

#include <vector>

namespace store::ui {

// Who answers a row's keys.
enum class KeysOf {
    Action,  // the application's accelerators for `action`
    Window,  // the window's own shortcut controller
    Widget,  // a widget by itself (the navigation view's Back)
};

struct ShortcutRow {
    const char* title;  // marked for translation, translated when shown
    // GTK accelerators, any one of which does it; none for a row that is
    // explained by its note alone.
    std::vector<const char*> accels;
    KeysOf keysOf;
    const char* action = nullptr;  // "app.quit", for KeysOf::Action
    const char* note = nullptr;    // marked for translation
};

struct ShortcutGroup {
    const char* title;  // marked for translation
    std::vector<ShortcutRow> rows;
};

// What the dialog lists; the window sets the actions' accelerators from it.
const std::vector<ShortcutGroup>& windowShortcuts();

// Presents the dialog over parent.
void presentShortcutsDialog(GtkWidget* parent);

}  // namespace store::ui
