#pragma once

// What one daemon offers and has installed, as its replies describe it: the
// catalogue seen through the daemon's scope (the backends it serves), its
// settings (switched-off backends), its priority (which source of an app comes
// first) and its installed packages.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "demod/catalogue.hpp"
#include "demod/desktop_entries.hpp"
#include "demod/package_index.hpp"
#include "demod/state_store.hpp"
#include "storeapi/records.hpp"

namespace store::demod {

// A package the daemon knows: an app's offer, or an add-on of that offer.
struct Target {
    const App* app = nullptr;
    const Offer* offer = nullptr;
    const AddonSummary* addon = nullptr;

    const std::string& id() const { return addon != nullptr ? addon->ID : offer->id; }
    const std::string& name() const { return addon != nullptr ? addon->Name : app->package.Name; }
    const std::string& version() const { return addon != nullptr ? addon->Version : offer->version; }
    std::int64_t size() const { return addon != nullptr ? addon->Size : offer->size; }
};

class Inventory {
public:
    // Made for each request; index is the catalogue's.
    Inventory(const Catalogue& catalogue, const PackageIndex& index, Scope scope, const DaemonState& state);

    // A backend this daemon serves, whether switched off or not.
    bool serves(std::string_view backend) const;
    bool disabled(std::string_view backend) const;
    // The package of that ID (or, for an app, its app ID) in a served backend.
    std::optional<Target> find(std::string_view id, std::string_view backend) const;
    const InstalledPackage* installedRecord(std::string_view id, std::string_view backend) const;
    // The licence of a package has been accepted in the settings.
    bool licenseAccepted(std::string_view id) const;

    // Every word of the text must occur in the app's names, summary,
    // developer, keywords or package IDs; an empty text finds every app.
    std::vector<SearchResult> search(std::string_view text) const;
    std::vector<SearchResult> byCategory(std::string_view category) const;
    Package details(const Target& target) const;
    std::vector<AddonSummary> addons(const Target& target) const;
    std::vector<InstalledPackage> installed() const;
    std::vector<UpdateInfo> updates() const;
    std::vector<EntryDuplicate> duplicates() const;
    std::vector<CategoryCount> categories() const;
    std::vector<BackendInfo> backends() const;
    std::vector<Repository> repositories(std::string_view backend) const;
    // The launcher entries of the installed apps (not of add-ons), in install order.
    std::vector<Launcher> launchers() const;

private:
    // The app's offers in served, switched-on backends, by priority.
    std::vector<const Offer*> offersOf(const App& app) const;
    const std::vector<Backend>& priorityOrder(const App& app) const;
    Package package(const App& app, const Offer& offer) const;
    SearchResult result(const App& app, const std::vector<const Offer*>& offers) const;
    std::size_t launcherRank(std::string_view backend) const;

    Target at(const PackageIndex::Position& position) const;

    const Catalogue& catalogue_;
    const PackageIndex& index_;
    Scope scope_;
    const DaemonState& state_;
    // The installed records by package key, the first of each.
    std::unordered_map<std::string, const InstalledPackage*> installed_;
};

}  // namespace store::demod
