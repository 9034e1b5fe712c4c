#pragma once

// What the store knows of each backend by its identifier, in one table: the
// name it is shown by, the scopes it installs into, and which of its
// peculiarities the pages deal with.
//
//   const BackendTraits& nix = backendTraits("nix");
//   nix.displayName      // "Nix"
//   nix.scopes           // {"user", "system"}: the first is the default
//   nix.settings         // BackendSettings::NixPolicies
//   nix.packageSets      // true: "python3Packages.requests" is shown as "python3-requests"
//
// A backend the table does not know is shown by its identifier, installs for
// the user and has nothing special: backendDisplayName("distrobox") gives
// "distrobox", backendScopes("brand-new") gives {"user"}.

#include <string>
#include <string_view>
#include <vector>

namespace store::ui {

// The "Settings" section of a backend's subpage.
enum class BackendSettings {
    None,
    NixPolicies,   // unfree, broken and insecure packages
    BrewPolicies,  // auto-update, analytics and clean-up switches
    GitHubToken,   // the token for reading releases from GitHub
};

struct BackendTraits {
    std::string_view displayName{};     // a product name: not translated; empty for an unknown backend
    std::vector<std::string> scopes{};  // in order of preference; never empty
    BackendSettings settings = BackendSettings::None;
    bool packageSets = false;      // IDs are attribute paths into package sets
    bool rollbackHistory = false;  // keeps previous generations that a clean-up may remove
    bool cataloguePages = false;   // its apps from the catalogue remote have a catalogue page
};

const BackendTraits& backendTraits(std::string_view backend);

// The traits' name, or the identifier itself for a backend without one.
std::string backendDisplayName(std::string_view backend);
// The traits' scopes; the first is the backend's default scope.
const std::vector<std::string>& backendScopes(std::string_view backend);

}  // namespace store::ui
