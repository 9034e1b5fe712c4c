#include "ui/rules/scopes.hpp"

#include <map>

namespace store::ui {

const std::vector<std::string>& backendScopes(std::string_view backend) {
    static const std::map<std::string, std::vector<std::string>, std::less<>> table = {
        {"flatpak", {"user", "system"}},
        {"apt", {"system"}},
        {"dnf", {"system"}},
        {"brew", {"system"}},
        {"snap", {"system"}},
        {"nix", {"user", "system"}},
        {"distrobox", {"user"}},
        {"waydroid", {"system"}},
        {"wine", {"user"}},
        {"rpm-ostree", {"system"}},
        {"appimage", {"user", "system"}},
        {"quadlet", {"user", "system"}},
        {"pwa", {"user"}},
    };
    static const std::vector<std::string> userOnly = {"user"};
    auto found = table.find(backend);
    return found == table.end() ? userOnly : found->second;
}

int scopeOrder(std::string_view scope) {
    return scope == "system" ? 1 : 0;
}

}  // namespace store::ui
