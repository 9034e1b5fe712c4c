#pragma once

// The records that travel between the window and the core besides the
// store records.

#include <string>

#include "storeapi/records.hpp"

namespace store {

// Which daemons answered their availability check, and whether one went away.
struct DaemonStatus {
    bool System = false;
    bool User = false;
    // A daemon that was running lost its bus name (it quit or crashed) and
    // has not come back; what it was doing has ended.
    bool Vanished = false;

    // The store can work when at least one daemon answers.
    bool Ready() const { return System || User; }

    bool operator==(const DaemonStatus&) const = default;
};

struct SearchQuery {
    std::string Text{};
    // When non-empty, only hits of this backend.
    store::Backend Backend{};
    // "system", "user", or empty for both daemons.
    store::Scope Scope{};
};

// The front-end's picture of one daemon operation.
struct OperationView {
    std::string ID{};
    OperationType Type{};
    store::Scope Scope{};
    store::Backend Backend{};
    std::string PackageID{};
    OperationState State{};
    double Progress = 0;  // 0 to 1
    std::string Status{};
    std::string Error{};

    bool operator==(const OperationView&) const = default;
};

}  // namespace store
