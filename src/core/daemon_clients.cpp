/*
 * Lets the core use the client library through its own abstract ports. Three adapters, private to
 * this unit, each share ownership of one library client and forward calls to its method of the
 * same name, adding no state, locking or error translation. Threading and failure behaviour are
 * therefore those of the wrapped client. The adapters dereference their pointer unchecked, so they
 * must be created through the factories at the end, which answer an empty client with an empty
 * port.
 */
#include "core/daemon_clients.hpp"

namespace store {

namespace {

// Serves the system and the user daemon alike: no method takes a scope, because the choice was
// made when the wrapped Client was created. Routing by scope happens before, in the Controller.
class DaemonStoreClient final : public StoreClient {
public:
    // The client must not be null; asStoreClient checks that before constructing.
    explicit DaemonStoreClient(std::shared_ptr<Client> client) : c_(std::move(client)) {}

    store::Status AcceptNixLicense(const Context& ctx, const std::vector<std::string>& packages) override {
        return c_->AcceptNixLicense(ctx, packages);
    }
    Result<bool> AddRepository(const Context& ctx, const Backend& backend, const std::string& name,
                               const std::string& url) override {
        return c_->AddRepository(ctx, backend, name, url);
    }
    // The string returned by this and the other starting calls is the operation's ID, under which
    // startOperation records it. It says that the work was accepted, not that it is done; the
    // outcome arrives through the handlers given to SubscribeOperations.
    Result<std::string> ApplyAllUpdates(const Context& ctx) override { return c_->ApplyAllUpdates(ctx); }
    Result<std::string> ApplyUpdate(const Context& ctx, const std::string& id, const Backend& backend) override {
        return c_->ApplyUpdate(ctx, id, backend);
    }
    Result<std::vector<UpdateInfo>> CheckUpdates(const Context& ctx) override { return c_->CheckUpdates(ctx); }
    store::Status Clean(const Context& ctx) override { return c_->Clean(ctx); }
    // Acts on the shared client itself, so it also concerns whoever else holds the same pointer.
    store::Status Close() override { return c_->Close(); }
    Result<DaemonSettings> GetDaemonSettings(const Context& ctx) override { return c_->GetDaemonSettings(ctx); }
    Result<Package> GetDetails(const Context& ctx, const std::string& id, const Backend& backend) override {
        return c_->GetDetails(ctx, id, backend);
    }
    Result<EffectivePriority> GetPriority(const Context& ctx) override { return c_->GetPriority(ctx); }
    Result<std::string> Install(const Context& ctx, const std::string& id, const Backend& backend) override {
        return c_->Install(ctx, id, backend);
    }
    Result<std::string> InstallFlatpakref(const Context& ctx, const std::string& text) override {
        return c_->InstallFlatpakref(ctx, text);
    }
    // Takes no context and gives no reason, so a caller can neither cancel it through one nor
    // learn why a daemon does not answer.
    bool IsAvailable() override { return c_->IsAvailable(); }
    Result<std::vector<AddonSummary>> ListAddons(const Context& ctx, const std::string& id,
                                                 const Backend& backend) override {
        return c_->ListAddons(ctx, id, backend);
    }
    Result<std::vector<BackendInfo>> ListBackends(const Context& ctx) override { return c_->ListBackends(ctx); }
    Result<std::vector<CategoryCount>> ListCategories(const Context& ctx) override { return c_->ListCategories(ctx); }
    Result<std::vector<EntryDuplicate>> ListEntryDuplicates(const Context& ctx) override {
        return c_->ListEntryDuplicates(ctx);
    }
    Result<std::vector<InstalledPackage>> ListInstalled(const Context& ctx) override { return c_->ListInstalled(ctx); }
    Result<std::vector<Repository>> ListRepositories(const Context& ctx, const Backend& backend) override {
        return c_->ListRepositories(ctx, backend);
    }
    Result<bool> RemoveRepository(const Context& ctx, const Backend& backend, const std::string& id) override {
        return c_->RemoveRepository(ctx, backend, id);
    }
    Result<std::vector<SearchResult>> Search(const Context& ctx, const std::string& text) override {
        return c_->Search(ctx, text);
    }
    Result<std::vector<SearchResult>> SearchByCategory(const Context& ctx, const Category& category) override {
        return c_->SearchByCategory(ctx, category);
    }
    store::Status SetAppImageGitHubToken(const Context& ctx, const std::string& token) override {
        return c_->SetAppImageGitHubToken(ctx, token);
    }
    store::Status SetDaemonSettings(const Context& ctx, const DaemonSettings& settings) override {
        return c_->SetDaemonSettings(ctx, settings);
    }
    store::Status SetPriority(const Context& ctx, const Priority& priority) override {
        return c_->SetPriority(ctx, priority);
    }
    // Handlers may be empty: Controller::subscribe passes none for updatesAvailable, and it is
    // handed on as it came.
    store::Status SubscribeOperations(OperationProgressHandler progress, OperationCompletedHandler completed,
                                      UpdatesAvailableHandler updatesAvailable, LicenseRequiredHandler licenseRequired,
                                      NameOwnerHandler ownerChanged) override {
        // The handlers were taken by value, so moving them on avoids copying what they captured.
        return c_->SubscribeOperations(std::move(progress), std::move(completed), std::move(updatesAvailable),
                                       std::move(licenseRequired), std::move(ownerChanged));
    }
    Result<std::string> Uninstall(const Context& ctx, const std::string& id, const Backend& backend) override {
        return c_->Uninstall(ctx, id, backend);
    }

private:
    // Shared ownership keeps the client alive for as long as the port is in use.
    std::shared_ptr<Client> c_;
};

// The counterpart for the image daemon. Its operations report through the same kinds of handler as
// package operations, which lets the Controller follow both in one map.
class DaemonOSClient final : public OSClient {
public:
    explicit DaemonOSClient(std::shared_ptr<SystemOSClient> client) : c_(std::move(client)) {}

    Result<OSStatus> CheckUpgrade(const Context& ctx) override { return c_->CheckUpgrade(ctx); }
    store::Status Close() override { return c_->Close(); }
    bool IsAvailable() override { return c_->IsAvailable(); }
    // Like Upgrade and SwitchChannel, returns an operation ID for startOSOp to record, whereas
    // Status and CheckUpgrade answer directly.
    Result<std::string> Rollback(const Context& ctx) override { return c_->Rollback(ctx); }
    Result<OSStatus> Status(const Context& ctx) override { return c_->Status(ctx); }
    // The Controller leaves both updatesAvailable and licenseRequired empty here, and they are
    // forwarded that way.
    store::Status SubscribeOperations(OperationProgressHandler progress, OperationCompletedHandler completed,
                                      UpdatesAvailableHandler updatesAvailable, LicenseRequiredHandler licenseRequired,
                                      NameOwnerHandler ownerChanged) override {
        return c_->SubscribeOperations(std::move(progress), std::move(completed), std::move(updatesAvailable),
                                       std::move(licenseRequired), std::move(ownerChanged));
    }
    Result<std::string> SwitchChannel(const Context& ctx, const OSChannel& channel) override {
        return c_->SwitchChannel(ctx, channel);
    }
    Result<std::string> Upgrade(const Context& ctx) override { return c_->Upgrade(ctx); }

private:
    std::shared_ptr<SystemOSClient> c_;
};

// Offers neither Close nor an availability check, so Controller::Reboot can only test whether the
// port exists and learns the rest from the call's result.
class SystemLoginManager final : public LoginManager {
public:
    explicit SystemLoginManager(std::shared_ptr<LoginManagerClient> client) : c_(std::move(client)) {}
    store::Status Reboot(const Context& ctx) override { return c_->Reboot(ctx); }

private:
    std::shared_ptr<LoginManagerClient> c_;
};

}  // namespace

// Null has to stay null: Controller::subscribe tests the port itself, and an adapter around an
// empty client would pass that test and then dereference nothing.
std::shared_ptr<StoreClient> asStoreClient(std::shared_ptr<Client> client) {
    if (!client) return nullptr;
    return std::make_shared<DaemonStoreClient>(std::move(client));
}

// Controller::osReady turns the null port into ErrOSManagerUnavailable.
std::shared_ptr<OSClient> asOSClient(std::shared_ptr<SystemOSClient> client) {
    if (!client) return nullptr;
    return std::make_shared<DaemonOSClient>(std::move(client));
}

// Controller::Reboot answers a null port with ErrLoginManagerUnavailable.
std::shared_ptr<LoginManager> asLoginManager(std::shared_ptr<LoginManagerClient> client) {
    if (!client) return nullptr;
    return std::make_shared<SystemLoginManager>(std::move(client));
}

}  // namespace store
