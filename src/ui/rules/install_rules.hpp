#pragma once

// What the app page's install control offers and how an operation changes the
// result it shows. No GTK: tested without a display.

#include <string>
#include <utility>
#include <vector>

#include "core/domain.hpp"
#include "storeapi/records.hpp"
#include "ui/rules/listing_rules.hpp"

namespace store::ui {

// One entry of the install menu: install src into scope.
struct InstallChoice {
    SearchSource src;
    store::Scope scope;
    std::string label;
    bool installed = false;
};

// Every way to install the hit, sources in order and each source's scopes in
// table order. Without escalation only "user" scopes stay, unless that leaves
// none. One source: "Install for me" / "Install for all users"; several:
// "flatpak · this user", "flatpak · org.a.App//beta · all users". Installed
// sources are marked "✓ ".
std::vector<InstallChoice> installChoicesFor(const SearchResult& result, bool escalate);

// The hit as its installed source sees it: that source first, and the hit's
// ID, AppID, backend and version taken from it. Unchanged when none is installed.
SearchResult promoteInstalled(SearchResult result);

// Whether the operation's package is the hit or one of its sources.
bool opRefersToResult(const SearchResult& result, const OperationView& op);
bool opRefersToResult(const ListedHit& hit, const OperationView& op);

// The hit after a completed operation. A completed install marks the
// operation's source installed in the operation's scope and puts it first (a
// hit without that source, such as one with no source list, gets it); a
// completed uninstall makes the hit not installed but clears only the source
// it removed (same backend, ref and scope), so a source still installed keeps
// its mark in the install choices. Other events change nothing. The flag
// tells whether the operation refers to the hit at all.
std::pair<SearchResult, bool> resultAfterOp(SearchResult result, const OperationView& op);

// Where the hit is installed: its installed source's scope. A hit installed
// nowhere (or that does not say where) has its backend's default scope, never
// the scope of whichever daemon happened to answer the search first. Add-ons
// are listed and installed there, and removals go there.
Scope installedScope(const SearchResult& result);

// The version of the hit's installed source; empty when it is not installed.
std::string installedVersion(const SearchResult& result);

// What an uninstall of the hit removes: the installed source (its ref and
// backend) in installedScope, else the hit's detail target in its backend's
// default scope.
struct UninstallTarget {
    std::string ID;
    store::Backend Backend;
    store::Scope Scope;
};
UninstallTarget uninstallTarget(const SearchResult& result);

// A progress label: format has one "%d", filled with the fraction as a whole
// percentage, truncated (0.425 → 42).
std::string percentText(const char* format, double progress);

}  // namespace store::ui
