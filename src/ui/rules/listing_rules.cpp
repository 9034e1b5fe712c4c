/*
 * Shrinks a search hit to the record a list holds and widens it again when a page opens it. Both
 * directions copy member by member, with the catalogue block handled by its own pair of helpers,
 * so a new member survives the round trip only if it is added to each side.
 */
#include "ui/rules/listing_rules.hpp"

#include <algorithm>

namespace store::ui {

namespace {

ListedCatalogue listedCatalogue(const AppStream& meta) {
    // Designated initializers must follow the order in which the struct declares its members,
    // which is why this order differs from that in catalogueOf.
    ListedCatalogue kept{.Developer = meta.Developer,
                         .OriginRemote = meta.OriginRemote,
                         .DonationURL = meta.DonationURL,
                         .VerifiedBy = meta.VerifiedBy,
                         .ContentRatingAge = meta.ContentRatingAge,
                         .Verified = meta.Verified};
    // front() needs an element; a catalogue without screenshots keeps an empty list.
    if (!meta.Screenshots.empty()) kept.Screenshots = {meta.Screenshots.front()};
    return kept;
}

AppStream catalogueOf(const ListedCatalogue& kept) {
    // Members not named here take their defaults.
    return {.Developer = kept.Developer,
            .Screenshots = kept.Screenshots,
            .ContentRatingAge = kept.ContentRatingAge,
            .OriginRemote = kept.OriginRemote,
            .DonationURL = kept.DonationURL,
            .Verified = kept.Verified,
            .VerifiedBy = kept.VerifiedBy};
}

}  // namespace

ListedHit listedFrom(const SearchResult& hit) {
    ListedHit kept{.ID = hit.ID,
                   .Name = hit.Name,
                   .Summary = hit.Summary,
                   .Version = hit.Version,
                   .Backend = hit.Backend,
                   .AppID = hit.AppID,
                   .IconURLs = hit.IconURLs,
                   .License = hit.License,
                   .Size = hit.Size,
                   .InstalledSize = hit.InstalledSize,
                   .AddonCount = hit.AddonCount,
                   .CompatibleAddonCount = hit.CompatibleAddonCount,
                   .RecentDownloads = hit.RecentDownloads,
                   .Sources = hit.Sources,
                   .Source = hit.Source,
                   .Installed = hit.Installed};
    // A hit with a summary therefore comes back from resultOf with an empty description.
    if (hit.Summary.empty()) kept.Description = hit.Description;
    // An entry pairs a size with its address. Sizes 64 and 128 with no address for 128 make this
    // false, so IconURL is kept. An empty map makes it true, hence the separate test for that
    // below.
    bool everySizeHasAddress =
        std::ranges::none_of(hit.IconURLs, [](const auto& entry) { return entry.second.empty(); });
    if (hit.IconURLs.empty() || !everySizeHasAddress) kept.IconURL = hit.IconURL;
    // A hit without catalogue data keeps none, so resultOf can tell that from a catalogue with
    // empty members.
    if (hit.AppStream) kept.AppStream = listedCatalogue(*hit.AppStream);
    return kept;
}

SearchResult resultOf(const ListedHit& hit) {
    // Starts from a default result, so what the list dropped stays at its default.
    SearchResult result;
    result.ID = hit.ID;
    result.Name = hit.Name;
    result.Summary = hit.Summary;
    result.Description = hit.Description;
    result.Version = hit.Version;
    result.Backend = hit.Backend;
    result.AppID = hit.AppID;
    result.IconURL = hit.IconURL;
    result.IconURLs = hit.IconURLs;
    result.License = hit.License;
    result.Size = hit.Size;
    result.InstalledSize = hit.InstalledSize;
    result.AddonCount = hit.AddonCount;
    result.CompatibleAddonCount = hit.CompatibleAddonCount;
    result.RecentDownloads = hit.RecentDownloads;
    if (hit.AppStream) result.AppStream = catalogueOf(*hit.AppStream);
    result.Sources = hit.Sources;
    result.Source = hit.Source;
    result.Installed = hit.Installed;
    return result;
}

}  // namespace store::ui
