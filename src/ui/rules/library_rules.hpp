#pragma once

// The library's rules: how installed apps, updates and tasks are named,
// counted, keyed, matched and sorted. No GTK: tested without a display.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/domain.hpp"
#include "storeapi/records.hpp"

namespace store::ui {

enum class LibrarySort { Name, Size };

// A package's name, or its ID when the name is empty.
std::string displayName(const Package& package);
// The installed size when known (> 0), else the download size.
std::int64_t installedSize(const Package& package);

// "flatpak\x1Fuser\x1Forg.example.App": one installed package, one update,
// or the package an operation concerns.
std::string installedRowKey(std::string_view backend, std::string_view scope, std::string_view id);
std::string updateKey(const UpdateInfo& update);
std::string operationKey(const OperationView& view);

// What the user typed, as the filters compare it: "  Ink " → "ink".
std::string normalizeFilter(std::string_view text);
// Unicode lower case: "ÉCRIRE" → "écrire".
std::string lowered(std::string_view text);

// What the filter looks through in an installed package, made once per row:
// the lower-cased display name, ID and backend, kept apart by NUL, which no
// filter holds, so no match spans two of them.
std::string filterText(const InstalledPackage& package);
// The filter (already normalized) occurs in a filterText; an empty filter
// matches everything.
bool matchInstalled(std::string_view filter, std::string_view text);
// The filter occurs in the lower-cased name, package ID or backend.
bool matchUpdate(std::string_view filter, const UpdateInfo& update);

// Where a comes in the display order against b, given their lower-cased
// display names: below 0 before, above 0 after, 0 for a tie. By name (then
// backend, then ID), or larger size first (then name).
int compareInstalled(const InstalledPackage& a, std::string_view nameA, const InstalledPackage& b,
                     std::string_view nameB, LibrarySort sort);
// The lower-cased display names the order compares, made once per list.
std::vector<std::string> sortNames(const std::vector<InstalledPackage>& packages);
// The positions of the packages in display order, stable (compareInstalled);
// names from sortNames.
std::vector<std::size_t> installedOrder(const std::vector<InstalledPackage>& packages,
                                        const std::vector<std::string>& names, LibrarySort sort);
// Updates by lower-cased name (or ID), then backend, scope and ID.
std::vector<UpdateInfo> sortedUpdates(std::vector<UpdateInfo> updates);

// "1.2 • 2.0 KiB"; the backend when there is neither version nor size.
std::string installedMetaText(const Package& package);
// "also from apt · opened from the launcher" for the winner of a duplicate
// launcher entry, "also from flatpak · that one opens from the launcher" for
// the loser; empty when the package has no duplicate.
std::string duplicateNote(const InstalledPackage& package, const std::vector<EntryDuplicate>& duplicates);

// "19 Installed Apps", or "3 of 19 Installed Apps" while a filter hides some.
std::string installedTitle(std::size_t shown, std::size_t total, bool filtered);
// "Pending Updates · 4", or "Pending Updates · 1 of 4" while a filter hides some.
std::string updatesTitle(std::size_t shown, std::size_t total, bool filtered);

// Installed packages by ID, and by app ID where no ID took it.
std::map<std::string, const InstalledPackage*> installedByID(const std::vector<InstalledPackage>& installed);
// The installed package's display name, else the update's name, else its ID.
std::string updateDisplayName(const std::map<std::string, const InstalledPackage*>& byID, const UpdateInfo& update);
// "flatpak · 1.0 → 1.1 · this user".
std::string updateMetaText(const UpdateInfo& update);

// "Installing org.example.App · flatpak", "Updating all apps".
std::string taskTitle(const OperationView& view);
// Tasks of one kind replace each other's finished rows: type, package, backend and scope.
std::string taskKey(const OperationView& view);
// The status of a finished task: "Done", "Failed: <error>", "Cancelled"; empty for other states.
std::string finishedStatus(const OperationView& view);
// A whole-scope update (no package): "update" with an empty package ID.
bool isUpdateAll(const OperationView& view);

}  // namespace store::ui
