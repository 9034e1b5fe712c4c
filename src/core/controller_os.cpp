// The Controller's operating-system image calls. They need no scope: the
// image always belongs to the system daemon.

#include "core/controller.hpp"
#include "core/errors.hpp"

namespace store {

// A missing client and one that does not answer give the same error. Availability is asked anew at
// each call and not remembered.
store::Status Controller::osReady() const {
    if (!os_ || !os_->IsAvailable()) return std::unexpected(ErrOSManagerUnavailable);
    return {};
}

// Queries only return their error; startOSOp also shows it.
Result<store::OSStatus> Controller::OSStatus(const Context& ctx) {
    if (auto ready = osReady(); !ready) return std::unexpected(ready.error());
    return os_->Status(ctx);
}

Result<store::OSStatus> Controller::OSCheckUpgrade(const Context& ctx) {
    if (auto ready = osReady(); !ready) return std::unexpected(ready.error());
    return os_->CheckUpgrade(ctx);
}

Result<std::string> Controller::OSUpgrade(const Context& ctx) {
    return startOSOp(OperationType(OpOSUpgrade), [&](OSClient& os) { return os.Upgrade(ctx); });
}

Result<std::string> Controller::OSRollback(const Context& ctx) {
    return startOSOp(OperationType(OpOSRollback), [&](OSClient& os) { return os.Rollback(ctx); });
}

Result<std::string> Controller::OSSwitchChannel(const Context& ctx, const OSChannel& channel) {
    return startOSOp(OperationType(OpOSSwitch), [&](OSClient& os) { return os.SwitchChannel(ctx, channel); });
}

// Keeps the same order as startOperation, for the same reason: signals that outrun the returned ID
// are held until recordStarted has run. Only the routing by scope is replaced by osReady.
Result<std::string> Controller::startOSOp(const OperationType& type, const OSStartCall& start) {
    if (auto ready = osReady(); !ready) {
        presenter()->ShowError(ready.error().text());
        return std::unexpected(ready.error());
    }
    startBegun();
    auto id = start(*os_);
    if (!id) {
        startEnded("");
        presenter()->ShowError(id.error().text());
        return id;
    }
    // Type has to be set here, since isOSOperation relies on it to keep these apart from package
    // operations in the system scope.
    recordStarted({.ID = *id, .Type = type, .Scope = Scope(ScopeSystem), .State = OperationState(StatePending)});
    startEnded(*id);
    return id;
}

// Does not go through osReady, so a reboot is possible without the image daemon.
store::Status Controller::Reboot(const Context& ctx) {
    if (!login_) return std::unexpected(ErrLoginManagerUnavailable);
    return login_->Reboot(ctx);
}

}  // namespace store
