#pragma once

#include <string>

#include "base/error.hpp"

namespace store::ui {

// The text of a .flatpakref: downloaded for http(s) addresses (30 s, at most
// 1 MiB), else read from the local path. Blocks: call it off the main thread.
Result<std::string> fetchFlatpakref(const std::string& source);

// The host of an address, or empty.
std::string urlHost(const std::string& address);

}  // namespace store::ui
