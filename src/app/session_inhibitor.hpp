#pragma once

// Holds off suspend and logout through the session manager
// (org.gnome.SessionManager on the session bus) without waiting for it: GTK's
// own inhibit blocks the main thread until the manager answers, and a hung
// manager would freeze the window with it.
//
//   SessionInhibitor inhibitor(connection, "io.marrowdale.Store");
//   inhibitor.hold("Installing software");  // asks, answers come later
//   inhibitor.hold("");                      // lets go
//
// A new reason is in place before the old one is lifted, so suspend never
// slips in between; a hold superseded before its answer came is lifted as
// soon as it does. Main thread only.

#include <gio/gio.h>

#include <cstdint>
#include <string>

#include "base/alive.hpp"
#include "base/gobject_ptr.hpp"

namespace store::app {

class SessionInhibitor {
public:
    // connection may be null (no session bus): then nothing is held.
    SessionInhibitor(GDBusConnection* connection, std::string appID);
    SessionInhibitor(const SessionInhibitor&) = delete;
    SessionInhibitor& operator=(const SessionInhibitor&) = delete;

    // Holds for reason, or lets go when it is empty.
    void hold(const std::string& reason);
    // Lets go and sends what is queued, for a program about to end.
    void letGo();

private:
    void inhibit(const std::string& reason);
    void uninhibit(std::uint32_t cookie);

    GObjectPtr<GDBusConnection> connection_;
    std::string appID_;
    std::string reason_;
    std::uint32_t cookie_ = 0;
    // Counts holds asked for, so an answer knows whether it is still wanted.
    std::uint64_t asked_ = 0;
    Alive alive_;
};

}  // namespace store::app
