#pragma once

// The core service: routes the window's requests to the daemon of the right
// scope, asks both daemons at once where a request covers both and merges
// their answers, tracks the operations it starts, and pushes everything to
// the presenter. The presenter is never called with mu_ held, and always
// receives copies.

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

#include "base/log.hpp"
#include "core/fan_out.hpp"
#include "core/ports.hpp"

namespace store {

// Where the final view of one started operation is handed over. One slot:
// a second put is dropped.
class OperationWait {
public:
    // False when the slot was already taken.
    bool tryPut(OperationView view);
    // The final view, or the context's error when it ended first.
    Result<OperationView> take(const Context& ctx);

private:
    std::mutex mu_;
    std::condition_variable cv_;
    std::optional<OperationView> slot_;
};

class Controller final : public FrontendController {
public:
    // Subscribes to the operation signals of every present client. The caller
    // keeps the presenter alive; once it is gone, pushes are dropped. The
    // merged queries wait for the daemons as limits say.
    Controller(std::shared_ptr<StoreClient> system, std::shared_ptr<StoreClient> user, std::shared_ptr<OSClient> os,
               std::shared_ptr<LoginManager> login,
               std::shared_ptr<Presenter> presenter, std::shared_ptr<Logger> logger, FanOutLimits limits = {});

    // Checks both daemons and shows the outcome.
    void Start();
    DaemonStatus Status() override;
    store::Status Close() override;

    // Queries. The merged ones may show twice: what arrived in time, then
    // again with a daemon's late part.
    void Search(const Context& ctx, const SearchQuery& query) override;
    void SearchByCategory(const Context& ctx, const Category& category) override;
    void GetDetails(const Context& ctx, const std::string& id, const Backend& backend, const Scope& scope) override;
    void ListInstalled(const Context& ctx, const Scope& scope) override;
    void CheckUpdates(const Context& ctx, const Scope& scope) override;
    void ListBackends(const Context& ctx) override;
    Result<std::vector<CategoryCount>> ListCategories(const Context& ctx) override;
    Result<std::vector<AddonSummary>> ListAddons(const Context& ctx, const std::string& id, const Backend& backend,
                                                 const Scope& scope) override;
    void ListRepositories(const Context& ctx, const Backend& backend, const Scope& scope) override;

    // Operations.
    Result<std::string> Install(const Context& ctx, const std::string& id, const Backend& backend,
                                const Scope& scope) override;
    Result<std::string> InstallFlatpakref(const Context& ctx, const std::string& text, const Scope& scope) override;
    Result<std::string> Uninstall(const Context& ctx, const std::string& id, const Backend& backend,
                                  const Scope& scope) override;
    Result<std::string> ApplyUpdate(const Context& ctx, const std::string& id, const Backend& backend,
                                    const Scope& scope) override;
    Result<std::string> ApplyAllUpdates(const Context& ctx, const Scope& scope) override;
    store::Status AcceptNixLicense(const Context& ctx, const Scope& scope,
                                   const std::vector<std::string>& packages) override;

    // Settings, priority, repositories and clean-up.
    Result<DaemonSettings> GetDaemonSettings(const Context& ctx, const Scope& scope) override;
    store::Status SetDaemonSettings(const Context& ctx, const Scope& scope, const DaemonSettings& settings) override;
    Result<EffectivePriority> GetPriority(const Context& ctx, const Scope& scope) override;
    store::Status SetPriority(const Context& ctx, const Scope& scope, const Priority& priority) override;
    Result<bool> AddRepository(const Context& ctx, const Backend& backend, const Scope& scope, const std::string& name,
                               const std::string& url) override;
    Result<bool> RemoveRepository(const Context& ctx, const Backend& backend, const Scope& scope,
                                  const std::string& id) override;
    store::Status SetAppImageGitHubToken(const Context& ctx, const Scope& scope, const std::string& token) override;
    store::Status Clean(const Context& ctx, const Scope& scope) override;

    // The operating-system image.
    Result<store::OSStatus> OSStatus(const Context& ctx) override;
    Result<store::OSStatus> OSCheckUpgrade(const Context& ctx) override;
    Result<std::string> OSUpgrade(const Context& ctx) override;
    store::Status Reboot(const Context& ctx) override;
    Result<std::string> OSRollback(const Context& ctx) override;
    Result<std::string> OSSwitchChannel(const Context& ctx, const OSChannel& channel) override;

    // The operations started here and not yet finished, by ID.
    std::map<std::string, OperationView> activeOperations() const;
    // The hand-off for the end of an operation started here, or null.
    std::shared_ptr<OperationWait> waitFor(const std::string& id) const;

private:
    using ClientList = std::vector<std::shared_ptr<StoreClient>>;

    Result<std::shared_ptr<StoreClient>> clientForScope(const Scope& scope) const;
    ClientList clientsForQuery(const Scope& scope) const;
    ClientList bothClients() const;
    void tagResultScope(const StoreClient& client, std::vector<SearchResult>& results) const;

    using StartCall = std::function<Result<std::string>(StoreClient&)>;
    Result<std::string> startOperation(const Scope& scope, OperationView initial, const StartCall& start);
    // Opens the hand-off for a started operation, then tracks it.
    void recordStarted(const OperationView& view);
    void track(const OperationView& view);
    void subscribe();
    void updateProgress(const std::string& id, double progress, const std::string& status);
    void finishOp(const std::string& id, bool success, const std::string& message);
    void handleLicenseRequired(const std::string& id, const Backend& backend, const std::vector<std::string>& packages,
                               const Scope& scope);
    // A store daemon's bus name lost its owner (it quit or crashed) or got
    // one. Comes on that daemon's signal thread, in order with its signals,
    // so that a completion it sent before going is not overtaken.
    void daemonOwnerChanged(const Scope& daemon, bool hasOwner);
    // The same for the image object, which lives in the system daemon.
    void osOwnerChanged(bool hasOwner);
    // Ends the matching operations as failed, the way a completion would.
    void failOperations(const std::function<bool(const OperationView&)>& ranThere);
    // The status to show now: the latest availability of each daemon, and
    // whether one that ran has gone.
    DaemonStatus knownStatus() const;

    // A daemon may signal an operation before its answer to the start call
    // has arrived. While a start call is out, events of operations not known
    // yet are held, in order, and replayed once the start is recorded; when
    // no start is out any more, the rest are delivered as untracked ones.
    using HeldEvent = std::function<void()>;
    struct HeldEvents {
        std::deque<HeldEvent> events;
        bool replaying = false;
    };
    // Whether the event was held; it then runs later.
    bool holdWhileStarting(const std::string& id, HeldEvent event);
    void startBegun();
    // recordedID is empty when the start failed.
    void startEnded(const std::string& recordedID);
    void replayHeld(const std::string& id);

    // The presenter, or one that ignores everything when it is gone.
    std::shared_ptr<Presenter> presenter() const;
    store::Status osReady() const;
    using OSStartCall = std::function<Result<std::string>(OSClient&)>;
    Result<std::string> startOSOp(const OperationType& type, const OSStartCall& start);

    std::shared_ptr<StoreClient> system_;
    std::shared_ptr<StoreClient> user_;
    std::shared_ptr<OSClient> os_;
    std::shared_ptr<LoginManager> login_;
    // Weak, since the window holds the controller: once the window is gone
    // its pushes go nowhere.
    std::weak_ptr<Presenter> presenter_;
    std::shared_ptr<Logger> logger_;
    FanOutLimits limits_;

    // Guards what the daemons' names and pings last told.
    mutable std::mutex statusMu_;
    DaemonStatus available_;
    bool systemGone_ = false;
    bool userGone_ = false;

    mutable std::shared_mutex mu_;
    std::map<std::string, OperationView> active_;
    std::map<std::string, std::shared_ptr<OperationWait>> waits_;
    int startsOut_ = 0;
    std::map<std::string, HeldEvents> held_;
};

}  // namespace store
