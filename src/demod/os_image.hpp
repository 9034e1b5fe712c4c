#pragma once

// The operating-system image object: booted, staged and rollback deployments
// and the newest image of each release channel. Upgrades, rollbacks and
// channel switches run as operations and leave a staged deployment for the
// next boot. The deployments are kept in the state directory; nothing reboots
// here, but a daemon started with bootStaged boots the staged deployment, as
// a restart of the machine would.

#include <memory>
#include <string>

#include "base/error.hpp"
#include "base/log.hpp"
#include "demod/catalogue.hpp"
#include "demod/faults.hpp"
#include "demod/operations.hpp"
#include "demod/state_store.hpp"

namespace store::demod {

class OSImage {
public:
    struct Setup {
        const OSCatalogue& catalogue;
        const StateStore& state;
        const FaultPlan& faults;
        bool bootStaged = false;
    };

    OSImage(Setup setup, OperationRunner& runner, std::shared_ptr<Logger> logger);

    Result<std::string> Status() const;
    // Looks for a newer image on the channel followed; the status tells the outcome.
    Result<std::string> CheckUpgrade();
    Result<std::string> Upgrade();
    Result<std::string> Rollback();
    Result<std::string> SwitchChannel(const std::string& channel);

private:
    // The deployment the next boot starts: the staged one, else the booted one.
    const OSDeployment& next() const;
    const OSRelease* release(std::string_view channel) const;
    // The newest image of the channel followed, when it is not the next deployment already.
    const OSRelease* pendingUpgrade() const;
    void bootStaged();
    Result<std::string> start(const char* member, std::string what, std::vector<Step> steps,
                              std::function<void()> change);

    OSStatus status_;
    const std::vector<OSRelease>& releases_;
    const StateStore& state_;
    const FaultPlan& faults_;
    OperationRunner& runner_;
    std::shared_ptr<Logger> logger_;
    bool busy_ = false;
};

}  // namespace store::demod
