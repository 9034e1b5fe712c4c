#pragma once

// Getting the text of a .flatpakref the program was asked to open. Blocking;
// background threads only.

#include <chrono>
#include <cstddef>
#include <string>

#include "base/error.hpp"

namespace store::ui {

inline constexpr std::chrono::milliseconds FlatpakrefTimeLimit = std::chrono::seconds(30);
// A longer body is cut at this size; the parser reports what it finds.
inline constexpr std::size_t FlatpakrefMaxBytes = 1024 * 1024;

// An "http://" or "https://" source (prefix matched with its case) is
// downloaded within limit; any status but 200 is "server returned %s" with the
// code and reason. Any other source is a local path, read whole when it is a
// regular file of at most FlatpakrefMaxBytes and refused otherwise.
Result<std::string> fetchFlatpakref(const std::string& source, std::chrono::milliseconds limit = FlatpakrefTimeLimit);

// The host of an address, with its port when it names one; empty when the
// address is empty or not a URL with a host.
std::string urlHost(const std::string& address);

}  // namespace store::ui
