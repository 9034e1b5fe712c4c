#pragma once

// The records the store daemons and the program exchange. Every layer passes
// them around unchanged; records_json.hpp reads and writes their JSON form.
//
// A record that embeds Package (or Priority) derives from it, so its members
// sit at the record's own level, as they do in the JSON object.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storeapi/timestamp.hpp"

namespace store {

// "system" or "user"; empty in a query means both daemons.
using Scope = std::string;
// "flatpak", "apt", "dnf", ...; values the program does not know pass through.
using Backend = std::string;
using OperationType = std::string;
using OperationState = std::string;
// A category name as the daemons report it (free text).
using Category = std::string;
using OSChannel = std::string;

inline constexpr std::string_view ScopeSystem = "system";
inline constexpr std::string_view ScopeUser = "user";

inline constexpr std::string_view OpInstall = "install";
inline constexpr std::string_view OpUninstall = "uninstall";
inline constexpr std::string_view OpUpdate = "update";
inline constexpr std::string_view OpOSUpgrade = "os-upgrade";
inline constexpr std::string_view OpOSRollback = "os-rollback";
inline constexpr std::string_view OpOSSwitch = "os-switch";

inline constexpr std::string_view StatePending = "pending";
inline constexpr std::string_view StateRunning = "running";
inline constexpr std::string_view StateCompleted = "completed";
inline constexpr std::string_view StateFailed = "failed";
// Terminal for the window; the controller never assigns it.
inline constexpr std::string_view StateCancelled = "cancelled";

inline constexpr std::string_view ChannelStable = "stable";
inline constexpr std::string_view ChannelBeta = "beta";
inline constexpr std::string_view ChannelCanary = "canary";

// Icon size in pixels → icon address.
using IconMap = std::map<std::int64_t, std::string>;

struct Screenshot {
    std::string URL{};
    std::string Thumbnail{};
    std::string Caption{};

    bool operator==(const Screenshot&) const = default;
};

struct Release {
    std::string Version{};
    std::string Date{};
    std::string Notes{};

    bool operator==(const Release&) const = default;
};

// Catalogue metadata of a package.
struct AppStream {
    std::string Developer{};
    std::string ProjectGroup{};
    std::vector<std::string> Categories{};
    std::vector<std::string> Keywords{};
    std::vector<Screenshot> Screenshots{};
    std::vector<Release> Releases{};
    std::string ContentRating{};
    std::int64_t ContentRatingAge = 0;
    std::vector<std::string> Translations{};
    std::string OriginRemote{};
    std::vector<std::string> Paragraphs{};
    std::string DonationURL{};
    std::string HelpURL{};
    std::string BugtrackerURL{};
    std::string VCSBrowserURL{};
    std::string ContributeURL{};
    std::string TranslateURL{};
    bool Verified = false;
    std::string VerifiedBy{};

    bool operator==(const AppStream&) const = default;
};

// One package as a daemon describes it.
struct Package {
    std::string ID{};
    std::string Name{};
    std::string Summary{};
    std::string Description{};
    std::string Version{};
    store::Backend Backend{};
    std::string AppID{};
    std::string IconURL{};
    IconMap IconURLs{};
    std::string Homepage{};
    std::string License{};
    std::int64_t Size = 0;
    std::int64_t InstalledSize = 0;
    std::int64_t AddonCount = 0;
    std::int64_t CompatibleAddonCount = 0;
    std::int64_t RecentDownloads = 0;
    std::optional<store::AppStream> AppStream{};
    std::vector<std::string> DesktopIDs{};

    bool operator==(const Package&) const = default;
};

// One installable source of a search hit.
struct SearchSource {
    store::Backend Backend{};
    std::string Ref{};
    std::string Version{};
    std::string Source{};
    bool Installed = false;
    // Filled in by the controller when the daemon left it empty.
    store::Scope Scope{};

    bool operator==(const SearchSource&) const = default;
};

// One hit of a search or category listing.
struct SearchResult : Package {
    std::vector<SearchSource> Sources{};
    std::string Source{};
    bool Installed = false;

    bool operator==(const SearchResult&) const = default;
};

struct InstalledPackage : Package {
    Timestamp InstalledAt{};
    bool AutoUpdates = false;
    store::Scope Scope{};
    // The container the package lives in, for container-based backends.
    std::string ContainerID{};

    bool operator==(const InstalledPackage&) const = default;
};

// One pending update.
struct UpdateInfo {
    std::string PackageID{};
    std::string Name{};
    store::Backend Backend{};
    store::Scope Scope{};
    std::string CurrentVersion{};
    std::string NewVersion{};
    std::int64_t DownloadSize = 0;

    bool operator==(const UpdateInfo&) const = default;
};

struct BackendInfo {
    store::Backend Backend{};
    bool Available = false;
    std::string Version{};
    store::Scope Scope{};
    // Switched off in the daemon settings.
    bool Disabled = false;

    bool operator==(const BackendInfo&) const = default;
};

// One repository or remote of a backend.
struct Repository {
    std::string ID{};
    std::string Name{};
    std::string URL{};
    store::Backend Backend{};
    store::Scope Scope{};
    bool Enabled = false;

    bool operator==(const Repository&) const = default;
};

struct CategoryCount {
    std::string Name{};
    std::int64_t Count = 0;
    // IDs of the packages in the category.
    std::vector<std::string> Apps{};

    bool operator==(const CategoryCount&) const = default;
};

// One add-on of a package.
struct AddonSummary {
    std::string ID{};
    std::string Name{};
    std::string Summary{};
    std::string Description{};
    std::string Version{};
    bool Installed = false;
    std::string IconURL{};
    IconMap IconURLs{};
    std::int64_t Size = 0;
    std::string Homepage{};
    std::string License{};

    bool operator==(const AddonSummary&) const = default;
};

// A desktop-entry ID installed by two backends, of which the launcher opens
// only the winner's.
struct EntryDuplicate {
    std::string ID{};
    store::Backend Winner{};
    store::Backend Loser{};
    std::string LoserID{};

    bool operator==(const EntryDuplicate&) const = default;
};

// One deployment of the operating-system image.
struct OSDeployment {
    std::string Image{};
    std::string Version{};
    std::string Digest{};
    // Shown as the daemon wrote it, never parsed.
    std::string Timestamp{};
    bool Booted = false;
    bool Pinned = false;

    bool operator==(const OSDeployment&) const = default;
};

struct OSStatus {
    std::optional<OSDeployment> Booted{};
    std::optional<OSDeployment> Staged{};
    std::optional<OSDeployment> Rollback{};
    bool UpdateAvailable = false;
    std::string AvailableVersion{};

    bool operator==(const OSStatus&) const = default;
};

// Backends from most to least preferred.
struct PriorityRule {
    std::vector<store::Backend> Order{};

    bool operator==(const PriorityRule&) const = default;
};

// The backend priority document the program writes.
struct Priority {
    bool AllowUserOverride = false;
    PriorityRule Default{};
    std::map<store::Category, PriorityRule> Category{};
    // Keyed by application ID.
    std::map<std::string, PriorityRule> App{};

    bool operator==(const Priority&) const = default;
};

// The priority document the program reads: the rules in force and where they
// come from.
struct EffectivePriority : Priority {
    bool SystemOverride = false;
    bool HasUserFile = false;

    bool operator==(const EffectivePriority&) const = default;
};

// Members of a settings document that this program does not know, as JSON
// text by name. They are written back unchanged, so settings of a newer
// daemon survive a change made here.
using UnknownMembers = std::map<std::string, std::string>;

struct PollerSettings {
    std::string Interval{};
    bool Notify = false;

    UnknownMembers Unknown{};

    bool operator==(const PollerSettings&) const = default;
};

struct UpdateSettings {
    bool Auto = false;
    std::string Cron{};

    UnknownMembers Unknown{};

    bool operator==(const UpdateSettings&) const = default;
};

struct OSSettings {
    bool Check = false;
    bool Auto = false;

    UnknownMembers Unknown{};

    bool operator==(const OSSettings&) const = default;
};

struct NixPolicy {
    bool AllowUnfree = false;
    bool AllowBroken = false;
    bool AllowInsecure = false;
    std::vector<std::string> AcceptLicense{};
    bool ShowDeveloperPackages = false;
    std::int64_t KeepHistoryDays = 0;

    UnknownMembers Unknown{};

    bool operator==(const NixPolicy&) const = default;
};

struct BrewPolicy {
    bool NoAutoUpdate = false;
    bool NoAnalytics = false;
    bool NoInstallCleanup = false;

    UnknownMembers Unknown{};

    bool operator==(const BrewPolicy&) const = default;
};

struct AppImagePolicy {
    // Whether the daemon holds a token; the token itself never travels here.
    bool HasGitHubToken = false;

    UnknownMembers Unknown{};

    bool operator==(const AppImagePolicy&) const = default;
};

struct BackendPolicies {
    NixPolicy Nix{};
    BrewPolicy Brew{};
    AppImagePolicy AppImage{};

    UnknownMembers Unknown{};

    bool operator==(const BackendPolicies&) const = default;
};

struct SourceSettings {
    std::vector<store::Backend> Disabled{};

    UnknownMembers Unknown{};

    bool operator==(const SourceSettings&) const = default;
};

struct StoreMapSettings {
    std::string URL{};

    UnknownMembers Unknown{};

    bool operator==(const StoreMapSettings&) const = default;
};

// The daemon settings document, read and written whole.
struct DaemonSettings {
    PollerSettings Poller{};
    UpdateSettings Updates{};
    OSSettings OS{};
    BackendPolicies Backend{};
    SourceSettings Sources{};
    StoreMapSettings StoreMap{};

    UnknownMembers Unknown{};

    bool operator==(const DaemonSettings&) const = default;
};

// An archived AppImage version the daemon keeps.
struct AppImageVersion {
    std::string Name{};
    std::string Version{};
    std::string Path{};
    std::int64_t Size = 0;
    Timestamp ArchivedAt{};

    bool operator==(const AppImageVersion&) const = default;
};

}  // namespace store
