#pragma once

// The program's look: its style sheet and the icons it ships.

namespace store::ui {

// Loads the program's style sheet and its own icons for the default display;
// later calls do nothing.
void installStoreCSS();

}  // namespace store::ui
