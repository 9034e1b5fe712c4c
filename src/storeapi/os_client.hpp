#pragma once

// The client of the system daemon's operating-system image object: its
// deployments, upgrades, rollback and release channel. The object's operation
// IDs come back in its own OperationProgress and OperationCompleted signals,
// received through the inherited SubscribeOperations.

#include <memory>
#include <string>

#include "storeapi/client.hpp"

namespace store {

class SystemOSClient : public Client {
public:
    using Client::Client;

    Result<OSStatus> Status(const Context& ctx) const;
    // Asks the daemon to look for a newer image; UpdateAvailable and
    // AvailableVersion of the answer tell the outcome.
    Result<OSStatus> CheckUpgrade(const Context& ctx) const;
    Result<std::string> Upgrade(const Context& ctx) const;
    Result<std::string> Rollback(const Context& ctx) const;
    Result<std::string> SwitchChannel(const Context& ctx, const OSChannel& channel) const;

private:
    Result<OSStatus> statusCall(const Context& ctx, const std::string& member) const;
};

// The OS image object, in the system daemon's service on the system bus.
Result<std::shared_ptr<SystemOSClient>> NewSystemOSClient();

}  // namespace store
