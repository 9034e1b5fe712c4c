/*
 * Looks up what the user interface needs to know about a package backend: its display name, its
 * install scopes, its settings and which extra pages it has. The backend's identifier is the key
 * for backendTraits, backendDisplayName and backendScopes alike, and the rows check that the three
 * agree on it. An identifier the table lacks still gets usable answers, so callers need no
 * separate check.
 */
#include <gtest/gtest.h>

#include "ui/rules/backend_traits.hpp"

namespace store::ui {
namespace {

using Scopes = std::vector<std::string>;

TEST(BackendTraits, EachBackendReadsFromTheOneTable) {
    struct Case {
        const char* backend;
        const char* displayName;
        // The order counts, since vectors compare element by element: a backend with both scopes
        // must list user before system.
        Scopes scopes;
        BackendSettings settings;
        bool packageSets;
        bool rollbackHistory;
        bool cataloguePages;
    };
    const Case cases[] = {
        {"flatpak", "Flatpak", {"user", "system"}, BackendSettings::None, false, false, true},
        {"nix", "Nix", {"user", "system"}, BackendSettings::NixPolicies, true, true, false},
        {"brew", "Homebrew", {"system"}, BackendSettings::BrewPolicies, false, false, false},
        {"appimage", "AppImage", {"user", "system"}, BackendSettings::GitHubToken, false, false, false},
        {"snap", "Snap", {"system"}, BackendSettings::None, false, false, false},
        {"apt", "apt", {"system"}, BackendSettings::None, false, false, false},
        {"pwa", "pwa", {"user"}, BackendSettings::None, false, false, false},
        {"distrobox", "distrobox", {"user"}, BackendSettings::None, false, false, false},
        // Unknown to the table: shown as it is, installed for the user.
        {"brand-new-backend", "brand-new-backend", {"user"}, BackendSettings::None, false, false, false},
        // Identifiers are matched exactly.
        {"Nix", "Nix", {"user"}, BackendSettings::None, false, false, false},
    };
    for (const auto& c : cases) {
        // Adds the backend to the message of a failing EXPECT, which would otherwise not tell the
        // row.
        SCOPED_TRACE(c.backend);
        const BackendTraits& traits = backendTraits(c.backend);
        EXPECT_EQ(backendDisplayName(c.backend), c.displayName);
        EXPECT_EQ(backendScopes(c.backend), c.scopes);
        EXPECT_EQ(traits.settings, c.settings);
        EXPECT_EQ(traits.packageSets, c.packageSets);
        EXPECT_EQ(traits.rollbackHistory, c.rollbackHistory);
        EXPECT_EQ(traits.cataloguePages, c.cataloguePages);
    }
}

}  // namespace
}  // namespace store::ui
