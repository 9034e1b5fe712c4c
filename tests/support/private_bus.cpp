/*
 * Starts a dbus-daemon, points the environment variable for its kind at it, and puts the old value
 * back on destruction. Buses of one kind must therefore go in reverse order: if B starts after A,
 * B restores A's address and A then restores what came before.
 */
#include "support/private_bus.hpp"

#include <cstdlib>

namespace store::testing {

const char* busAddressVariable(PrivateBus::Kind kind) {
    return kind == PrivateBus::Kind::Session ? "DBUS_SESSION_BUS_ADDRESS" : "DBUS_SYSTEM_BUS_ADDRESS";
}

Result<PrivateBus> PrivateBus::start(Kind kind) {
    // The session configuration lets any peer own any name, which the
    // system-bus stand-in needs for the daemons' well-known names.
    auto started = ChildProcess::startAndReadLine(
        {"dbus-daemon", "--session", "--nofork", "--nosyslog", "--address=unix:tmpdir=/tmp", "--print-address={fd}"});
    if (!started) return std::unexpected(Error::wrap("dbus-daemon", started.error()));
    auto& [daemon, address] = *started;

    const char* variable = busAddressVariable(kind);
    // Kept optional to tell an unset variable, which is unset again later, from one set to an
    // empty string.
    std::optional<std::string> previous;
    if (const char* old = std::getenv(variable)) previous = old;
    setenv(variable, address.c_str(), 1);
    return PrivateBus(kind, std::move(daemon), address, std::move(previous));
}

PrivateBus::PrivateBus(Kind kind, ChildProcess daemon, std::string address, std::optional<std::string> previous)
    : kind_(kind), daemon_(std::move(daemon)), address_(std::move(address)), previous_(std::move(previous)) {}

PrivateBus::~PrivateBus() {
    // Moving the bus out of start() leaves an object whose pid is -1; without this return its
    // destructor would restore the variable while the real bus still runs.
    if (daemon_.pid() <= 0) return;  // moved from
    daemon_.stop();
    const char* variable = busAddressVariable(kind_);
    if (previous_) {
        setenv(variable, previous_->c_str(), 1);
    } else {
        unsetenv(variable);
    }
}

}  // namespace store::testing
