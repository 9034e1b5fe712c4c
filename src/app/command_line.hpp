#pragma once

// What a command line asks for: a package page to open, a .flatpakref to
// install, or an answer the starting process gives by itself (help, version).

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

// What a start answers on its own, before it looks for a running instance:
// "--help" (or "-h", "-?") and "--version", the first of them that comes
// before a "--". {"store", "--scope=user", "--version"} is Version.
enum class LocalRequest { None, Help, Version };
LocalRequest localRequest(const std::vector<std::string>& args);

// What --help prints: the usage line for programName and every option, in
// the user's language.
std::string helpText(const std::string& programName);

// What --version prints: "marrowdale-store 1.2.0" and a newline.
std::string versionText(const std::string& programName);

}  // namespace store::app
