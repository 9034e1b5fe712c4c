#pragma once

// Client: the program's handle on one store daemon object. Each operation is
// one method call on the object's interface; arguments travel as D-Bus
// strings, replies are JSON texts, operation IDs, booleans or nothing. Every
// failure is wrapped in an error whose text starts with the operation's name,
// and the operation then returns no value.

#include <gio/gio.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/context.hpp"
#include "base/error.hpp"
#include "base/gobject_ptr.hpp"
#include "storeapi/bus_call.hpp"
#include "storeapi/records.hpp"
#include "storeapi/records_json.hpp"
#include "storeapi/signals.hpp"

namespace store {

class Client {
public:
    // Use newClient or one of the constructors below.
    Client(Target tgt, GObjectPtr<GDBusConnection> conn);
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;
    // Closes the signal subscription and waits for its dispatch thread.
    ~Client();

    // Pings the object (a bus-activatable daemon may start); true when it
    // answered within PingTimeout. A daemon that owns its name but hangs counts
    // as unavailable.
    bool IsAvailable() const;
    static constexpr std::chrono::milliseconds PingTimeout = std::chrono::seconds(10);

    Result<std::vector<SearchResult>> Search(const Context& ctx, const std::string& query) const;
    Result<std::vector<SearchResult>> SearchByCategory(const Context& ctx, const std::string& category) const;
    Result<Package> GetDetails(const Context& ctx, const std::string& packageID, const Backend& backend) const;
    Result<std::vector<AddonSummary>> ListAddons(const Context& ctx, const std::string& packageID,
                                                 const Backend& backend) const;

    // Operations that start work in the daemon reply with its operation ID,
    // which its signals carry.
    Result<std::string> Install(const Context& ctx, const std::string& packageID, const Backend& backend) const;
    // The .flatpakref file's whole text, as fetched.
    Result<std::string> InstallFlatpakref(const Context& ctx, const std::string& flatpakref) const;
    Result<std::string> Uninstall(const Context& ctx, const std::string& packageID, const Backend& backend) const;
    Result<std::vector<UpdateInfo>> CheckUpdates(const Context& ctx) const;
    Result<std::string> ApplyUpdate(const Context& ctx, const std::string& packageID, const Backend& backend) const;
    Result<std::string> ApplyAllUpdates(const Context& ctx) const;

    Result<std::vector<InstalledPackage>> ListInstalled(const Context& ctx) const;
    Result<std::vector<EntryDuplicate>> ListEntryDuplicates(const Context& ctx) const;
    Result<std::vector<BackendInfo>> ListBackends(const Context& ctx) const;
    Result<std::vector<CategoryCount>> ListCategories(const Context& ctx) const;

    Result<std::vector<Repository>> ListRepositories(const Context& ctx, const Backend& backend) const;
    Result<bool> AddRepository(const Context& ctx, const Backend& backend, const std::string& name,
                               const std::string& url) const;
    Result<bool> RemoveRepository(const Context& ctx, const Backend& backend, const std::string& repositoryID) const;
    Status Clean(const Context& ctx) const;

    Result<EffectivePriority> GetPriority(const Context& ctx) const;
    Status SetPriority(const Context& ctx, const Priority& priority) const;
    Result<DaemonSettings> GetDaemonSettings(const Context& ctx) const;
    Status SetDaemonSettings(const Context& ctx, const DaemonSettings& settings) const;
    Status SetAppImageGitHubToken(const Context& ctx, const std::string& token) const;
    Status AcceptNixLicense(const Context& ctx, const std::vector<std::string>& packages) const;

    // Starts delivering the object's operation signals to the handlers (any
    // may be empty), one at a time and in order, on a thread of this client.
    // With ownerChanged, the service name is watched too: the handler hears
    // of each loss and gain of its owner, in order with the signals.
    // Once per client: later calls fail with "already subscribed".
    Status SubscribeOperations(OperationProgressHandler progress, OperationCompletedHandler completed,
                               UpdatesAvailableHandler updatesAvailable, LicenseRequiredHandler licenseRequired,
                               NameOwnerHandler ownerChanged = {});
    // Stops the signals; queued ones are still handed out first. The client
    // keeps making calls; it cannot subscribe again. Always succeeds.
    Status Close();

protected:
    // One method call of the object's interface; the reply must be of replyType.
    Result<VariantPtr> call(const Context& ctx, const std::string& member, std::vector<std::string> args,
                            const char* replyType) const;
    // The one string of a reply, the usual answer.
    Result<std::string> callString(const Context& ctx, const std::string& member,
                                   std::vector<std::string> args = {}) const;
    // A JSON reply read as T. Fails with "prefix: ..." when the call fails and
    // "prefix unmarshal: ..." when the text does not read as T.
    template <class T>
    Result<T> callJSON(const Context& ctx, const std::string& prefix, const std::string& member,
                       std::vector<std::string> args = {}) const {
        return readJSON<T>(prefix, call(ctx, member, std::move(args), "(s)"));
    }
    // The same for a reply that may be a long list, on the list connection.
    template <class T>
    Result<T> callListJSON(const Context& ctx, const std::string& prefix, const std::string& member,
                           std::vector<std::string> args = {}) const {
        return readJSON<T>(prefix, callList(ctx, member, std::move(args)));
    }

private:
    // A JSON reply read as T.
    template <class T>
    static Result<T> readJSON(const std::string& prefix, Result<VariantPtr> reply) {
        if (!reply) return std::unexpected(Error::wrap(prefix, std::move(reply.error())));
        // Read where the message holds it: a reply may be tens of MiB.
        VariantPtr text(g_variant_get_child_value(reply->get(), 0));
        gsize length = 0;
        const char* data = g_variant_get_string(text.get(), &length);
        auto decoded = DecodeJSON<T>(std::string_view(data, length));
        if (!decoded) return std::unexpected(Error::wrap(prefix + " unmarshal", std::move(decoded.error())));
        return decoded;
    }

    // A method call whose "(s)" reply may be a long list. GDBus keeps a
    // connection's read buffer as large as the largest message it received
    // until the connection closes, and such a reply may be tens of MiB: these
    // calls go on a connection of their own, which a long reply retires.
    Result<VariantPtr> callList(const Context& ctx, const std::string& member, std::vector<std::string> args) const;
    Status callNothing(const Context& ctx, const std::string& member, std::vector<std::string> args = {}) const;

    Target tgt_;
    GObjectPtr<GDBusConnection> conn_;
    // The connection of callList, opened on first use; null once retired.
    mutable std::mutex listMu_;
    mutable GObjectPtr<GDBusConnection> listConn_;
    std::mutex mu_;
    std::unique_ptr<SignalSubscription> sigCh_;
    bool sigClosed_ = false;
};

// A client of any daemon object. Fails only when the bus cannot be reached
// ("connecting to bus: ..."); the daemon need not be running.
Result<std::shared_ptr<Client>> newClient(const std::string& serviceName, const std::string& objectPath,
                                          const std::string& interfaceName, BusKind bus);

// The system daemon, on the system bus.
Result<std::shared_ptr<Client>> NewSystemClient();
// The user's own daemon, on the session bus.
Result<std::shared_ptr<Client>> NewUserClient();

}  // namespace store
