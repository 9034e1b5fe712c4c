#pragma once

// Where each picture of the demo catalogue lives, relative both to the images
// directory and to the image server's address. The image generator writes
// these files and the daemon names them in its packages.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace store::demod {

// The pixel sizes every app icon is drawn at.
inline constexpr std::array<int, 2> IconSizes{64, 128};

// "icons/KEY-SIZE.png"
std::string iconPath(std::string_view key, int size);
// "screenshots/KEY-N.png", N counting from 1.
std::string screenshotPath(std::string_view key, std::size_t number);
// "screenshots/KEY-N-small.png"
std::string thumbnailPath(std::string_view key, std::size_t number);
// "screenshots/KEY-N-missing.png": named in packages but never drawn, so the
// image server answers it with "not found".
std::string missingScreenshotPath(std::string_view key, std::size_t number);

// True for a catalogue key usable in those names: lower-case letters, digits
// and hyphens.
bool isImageKey(std::string_view key);

}  // namespace store::demod
