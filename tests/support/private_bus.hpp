#pragma once

// A private dbus-daemon for a test. As the session bus it sets
// DBUS_SESSION_BUS_ADDRESS; standing in for the system bus it sets
// DBUS_SYSTEM_BUS_ADDRESS. The variable is restored when the bus stops.

#include <optional>
#include <string>

#include "support/child_process.hpp"

namespace store::testing {

class PrivateBus {
public:
    enum class Kind { Session, System };

    static Result<PrivateBus> start(Kind kind);

    PrivateBus(PrivateBus&&) noexcept = default;
    PrivateBus& operator=(PrivateBus&&) = delete;
    ~PrivateBus();

    const std::string& address() const { return address_; }

private:
    PrivateBus(Kind kind, ChildProcess daemon, std::string address, std::optional<std::string> previous);

    Kind kind_;
    ChildProcess daemon_;
    std::string address_;
    std::optional<std::string> previous_;
};

// The environment variable naming the bus of that kind.
const char* busAddressVariable(PrivateBus::Kind kind);

}  // namespace store::testing
