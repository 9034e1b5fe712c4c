#include "app/package_names.hpp"

namespace store::app {

void PackageNames::remember(const std::string& key, const std::string& name) {
    if (key.empty() || name.empty()) return;
    names_[key] = name;
    // Newer than what the list said.
    if (auto listed = listed_.find(key); listed != listed_.end()) listed->second = name;
}

void PackageNames::learn(const std::vector<SearchResult>& results) {
    std::unordered_map<std::string, std::string> listed;
    listed.reserve(results.size());
    auto add = [&listed](const std::string& key, const std::string& name) {
        if (!key.empty() && !name.empty()) listed[key] = name;
    };
    for (const auto& result : results) {
        add(result.ID, result.Name);
        for (const auto& source : result.Sources) add(source.Ref, result.Name);
    }
    std::lock_guard guard(mu_);
    listed_.swap(listed);
}

void PackageNames::keep(const std::string& idOrRef) {
    std::lock_guard guard(mu_);
    if (auto listed = listed_.find(idOrRef); listed != listed_.end()) names_[idOrRef] = listed->second;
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
    if (auto listed = listed_.find(idOrRef); listed != listed_.end()) return listed->second;
    auto found = names_.find(idOrRef);
    return found == names_.end() ? "" : found->second;
}

int PackageNames::updateCount(const Scope& scope) const {
    std::lock_guard guard(mu_);
    auto found = updates_.find(scope);
    return found == updates_.end() ? 0 : found->second;
}

}  // namespace store::app
