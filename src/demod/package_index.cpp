/*
 * Walks the catalogue once, in the constructor, and builds three tables from it: search texts by
 * app position, app positions by app ID, and package positions by backend and ID. The lookups only
 * read those tables, and both sides make their key with packageKey. The positions are indexes into
 * the catalogue's vectors, so they hold only while apps, offers and add-ons keep their order.
 */
#include "demod/package_index.hpp"

#include <glib.h>

namespace store::demod {

std::string lowered(std::string_view text) {
    // The length goes along because a string_view need not end in a null; the result is a new
    // buffer that must be freed here.
    gchar* lower = g_utf8_strdown(text.data(), static_cast<gssize>(text.size()));
    std::string out = lower;
    g_free(lower);
    return out;
}

namespace {

// The names, summary, app ID, developer, keywords and package IDs.
std::string searchTextOf(const App& app) {
    const Package& package = app.package;
    // The newlines keep a search text without one from matching across two fields.
    std::string text = package.Name + "\n" + package.Summary + "\n" + package.AppID;
    if (package.AppStream) {
        text += "\n" + package.AppStream->Developer;
        for (const auto& keyword : package.AppStream->Keywords) text += "\n" + keyword;
    }
    for (const auto& offer : app.offers) text += "\n" + offer.id;
    return lowered(text);
}

}  // namespace

std::string packageKey(std::string_view backend, std::string_view id) {
    std::string key;
    key.reserve(backend.size() + 1 + id.size());
    key.append(backend).append(1, '\n').append(id);
    return key;
}

PackageIndex::PackageIndex(const Catalogue& catalogue) {
    const auto& apps = catalogue.apps;
    searchTexts_.reserve(apps.size());
    packages_.reserve(apps.size() * 2);
    for (std::size_t a = 0; a < apps.size(); ++a) {
        const App& app = apps[a];
        searchTexts_.push_back(searchTextOf(app));
        appIDs_[app.package.AppID].push_back(a);
        for (std::size_t o = 0; o < app.offers.size(); ++o) {
            const Offer& offer = app.offers[o];
            // try_emplace keeps an entry that is already there. An offer goes in before its
            // add-ons, so it wins if one of them shares its ID.
            packages_.try_emplace(packageKey(offer.backend, offer.id), Position{.app = a, .offer = o});
            for (std::size_t d = 0; d < offer.addons.size(); ++d) {
                packages_.try_emplace(packageKey(offer.backend, offer.addons[d].ID),
                                      Position{.app = a, .offer = o, .addon = d});
            }
        }
    }
}

std::optional<PackageIndex::Position> PackageIndex::package(std::string_view backend, std::string_view id) const {
    auto it = packages_.find(packageKey(backend, id));
    if (it == packages_.end()) return std::nullopt;
    return it->second;
}

const std::vector<std::size_t>& PackageIndex::appsWithID(std::string_view appID) const {
    // Static, so that the reference returned for an unknown ID outlives the call.
    static const std::vector<std::size_t> none;
    auto it = appIDs_.find(std::string(appID));
    return it != appIDs_.end() ? it->second : none;
}

}  // namespace store::demod
