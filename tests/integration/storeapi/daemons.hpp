#pragma once

// The private system and session buses of this test program and the stand-in
// daemons on them. GIO keeps one shared connection per bus kind for the whole
// process, so both buses are started once, before any client exists, and
// serve every test.

#include <string>

#include "scripted_service.hpp"

namespace store::testing {

inline const std::string SystemName = "io.marrowdale.Store.System";
inline const std::string SystemPath = "/io/marrowdale/Store/System";
inline const std::string SystemOSPath = "/io/marrowdale/Store/System/OS";
inline const std::string SystemOSInterface = "io.marrowdale.Store.System.OS";
inline const std::string UserName = "io.marrowdale.Store.User";
inline const std::string UserPath = "/io/marrowdale/Store/User";

struct Daemons {
    // Owns the system daemon's name, with its store and OS image objects.
    ScriptedService& system;
    // Owns the user daemon's name on the session bus.
    ScriptedService& user;
    std::string sessionAddress;
    std::string systemAddress;
};

Daemons& daemons();

// Stops the system bus under the clients' feet.
void stopSystemBus();

}  // namespace store::testing
