#pragma once

// How the explore page shows categories: their icons, order and which get a
// tile. No GTK: tested without a display.

#include <string>
#include <string_view>
#include <vector>

#include "storeapi/records.hpp"

namespace store::ui {

// A category with fewer apps gets no tile.
inline constexpr std::int64_t MinTileApps = 5;

// The symbolic icon of a category: a known keyword ("audiovideo"), else a
// word it contains ("Audio & Video" → multimedia), else "view-grid-symbolic".
// Case-insensitive.
std::string categoryIcon(std::string_view name);

// The list sorted by lower-cased name: "Office", "audio" → "audio", "Office".
std::vector<CategoryCount> sortCategories(std::vector<CategoryCount> categories);

}  // namespace store::ui
