#pragma once

// Lookups into a catalogue that would otherwise walk every app: the package of
// a backend and ID, the apps of an app ID, and each app's search text. Made
// once per catalogue, which never changes afterwards; it holds positions, not
// pointers, so it stays right for a moved catalogue.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "demod/catalogue.hpp"

namespace store::demod {

// Text as a search compares it: lower-cased, UTF-8 aware.
std::string lowered(std::string_view text);

class PackageIndex {
public:
    explicit PackageIndex(const Catalogue& catalogue);

    // Where a package is: an app's offer, or an add-on of that offer (addon set).
    struct Position {
        std::size_t app = 0;
        std::size_t offer = 0;
        std::optional<std::size_t> addon{};
    };
    // The first package of that backend and ID in catalogue order.
    std::optional<Position> package(std::string_view backend, std::string_view id) const;
    // The apps of that app ID, in catalogue order.
    const std::vector<std::size_t>& appsWithID(std::string_view appID) const;
    // Everything a search looks at of the app at that position, lower-cased.
    const std::string& searchText(std::size_t app) const { return searchTexts_[app]; }

private:
    std::unordered_map<std::string, Position> packages_;
    std::unordered_map<std::string, std::vector<std::size_t>> appIDs_;
    std::vector<std::string> searchTexts_;
};

// The key of a package in maps: backend and ID, which never hold a newline.
std::string packageKey(std::string_view backend, std::string_view id);

}  // namespace store::demod
