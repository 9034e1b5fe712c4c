#pragma once

// Reading and writing the daemon's files.

#include <string>
#include <string_view>

#include "base/error.hpp"

namespace store::demod {

Result<std::string> readTextFile(const std::string& path);

// Writes text to a temporary file beside path and renames it over path, so a
// reader (or a restart after a crash) sees the old file or the new one, never
// half of one. mode applies to the new file.
Status writeFileAtomically(const std::string& path, std::string_view text, int mode = 0644);

}  // namespace store::demod
