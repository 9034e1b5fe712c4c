#include "ui/rules/listing_rules.hpp"

#include <algorithm>
#include <utility>

namespace store::ui {

namespace {

// Swapping with an empty value frees the storage, which clearing keeps.
template <class T>
void release(T& value) {
    T().swap(value);
}

}  // namespace

void keepForListing(SearchResult& hit) {
    if (!hit.Summary.empty()) release(hit.Description);
    release(hit.Homepage);
    // Read only by the library, from its own list.
    release(hit.DesktopIDs);
    // The single icon address stands in only for a size without one.
    bool everySizeHasAddress =
        std::ranges::none_of(hit.IconURLs, [](const auto& entry) { return entry.second.empty(); });
    if (!hit.IconURLs.empty() && everySizeHasAddress) release(hit.IconURL);
    if (!hit.AppStream) return;
    AppStream& meta = *hit.AppStream;
    release(meta.ProjectGroup);
    release(meta.Categories);
    release(meta.Keywords);
    // A card shows the first screenshot.
    if (meta.Screenshots.size() > 1) meta.Screenshots = {std::move(meta.Screenshots.front())};
    release(meta.Releases);
    release(meta.ContentRating);
    release(meta.Translations);
    release(meta.Paragraphs);
    release(meta.HelpURL);
    release(meta.BugtrackerURL);
    release(meta.VCSBrowserURL);
    release(meta.ContributeURL);
    release(meta.TranslateURL);
}

}  // namespace store::ui
