/*
 * Answers every question about a backend from one constant table, with a shared fallback entry for
 * identifiers it doesn't hold. The name and scope helpers both go through backendTraits, so a new
 * backend needs only a table row. References returned stay valid for the program's run, since
 * table and fallback are static.
 */
#include "ui/rules/backend_traits.hpp"

#include <map>

namespace store::ui {

const BackendTraits& backendTraits(std::string_view backend) {
    // The transparent std::less<> lets find take a string_view without building a string.
    static const std::map<std::string, BackendTraits, std::less<>> table = {
        {"flatpak", {.displayName = "Flatpak", .scopes = {"user", "system"}, .cataloguePages = true}},
        {"apt", {.scopes = {"system"}}},
        {"dnf", {.scopes = {"system"}}},
        {"brew", {.displayName = "Homebrew", .scopes = {"system"}, .settings = BackendSettings::BrewPolicies}},
        {"snap", {.displayName = "Snap", .scopes = {"system"}}},
        {"nix",
         {.displayName = "Nix",
          .scopes = {"user", "system"},
          .settings = BackendSettings::NixPolicies,
          .packageSets = true,
          .rollbackHistory = true}},
        {"distrobox", {.scopes = {"user"}}},
        {"waydroid", {.scopes = {"system"}}},
        {"wine", {.scopes = {"user"}}},
        {"rpm-ostree", {.scopes = {"system"}}},
        {"appimage",
         {.displayName = "AppImage", .scopes = {"user", "system"}, .settings = BackendSettings::GitHubToken}},
        {"quadlet", {.scopes = {"user", "system"}}},
        {"pwa", {.scopes = {"user"}}},
    };
    static const BackendTraits unknown{.scopes = {"user"}};
    auto found = table.find(backend);
    return found == table.end() ? unknown : found->second;
}

std::string backendDisplayName(std::string_view backend) {
    // Known backends may lack a name too: "apt" has an entry but is shown as "apt".
    std::string_view name = backendTraits(backend).displayName;
    return std::string(name.empty() ? backend : name);
}

const std::vector<std::string>& backendScopes(std::string_view backend) {
    return backendTraits(backend).scopes;
}

}  // namespace store::ui
