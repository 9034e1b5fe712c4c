#pragma once

// A stand-in for the login manager's Reboot, served on the bus that stands in
// for the system bus: it records each request in a JSON file of the state
// directory (reboot-requests.json) and never reboots anything.

#include <memory>
#include <string>

#include "base/error.hpp"
#include "base/log.hpp"

namespace store::demod {

inline constexpr const char* LoginService = "org.freedesktop.login1";
inline constexpr const char* LoginPath = "/org/freedesktop/login1";

class LoginStub {
public:
    LoginStub(std::string recordFile, std::shared_ptr<Logger> logger);

    Status Reboot(bool interactive);

private:
    std::string recordFile_;
    std::shared_ptr<Logger> logger_;
};

}  // namespace store::demod
