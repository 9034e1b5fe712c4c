#pragma once

// Making applications installed through Nix and Homebrew visible to the
// desktop-entry lookups by adding their share directories to XDG_DATA_DIRS.

#include <string>
#include <vector>

namespace store::app {

// The candidate share directories, in order.
std::vector<std::string> backendShareDirs();

// Prepends every candidate that holds an "applications" directory and is not
// listed yet to XDG_DATA_DIRS; leaves the variable alone when none qualifies.
void addBackendDataDirs();

}  // namespace store::app
