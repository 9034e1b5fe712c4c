#pragma once

// The login manager (systemd-logind) on the system bus, for the one thing the
// store asks of it: restarting the machine after an image update.

#include <gio/gio.h>

#include <memory>

#include "base/context.hpp"
#include "base/error.hpp"
#include "base/gobject_ptr.hpp"

namespace store {

class LoginManagerClient {
public:
    explicit LoginManagerClient(GObjectPtr<GDBusConnection> bus) : bus_(std::move(bus)) {}

    // Calls org.freedesktop.login1.Manager.Reboot(true); on success the
    // machine goes down. Blocks until the login manager answers, which
    // includes any authorisation prompt it shows, so it waits as long as ctx
    // lets it: call it off the main thread. Fails with the login manager's
    // own message, or the transport's or the context's error.
    Status Reboot(const Context& ctx);

private:
    GObjectPtr<GDBusConnection> bus_;
};

// The client on the process's system bus connection; fails as "connect system bus: ...".
Result<std::shared_ptr<LoginManagerClient>> NewLoginManagerClient();

}  // namespace store
