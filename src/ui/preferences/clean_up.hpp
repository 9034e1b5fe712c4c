#pragma once

// "Free Up Space": a confirmation that can also change how much Nix rollback
// history the daemons keep, then the clean-up of both daemons.

#include "ui/preferences/preferences.hpp"

namespace store::ui {

// Reads the user's history length, then asks.
void promptCleanUp(Preferences& owner);

}  // namespace store::ui
