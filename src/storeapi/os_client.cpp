/*
 * Forwards each operating-system request to the system daemon as one call through the inherited
 * Client helpers. The two status requests decode a JSON reply into an OSStatus, while the requests
 * that change the system return the reply string under a fixed failure label.
 */
#include "storeapi/os_client.hpp"

namespace store {

// The member name serves as both the method called and the end of the label, so "CheckUpgrade"
// gives "os CheckUpgrade".
Result<OSStatus> SystemOSClient::statusCall(const Context& ctx, const std::string& member) const {
    return callJSON<OSStatus>(ctx, "os " + member, member);
}

Result<OSStatus> SystemOSClient::Status(const Context& ctx) const { return statusCall(ctx, "Status"); }

Result<OSStatus> SystemOSClient::CheckUpgrade(const Context& ctx) const { return statusCall(ctx, "CheckUpgrade"); }

Result<std::string> SystemOSClient::Upgrade(const Context& ctx) const {
    return wrapFailure("os upgrade", callString(ctx, "Upgrade"));
}

Result<std::string> SystemOSClient::Rollback(const Context& ctx) const {
    return wrapFailure("os rollback", callString(ctx, "Rollback"));
}

// The channel is passed on as the sole argument without being compared with the known channel
// names.
Result<std::string> SystemOSClient::SwitchChannel(const Context& ctx, const OSChannel& channel) const {
    return wrapFailure("os switch channel", callString(ctx, "SwitchChannel", {channel}));
}

Result<std::shared_ptr<SystemOSClient>> NewSystemOSClient() {
    auto conn = sharedConnection(BusKind::System);
    // The connection error is returned as it came, with no prefix added.
    if (!conn) return std::unexpected(std::move(conn.error()));
    return std::make_shared<SystemOSClient>(
        Target{"io.marrowdale.Store.System", "/io/marrowdale/Store/System/OS", "io.marrowdale.Store.System.OS",
               BusKind::System},
        std::move(*conn));
}

}  // namespace store
