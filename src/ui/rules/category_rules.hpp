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

// The name a person reads for a category the daemon reports by its ID: the
// freedesktop main categories under translated names ("AudioVideo" → "Audio &
// Video", "Utility" → "Utilities"), any other ID as it is. The ID stays what
// the daemon is asked for.
std::string categoryDisplayName(std::string_view id);

// The list sorted by lower-cased display name: "Office", "audio" → "audio",
// "Office"; "Utility" sorts as "Utilities".
std::vector<CategoryCount> sortCategories(std::vector<CategoryCount> categories);

}  // namespace store::ui
