#include "ui/rules/library_rules.hpp"

#include <glib.h>
#include <glib/gi18n.h>

#include <algorithm>
#include <format>
#include <numeric>
#include <tuple>

#include "ui/rules/text_rules.hpp"

namespace store::ui {

namespace {

constexpr std::string_view KeySeparator = "\x1f";
constexpr std::string_view Bullet = " \u2022 ";

// Lower-cases the text but not the filter, so a filter with capitals would find nothing.
bool has(std::string_view text, std::string_view filter) {
    return lowered(text).find(filter) != std::string::npos;
}

}  // namespace

std::string displayName(const Package& package) {
    return package.Name.empty() ? package.ID : package.Name;
}

// Zero or less counts as unknown. The result can still be 0 when neither size is known, and such
// packages end up last in the size order.
std::int64_t installedSize(const Package& package) {
    return package.InstalledSize > 0 ? package.InstalledSize : package.Size;
}

// updateKey and operationKey both go through here; a change of field order or separator therefore
// reaches all three kinds of key at once.
std::string installedRowKey(std::string_view backend, std::string_view scope, std::string_view id) {
    return std::format("{}{}{}{}{}", backend, KeySeparator, scope, KeySeparator, id);
}

std::string updateKey(const UpdateInfo& update) {
    return installedRowKey(update.Backend, update.Scope, update.PackageID);
}

std::string operationKey(const OperationView& view) {
    return installedRowKey(view.Backend, view.Scope, view.PackageID);
}

std::string lowered(std::string_view text) {
    // The length is passed in bytes, so the view need not end in NUL. GLib returns a new buffer,
    // which is copied and then released with g_free.
    gchar* lower = g_utf8_strdown(text.data(), static_cast<gssize>(text.size()));
    std::string out = lower;
    g_free(lower);
    return out;
}

// Trims ASCII white space at both ends and keeps inner blanks. Text made of blanks alone becomes
// the empty filter, which matches everything.
std::string normalizeFilter(std::string_view text) {
    constexpr std::string_view space = " \t\n\r\f\v";
    auto first = text.find_first_not_of(space);
    if (first == std::string_view::npos) return "";
    auto last = text.find_last_not_of(space);
    return lowered(text.substr(first, last - first + 1));
}

std::string filterText(const InstalledPackage& package) {
    // The separator has to be the character '\0': appending the literal "\0" would add nothing, as
    // it reads as an empty C string.
    return lowered(displayName(package)) + '\0' + lowered(package.ID) + '\0' + lowered(package.Backend);
}

bool matchInstalled(std::string_view filter, std::string_view text) {
    return filter.empty() || text.find(filter) != std::string_view::npos;
}

// Lower-cases the fields on each call and stops at the first that matches; nothing is prepared per
// row as filterText does for installed apps.
bool matchUpdate(std::string_view filter, const UpdateInfo& update) {
    return filter.empty() || has(update.Name, filter) || has(update.PackageID, filter) || has(update.Backend, filter);
}

// names[i] belongs to packages[i]. installedOrder relies on this, so the names must be made again
// whenever the list changes.
std::vector<std::string> sortNames(const std::vector<InstalledPackage>& packages) {
    std::vector<std::string> names;
    names.reserve(packages.size());
    for (const auto& package : packages) names.push_back(lowered(displayName(package)));
    return names;
}

std::vector<std::size_t> installedOrder(const std::vector<InstalledPackage>& packages,
                                        const std::vector<std::string>& names, LibrarySort sort) {
    // Positions are sorted, not packages, so the list itself stays untouched: sizes 10, 30, 20
    // give the order 1, 2, 0.
    std::vector<std::size_t> order(packages.size());
    std::iota(order.begin(), order.end(), 0);
    if (sort == LibrarySort::Size) {
        std::ranges::stable_sort(order, [&](std::size_t a, std::size_t b) {
            std::int64_t sa = installedSize(packages[a]);
            std::int64_t sb = installedSize(packages[b]);
            if (sa != sb) return sa > sb;
            return names[a] < names[b];
        });
    } else {
        std::ranges::stable_sort(order, [&](std::size_t a, std::size_t b) {
            // One comparison answers both "differs" and "comes first". It goes by bytes, not by
            // the rules of a language, so "é" sorts after "z".
            if (int byName = names[a].compare(names[b]); byName != 0) return byName < 0;
            const auto& pa = packages[a];
            const auto& pb = packages[b];
            if (pa.Backend != pb.Backend) return pa.Backend < pb.Backend;
            return pa.ID < pb.ID;
        });
    }
    return order;
}

std::vector<UpdateInfo> sortedUpdates(std::vector<UpdateInfo> updates) {
    auto name = [](const UpdateInfo& update) { return lowered(update.Name.empty() ? update.PackageID : update.Name); };
    std::ranges::stable_sort(updates, [&](const UpdateInfo& a, const UpdateInfo& b) {
        // The tuples hold references to the temporary strings from name(), which live until the
        // end of this full expression. Keeping a tuple in a variable would leave those references
        // dangling.
        return std::forward_as_tuple(name(a), a.Backend, a.Scope, a.PackageID) <
               std::forward_as_tuple(name(b), b.Backend, b.Scope, b.PackageID);
    });
    return updates;
}

std::string installedMetaText(const Package& package) {
    std::vector<std::string> parts;
    if (!package.Version.empty()) parts.push_back(package.Version);
    if (package.InstalledSize > 0) {
        parts.push_back(formatSize(package.InstalledSize));
    } else if (package.Size > 0) {
        parts.push_back(formatSize(package.Size));
    }
    // The backend stands in just when both parts are missing; a single part is shown without a
    // bullet.
    if (parts.empty()) return package.Backend;
    std::string text = parts.front();
    for (std::size_t i = 1; i < parts.size(); ++i) text += std::string(Bullet) + parts[i];
    return text;
}

std::string duplicateNote(const InstalledPackage& package, const std::vector<EntryDuplicate>& duplicates) {
    for (const auto& duplicate : duplicates) {
        for (const auto& desktopID : package.DesktopIDs) {
            if (desktopID != duplicate.ID) continue;
            if (package.Backend == duplicate.Winner) {
                // Translators: %s is the other backend that installed the same app ("apt"); the dot
                // separates the two halves of the note.
                return printfText(_("also from %s · opened from the launcher"), duplicate.Loser.c_str());
            }
            if (package.Backend == duplicate.Loser) {
                // Translators: %s is the other backend that installed the same app ("apt"), whose copy
                // the launcher opens; the dot separates the two halves of the note.
                return printfText(_("also from %s · that one opens from the launcher"), duplicate.Winner.c_str());
            }
        }
    }
    return "";
}

std::string installedTitle(std::size_t shown, std::size_t total, bool filtered) {
    int all = static_cast<int>(total);
    if (filtered && shown != total) {
        // Translators: how many installed apps the filter shows, of all of them.
        return printfText(ngettext("%1$d of %2$d Installed Apps", "%1$d of %2$d Installed Apps", total),
                          static_cast<int>(shown), all);
    }
    // Translators: the English text reads the same for one app and for many.
    return printfText(ngettext("%d Installed Apps", "%d Installed Apps", total), all);
}

std::string updatesTitle(std::size_t shown, std::size_t total, bool filtered) {
    if (filtered && shown != total) {
        // Translators: a heading, then how many pending updates the filter shows of all of them.
        return printfText(_("Pending Updates · %1$d of %2$d"), static_cast<int>(shown), static_cast<int>(total));
    }
    // Translators: a heading, then the count of pending updates.
    return printfText(_("Pending Updates · %d"), static_cast<int>(total));
}

// The map points into installed, so that vector must outlive it and must not be resized meanwhile.
std::map<std::string, const InstalledPackage*> installedByID(const std::vector<InstalledPackage>& installed) {
    std::map<std::string, const InstalledPackage*> byID;
    for (const auto& package : installed) {
        if (package.ID.empty()) continue;
        // Assignment lets a real ID replace an entry made from an app ID, while try_emplace below
        // yields to whatever is there. The result for a name used as both does not depend on list
        // order. Of two packages with the same ID, the later one stays.
        byID[package.ID] = &package;
        if (!package.AppID.empty()) byID.try_emplace(package.AppID, &package);
    }
    return byID;
}

std::string updateDisplayName(const std::map<std::string, const InstalledPackage*>& byID, const UpdateInfo& update) {
    if (auto it = byID.find(update.PackageID); it != byID.end()) {
        if (std::string name = displayName(*it->second); !name.empty()) return name;
    }
    return update.Name.empty() ? update.PackageID : update.Name;
}

std::string updateMetaText(const UpdateInfo& update) {
    std::string versions;
    if (!update.CurrentVersion.empty() && !update.NewVersion.empty()) {
        // Translators: the installed version, then the one the update brings ("1.0 → 2.0").
        versions = printfText(_("%1$s → %2$s"), update.CurrentVersion.c_str(), update.NewVersion.c_str());
    } else {
        versions = update.NewVersion.empty() ? update.CurrentVersion : update.NewVersion;
    }
    std::string audience = scopeAudience(update.Scope);
    return versions.empty() ? factLine(update.Backend, audience) : factLine(update.Backend, versions, audience);
}

bool isUpdateAll(const OperationView& view) {
    return view.Type == OpUpdate && view.PackageID.empty();
}

std::string taskTitle(const OperationView& view) {
    if (isUpdateAll(view)) return _("Updating all apps");
    const char* what = view.PackageID.empty() ? view.Type.c_str() : view.PackageID.c_str();
    if (view.Backend.empty()) {
        if (view.Type == OpUpdate) return printfText(_("Updating %s"), what);
        if (view.Type == OpInstall) return printfText(_("Installing %s"), what);
        if (view.Type == OpUninstall) return printfText(_("Removing %s"), what);
        // Translators: %s is a package, or the kind of a task ("clean").
        return printfText(_("Working on %s"), what);
    }
    const char* backend = view.Backend.c_str();
    // Translators: %1$s is a package, %2$s the backend doing the work ("flatpak").
    if (view.Type == OpUpdate) return printfText(_("Updating %1$s · %2$s"), what, backend);
    // Translators: %1$s is a package, %2$s the backend doing the work ("flatpak").
    if (view.Type == OpInstall) return printfText(_("Installing %1$s · %2$s"), what, backend);
    // Translators: %1$s is a package, %2$s the backend doing the work ("flatpak").
    if (view.Type == OpUninstall) return printfText(_("Removing %1$s · %2$s"), what, backend);
    // Translators: %1$s is a package or the kind of a task, %2$s the backend doing the work ("flatpak").
    return printfText(_("Working on %1$s · %2$s"), what, backend);
}

std::string taskKey(const OperationView& view) {
    // The type is part of the key, so installing and removing one package are separate tasks. The
    // state is not, so the key stays the same while an operation runs.
    return std::format("{}|{}|{}|{}", view.Type, view.PackageID, view.Backend, view.Scope);
}

std::string finishedStatus(const OperationView& view) {
    if (view.State == StateFailed) return printfText(_("Failed: %s"), view.Error.c_str());
    if (view.State == StateCancelled) return _("Cancelled");
    if (view.State == StateCompleted) return _("Done");
    return "";
}

}  // namespace store::ui
