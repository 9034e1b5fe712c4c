#pragma once

// What a .flatpakref file names, for showing it to the user before the daemon
// installs from the file's untouched text.

#include <string>
#include <string_view>

#include "base/error.hpp"

namespace store {

struct FlatpakRef {
    std::string Name{};  // application ID
    std::string Title{};
    std::string Branch{};
    std::string URL{};  // remote repository
    std::string SuggestRemoteName{};
    bool IsRuntime = false;

    bool operator==(const FlatpakRef&) const = default;
};

// Reads the six keys of the "[Flatpak Ref]" group (group and keys matched
// ignoring case). Fails when a line is longer than 64 KiB or no Name is given.
// An absent Title becomes the last dot-separated part of Name.
Result<FlatpakRef> ParseFlatpakRef(std::string_view text);

}  // namespace store
