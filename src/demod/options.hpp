#pragma once

// The daemon's command line.

#include <string>

#include "base/error.hpp"
#include "demod/faults.hpp"
#include "demod/generated.hpp"
#include "storeapi/records.hpp"

namespace store::demod {

struct DaemonOptions {
    Scope role{};  // "system" or "user"
    std::string stateDir{};
    std::string catalogue{};
    std::string imagesDir{};
    // Multiplies the time between an operation's steps; 0 runs them back to back.
    double speed = 1;
    // Told one line, the image server's address, once the bus names are owned.
    int readyFd = -1;
    // Where every method call is noted, one JSON line each; empty for nowhere.
    std::string callLog{};
    // At start, the staged image deployment becomes the booted one, as a restart would make it.
    bool bootStaged = false;
    FaultPlan faults{};
    // A share folder where the installed apps' desktop entries are kept; empty for none.
    std::string desktopEntries{};
    // Apps made up and added to the catalogue, and whether many are installed.
    Generation generation{};
};

// Parses the arguments; "--help" prints the options and ends the program.
Result<DaemonOptions> parseOptions(int argc, char** argv);

}  // namespace store::demod
