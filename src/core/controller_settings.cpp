// The Controller's settings, priority, repository and clean-up calls: each
// goes to the daemon of its scope and passes the answer straight back.

#include <mutex>
#include <thread>

#include "core/controller.hpp"

namespace store {

namespace {

// Runs call on the client of a scope, or gives the routing error.
template <class Call>
auto onClient(const Result<std::shared_ptr<StoreClient>>& client, Call&& call) -> decltype(call(**client)) {
    if (!client) return std::unexpected(client.error());
    return call(**client);
}

}  // namespace

Result<DaemonSettings> Controller::GetDaemonSettings(const Context& ctx, const Scope& scope) {
    return onClient(clientForScope(scope), [&](StoreClient& client) { return client.GetDaemonSettings(ctx); });
}

store::Status Controller::SetDaemonSettings(const Context& ctx, const Scope& scope, const DaemonSettings& settings) {
    return onClient(clientForScope(scope),
                    [&](StoreClient& client) { return client.SetDaemonSettings(ctx, settings); });
}

Result<EffectivePriority> Controller::GetPriority(const Context& ctx, const Scope& scope) {
    return onClient(clientForScope(scope), [&](StoreClient& client) { return client.GetPriority(ctx); });
}

store::Status Controller::SetPriority(const Context& ctx, const Scope& scope, const Priority& priority) {
    return onClient(clientForScope(scope), [&](StoreClient& client) { return client.SetPriority(ctx, priority); });
}

Result<bool> Controller::AddRepository(const Context& ctx, const Backend& backend, const Scope& scope,
                                       const std::string& name, const std::string& url) {
    return onClient(clientForScope(scope),
                    [&](StoreClient& client) { return client.AddRepository(ctx, backend, name, url); });
}

Result<bool> Controller::RemoveRepository(const Context& ctx, const Backend& backend, const Scope& scope,
                                          const std::string& id) {
    return onClient(clientForScope(scope),
                    [&](StoreClient& client) { return client.RemoveRepository(ctx, backend, id); });
}

store::Status Controller::SetAppImageGitHubToken(const Context& ctx, const Scope& scope, const std::string& token) {
    return onClient(clientForScope(scope),
                    [&](StoreClient& client) { return client.SetAppImageGitHubToken(ctx, token); });
}

store::Status Controller::Clean(const Context& ctx, const Scope& scope) {
    // Every daemon of the scope cleans; the first failure to arrive is the one shown.
    std::mutex mu;
    std::optional<Error> firstFailure;
    {
        std::vector<std::jthread> cleaning;
        for (const auto& client : clientsForQuery(scope)) {
            cleaning.emplace_back([&, client] {
                if (auto cleaned = client->Clean(ctx); !cleaned) {
                    std::lock_guard guard(mu);
                    if (!firstFailure) firstFailure = cleaned.error();
                }
            });
        }
    }  // waits for every daemon
    if (firstFailure) {
        presenter()->ShowError(firstFailure->text());
        return std::unexpected(*firstFailure);
    }
    presenter()->ShowMessage("caches cleaned");
    return {};
}

}  // namespace store
