#pragma once

// The records the JSON fixtures of tests/fixtures/storeapi hold, written out
// member by member from the same tables the fixtures were written from.

#include <string>
#include <string_view>
#include <vector>

#include "storeapi/records.hpp"

namespace store::fixtures {

// The text of a fixture file.
std::string read(std::string_view name);

// The text without the white space between tokens, as the encoder writes it.
std::string compact(std::string_view json);

Package mapsPackage();
std::vector<SearchResult> searchResults();
std::vector<InstalledPackage> installedPackages();
std::vector<UpdateInfo> updates();
std::vector<BackendInfo> backends();
std::vector<Repository> repositories();
std::vector<CategoryCount> categories();
std::vector<AddonSummary> addons();
std::vector<EntryDuplicate> entryDuplicates();
OSStatus osStatus();
Priority priority();
EffectivePriority effectivePriority();
DaemonSettings daemonSettings();
std::vector<AppImageVersion> appImageVersions();

}  // namespace store::fixtures
