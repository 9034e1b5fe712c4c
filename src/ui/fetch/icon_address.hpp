#pragma once

// What the icon cache derives from an image address alone: where its file
// lives and which of a package's icon addresses suits a widget size.

#include <string>
#include <string_view>

#include "storeapi/records.hpp"

namespace store::ui {

// The user's cache directory followed by "marrowdale-store/icons". Without a
// usable cache directory (XDG_CACHE_HOME relative, or empty with no HOME) the
// base is TMPDIR, or "/tmp" when that is empty.
std::string iconCacheDir();

// The address's image extension (".png", ".JPG", ...) with its letter case, or
// nothing when it has none the cache keeps.
std::string iconExt(std::string_view address);

// The cache file of an address inside dir: the SHA-1 of the whole address in
// lower-case hex, followed by its image extension.
std::string iconFilePath(const std::string& dir, std::string_view address);

// The address of the icon whose size is nearest to target pixels; the single
// address when the map is empty or the nearest entry has no address.
std::string PickURL(const IconMap& urls, const std::string& single, int target);

}  // namespace store::ui
