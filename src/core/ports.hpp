#pragma once

// The four boundaries of the core. The Controller reaches the daemons through
// StoreClient and OSClient and the window through Presenter; the window
// reaches the core through FrontendController.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/context.hpp"
#include "base/error.hpp"
#include "core/domain.hpp"
#include "storeapi/records.hpp"
#include "storeapi/signals.hpp"

namespace store {

// One store daemon.
class StoreClient {
public:
    // Virtual so that deleting an implementation through a StoreClient pointer runs its own
    // destructor; the other interfaces here need theirs for the same reason.
    virtual ~StoreClient() = default;

    virtual store::Status AcceptNixLicense(const Context& ctx, const std::vector<std::string>& packages) = 0;
    // A Result<bool> has three outcomes: an error, true and false. Testing the Result itself only
    // tells success from failure, so the bool has to be read separately: a Result holding false
    // still passes an if.
    virtual Result<bool> AddRepository(const Context& ctx, const Backend& backend, const std::string& name,
                                       const std::string& url) = 0;
    virtual Result<std::string> ApplyAllUpdates(const Context& ctx) = 0;
    virtual Result<std::string> ApplyUpdate(const Context& ctx, const std::string& id, const Backend& backend) = 0;
    virtual Result<std::vector<UpdateInfo>> CheckUpdates(const Context& ctx) = 0;
    virtual store::Status Clean(const Context& ctx) = 0;
    virtual store::Status Close() = 0;
    virtual Result<DaemonSettings> GetDaemonSettings(const Context& ctx) = 0;
    virtual Result<Package> GetDetails(const Context& ctx, const std::string& id, const Backend& backend) = 0;
    // Reading gives an EffectivePriority but SetPriority takes a Priority, so a read followed by a
    // write is no plain round trip, unlike GetDaemonSettings and SetDaemonSettings, which share
    // one type.
    virtual Result<EffectivePriority> GetPriority(const Context& ctx) = 0;
    virtual Result<std::string> Install(const Context& ctx, const std::string& id, const Backend& backend) = 0;
    virtual Result<std::string> InstallFlatpakref(const Context& ctx, const std::string& text) = 0;
    // Has neither a Context nor an error channel: the caller learns yes or no, but not the reason
    // for a no.
    virtual bool IsAvailable() = 0;
    virtual Result<std::vector<AddonSummary>> ListAddons(const Context& ctx, const std::string& id,
                                                         const Backend& backend) = 0;
    virtual Result<std::vector<BackendInfo>> ListBackends(const Context& ctx) = 0;
    virtual Result<std::vector<CategoryCount>> ListCategories(const Context& ctx) = 0;
    virtual Result<std::vector<EntryDuplicate>> ListEntryDuplicates(const Context& ctx) = 0;
    virtual Result<std::vector<InstalledPackage>> ListInstalled(const Context& ctx) = 0;
    virtual Result<std::vector<Repository>> ListRepositories(const Context& ctx, const Backend& backend) = 0;
    virtual Result<bool> RemoveRepository(const Context& ctx, const Backend& backend, const std::string& id) = 0;
    // Takes bare text, while FrontendController::Search takes a SearchQuery. Whatever else a query
    // carries can't be passed on through this call.
    virtual Result<std::vector<SearchResult>> Search(const Context& ctx, const std::string& text) = 0;
    virtual Result<std::vector<SearchResult>> SearchByCategory(const Context& ctx, const Category& category) = 0;
    // The token is a secret. The daemon side's CallLog records it only as set or empty, so keep it
    // out of logs and error texts here too.
    virtual store::Status SetAppImageGitHubToken(const Context& ctx, const std::string& token) = 0;
    virtual store::Status SetDaemonSettings(const Context& ctx, const DaemonSettings& settings) = 0;
    virtual store::Status SetPriority(const Context& ctx, const Priority& priority) = 0;
    // ownerChanged hears of the daemon's bus name losing or getting an owner,
    // in order with the signals.
    virtual store::Status SubscribeOperations(OperationProgressHandler progress, OperationCompletedHandler completed,
                                              UpdatesAvailableHandler updatesAvailable,
                                              LicenseRequiredHandler licenseRequired,
                                              NameOwnerHandler ownerChanged) = 0;
    virtual Result<std::string> Uninstall(const Context& ctx, const std::string& id, const Backend& backend) = 0;
};

// The operating-system image object.
class OSClient {
public:
    virtual ~OSClient() = default;

    virtual Result<OSStatus> CheckUpgrade(const Context& ctx) = 0;
    // The store:: qualifier is required: the member function Status below hides the type's name
    // inside this class.
    virtual store::Status Close() = 0;
    virtual bool IsAvailable() = 0;
    virtual Result<std::string> Rollback(const Context& ctx) = 0;
    virtual Result<OSStatus> Status(const Context& ctx) = 0;
    // ownerChanged hears of the daemon's bus name losing or getting an owner,
    // in order with the signals.
    virtual store::Status SubscribeOperations(OperationProgressHandler progress, OperationCompletedHandler completed,
                                              UpdatesAvailableHandler updatesAvailable,
                                              LicenseRequiredHandler licenseRequired,
                                              NameOwnerHandler ownerChanged) = 0;
    virtual Result<std::string> SwitchChannel(const Context& ctx, const OSChannel& channel) = 0;
    virtual Result<std::string> Upgrade(const Context& ctx) = 0;
};

// The login manager, for restarting the machine into an updated image.
class LoginManager {
public:
    virtual ~LoginManager() = default;

    // Blocks while the login manager asks the user to authorise.
    virtual store::Status Reboot(const Context& ctx) = 0;
};

// What the core pushes to the window. Called on background and signal
// threads: an implementation hands each call over to its own main loop.
class Presenter {
public:
    // A pure virtual added to this class also needs an override in NullPresenter, or that class
    // becomes abstract and can no longer be created.
    virtual ~Presenter() = default;

    virtual void LicenseRequired(OperationView view, std::vector<std::string> packages) = 0;
    virtual void OperationCompleted(OperationView view) = 0;
    virtual void OperationProgress(OperationView view) = 0;
    // An operation started here: its initial view, before any of its events.
    virtual void OperationStarted(OperationView view) = 0;
    virtual void ShowBackends(std::vector<BackendInfo> backends) = 0;
    virtual void ShowDaemonStatus(DaemonStatus status) = 0;
    virtual void ShowDetails(Package package) = 0;
    virtual void ShowEntryDuplicates(std::vector<EntryDuplicate> duplicates) = 0;
    virtual void ShowError(std::string message) = 0;
    virtual void ShowInstalled(std::vector<InstalledPackage> packages) = 0;
    virtual void ShowMessage(std::string message) = 0;
    virtual void ShowRepositories(Backend backend, std::vector<Repository> repositories) = 0;
    virtual void ShowSearchResults(std::vector<SearchResult> results) = 0;
    virtual void ShowUpdates(std::vector<UpdateInfo> updates) = 0;
    // The daemon of scope announced how many updates it has pending.
    virtual void UpdatesAvailable(Scope scope, std::uint32_t count) = 0;
};

// What the window asks of the core. Every call blocks until the daemons
// answered, so the window makes them from background tasks.
class FrontendController {
public:
    virtual ~FrontendController() = default;

    // Member functions named Status and OSStatus hide those type names in this class, so both
    // types must be written with store:: here.
    virtual store::Status AcceptNixLicense(const Context& ctx, const Scope& scope,
                                           const std::vector<std::string>& packages) = 0;
    virtual Result<bool> AddRepository(const Context& ctx, const Backend& backend, const Scope& scope,
                                       const std::string& name, const std::string& url) = 0;
    virtual Result<std::string> ApplyAllUpdates(const Context& ctx, const Scope& scope) = 0;
    virtual Result<std::string> ApplyUpdate(const Context& ctx, const std::string& id, const Backend& backend,
                                            const Scope& scope) = 0;
    // Returns nothing, so the updates or a failure can only come back through Presenter, and a
    // normal return doesn't mean success. GetDetails, ListBackends, ListInstalled,
    // ListRepositories, Search and SearchByCategory have the same form.
    virtual void CheckUpdates(const Context& ctx, const Scope& scope) = 0;
    virtual store::Status Clean(const Context& ctx, const Scope& scope) = 0;
    virtual store::Status Close() = 0;
    virtual Result<DaemonSettings> GetDaemonSettings(const Context& ctx, const Scope& scope) = 0;
    virtual void GetDetails(const Context& ctx, const std::string& id, const Backend& backend, const Scope& scope) = 0;
    virtual Result<EffectivePriority> GetPriority(const Context& ctx, const Scope& scope) = 0;
    virtual Result<std::string> Install(const Context& ctx, const std::string& id, const Backend& backend,
                                        const Scope& scope) = 0;
    virtual Result<std::string> InstallFlatpakref(const Context& ctx, const std::string& text, const Scope& scope) = 0;
    virtual Result<std::vector<AddonSummary>> ListAddons(const Context& ctx, const std::string& id,
                                                         const Backend& backend, const Scope& scope) = 0;
    virtual void ListBackends(const Context& ctx) = 0;
    virtual Result<std::vector<CategoryCount>> ListCategories(const Context& ctx) = 0;
    virtual void ListInstalled(const Context& ctx, const Scope& scope) = 0;
    virtual void ListRepositories(const Context& ctx, const Backend& backend, const Scope& scope) = 0;
    // The OS calls and Reboot concern the machine as a whole, so they take no scope.
    virtual Result<store::OSStatus> OSCheckUpgrade(const Context& ctx) = 0;
    virtual Result<std::string> OSRollback(const Context& ctx) = 0;
    virtual Result<store::OSStatus> OSStatus(const Context& ctx) = 0;
    virtual Result<std::string> OSSwitchChannel(const Context& ctx, const OSChannel& channel) = 0;
    virtual Result<std::string> OSUpgrade(const Context& ctx) = 0;
    virtual store::Status Reboot(const Context& ctx) = 0;
    virtual Result<bool> RemoveRepository(const Context& ctx, const Backend& backend, const Scope& scope,
                                          const std::string& id) = 0;
    virtual void Search(const Context& ctx, const SearchQuery& query) = 0;
    virtual void SearchByCategory(const Context& ctx, const Category& category) = 0;
    virtual store::Status SetAppImageGitHubToken(const Context& ctx, const Scope& scope, const std::string& token) = 0;
    virtual store::Status SetDaemonSettings(const Context& ctx, const Scope& scope, const DaemonSettings& settings) = 0;
    virtual store::Status SetPriority(const Context& ctx, const Scope& scope, const Priority& priority) = 0;
    // Gives the value on request, where Presenter::ShowDaemonStatus pushes it. There is no Result,
    // so a failure can show only in the DaemonStatus itself.
    virtual DaemonStatus Status() = 0;
    virtual Result<std::string> Uninstall(const Context& ctx, const std::string& id, const Backend& backend,
                                          const Scope& scope) = 0;
};

}  // namespace store
