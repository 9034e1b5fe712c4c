#include "app/package_names.hpp"

namespace store::app {

void PackageNames::remember(const std::string& key, const std::string& name) {
    if (!key.empty() && !name.empty()) names_[key] = name;
}

void PackageNames::learn(const std::vector<SearchResult>& results) {
    std::lock_guard guard(mu_);
    for (const auto& result : results) {
        remember(result.ID, result.Name);
        for (const auto& source : result.Sources) remember(source.Ref, result.Name);
    }
}

void PackageNames::learn(const Package& package) {
    std::lock_guard guard(mu_);
    remember(package.ID, package.Name);
}

void PackageNames::learn(const std::vector<InstalledPackage>& packages) {
    std::lock_guard guard(mu_);
    for (const auto& package : packages) remember(package.ID, package.Name);
}

void PackageNames::learn(const std::vector<UpdateInfo>& updates) {
    std::lock_guard guard(mu_);
    if (updates.empty()) updates_.clear();
    std::map<Scope, int> counted;
    for (const auto& update : updates) {
        remember(update.PackageID, update.Name);
        ++counted[update.Scope];
    }
    for (const auto& [scope, count] : counted) updates_[scope] = count;
}

std::string PackageNames::nameOf(const std::string& idOrRef) const {
    std::lock_guard guard(mu_);
    auto found = names_.find(idOrRef);
    return found == names_.end() ? "" : found->second;
}

int PackageNames::updateCount(const Scope& scope) const {
    std::lock_guard guard(mu_);
    auto found = updates_.find(scope);
    return found == updates_.end() ? 0 : found->second;
}

}  // namespace store::app
