#pragma once

// The preferences' rules that need no widget: choice tables, the grouping of
// reported backends, the priority order edits, the disabled-source list and
// the checks on a repository before it is sent.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storeapi/records.hpp"

namespace store::ui {

// The "Check for updates" choices, in the order shown: "Daily" is "24h",
// "Manually" the empty interval.
struct IntervalChoice {
    const char* label;  // untranslated; show it through _()
    const char* value;
};
const std::vector<IntervalChoice>& intervalChoices();
// The choice whose value is exactly interval, or nothing: "6h" gives 1, "12h" nothing.
std::optional<std::size_t> intervalIndex(std::string_view interval);

// One "Remove rollback history" choice.
struct HistoryChoice {
    std::string label;  // translated
    std::int64_t days;  // -1 keeps everything, 0 removes all history
};
// The six choices from "None" to "All time", plus the stored value as an
// entry of its own when it is none of them: 14 adds "Older than 14 days"
// between the 4-week and the 1-week choice, so what is kept is never
// presented as something else.
std::vector<HistoryChoice> historyChoices(std::int64_t stored);
// The position of days in choices, or nothing.
std::optional<std::size_t> historyIndex(const std::vector<HistoryChoice>& choices, std::int64_t days);

// "user" gives "User", "system" "System"; any other scope is shown as it is.
std::string scopeLabel(std::string_view scope);

// One backend on the Sources page, with every scope it was reported in.
struct BackendGroup {
    Backend backend{};
    std::vector<Scope> scopes{};  // "user" before "system"
    std::string version{};        // the first non-empty one reported
    bool available = false;       // in at least one scope

    bool operator==(const BackendGroup&) const = default;
};
// Groups in order of first appearance: flatpak/system, flatpak/user, nix/user
// gives flatpak [user, system] and nix [user].
std::vector<BackendGroup> groupBackends(const std::vector<BackendInfo>& list);

// The priority rows: the stored order's entries that are reported, then the
// other reported backends in report order. Stored flatpak, nix with reported
// nix, flatpak, brew gives flatpak, nix, brew.
std::vector<Backend> orderedBackends(const std::vector<Backend>& stored, const std::vector<BackendGroup>& groups);
// The displayed order with entries index and index + delta swapped, or
// nothing when either lies outside it.
std::optional<std::vector<Backend>> movedOrder(std::vector<Backend> order, std::size_t index, int delta);
// What is saved: the displayed order, then the stored entries it lacks (not
// reported now) in stored order. Displayed nix, flatpak with stored flatpak,
// snap, nix gives nix, flatpak, snap.
std::vector<Backend> savedOrder(const std::vector<Backend>& displayed, const std::vector<Backend>& stored);

// The settings' disabled list after switching backend on or off: every entry
// of it is dropped, and switching off appends it once.
std::vector<Backend> withSourceEnabled(const std::vector<Backend>& disabled, const Backend& backend, bool enabled);

// Why a repository cannot be sent, as a translated sentence; nothing when it
// can. Only what is plainly broken is refused: an empty name or address,
// control characters, a leading "-" (a backend tool would read it as an
// option). Whether "ppa:owner/name" or a git address suits a backend is the
// daemon's to judge.
std::optional<std::string> repositoryProblem(std::string_view name, std::string_view url);

// text without surrounding white space.
std::string trimmed(std::string_view text);

}  // namespace store::ui
