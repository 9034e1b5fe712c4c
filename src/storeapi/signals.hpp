#pragma once

// Operation signals of one daemon object: the handlers a subscriber gives,
// and the subscription that receives, decodes and hands the signals to them
// one at a time, in order, on a dispatch thread of its own.

#include <gio/gio.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/context.hpp"
#include "base/gobject_ptr.hpp"
#include "storeapi/bus_call.hpp"
#include "storeapi/records.hpp"

namespace store {

class SignalQueue;

// Each handler may be empty: its signal is then read and dropped.
using OperationProgressHandler =
    std::function<void(const std::string& operationID, double progress, const std::string& status)>;
using OperationCompletedHandler =
    std::function<void(const std::string& operationID, bool success, const std::string& message)>;
using UpdatesAvailableHandler = std::function<void(std::uint32_t count)>;
using LicenseRequiredHandler = std::function<void(const std::string& operationID, const Backend& backend,
                                                  const std::vector<std::string>& packages)>;
// The daemon's bus name lost its owner (hasOwner false: the daemon quit or
// crashed) or got one (true: it started). A daemon replaced at once by
// another is told as both.
using NameOwnerHandler = std::function<void(bool hasOwner)>;

struct OperationHandlers {
    OperationProgressHandler progress;
    OperationCompletedHandler completed;
    UpdatesAvailableHandler updatesAvailable;
    LicenseRequiredHandler licenseRequired;
    NameOwnerHandler ownerChanged;
};

class SignalSubscription {
public:
    // Registers a queue with the connection and starts the dispatch thread.
    // Only signals of tgt's interface sent by the current owner of its
    // service name reach the handlers: anyone on the bus may send a signal.
    // The bus's word that the name changed owner comes through the same
    // queue, so it never overtakes a signal the old owner sent before going.
    SignalSubscription(GObjectPtr<GDBusConnection> conn, Target tgt, OperationHandlers handlers);
    SignalSubscription(const SignalSubscription&) = delete;
    SignalSubscription& operator=(const SignalSubscription&) = delete;
    ~SignalSubscription();

    // Stops receiving: the dispatch thread hands out what is queued, then ends.
    void close();
    // Waits for the dispatch thread to end. A handler that closes its own
    // client cannot wait for itself; the destructor then lets the thread finish.
    void join();

private:
    GObjectPtr<GDBusConnection> conn_;
    std::shared_ptr<SignalQueue> queue_;
    guint filterId_ = 0;
    Context lookups_ = Context::background().withCancel();  // ends pending owner look-ups on close
    std::mutex joinMu_;
    std::thread dispatcher_;
};

}  // namespace store
