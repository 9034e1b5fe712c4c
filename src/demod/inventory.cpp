/*
 * Answers a daemon's questions by joining the catalogue, the package index and the daemon's state.
 * Questions about one package go through find, which turns an ID and a backend into pointers into
 * the catalogue; installed, updates, duplicates and launchers do the same for each installed
 * record. Searches and category listings walk the catalogue's apps instead and let offersOf drop
 * and order the sources before result builds a hit. Switched-off backends are left out only on
 * that second path, so their installed packages are still listed and updated. The object holds
 * references and pointers to its inputs, which must outlive it and stay unchanged meanwhile.
 */
#include "demod/inventory.hpp"

#include <glib.h>

#include <algorithm>
#include <ranges>

namespace store::demod {
namespace {

// Splits at single spaces and drops the empty pieces that leading, trailing or doubled spaces
// leave, so "Text  Editor" gives two words. Tabs and other white space do not separate words. An
// empty text gives an empty list.
std::vector<std::string> words(std::string_view text) {
    std::vector<std::string> out;
    for (auto word : std::views::split(text, ' ')) {
        if (!word.empty()) out.push_back(lowered(std::string_view(word.begin(), word.end())));
    }
    return out;
}

bool contains(const std::vector<std::string>& list, std::string_view value) {
    return std::ranges::find(list, value) != list.end();
}

// The result is a reference, so an app without AppStream data needs an empty list that outlives
// the call; the static one serves for that.
const std::vector<std::string>& categoriesOf(const App& app) {
    static const std::vector<std::string> none;
    return app.package.AppStream ? app.package.AppStream->Categories : none;
}

}  // namespace

Inventory::Inventory(const Catalogue& catalogue, const PackageIndex& index, Scope scope, const DaemonState& state)
    : catalogue_(catalogue), index_(index), scope_(std::move(scope)), state_(state) {
    installed_.reserve(state_.installed.size());
    // try_emplace keeps the entry already there, so a later record with the same key does not
    // replace the first. The pointers lead into state_.installed and would dangle if that vector
    // grew or were replaced.
    for (const auto& record : state_.installed) installed_.try_emplace(packageKey(record.Backend, record.ID), &record);
}

// Looks only at the catalogue's entries for the backend and their scopes. Whether the backend is
// marked available or switched off plays no part here; offersOf asks disabled separately.
bool Inventory::serves(std::string_view backend) const {
    return std::ranges::any_of(catalogue_.backends, [&](const BackendEntry& entry) {
        return entry.backend == backend && contains(entry.scopes, scope_);
    });
}

bool Inventory::disabled(std::string_view backend) const {
    return contains(state_.settings.Sources.Disabled, backend);
}

// The position is used without a range check, so the index must have been built from this very
// catalogue, with its apps, offers and add-ons still in the same order.
Target Inventory::at(const PackageIndex::Position& position) const {
    const App& app = catalogue_.apps[position.app];
    const Offer& offer = app.offers[position.offer];
    return Target{.app = &app, .offer = &offer, .addon = position.addon ? &offer.addons[*position.addon] : nullptr};
}

std::optional<Target> Inventory::find(std::string_view id, std::string_view backend) const {
    if (!serves(backend)) return std::nullopt;
    // A package ID is tried before an app ID, so it wins where one text is both. This is also the
    // only way to reach an add-on.
    if (auto position = index_.package(backend, id)) return at(*position);
    for (std::size_t app : index_.appsWithID(id)) {
        const auto& offers = catalogue_.apps[app].offers;
        for (std::size_t offer = 0; offer < offers.size(); ++offer) {
            // No add-on is set in this position, so an app ID leads to the app's offer. Where
            // several apps share the ID, the first one with an offer in this backend is taken, in
            // the index's order.
            if (offers[offer].backend == backend) return at({.app = app, .offer = offer});
        }
    }
    return std::nullopt;
}

// Null means not installed. The key includes the backend, so the same ID installed from another
// backend does not count.
const InstalledPackage* Inventory::installedRecord(std::string_view id, std::string_view backend) const {
    auto it = installed_.find(packageKey(backend, id));
    return it != installed_.end() ? it->second : nullptr;
}

bool Inventory::licenseAccepted(std::string_view id) const {
    return contains(state_.settings.Backend.Nix.AcceptLicense, id);
}

// Words are looked for as substrings in any order, so "edit" also finds "editor". Hits come in
// catalogue order, without ranking by how well they match.
std::vector<SearchResult> Inventory::search(std::string_view text) const {
    std::vector<std::string> wanted = words(text);
    std::vector<SearchResult> results;
    for (std::size_t position = 0; position < catalogue_.apps.size(); ++position) {
        const App& app = catalogue_.apps[position];
        auto offers = offersOf(app);
        // An app with no usable source is skipped before matching; result reads the first offer
        // and must not get an empty list.
        if (offers.empty()) continue;
        const std::string& haystack = index_.searchText(position);
        bool matches = std::ranges::all_of(
            wanted, [&](const std::string& word) { return haystack.find(word) != std::string::npos; });
        if (matches) results.push_back(result(app, offers));
    }
    return results;
}

std::vector<SearchResult> Inventory::byCategory(std::string_view category) const {
    std::vector<SearchResult> results;
    // The C comparison below needs a terminated string, which a string_view does not promise,
    // hence the copy. Only ASCII letters are compared without regard to case.
    std::string wanted(category);
    for (const auto& app : catalogue_.apps) {
        auto offers = offersOf(app);
        bool inCategory = std::ranges::any_of(categoriesOf(app), [&](const std::string& each) {
            return g_ascii_strcasecmp(each.c_str(), wanted.c_str()) == 0;
        });
        if (!offers.empty() && inCategory) results.push_back(result(app, offers));
    }
    return results;
}

// An add-on is described by its own summary record, with the backend borrowed from the offer it
// belongs to; fields not named here keep their defaults.
Package Inventory::details(const Target& target) const {
    if (target.addon == nullptr) return package(*target.app, *target.offer);
    const AddonSummary& addon = *target.addon;
    return Package{.ID = addon.ID,
                   .Name = addon.Name,
                   .Summary = addon.Summary,
                   .Description = addon.Description,
                   .Version = addon.Version,
                   .Backend = target.offer->backend,
                   .IconURL = addon.IconURL,
                   .IconURLs = addon.IconURLs,
                   .Homepage = addon.Homepage,
                   .License = addon.License,
                   .Size = addon.Size};
}

std::vector<AddonSummary> Inventory::addons(const Target& target) const {
    if (target.addon != nullptr) return {};
    // A copy, because Installed depends on this daemon's state while the catalogue's add-ons stay
    // as they are.
    std::vector<AddonSummary> addons = target.offer->addons;
    for (auto& addon : addons) addon.Installed = installedRecord(addon.ID, target.offer->backend) != nullptr;
    return addons;
}

std::vector<InstalledPackage> Inventory::installed() const {
    std::vector<InstalledPackage> list;
    for (const auto& record : state_.installed) {
        auto target = find(record.ID, record.Backend);
        if (target && target->addon != nullptr) continue;  // listed with their app
        // Starts from the record, so a package the catalogue does not know is still listed with
        // what was noted at its installation.
        InstalledPackage entry = record;
        if (target) {
            // Replaces the whole Package part, including the ID and the version, with the
            // catalogue's. The version must therefore be put back afterwards: with 1.0 installed
            // and 1.2 on offer, the entry has to say 1.0.
            static_cast<Package&>(entry) = package(*target->app, *target->offer);
            entry.Version = record.Version;
            if (entry.ContainerID.empty()) entry.ContainerID = target->offer->container;
        }
        entry.Scope = scope_;
        list.push_back(std::move(entry));
    }
    return list;
}

std::vector<UpdateInfo> Inventory::updates() const {
    std::vector<UpdateInfo> list;
    for (const auto& record : state_.installed) {
        auto target = find(record.ID, record.Backend);
        // Versions are compared for equality, not order, so any difference from the catalogue
        // counts as an update. Add-ons are included, since the target's accessors answer for
        // either kind.
        if (!target || target->version() == record.Version) continue;
        list.push_back({.PackageID = record.ID,
                        .Name = target->name(),
                        .Backend = record.Backend,
                        .Scope = scope_,
                        .CurrentVersion = record.Version,
                        .NewVersion = target->version(),
                        .DownloadSize = target->size()});
    }
    return list;
}

// Two installed apps from different backends that provide the same launcher
// entry: the launcher opens one of them, by the catalogue's precedence.
std::vector<EntryDuplicate> Inventory::duplicates() const {
    struct Installed {
        const InstalledPackage* record;
        const App* app;
    };
    std::vector<Installed> apps;
    for (const auto& record : state_.installed) {
        auto target = find(record.ID, record.Backend);
        if (target && target->addon == nullptr) apps.push_back({&record, target->app});
    }
    std::vector<EntryDuplicate> list;
    for (std::size_t i = 0; i < apps.size(); ++i) {
        // Starting at i + 1 visits each pair once. Three apps from three backends that share one
        // entry make three pairs and so three duplicates.
        for (std::size_t j = i + 1; j < apps.size(); ++j) {
            const Installed& a = apps[i];
            const Installed& b = apps[j];
            if (a.record->Backend == b.record->Backend) continue;
            // A lower rank wins. On a tie, such as two backends both absent from the precedence
            // list, the app installed earlier wins, because a comes before b in the records.
            bool aWins = launcherRank(a.record->Backend) <= launcherRank(b.record->Backend);
            const Installed& loser = aWins ? b : a;
            for (const auto& entry : a.app->package.DesktopIDs) {
                if (!contains(b.app->package.DesktopIDs, entry)) continue;
                list.push_back({.ID = entry,
                                .Winner = (aWins ? a : b).record->Backend,
                                .Loser = loser.record->Backend,
                                .LoserID = loser.record->ID});
            }
        }
    }
    return list;
}

// Categories keep the order of mainCategories, and those without an app to offer are left out. An
// app with several main categories is counted in each of them.
std::vector<CategoryCount> Inventory::categories() const {
    std::vector<CategoryCount> list;
    for (const auto& name : catalogue_.mainCategories) {
        CategoryCount category{.Name = name};
        for (const auto& app : catalogue_.apps) {
            if (contains(categoriesOf(app), name) && !offersOf(app).empty()) category.Apps.push_back(app.package.AppID);
        }
        category.Count = static_cast<std::int64_t>(category.Apps.size());
        if (category.Count > 0) list.push_back(std::move(category));
    }
    return list;
}

// Switched-off backends stay in the list with their flag set, so a client can still show them.
std::vector<BackendInfo> Inventory::backends() const {
    std::vector<BackendInfo> list;
    for (const auto& entry : catalogue_.backends) {
        if (!contains(entry.scopes, scope_)) continue;
        list.push_back({.Backend = entry.backend,
                        .Available = entry.available,
                        .Version = entry.version,
                        .Scope = scope_,
                        .Disabled = disabled(entry.backend)});
    }
    return list;
}

// An empty backend name selects the repositories of all backends.
std::vector<Repository> Inventory::repositories(std::string_view backend) const {
    std::vector<Repository> list;
    for (const auto& repository : state_.repositories) {
        if (backend.empty() || repository.Backend == backend) list.push_back(repository);
    }
    return list;
}

std::vector<Launcher> Inventory::launchers() const {
    std::vector<Launcher> list;
    for (const auto& record : state_.installed) {
        auto target = find(record.ID, record.Backend);
        if (!target) {
            // Installed from a file the catalogue does not know.
            if (!record.AppID.empty()) list.push_back({record.AppID + ".desktop", record.AppID, record.Name});
            continue;
        }
        if (target->addon != nullptr) continue;
        const Package& app = target->app->package;
        // One launcher for each desktop ID, so an app that has none adds nothing to the list.
        for (const auto& desktopID : app.DesktopIDs) list.push_back({desktopID, app.AppID, app.Name});
    }
    return list;
}

std::vector<const Offer*> Inventory::offersOf(const App& app) const {
    std::vector<const Offer*> offers;
    for (const auto& offer : app.offers) {
        if (serves(offer.backend) && !disabled(offer.backend)) offers.push_back(&offer);
    }
    const auto& order = priorityOrder(app);
    auto rank = [&](const Offer* offer) {
        return static_cast<std::size_t>(std::ranges::find(order, offer->backend) - order.begin());
    };
    // A backend missing from the order gets the order's length as its rank and so comes last;
    // stability keeps equal ranks in catalogue order. Offers from flatpak, nix and apt under the
    // order apt, flatpak get ranks 1, 2 and 0 and end as apt, flatpak, nix.
    std::ranges::stable_sort(offers, {}, rank);
    return offers;
}

// The rule for the app, else for its first category that has one, else the default.
const std::vector<Backend>& Inventory::priorityOrder(const App& app) const {
    const Priority& priority = state_.priority;
    // The first rule found is used whole and never merged with a broader one: a backend that the
    // app's rule omits is not looked up in the category's rule.
    if (auto it = priority.App.find(app.package.AppID); it != priority.App.end()) return it->second.Order;
    for (const auto& category : categoriesOf(app)) {
        if (auto it = priority.Category.find(category); it != priority.Category.end()) return it->second.Order;
    }
    return priority.Default.Order;
}

// Lays the offer's own values over the app's common description. A stated add-on count beats the
// number of add-ons listed: 40 stated with 3 listed gives 40, none stated gives 3.
Package Inventory::package(const App& app, const Offer& offer) const {
    Package package = app.package;
    package.ID = offer.id;
    package.Backend = offer.backend;
    package.Version = offer.version;
    package.Size = offer.size;
    package.InstalledSize = offer.installedSize;
    package.AddonCount = offer.addonCount.value_or(static_cast<std::int64_t>(offer.addons.size()));
    package.CompatibleAddonCount = package.AddonCount;
    if (package.AppStream) package.AppStream->OriginRemote = offer.remote;
    return package;
}

// The offers must not be empty and must already be in priority order, since the first one supplies
// the hit's ID, version, sizes and source. The hit counts as installed when any of its sources is,
// not just the first.
SearchResult Inventory::result(const App& app, const std::vector<const Offer*>& offers) const {
    SearchResult hit;
    static_cast<Package&>(hit) = package(app, *offers.front());
    for (const Offer* offer : offers) {
        const InstalledPackage* record = installedRecord(offer->id, offer->backend);
        bool installed = record != nullptr;
        // An installed source tells the version installed here, which an
        // update may not have reached yet.
        hit.Sources.push_back({.Backend = offer->backend,
                               .Ref = offer->id,
                               .Version = installed ? record->Version : offer->version,
                               .Source = offer->remote,
                               .Installed = installed});
        hit.Installed = hit.Installed || installed;
    }
    hit.Source = offers.front()->remote;
    return hit;
}

// The position in the precedence list, or the list's length for a backend not in it: with three
// listed, the ranks are 0 to 2 and an unlisted backend gets 3.
std::size_t Inventory::launcherRank(std::string_view backend) const {
    const auto& order = catalogue_.launcherPrecedence;
    return static_cast<std::size_t>(std::ranges::find(order, backend) - order.begin());
}

}  // namespace store::demod
