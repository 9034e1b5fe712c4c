#pragma once

// What a command line asks for: a package page to open, a .flatpakref to install.

#include <optional>
#include <string>
#include <vector>

#include "storeapi/records.hpp"

namespace store::app {

// The package named by --details= (with --backend= and --scope=).
struct Target {
    std::string appID;
    store::Backend backend;
    store::Scope scope;

    bool operator==(const Target&) const = default;
};

// The target of the arguments, when --details= names an application; later
// arguments override earlier ones.
std::optional<Target> parseTarget(const std::vector<std::string>& args);

// The first .flatpakref path or address among the arguments, or empty.
std::string parseFlatpakrefSource(const std::vector<std::string>& args);

}  // namespace store::app
