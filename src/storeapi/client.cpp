/*
 * Turns each client operation into one blocking D-Bus method call and its reply into a typed
 * result. Most operations go through call on the connection given at construction, while replies
 * that may be long go through callList on a private connection opened on demand. The reply is then
 * decoded from JSON or unpacked as a string, boolean or nothing. Two mutexes guard separate state:
 * listMu_ the list connection, mu_ the signal subscription. SubscribeOperations registers match
 * rules on the bus before it creates the subscription, and Close ends that subscription once, at
 * the latest from the destructor.
 */
#include "storeapi/client.hpp"

#include <format>

namespace store {

namespace {

// Unpacks a "(b)" reply. A failed call passes through unchanged, so the caller's wrapFailure adds
// the operation's prefix exactly once.
Result<bool> replyBool(Result<VariantPtr> reply) {
    if (!reply) return std::unexpected(std::move(reply.error()));
    // g_variant_get_child_value returns a new reference, which VariantPtr releases.
    VariantPtr value(g_variant_get_child_value(reply->get(), 0));
    return g_variant_get_boolean(value.get()) != FALSE;
}

}  // namespace

Client::Client(Target tgt, GObjectPtr<GDBusConnection> conn) : tgt_(std::move(tgt)), conn_(std::move(conn)) {}

// Close runs before any member is destroyed, so handlers still being drained find the client's
// fields intact.
Client::~Client() { Close(); }

Result<VariantPtr> Client::call(const Context& ctx, const std::string& member, std::vector<std::string> args,
                                const char* replyType) const {
    // The initializer follows the field order of MethodCall. The first four are all strings, so
    // swapping two would still compile and send the call to the wrong place.
    return callMethod(conn_.get(), {tgt_.serviceName, tgt_.objectPath, tgt_.interfaceName, member, std::move(args)},
                      replyType, ctx);
}

Result<VariantPtr> Client::callList(const Context& ctx, const std::string& member,
                                    std::vector<std::string> args) const {
    // Past this, the buffer the reply was read into goes with its connection.
    constexpr gsize RetiringReplyBytes = gsize{1} << 20;
    GObjectPtr<GDBusConnection> conn;
    {
        std::lock_guard lock(listMu_);
        // Null before the first list call and again after a retirement; both cases open a new
        // connection here. The lock is held while opening, so two simultaneous first calls share
        // one connection instead of opening two.
        if (!listConn_) {
            auto opened = privateConnection(tgt_.bus);
            if (!opened) return std::unexpected(std::move(opened.error()));
            // Stored only on success: after a failed open the field stays null and the next list
            // call tries again.
            listConn_ = std::move(*opened);
        }
        // This call's own reference keeps the connection alive if another thread retires it
        // meanwhile. The lock ends here, so a slow reply does not hold up other list calls.
        conn = listConn_;
    }
    auto reply = callMethod(conn.get(), {tgt_.serviceName, tgt_.objectPath, tgt_.interfaceName, member, std::move(args)},
                            "(s)", ctx);
    // Calls still waiting on it keep it until their replies come.
    if (reply && g_variant_get_size(reply->get()) > RetiringReplyBytes) {
        // The limit is 1 << 20 = 1,048,576 bytes; a reply of exactly that size keeps the
        // connection, one byte more drops it.
        std::lock_guard lock(listMu_);
        // While this call waited, another long reply may have retired the connection and a later
        // call opened a new one. Comparing pointers leaves that newer connection in place.
        if (listConn_.get() == conn.get()) listConn_ = {};
    }
    return reply;
}

Result<std::string> Client::callString(const Context& ctx, const std::string& member,
                                       std::vector<std::string> args) const {
    auto reply = call(ctx, member, std::move(args), "(s)");
    if (!reply) return std::unexpected(std::move(reply.error()));
    VariantPtr text(g_variant_get_child_value(reply->get(), 0));
    // The pointer from GVariant lives only as long as the variant, so the text is copied before
    // text and reply are released.
    return std::string(g_variant_get_string(text.get(), nullptr));
}

Status Client::callNothing(const Context& ctx, const std::string& member, std::vector<std::string> args) const {
    // Asking for "()" makes a reply that carries any value a failure.
    auto reply = call(ctx, member, std::move(args), "()");
    if (!reply) return std::unexpected(std::move(reply.error()));
    return {};
}

bool Client::IsAvailable() const {
    // Bypasses call because Ping belongs to the standard Peer interface, not to the target's own.
    // With no caller context, the timeout is what bounds the wait.
    auto reply = callMethod(conn_.get(), {tgt_.serviceName, tgt_.objectPath, "org.freedesktop.DBus.Peer", "Ping", {}},
                            "()", Context::background().withTimeout(PingTimeout));
    return reply.has_value();
}

Result<std::vector<SearchResult>> Client::Search(const Context& ctx, const std::string& query) const {
    // Failures read "search: ..." for the call and "search unmarshal: ..." for the decoding.
    return callListJSON<std::vector<SearchResult>>(ctx, "search", "Search", {query});
}

Result<std::vector<SearchResult>> Client::SearchByCategory(const Context& ctx, const std::string& category) const {
    return callListJSON<std::vector<SearchResult>>(ctx, "search by category", "SearchByCategory", {category});
}

Result<Package> Client::GetDetails(const Context& ctx, const std::string& packageID, const Backend& backend) const {
    return callJSON<Package>(ctx, "get details", "GetDetails", {packageID, backend});
}

Result<std::vector<AddonSummary>> Client::ListAddons(const Context& ctx, const std::string& packageID,
                                                     const Backend& backend) const {
    return callJSON<std::vector<AddonSummary>>(ctx, "list addons", "ListAddons", {packageID, backend});
}

Result<std::string> Client::Install(const Context& ctx, const std::string& packageID, const Backend& backend) const {
    return wrapFailure("install", callString(ctx, "Install", {packageID, backend}));
}

Result<std::string> Client::InstallFlatpakref(const Context& ctx, const std::string& flatpakref) const {
    return wrapFailure("install flatpakref", callString(ctx, "InstallFlatpakref", {flatpakref}));
}

Result<std::string> Client::Uninstall(const Context& ctx, const std::string& packageID, const Backend& backend) const {
    return wrapFailure("uninstall", callString(ctx, "Uninstall", {packageID, backend}));
}

Result<std::vector<UpdateInfo>> Client::CheckUpdates(const Context& ctx) const {
    return callJSON<std::vector<UpdateInfo>>(ctx, "check updates", "CheckUpdates");
}

Result<std::string> Client::ApplyUpdate(const Context& ctx, const std::string& packageID,
                                        const Backend& backend) const {
    return wrapFailure("apply update", callString(ctx, "ApplyUpdate", {packageID, backend}));
}

Result<std::string> Client::ApplyAllUpdates(const Context& ctx) const {
    return wrapFailure("apply all updates", callString(ctx, "ApplyAllUpdates"));
}

Result<std::vector<InstalledPackage>> Client::ListInstalled(const Context& ctx) const {
    return callListJSON<std::vector<InstalledPackage>>(ctx, "list installed", "ListInstalled");
}

Result<std::vector<EntryDuplicate>> Client::ListEntryDuplicates(const Context& ctx) const {
    return callJSON<std::vector<EntryDuplicate>>(ctx, "list entry duplicates", "ListEntryDuplicates");
}

Result<std::vector<BackendInfo>> Client::ListBackends(const Context& ctx) const {
    return callJSON<std::vector<BackendInfo>>(ctx, "list backends", "ListBackends");
}

Result<std::vector<CategoryCount>> Client::ListCategories(const Context& ctx) const {
    return callJSON<std::vector<CategoryCount>>(ctx, "list categories", "ListCategories");
}

Result<std::vector<Repository>> Client::ListRepositories(const Context& ctx, const Backend& backend) const {
    return callJSON<std::vector<Repository>>(ctx, "list repositories", "ListRepositories", {backend});
}

Result<bool> Client::AddRepository(const Context& ctx, const Backend& backend, const std::string& name,
                                   const std::string& url) const {
    // A false from the daemon is a successful result holding false; only a failed call becomes an
    // error.
    return wrapFailure("add repository", replyBool(call(ctx, "AddRepository", {backend, name, url}, "(b)")));
}

Result<bool> Client::RemoveRepository(const Context& ctx, const Backend& backend,
                                      const std::string& repositoryID) const {
    return wrapFailure("remove repository", replyBool(call(ctx, "RemoveRepository", {backend, repositoryID}, "(b)")));
}

Status Client::Clean(const Context& ctx) const { return callNothing(ctx, "Clean"); }

Result<EffectivePriority> Client::GetPriority(const Context& ctx) const {
    return callJSON<EffectivePriority>(ctx, "get priority", "GetPriority");
}

Status Client::SetPriority(const Context& ctx, const Priority& priority) const {
    return callNothing(ctx, "SetPriority", {EncodeJSON(priority)});
}

Result<DaemonSettings> Client::GetDaemonSettings(const Context& ctx) const {
    return callJSON<DaemonSettings>(ctx, "get daemon settings", "GetDaemonSettings");
}

Status Client::SetDaemonSettings(const Context& ctx, const DaemonSettings& settings) const {
    return callNothing(ctx, "SetDaemonSettings", {EncodeJSON(settings)});
}

Status Client::SetAppImageGitHubToken(const Context& ctx, const std::string& token) const {
    return callNothing(ctx, "SetAppImageGitHubToken", {token});
}

Status Client::AcceptNixLicense(const Context& ctx, const std::vector<std::string>& packages) const {
    // The whole list travels as one JSON string argument, not as one argument per package.
    return callNothing(ctx, "AcceptNixLicense", {EncodeJSON(packages)});
}

Status Client::SubscribeOperations(OperationProgressHandler progress, OperationCompletedHandler completed,
                                   UpdatesAvailableHandler updatesAvailable, LicenseRequiredHandler licenseRequired,
                                   NameOwnerHandler ownerChanged) {
    // Held through the AddMatch calls below, so a second subscriber waits and then sees the
    // outcome of the first.
    std::lock_guard lock(mu_);
    // Close leaves sigCh_ set, which is why a closed client is refused here too.
    if (sigCh_) return fail("already subscribed");
    // Broadcast signals reach this connection only through match rules.
    std::vector<std::string> rules = {
        std::format("type='signal',interface='{}',path='{}'", tgt_.interfaceName, tgt_.objectPath)};
    if (ownerChanged) {
        // The bus itself sends NameOwnerChanged, with the affected name as first argument; arg0
        // narrows the rule to this daemon's name.
        rules.push_back(std::format("type='signal',sender='{}',interface='{}',member='NameOwnerChanged',arg0='{}'",
                                    BusName, BusName, tgt_.serviceName));
    }
    for (const auto& rule : rules) {
        auto added = callMethod(conn_.get(), {BusName, "/org/freedesktop/DBus", BusName, "AddMatch", {rule}}, "()",
                                Context::background().withTimeout(PingTimeout));
        // sigCh_ is still null at this point, so a failed subscription may be attempted again.
        if (!added) return std::unexpected(Error::wrap("add signal match", std::move(added.error())));
    }
    sigCh_ = std::make_unique<SignalSubscription>(
        conn_, tgt_,
        OperationHandlers{std::move(progress), std::move(completed), std::move(updatesAvailable),
                          std::move(licenseRequired), std::move(ownerChanged)});
    return {};
}

Status Client::Close() {
    SignalSubscription* closed = nullptr;
    {
        std::lock_guard lock(mu_);
        // Only the first caller to get here sets closed and joins. Later calls, such as the
        // destructor's after an explicit Close, return at once.
        if (sigCh_ && !sigClosed_) {
            sigCh_->close();
            sigClosed_ = true;
            // The raw pointer stays valid after unlocking because sigCh_ is not reset before the
            // client is destroyed.
            closed = sigCh_.get();
        }
    }
    // Waiting outside the lock lets a handler still running use this client.
    if (closed != nullptr) closed->join();
    return {};
}

Result<std::shared_ptr<Client>> newClient(const std::string& serviceName, const std::string& objectPath,
                                          const std::string& interfaceName, BusKind bus) {
    auto conn = sharedConnection(bus);
    if (!conn) return std::unexpected(std::move(conn.error()));
    return std::make_shared<Client>(Target{serviceName, objectPath, interfaceName, bus}, std::move(*conn));
}

Result<std::shared_ptr<Client>> NewSystemClient() {
    return newClient("io.marrowdale.Store.System", "/io/marrowdale/Store/System", "io.marrowdale.Store.System",
                     BusKind::System);
}

Result<std::shared_ptr<Client>> NewUserClient() {
    return newClient("io.marrowdale.Store.User", "/io/marrowdale/Store/User", "io.marrowdale.Store.User",
                     BusKind::Session);
}

}  // namespace store
