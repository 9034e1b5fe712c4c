/*
 * Answers requests for packages by asking a system and a user daemon and pushing what they say to
 * the presenter. List requests go through a FanOut to the clients the scope selects; each round of
 * answers is joined, put in order where needed and shown. Requests about one package or backend go
 * to the single client of a named scope and end in a result or an error text. ListCategories and
 * ListAddons return their answer instead of showing it. The last known availability is kept under
 * statusMu_.
 */
#include "core/controller.hpp"

#include <glib.h>

#include <algorithm>
#include <future>
#include <iterator>
#include <numeric>
#include <set>
#include <unordered_map>

#include "core/errors.hpp"
#include "core/fan_out.hpp"
#include "core/null_presenter.hpp"

namespace store {

namespace {

using Hits = std::vector<SearchResult>;

// Folds by Unicode rules rather than byte by byte, so "É" becomes "é". GLib returns a buffer of
// its own, which is copied and then freed here.
std::string lowerCase(const std::string& text) {
    gchar* lower = g_utf8_strdown(text.c_str(), static_cast<gssize>(text.size()));
    std::string out = lower;
    g_free(lower);
    return out;
}

// Keeps the first hit of each backend and ID in place; a later installed
// duplicate marks the kept hit installed, and is otherwise dropped.
// Takes over what a later answer for the same package adds: that it is
// installed, and the sources the kept answer lacks. Both daemons' sources
// count, whichever answered first.
void mergeDuplicate(SearchResult& kept, SearchResult& later) {
    // The flag is only ever raised: a later answer that is not installed leaves an installed hit
    // as it is.
    if (later.Installed) kept.Installed = true;
    for (auto& source : later.Sources) {
        // The scope is part of a source's identity, so the same ref offered by both daemons stays
        // as two sources, one per scope.
        auto same = std::ranges::find_if(kept.Sources, [&](const SearchSource& have) {
            return have.Backend == source.Backend && have.Ref == source.Ref && have.Scope == source.Scope;
        });
        if (same == kept.Sources.end()) {
            // This empties the source in the later hit, which is fine because removeDuplicates()
            // drops that hit right after the merge.
            kept.Sources.push_back(std::move(source));
        } else if (source.Installed) {
            same->Installed = true;
        }
    }
}

// Compacts the list in place, keeping the order of first appearance. For A, B, A, C the second A
// is merged into slot 0, C moves from index 3 to slot 2, and the list is cut to 3.
void removeDuplicates(std::vector<SearchResult>& hits) {
    std::unordered_map<std::string, size_t> seen;
    seen.reserve(hits.size());
    size_t kept = 0;
    for (size_t i = 0; i < hits.size(); ++i) {
        // The stored value is the slot a new hit is about to take. For a key already seen,
        // try_emplace leaves the earlier slot untouched, so at->second points at the kept hit;
        // filled slots never move again.
        auto [at, isNew] = seen.try_emplace(hits[i].Backend + "|" + hits[i].ID, kept);
        if (!isNew) {
            mergeDuplicate(hits[at->second], hits[i]);
            continue;
        }
        // Until the first duplicate both indexes are equal, and moving a hit onto itself could
        // lose its contents.
        if (kept != i) hits[kept] = std::move(hits[i]);
        ++kept;
    }
    hits.resize(kept);
}

// Puts the hits in the order of their positions in order. A hit has dozens
// of members: sorting positions and moving each hit once is cheaper than
// letting a sort move hits around.
void arrange(std::vector<SearchResult>& hits, const std::vector<std::size_t>& order) {
    // The order must name each position exactly once: a repeated one would add a hit already moved
    // from, and an omitted one would lose its hit. With {2, 0, 1} the third hit comes first.
    std::vector<SearchResult> arranged;
    arranged.reserve(hits.size());
    for (std::size_t position : order) arranged.push_back(std::move(hits[position]));
    hits = std::move(arranged);
}

std::vector<std::size_t> positions(std::size_t count) {
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), 0);
    return order;
}

// By ID, ties by backend.
void sortByID(std::vector<SearchResult>& hits) {
    auto order = positions(hits.size());
    // Only the positions move during the sort; the hits stay put, so the comparison can look them
    // up by index until arrange() runs.
    std::ranges::stable_sort(order, [&](std::size_t a, std::size_t b) {
        return std::tie(hits[a].ID, hits[a].Backend) < std::tie(hits[b].ID, hits[b].Backend);
    });
    arrange(hits, order);
}

// By name, ignoring case, or by ID where there is no name; ties by backend.
void sortByName(std::vector<SearchResult>& hits) {
    // Sort on precomputed keys: lower-casing in the comparison would redo it
    // O(n log n) times.
    std::vector<std::string> keys;
    // keys[i] belongs to hits[i], which holds only until arrange() moves the hits, so the sort
    // must be finished by then.
    keys.reserve(hits.size());
    for (const auto& hit : hits) {
        std::string key = lowerCase(hit.Name);
        keys.push_back(key.empty() ? lowerCase(hit.ID) : std::move(key));
    }
    auto order = positions(hits.size());
    // "Zip" and "zip" share a key, so their backends decide; if those match too, the stable sort
    // keeps the order they came in.
    std::ranges::stable_sort(order, [&](std::size_t a, std::size_t b) {
        return std::tie(keys[a], hits[a].Backend) < std::tie(keys[b], hits[b].Backend);
    });
    arrange(hits, order);
}

// The daemons' lists one after the other.
template <class T>
std::vector<T> joined(std::vector<std::vector<T>> lists) {
    std::vector<T> all;
    for (auto& list : lists) std::ranges::move(list, std::back_inserter(all));
    return all;
}

}  // namespace

// The system, user and OS clients may each be null, and the methods check before using them. The
// presenter is held weakly, so the caller must keep it alive. Subscribing comes last, when each
// member above is set.
Controller::Controller(std::shared_ptr<StoreClient> system, std::shared_ptr<StoreClient> user,
                       std::shared_ptr<OSClient> os, std::shared_ptr<LoginManager> login,
                       std::shared_ptr<Presenter> presenter,
                       std::shared_ptr<Logger> logger, FanOutLimits limits)
    : system_(std::move(system)),
      user_(std::move(user)),
      os_(std::move(os)),
      login_(std::move(login)),
      presenter_(std::move(presenter)),
      logger_(std::move(logger)),
      limits_(limits) {
    subscribe();
}

// The returned pointer keeps the presenter alive for the length of the call. Once it is gone, a
// shared do-nothing presenter takes its place, so callers never test for null. Ask anew for each
// push instead of storing the result.
std::shared_ptr<Presenter> Controller::presenter() const {
    if (auto live = presenter_.lock()) return live;
    static const auto nobody = std::make_shared<NullPresenter>();
    return nobody;
}

// Blocks until both daemons have answered the availability check or failed it.
void Controller::Start() {
    presenter()->ShowDaemonStatus(Status());
}

DaemonStatus Controller::Status() {
    // Both at once: a daemon that hangs until the ping's deadline should not
    // delay the other's answer.
    auto user = std::async(std::launch::async, [this] { return user_ && user_->IsAvailable(); });
    // The system daemon is asked on the calling thread while the user daemon is asked on another.
    // A client that is null counts as unavailable.
    bool system = system_ && system_->IsAvailable();
    {
        std::lock_guard guard(statusMu_);
        available_ = {.System = system, .User = user.get()};
    }
    // knownStatus() locks statusMu_ itself, which is why the block above ends its own lock first.
    // It also adds whether a daemon has vanished.
    return knownStatus();
}

// Asks no daemon: it gives the availability stored by the last Status() call, and reports Vanished
// as soon as either daemon is marked gone.
DaemonStatus Controller::knownStatus() const {
    std::lock_guard guard(statusMu_);
    return {.System = available_.System, .User = available_.User, .Vanished = systemGone_ || userGone_};
}

store::Status Controller::Close() {
    // Starts out as success. The namespace is spelled out because inside this class plain Status
    // names the method.
    store::Status first;
    auto keepFirst = [&first](store::Status closed) {
        // A failure does not stop the closing; later ones are dropped. If the user and OS clients
        // both fail, the user client's error is returned.
        if (first && !closed) first = std::move(closed);
    };
    if (system_) keepFirst(system_->Close());
    if (user_) keepFirst(user_->Close());
    if (os_) keepFirst(os_->Close());
    return first;
}

// For requests that need exactly one daemon, so an empty scope is an error here, unlike in
// clientsForQuery(). A valid scope whose client is null gives ErrDaemonUnavailable.
Result<std::shared_ptr<StoreClient>> Controller::clientForScope(const Scope& scope) const {
    if (scope != ScopeUser && scope != ScopeSystem) return std::unexpected(invalidScope(scope));
    const auto& client = scope == ScopeUser ? user_ : system_;
    if (!client) return std::unexpected(ErrDaemonUnavailable);
    return client;
}

// Any scope other than system or user, the empty one included, means both daemons. A named scope
// without a client gives an empty list, not an error.
Controller::ClientList Controller::clientsForQuery(const Scope& scope) const {
    if (scope == ScopeSystem) return system_ ? ClientList{system_} : ClientList{};
    if (scope == ScopeUser) return user_ ? ClientList{user_} : ClientList{};
    return bothClients();
}

// Leaves out null clients, so the fan-out can use each entry as a reference.
Controller::ClientList Controller::bothClients() const {
    ClientList clients;
    if (system_) clients.push_back(system_);
    if (user_) clients.push_back(user_);
    return clients;
}

// Tells the daemons apart by the client's address, so it must be given one of the controller's own
// clients: whatever is not the system client counts as the user one.
void Controller::tagResultScope(const StoreClient& client, std::vector<SearchResult>& results) const {
    Scope scope(&client == system_.get() ? ScopeSystem : ScopeUser);
    for (auto& result : results) {
        for (auto& source : result.Sources) {
            // A scope the daemon filled in itself is kept. The rest must be set before duplicates
            // are merged, or the same ref from both daemons would collapse into one source.
            if (source.Scope.empty()) source.Scope = scope;
        }
    }
}

void Controller::Search(const Context& ctx, const SearchQuery& query) {
    FanOut<Hits, StoreClient> fan(clientsForQuery(query.Scope), ctx, limits_,
                                  [&](StoreClient& client, const Context& calls) -> Result<Hits> {
                                      auto found = client.Search(calls, query.Text);
                                      if (!found) return found;
                                      // The client is given only the text, so the backend filter
                                      // is applied here; an empty backend keeps every hit.
                                      if (!query.Backend.empty()) {
                                          std::erase_if(*found, [&](const SearchResult& hit) {
                                              return hit.Backend != query.Backend;
                                          });
                                      }
                                      // This is the last point where the hits' daemon is known,
                                      // since the lists are joined afterwards.
                                      tagResultScope(client, *found);
                                      return found;
                                  });
    while (auto parts = fan.next()) {
        auto hits = joined(std::move(*parts));
        // After this no two hits share both ID and backend, so sortByID() has no ties left and the
        // order does not depend on which daemon answered first.
        removeDuplicates(hits);
        sortByID(hits);
        presenter()->ShowSearchResults(std::move(hits));
    }
}

// Works like Search(), but always asks both daemons, has no backend filter and sorts by name. A
// failed answer is handed back to the fan-out untouched.
void Controller::SearchByCategory(const Context& ctx, const Category& category) {
    FanOut<Hits, StoreClient> fan(bothClients(), ctx, limits_,
                                  [&](StoreClient& client, const Context& calls) -> Result<Hits> {
                                      auto found = client.SearchByCategory(calls, category);
                                      if (found) tagResultScope(client, *found);
                                      return found;
                                  });
    while (auto parts = fan.next()) {
        auto hits = joined(std::move(*parts));
        removeDuplicates(hits);
        sortByName(hits);
        presenter()->ShowSearchResults(std::move(hits));
    }
}

// Each path pushes exactly once, either the details or an error text, and blocks the calling
// thread until the daemon has answered.
void Controller::GetDetails(const Context& ctx, const std::string& id, const Backend& backend, const Scope& scope) {
    auto client = clientForScope(scope);
    if (!client) return presenter()->ShowError(client.error().text());
    auto details = (*client)->GetDetails(ctx, id, backend);
    if (!details) return presenter()->ShowError(details.error().text());
    presenter()->ShowDetails(std::move(*details));
}

void Controller::ListInstalled(const Context& ctx, const Scope& scope) {
    // Each daemon's duplicates are asked right after its own list, so that a
    // daemon that hangs holds back neither part of the other's answer.
    struct Installed {
        std::vector<InstalledPackage> packages;
        std::vector<EntryDuplicate> duplicates;
    };
    FanOut<Installed, StoreClient> fan(clientsForQuery(scope), ctx, limits_,
                                       [](StoreClient& client, const Context& calls) -> Result<Installed> {
                                           Installed part;
                                           auto packages = client.ListInstalled(calls);
                                           if (packages) part.packages = std::move(*packages);
                                           auto duplicates = client.ListEntryDuplicates(calls);
                                           if (duplicates) part.duplicates = std::move(*duplicates);
                                           // A part fails only when both calls failed, and then
                                           // carries the package list's error. If one call
                                           // succeeds, its list is still used and the other stays
                                           // empty.
                                           if (!packages && !duplicates) return std::unexpected(packages.error());
                                           return part;
                                       });
    while (auto parts = fan.next()) {
        // Both lists are built afresh for each round, because the previous ones were moved into
        // the presenter.
        std::vector<InstalledPackage> packages;
        std::vector<EntryDuplicate> duplicates;
        for (auto& part : *parts) {
            std::ranges::move(part.packages, std::back_inserter(packages));
            std::ranges::move(part.duplicates, std::back_inserter(duplicates));
        }
        std::ranges::sort(packages, {}, &InstalledPackage::Name);
        presenter()->ShowEntryDuplicates(std::move(duplicates));
        presenter()->ShowInstalled(std::move(packages));
    }
}

// Nothing is merged or sorted here: an update that both daemons report is shown twice.
void Controller::CheckUpdates(const Context& ctx, const Scope& scope) {
    FanOut<std::vector<UpdateInfo>, StoreClient> fan(
        clientsForQuery(scope), ctx, limits_,
        [](StoreClient& client, const Context& calls) { return client.CheckUpdates(calls); });
    while (auto parts = fan.next()) presenter()->ShowUpdates(joined(std::move(*parts)));
}

// As with updates, the lists are only joined, so a backend present in both daemons has an entry
// from each.
void Controller::ListBackends(const Context& ctx) {
    FanOut<std::vector<BackendInfo>, StoreClient> fan(
        bothClients(), ctx, limits_,
        [](StoreClient& client, const Context& calls) { return client.ListBackends(calls); });
    while (auto parts = fan.next()) presenter()->ShowBackends(joined(std::move(*parts)));
}

Result<std::vector<CategoryCount>> Controller::ListCategories(const Context& ctx) {
    auto clients = bothClients();
    // With no client there would be no failure for the code below to wrap, so this case has an
    // error of its own.
    if (clients.empty()) return std::unexpected(ErrDaemonUnavailable);

    // Asked at once like the lists, but answered only once: a daemon that
    // has not answered by the first showing adds nothing to the counts.
    FanOut<std::vector<CategoryCount>, StoreClient> fan(
        clients, ctx, limits_, [](StoreClient& client, const Context& calls) { return client.ListCategories(calls); });
    // Used without a check, which relies on the first next() giving a value whenever at least one
    // client was asked.
    auto answers = fan.next();
    if (answers->empty()) {
        // Every part ended, and each one failed.
        return std::unexpected(Error::wrap("no daemon answered", *fan.lastFailure()));
    }

    // Sets count an app once however many daemons list it: {a, b} from one and {b, c} from the
    // other make 3, not 4.
    std::map<std::string, std::set<std::string>> appsByName;
    // Counts of categories a daemon reported without their app lists: those
    // cannot be merged by app, but they are not empty either.
    std::map<std::string, std::int64_t> unlistedByName;
    for (const auto& categories : *answers) {
        for (const auto& category : categories) {
            // Creates the entry even when the app list is empty, so that a category with only a
            // count still reaches the result loop below.
            auto& apps = appsByName[category.Name];
            apps.insert(category.Apps.begin(), category.Apps.end());
            if (category.Apps.empty()) unlistedByName[category.Name] += category.Count;
        }
    }

    std::vector<CategoryCount> counts;
    counts.reserve(appsByName.size());
    for (const auto& [name, apps] : appsByName) {
        // A category that was always listed has no entry in unlistedByName, and the lookup then
        // adds 0. With 3 distinct apps and an unlisted count of 5 the total is 8. The app lists
        // themselves are not passed on.
        counts.push_back(
            {.Name = name, .Count = static_cast<std::int64_t>(apps.size()) + unlistedByName[name], .Apps = {}});
    }
    // Largest first, equal counts by name. Names are unique because they come from a map, so the
    // order is fully determined.
    std::ranges::sort(counts, [](const CategoryCount& a, const CategoryCount& b) {
        return a.Count != b.Count ? a.Count > b.Count : a.Name < b.Name;
    });
    return counts;
}

// Returns the add-ons or the error to the caller and shows nothing itself, so a failure must be
// handled there.
Result<std::vector<AddonSummary>> Controller::ListAddons(const Context& ctx, const std::string& id,
                                                         const Backend& backend, const Scope& scope) {
    auto client = clientForScope(scope);
    if (!client) return std::unexpected(client.error());
    return (*client)->ListAddons(ctx, id, backend);
}

void Controller::ListRepositories(const Context& ctx, const Backend& backend, const Scope& scope) {
    auto client = clientForScope(scope);
    if (!client) return presenter()->ShowError(client.error().text());
    auto repositories = (*client)->ListRepositories(ctx, backend);
    if (!repositories) return presenter()->ShowError(repositories.error().text());
    // The backend goes along with the list, so the presenter knows which backend these
    // repositories belong to.
    presenter()->ShowRepositories(backend, std::move(*repositories));
}

}  // namespace store
