/*
 * Builds relative picture paths from a key and a size or number, inserting the key exactly as
 * given; isImageKey is the separate test that keeps slashes and dots out of a name.
 */
#include "demod/image_names.hpp"

#include <algorithm>
#include <format>

namespace store::demod {

std::string iconPath(std::string_view key, int size) {
    return std::format("icons/{}-{}.png", key, size);
}

std::string screenshotPath(std::string_view key, std::size_t number) {
    return std::format("screenshots/{}-{}.png", key, number);
}

std::string thumbnailPath(std::string_view key, std::size_t number) {
    return std::format("screenshots/{}-{}-small.png", key, number);
}

std::string missingScreenshotPath(std::string_view key, std::size_t number) {
    return std::format("screenshots/{}-{}-missing.png", key, number);
}

// An empty key fails, because all_of alone would accept it.
bool isImageKey(std::string_view key) {
    return !key.empty() && std::ranges::all_of(key, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    });
}

}  // namespace store::demod
