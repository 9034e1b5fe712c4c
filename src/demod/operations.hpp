#pragma once

// Operations run on after the call that started them has returned their ID:
// a few progress signals on a timer, then the completion signal. What the
// operation does to the daemon's state happens in its finish step, just
// before the completion is sent.

#include <glib.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <vector>

#include "storeapi/records.hpp"

namespace store::demod {

struct Step {
    double progress = 0;  // 0 to 1
    std::string status{};
};

struct Outcome {
    bool success = true;
    std::string message{};  // the failure text
    // Set when the operation was refused until these packages' licences are
    // accepted: a licence request is sent before the completion.
    std::vector<std::string> licensePackages{};
    Backend licenseBackend{};
    // Set when the number of pending updates changed.
    std::optional<std::uint32_t> updatesAvailable{};
};

struct OperationPlan {
    std::vector<Step> steps{};
    std::function<Outcome()> finish;
};

// Test aids: extra signals each operation sends before its own.
struct SignalFaults {
    // Progress and completion for an operation nobody started.
    bool strayIDs = false;
    // The operation's signals with arguments of the wrong D-Bus types or too few of them.
    bool mistyped = false;
};

class OperationRunner {
public:
    // Sends one signal of the daemon object: member and argument tuple (floating).
    using Emit = std::function<void(const char* member, GVariant* args)>;

    // IDs are idPrefix, "-" and a count. Steps follow each other at stepInterval.
    OperationRunner(std::string idPrefix, std::chrono::milliseconds stepInterval, SignalFaults faults, Emit emit);
    OperationRunner(const OperationRunner&) = delete;
    OperationRunner& operator=(const OperationRunner&) = delete;
    // Operations still running end without further signals.
    ~OperationRunner();

    // Schedules the plan and returns the new operation's ID; its first signal
    // comes after this returns.
    std::string start(OperationPlan plan);

private:
    struct Running {
        OperationRunner* runner = nullptr;
        std::string id{};
        OperationPlan plan{};
        std::size_t next = 0;
        guint source = 0;
    };

    static gboolean onTimer(gpointer data);
    // Sends the next step's signal, or finishes; false when the operation is over.
    bool advance(Running& op);
    void finish(Running& op);
    void sendFaults(const Running& op);

    std::string idPrefix_;
    std::chrono::milliseconds stepInterval_;
    SignalFaults faults_;
    Emit emit_;
    std::uint64_t count_ = 0;
    std::list<Running> running_;
};

}  // namespace store::demod
