#include "ui/rules/listing_rules.hpp"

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
