/*
 * Keeps a record of the booted, staged and rollback deployments and changes it through timed
 * operations. Upgrade, Rollback and SwitchChannel first check that the change makes sense, then
 * hand start() their steps and a closure that edits status_ once the steps are over. busy_ lets
 * one such operation run at a time. Both checks and changes measure from next(), so a deployment
 * already staged counts as the current one. The closures hold this, so the object must outlive the
 * operations it gave to the runner.
 */
#include "demod/os_image.hpp"

#include <chrono>
#include <format>

#include "storeapi/os_channel.hpp"
#include "storeapi/records_json.hpp"

namespace store::demod {
namespace {

// The clock is floored to whole seconds because %T would otherwise print a fraction, and
// system_clock counts in UTC, which makes the literal Z correct. Booted keeps its default.
OSDeployment deploymentOf(const OSRelease& release) {
    auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    return OSDeployment{.Image = release.image,
                        .Version = release.version,
                        .Digest = release.digest,
                        .Timestamp = std::format("{:%FT%TZ}", now)};
}

}  // namespace

// The releases, state store and fault plan are held by reference and must outlive this object; the
// status is a copy of its own. bootStaged() runs in the body since it needs logger_ and state_ to
// be set.
OSImage::OSImage(Setup setup, OperationRunner& runner, std::shared_ptr<Logger> logger)
    : status_(setup.state.loadOS(setup.catalogue.status)),
      releases_(setup.catalogue.releases),
      state_(setup.state),
      faults_(setup.faults),
      runner_(runner),
      logger_(std::move(logger)) {
    if (setup.bootStaged) bootStaged();
}

// With version 1 booted and 2 staged, this leaves 2 booted, 1 as the rollback and nothing staged.
// With nothing staged it changes and saves nothing.
void OSImage::bootStaged() {
    if (!status_.Staged) return;
    // The deployment booted so far is the way back now.
    if (status_.Booted) {
        status_.Rollback = *status_.Booted;
        status_.Rollback->Booted = false;
    }
    // Must come after the copy into Rollback, as it overwrites the deployment booted so far.
    status_.Booted = *status_.Staged;
    status_.Booted->Booted = true;
    status_.Staged.reset();
    status_.UpdateAvailable = false;
    status_.AvailableVersion.clear();
    logger_->info("booted the staged deployment", {{"version", status_.Booted->Version}});
    state_.saveOS(status_);
}

Result<std::string> OSImage::Status() const {
    return EncodeJSON(status_);
}

// The result goes into status_ and to disk too, so a later Status() still reports it.
Result<std::string> OSImage::CheckUpgrade() {
    const OSRelease* newer = pendingUpgrade();
    status_.UpdateAvailable = newer != nullptr;
    status_.AvailableVersion = newer != nullptr ? newer->version : "";
    state_.saveOS(status_);
    return EncodeJSON(status_);
}

Result<std::string> OSImage::Upgrade() {
    const OSRelease* newer = pendingUpgrade();
    if (newer == nullptr) return fail("the system is up to date");
    // Copied so that the closure, which runs after this call has returned, holds no pointer into
    // the releases.
    OSRelease target = *newer;
    return start("Upgrade", "upgrade to " + target.version,
                 {{0.1, "Pulling " + target.image}, {0.5, "Importing layers"}, {0.85, "Staging deployment"}},
                 [this, target] { status_.Staged = deploymentOf(target); });
}

Result<std::string> OSImage::Rollback() {
    if (!status_.Rollback || !status_.Booted) return fail("there is no deployment to roll back to");
    return start("Rollback", "rollback", {{0.3, "Preparing rollback"}, {0.8, "Writing boot entries"}}, [this] {
        // The old deployment boots next; the booted one becomes the way back.
        OSDeployment back = *status_.Booted;
        back.Booted = false;
        // Staged takes the rollback before the next line replaces it: with 5 booted and 4 as
        // rollback, 4 becomes staged and 5 the rollback. A deployment staged earlier is replaced.
        status_.Staged = *status_.Rollback;
        status_.Rollback = back;
    });
}

Result<std::string> OSImage::SwitchChannel(const std::string& channel) {
    const OSRelease* target = release(channel);
    if (target == nullptr) return fail(std::format("unknown channel \"{}\"", channel));
    // Compared with the next deployment, not the booted one: after a switch is staged, switching
    // back to the booted channel is still possible.
    if (ChannelFromRef(next().Image) == channel) return fail(std::format("already following {}", channel));
    OSRelease chosen = *target;
    return start("SwitchChannel", "switch to " + channel,
                 {{0.1, "Switching to " + channel}, {0.5, "Pulling " + chosen.image}, {0.85, "Staging deployment"}},
                 [this, chosen] { status_.Staged = deploymentOf(chosen); });
}

const OSDeployment& OSImage::next() const {
    // Static, so the reference returned stays valid when nothing is staged or booted.
    static const OSDeployment none;
    if (status_.Staged) return *status_.Staged;
    return status_.Booted ? *status_.Booted : none;
}

const OSRelease* OSImage::release(std::string_view channel) const {
    for (const auto& each : releases_) {
        if (each.channel == channel) return &each;
    }
    return nullptr;
}

// Versions are tested for difference, not order, so a channel whose release has a lower number
// than the next deployment still counts as pending. Null also when the channel has no release.
const OSRelease* OSImage::pendingUpgrade() const {
    const OSRelease* newest = release(ChannelFromRef(next().Image));
    return newest != nullptr && newest->version != next().Version ? newest : nullptr;
}

Result<std::string> OSImage::start(const char* member, std::string what, std::vector<Step> steps,
                                   std::function<void()> change) {
    if (busy_) return fail("another system image operation is running");
    // Set before the runner gets the operation, so that finish clears it however soon it runs.
    busy_ = true;
    // Looked up at the start and carried in the closure; the outcome is settled before the first
    // step.
    auto failure = faults_.forMethod(member).operationFailure;
    std::string id = runner_.start({.steps = std::move(steps), .finish = [this, what, change = std::move(change),
                                                                          failure] {
                                        // Cleared ahead of the failure test, so a failed operation
                                        // does not block the next one.
                                        busy_ = false;
                                        if (failure) {
                                            logger_->info("system image unchanged", {{"change", what}});
                                            return Outcome{.success = false, .message = *failure};
                                        }
                                        // The change comes before the save, and what an earlier
                                        // check found is dropped because it was measured against
                                        // the previous next deployment.
                                        change();
                                        status_.UpdateAvailable = false;
                                        status_.AvailableVersion.clear();
                                        state_.saveOS(status_);
                                        logger_->info("system image staged", {{"change", what}});
                                        return Outcome{};
                                    }});
    logger_->info("operation started", {{"operation", id}, {"change", what}});
    return id;
}

}  // namespace store::demod
