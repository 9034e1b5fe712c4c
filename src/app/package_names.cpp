#include "app/package_names.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace store::app {

std::optional<std::string_view> PackageNames::Listed::find(std::string_view wanted) const {
    // The last of equal keys, as a later source of the list says it last.
    auto after = std::ranges::upper_bound(sorted, wanted, {}, [this](const Key& k) { return key(k); });
    if (after == sorted.begin() || key(*std::prev(after)) != wanted) return std::nullopt;
    const Key& found = *std::prev(after);
    return std::string_view(names).substr(found.nameAt, found.nameLength);
}

void PackageNames::remember(const std::string& key, const std::string& name) {
    if (key.empty() || name.empty()) return;
    names_[key] = {.name = name, .learnt = ++clock_};
}

void PackageNames::learn(const std::vector<SearchResult>& results) {
    Listed listed;
    auto add = [&listed](const std::string& key, std::uint32_t nameAt, std::uint32_t nameLength) {
        if (key.empty() || nameLength == 0) return;
        listed.sorted.push_back({.at = static_cast<std::uint32_t>(listed.keys.size()),
                                 .length = static_cast<std::uint32_t>(key.size()),
                                 .nameAt = nameAt,
                                 .nameLength = nameLength});
        listed.keys += key;
    };
    for (const auto& result : results) {
        // Offsets are 32 bits: past 4 GiB of text, the rest goes unnamed.
        if (listed.keys.size() + listed.names.size() > UINT32_MAX / 2) break;
        auto nameAt = static_cast<std::uint32_t>(listed.names.size());
        auto nameLength = static_cast<std::uint32_t>(result.Name.size());
        listed.names += result.Name;
        add(result.ID, nameAt, nameLength);
        for (const auto& source : result.Sources) add(source.Ref, nameAt, nameLength);
    }
    std::ranges::stable_sort(listed.sorted, {}, [&listed](const Listed::Key& k) { return listed.key(k); });
    listed.keys.shrink_to_fit();
    listed.names.shrink_to_fit();
    listed.sorted.shrink_to_fit();
    std::lock_guard guard(mu_);
    listed.learnt = ++clock_;
    std::swap(listed_, listed);
}

void PackageNames::keep(const std::string& idOrRef) {
    std::lock_guard guard(mu_);
    auto named = names_.find(idOrRef);
    if (named != names_.end() && named->second.learnt > listed_.learnt) return;
    if (auto listed = listed_.find(idOrRef)) names_[idOrRef] = {.name = std::string(*listed), .learnt = listed_.learnt};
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
    auto named = names_.find(idOrRef);
    bool newer = named != names_.end() && named->second.learnt > listed_.learnt;
    if (auto listed = listed_.find(idOrRef); listed && !newer) return std::string(*listed);
    return named == names_.end() ? "" : named->second.name;
}

int PackageNames::updateCount(const Scope& scope) const {
    std::lock_guard guard(mu_);
    auto found = updates_.find(scope);
    return found == updates_.end() ? 0 : found->second;
}

}  // namespace store::app
