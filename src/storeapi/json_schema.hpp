/*
 * Gives the codec a compile-time tuple per record that pairs each JSON key with a member pointer.
 * Having Schema<R>::members is what makes R a Record, and so selects the record overloads of read
 * and write. Reading matches an incoming key exactly against the tuple, in whatever order keys
 * arrive; writing walks the tuple from first to last. A member entry is always written, with an
 * empty list, map or optional as null, while an omitEmpty entry vanishes at "", 0, false or no
 * content. Keys within one tuple must be distinct, since reading stops at the first match and
 * writing appends without a lookup.
 */
#pragma once

// The JSON members of every record, in the order they are written. A record
// that embeds another lists the embedded record's members first.

#include <tuple>

#include "storeapi/json_codec.hpp"
#include "storeapi/records.hpp"

namespace store::json {

// A failed read names the full path, built from the inside out: a number as the first screenshot's
// url gives "url", then "[0].url", then "screenshots[0].url", and "appstream.screenshots[0].url"
// once it leaves the package.
template <>
struct Schema<Screenshot> {
    static constexpr auto members = std::tuple{
        member("url", &Screenshot::URL),
        omitEmpty("thumbnail", &Screenshot::Thumbnail),
        omitEmpty("caption", &Screenshot::Caption),
    };
};

// The date is a string field, so its text passes through unparsed.
template <>
struct Schema<Release> {
    static constexpr auto members = std::tuple{
        member("version", &Release::Version),
        omitEmpty("date", &Release::Date),
        omitEmpty("notes", &Release::Notes),
    };
};

template <>
struct Schema<AppStream> {
    // With nothing filled in this writes {}, which still reads back as a present AppStream;
    // Package leaves the key out when the optional is unset. An unverified app has no "verified"
    // key, so a reader must take a missing one as false.
    static constexpr auto members = std::tuple{
        omitEmpty("developer", &AppStream::Developer),
        omitEmpty("project_group", &AppStream::ProjectGroup),
        omitEmpty("categories", &AppStream::Categories),
        omitEmpty("keywords", &AppStream::Keywords),
        omitEmpty("screenshots", &AppStream::Screenshots),
        omitEmpty("releases", &AppStream::Releases),
        omitEmpty("content_rating", &AppStream::ContentRating),
        omitEmpty("content_rating_age", &AppStream::ContentRatingAge),
        omitEmpty("translations", &AppStream::Translations),
        omitEmpty("origin_remote", &AppStream::OriginRemote),
        omitEmpty("paragraphs", &AppStream::Paragraphs),
        omitEmpty("donation_url", &AppStream::DonationURL),
        omitEmpty("help_url", &AppStream::HelpURL),
        omitEmpty("bugtracker_url", &AppStream::BugtrackerURL),
        omitEmpty("vcs_browser_url", &AppStream::VCSBrowserURL),
        omitEmpty("contribute_url", &AppStream::ContributeURL),
        omitEmpty("translate_url", &AppStream::TranslateURL),
        omitEmpty("verified", &AppStream::Verified),
        omitEmpty("verified_by", &AppStream::VerifiedBy),
    };
};

// Must stay above SearchResult and InstalledPackage, whose constant initialisers copy this tuple.
// A key added here also appears in their JSON and must not clash with their own keys.
template <>
struct Schema<Package> {
    // The keys of icon_urls are integers in the record and decimal names in JSON: "64" reads as
    // 64, while "64x64" fails the read of the whole package because characters remain after the
    // number.
    static constexpr auto members = std::tuple{
        member("id", &Package::ID),
        member("name", &Package::Name),
        omitEmpty("summary", &Package::Summary),
        omitEmpty("description", &Package::Description),
        omitEmpty("version", &Package::Version),
        member("backend", &Package::Backend),
        omitEmpty("app_id", &Package::AppID),
        omitEmpty("icon_url", &Package::IconURL),
        omitEmpty("icon_urls", &Package::IconURLs),
        omitEmpty("homepage", &Package::Homepage),
        omitEmpty("license", &Package::License),
        omitEmpty("size", &Package::Size),
        omitEmpty("installed_size", &Package::InstalledSize),
        omitEmpty("addon_count", &Package::AddonCount),
        omitEmpty("compatible_addon_count", &Package::CompatibleAddonCount),
        omitEmpty("recent_downloads", &Package::RecentDownloads),
        omitEmpty("appstream", &Package::AppStream),
        omitEmpty("desktop_ids", &Package::DesktopIDs),
    };
};

template <>
struct Schema<SearchSource> {
    // A false installed is left out here, whereas the SearchResult around it always writes its
    // own.
    static constexpr auto members = std::tuple{
        member("backend", &SearchSource::Backend),
        member("ref", &SearchSource::Ref),
        omitEmpty("version", &SearchSource::Version),
        omitEmpty("source", &SearchSource::Source),
        omitEmpty("installed", &SearchSource::Installed),
        omitEmpty("scope", &SearchSource::Scope),
    };
};

template <>
struct Schema<SearchResult> {
    // Pointers to Package members also work on a SearchResult because it derives from Package, so
    // the inherited and added keys land in one flat object.
    static constexpr auto members = std::tuple_cat(Schema<Package>::members,
                                                   std::tuple{
                                                       omitEmpty("sources", &SearchResult::Sources),
                                                       omitEmpty("source", &SearchResult::Source),
                                                       member("installed", &SearchResult::Installed),
                                                   });
};

template <>
struct Schema<InstalledPackage> {
    // The installation time has to be a member entry, because the codec has no isEmpty for
    // Timestamp. Text that ParseTimestamp rejects fails the whole record; a null leaves the
    // default value.
    static constexpr auto members = std::tuple_cat(Schema<Package>::members,
                                                   std::tuple{
                                                       member("installed_at", &InstalledPackage::InstalledAt),
                                                       member("auto_updates", &InstalledPackage::AutoUpdates),
                                                       member("scope", &InstalledPackage::Scope),
                                                       omitEmpty("container_id", &InstalledPackage::ContainerID),
                                                   });
};

template <>
struct Schema<UpdateInfo> {
    // A download size of 0 is dropped, so a reader cannot tell zero from unknown. An empty
    // current_version is still written, as "".
    static constexpr auto members = std::tuple{
        member("package_id", &UpdateInfo::PackageID),
        member("name", &UpdateInfo::Name),
        member("backend", &UpdateInfo::Backend),
        member("scope", &UpdateInfo::Scope),
        member("current_version", &UpdateInfo::CurrentVersion),
        member("new_version", &UpdateInfo::NewVersion),
        omitEmpty("download_size", &UpdateInfo::DownloadSize),
    };
};

template <>
struct Schema<BackendInfo> {
    // A false available is written out, but disabled appears only when it is true.
    static constexpr auto members = std::tuple{
        member("backend", &BackendInfo::Backend),
        member("available", &BackendInfo::Available),
        omitEmpty("version", &BackendInfo::Version),
        member("scope", &BackendInfo::Scope),
        omitEmpty("disabled", &BackendInfo::Disabled),
    };
};

template <>
struct Schema<Repository> {
    static constexpr auto members = std::tuple{
        member("id", &Repository::ID),
        member("name", &Repository::Name),
        member("url", &Repository::URL),
        member("backend", &Repository::Backend),
        member("scope", &Repository::Scope),
        member("enabled", &Repository::Enabled),
    };
};

template <>
struct Schema<CategoryCount> {
    // The count is stored separately and not derived from apps, so a count of 12 with an empty
    // list writes "count":12 and no "apps" key.
    static constexpr auto members = std::tuple{
        member("name", &CategoryCount::Name),
        member("count", &CategoryCount::Count),
        omitEmpty("apps", &CategoryCount::Apps),
    };
};

template <>
struct Schema<AddonSummary> {
    // AddonSummary does not derive from Package, so keys they share, such as icon_urls, are listed
    // again and a change to one table does not reach the other.
    static constexpr auto members = std::tuple{
        member("id", &AddonSummary::ID),
        member("name", &AddonSummary::Name),
        omitEmpty("summary", &AddonSummary::Summary),
        omitEmpty("description", &AddonSummary::Description),
        omitEmpty("version", &AddonSummary::Version),
        member("installed", &AddonSummary::Installed),
        omitEmpty("icon_url", &AddonSummary::IconURL),
        omitEmpty("icon_urls", &AddonSummary::IconURLs),
        omitEmpty("size", &AddonSummary::Size),
        omitEmpty("homepage", &AddonSummary::Homepage),
        omitEmpty("license", &AddonSummary::License),
    };
};

template <>
struct Schema<EntryDuplicate> {
    static constexpr auto members = std::tuple{
        member("id", &EntryDuplicate::ID),
        member("winner", &EntryDuplicate::Winner),
        member("loser", &EntryDuplicate::Loser),
        member("loser_id", &EntryDuplicate::LoserID),
    };
};

template <>
struct Schema<OSDeployment> {
    static constexpr auto members = std::tuple{
        member("image", &OSDeployment::Image),
        omitEmpty("version", &OSDeployment::Version),
        omitEmpty("digest", &OSDeployment::Digest),
        omitEmpty("timestamp", &OSDeployment::Timestamp),
        omitEmpty("booted", &OSDeployment::Booted),
        omitEmpty("pinned", &OSDeployment::Pinned),
    };
};

template <>
struct Schema<OSStatus> {
    // Each deployment is an optional: an unset one has no key, and a missing or null key leaves it
    // unset. A status with nothing set writes {}.
    static constexpr auto members = std::tuple{
        omitEmpty("booted", &OSStatus::Booted),
        omitEmpty("staged", &OSStatus::Staged),
        omitEmpty("rollback", &OSStatus::Rollback),
        omitEmpty("update_available", &OSStatus::UpdateAvailable),
        omitEmpty("available_version", &OSStatus::AvailableVersion),
    };
};

template <>
struct Schema<PriorityRule> {
    // An empty order is written as {"order":null}, not as an empty array, and null reads back as
    // an empty list.
    static constexpr auto members = std::tuple{
        member("order", &PriorityRule::Order),
    };
};

template <>
struct Schema<Priority> {
    // The default rule is a nested record, for which the codec has no isEmpty, so it cannot be an
    // omitEmpty entry. Empty category and app maps are written as null.
    static constexpr auto members = std::tuple{
        member("allow_user_override", &Priority::AllowUserOverride),
        member("default", &Priority::Default),
        member("category", &Priority::Category),
        member("app", &Priority::App),
    };
};

template <>
struct Schema<EffectivePriority> {
    // Only this table has the two flags, so writing a plain Priority never sends them.
    static constexpr auto members = std::tuple_cat(Schema<Priority>::members,
                                                   std::tuple{
                                                       member("system_override", &EffectivePriority::SystemOverride),
                                                       member("has_user_file", &EffectivePriority::HasUserFile),
                                                   });
};

template <>
struct Schema<PollerSettings> {
    // PollerSettings has an Unknown field, so keys missing from this tuple are kept there as JSON
    // text and written after the listed ones. Listing a new key here moves it from Unknown to its
    // own field. Dropping a false notify loses nothing on rereading, as the field defaults to
    // false.
    static constexpr auto members = std::tuple{
        omitEmpty("interval", &PollerSettings::Interval),
        omitEmpty("notify", &PollerSettings::Notify),
    };
};

template <>
struct Schema<UpdateSettings> {
    static constexpr auto members = std::tuple{
        omitEmpty("auto", &UpdateSettings::Auto),
        omitEmpty("cron", &UpdateSettings::Cron),
    };
};

template <>
struct Schema<OSSettings> {
    static constexpr auto members = std::tuple{
        omitEmpty("check", &OSSettings::Check),
        omitEmpty("auto", &OSSettings::Auto),
    };
};

template <>
struct Schema<NixPolicy> {
    // A keep_history_days of 0 is written explicitly, while the false switches beside it are left
    // out.
    static constexpr auto members = std::tuple{
        omitEmpty("allow_unfree", &NixPolicy::AllowUnfree),
        omitEmpty("allow_broken", &NixPolicy::AllowBroken),
        omitEmpty("allow_insecure", &NixPolicy::AllowInsecure),
        omitEmpty("accept_license", &NixPolicy::AcceptLicense),
        omitEmpty("show_developer_packages", &NixPolicy::ShowDeveloperPackages),
        member("keep_history_days", &NixPolicy::KeepHistoryDays),
    };
};

template <>
struct Schema<BrewPolicy> {
    // All three switches are written even when false, so the reader sees an explicit choice for
    // each.
    static constexpr auto members = std::tuple{
        member("no_auto_update", &BrewPolicy::NoAutoUpdate),
        member("no_analytics", &BrewPolicy::NoAnalytics),
        member("no_install_cleanup", &BrewPolicy::NoInstallCleanup),
    };
};

template <>
struct Schema<AppImagePolicy> {
    static constexpr auto members = std::tuple{
        omitEmpty("has_github_token", &AppImagePolicy::HasGitHubToken),
    };
};

template <>
struct Schema<BackendPolicies> {
    // Unknown keys are kept at the level where they occur: one inside "nix" goes to NixPolicy,
    // while a whole section for another backend is kept here as one piece of text.
    static constexpr auto members = std::tuple{
        member("nix", &BackendPolicies::Nix),
        member("brew", &BackendPolicies::Brew),
        member("appimage", &BackendPolicies::AppImage),
    };
};

template <>
struct Schema<SourceSettings> {
    // With no backend disabled this writes {"disabled":null}, which clears nothing on reading,
    // since the codec skips nulls and keeps the field's current value.
    static constexpr auto members = std::tuple{
        member("disabled", &SourceSettings::Disabled),
    };
};

template <>
struct Schema<StoreMapSettings> {
    // Emptying the URL removes the key from the written document instead of sending "".
    static constexpr auto members = std::tuple{
        omitEmpty("url", &StoreMapSettings::URL),
    };
};

template <>
struct Schema<DaemonSettings> {
    // All six sections are written even at their defaults; OSSettings with both switches off and
    // no unknown keys gives "os":{}.
    static constexpr auto members = std::tuple{
        member("poller", &DaemonSettings::Poller),
        member("updates", &DaemonSettings::Updates),
        member("os", &DaemonSettings::OS),
        member("backend", &DaemonSettings::Backend),
        member("sources", &DaemonSettings::Sources),
        member("storemap", &DaemonSettings::StoreMap),
    };
};

template <>
struct Schema<AppImageVersion> {
    // A size of 0 is written too, and archived_at goes through FormatTimestamp and ParseTimestamp
    // like installed_at.
    static constexpr auto members = std::tuple{
        member("name", &AppImageVersion::Name),
        member("version", &AppImageVersion::Version),
        member("path", &AppImageVersion::Path),
        member("size", &AppImageVersion::Size),
        member("archived_at", &AppImageVersion::ArchivedAt),
    };
};

}  // namespace store::json
