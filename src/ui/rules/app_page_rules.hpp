#pragma once

// What the app page shows of a package and what it asks the daemons for. No
// GTK: tested without a display.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "storeapi/records.hpp"

namespace store::ui {

// The package and backend GetDetails is asked for: the first source's ref
// and backend, else the hit's own ID and backend.
struct AppPageTarget {
    std::string ID;
    store::Backend Backend;
};
AppPageTarget appPageTarget(const SearchResult& result);

// The daemon asked: the first source's scope when set, else the default
// scope of the hit's backend.
Scope appPageScope(const SearchResult& result);

// "flatpak · 4.2.0 · flathub": backend, version and origin remote, when set.
std::string appPageMetaText(const Package& package);

// The origin remote, else the backend.
std::string appPageSource(const Package& package);

// 999 → "999", 1500 → "1.50K", 12345 → "12.3K", 999999 → "1.00M", 2400000 → "2.40M".
std::string formatDownloads(std::int64_t count);

struct AppPageLink {
    std::string title;
    std::string url;
    std::string icon;
    bool operator==(const AppPageLink&) const = default;
};

// The package's links in their fixed order, each only when its address is
// set; catalogueBase is the catalogue's app-page address the app ID follows.
std::vector<AppPageLink> collectLinks(const Package& package, std::string_view catalogueBase);

// "https://tidewater.example/" → "tidewater.example/"; other addresses whole.
std::string displayURL(std::string_view url);

// Whether the address may be opened: only web addresses (http and https, any
// letter case), never files, scripts or other programs' schemes.
bool isWebAddress(std::string_view url);

}  // namespace store::ui
