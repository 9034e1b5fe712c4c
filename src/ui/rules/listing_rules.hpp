#pragma once

// What a list of search hits keeps of each hit. A list may hold tens of
// thousands of hits for as long as it is shown, and its cards, the install
// rules and the app page's first drawing read a few of their members; the app
// page asks for the whole package when it opens. No GTK: tested without a
// display.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "storeapi/records.hpp"

namespace store::ui {

// The catalogue data a listed hit keeps.
struct ListedCatalogue {
    std::string Developer{};
    std::string OriginRemote{};
    std::string DonationURL{};
    std::string VerifiedBy{};
    // The first only: a card shows it, and the app page's carousel first.
    std::vector<Screenshot> Screenshots{};
    std::int64_t ContentRatingAge = 0;
    bool Verified = false;

    bool operator==(const ListedCatalogue&) const = default;
};

// A search hit as a list holds it, under the member names of SearchResult.
// About 600 bytes against a hit's 1,016, most of which is the catalogue
// block a package holds inline.
struct ListedHit {
    std::string ID{};
    std::string Name{};
    std::string Summary{};
    // Only for want of a summary, when a card shows it.
    std::string Description{};
    std::string Version{};
    store::Backend Backend{};
    std::string AppID{};
    // Only where an icon size lacks an address, for which it stands in.
    std::string IconURL{};
    IconMap IconURLs{};
    std::string License{};
    std::int64_t Size = 0;
    std::int64_t InstalledSize = 0;
    std::int64_t AddonCount = 0;
    std::int64_t CompatibleAddonCount = 0;
    std::int64_t RecentDownloads = 0;
    std::optional<ListedCatalogue> AppStream{};
    std::vector<SearchSource> Sources{};
    std::string Source{};
    bool Installed = false;

    bool operator==(const ListedHit&) const = default;
};

// A copy of what the list keeps of the hit, in memory of its own: not the
// homepage, the desktop entries, nor of the catalogue data the paragraphs,
// releases, screenshots after the first, keywords, categories, translations,
// rating text, project group and links other than the donation address.
ListedHit listedFrom(const SearchResult& hit);

// The hit as a page opens it; members the list did not keep are empty.
SearchResult resultOf(const ListedHit& hit);

}  // namespace store::ui
