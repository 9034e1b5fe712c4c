#pragma once

// Fault injection for tests: methods that fail, answer late or never, answer with text
// that is not JSON or with a value of the wrong D-Bus type, and operations
// whose signals come with unknown IDs or wrong argument types, and image
// operations that start but end failed. All of it is
// chosen on the command line; without options the daemon behaves.

#include <gio/gio.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "demod/operations.hpp"

namespace store::demod {

struct MethodFault {
    std::optional<std::string> failure{};  // answer with an error carrying this message
    std::chrono::milliseconds delay{0};    // answer this much later
    bool hang = false;                     // never answer, while keeping the bus name
    bool malformed = false;                // answer with text that is not JSON
    bool wrongReply = false;               // answer with a value of the wrong D-Bus type
    // start the operation, then end it failed with this message (image operations only)
    std::optional<std::string> operationFailure{};
};

class FaultPlan {
public:
    // "METHOD:MESSAGE"
    Status addFailure(std::string_view value);
    // "METHOD:MILLISECONDS"
    Status addDelay(std::string_view value);
    Status addMalformed(std::string_view method);
    Status addWrongReply(std::string_view method);
    // A method, or "*" for every one.
    Status addHang(std::string_view method);
    // "METHOD:MESSAGE" for Upgrade, Rollback or SwitchChannel.
    Status addOperationFailure(std::string_view value);

    // Every faulty method must be a method of one of the interfaces, and a
    // malformed answer needs a method that answers with one string.
    Status check(const std::vector<GDBusInterfaceInfo*>& interfaces) const;

    // The faults of a method; none for a method without any.
    MethodFault forMethod(std::string_view member) const;

    SignalFaults signals{};

private:
    MethodFault& method(std::string_view member);

    std::map<std::string, MethodFault, std::less<>> methods_;
    bool hangAll_ = false;
};

}  // namespace store::demod
