#pragma once

// "Free Up Space": a confirmation that can also change how much Nix rollback
// history the daemons keep, then the clean-up of both daemons.

#include <memory>

#include "ui/host/page_host.hpp"
#include "ui/preferences/preferences_state.hpp"

namespace store::ui {

// Reads the user's history length, then asks; the clean-up goes on the
// preferences' write queue. Replies come back through host.alive().
void promptCleanUp(PageHost& host, std::shared_ptr<PreferencesState> state);

}  // namespace store::ui
