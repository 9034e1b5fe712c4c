#pragma once

// The pictures of generated apps, drawn when asked for instead of kept as
// files: a catalogue of 60,000 apps would otherwise need 60,000 icons on disk.

#include <optional>
#include <string>
#include <string_view>

namespace store::demod {

// The PNG a path of the image server names ("/icons/gen-7-64.png",
// "/screenshots/gen-5-1.png", "/screenshots/gen-5-1-small.png"), or nothing
// when the path names no picture of a generated app.
std::optional<std::string> drawGeneratedPicture(std::string_view path);

}  // namespace store::demod
