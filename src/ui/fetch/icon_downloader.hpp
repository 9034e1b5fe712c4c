#pragma once

// The icon cache's files: one per remote image address, downloaded once into
// the cache directory and kept across runs. Blocking; background threads only.

#include <chrono>
#include <string>
#include <string_view>

#include "base/error.hpp"

namespace store::ui {

struct IconFetchLimits {
    // Bounds one attempt, body included.
    std::chrono::milliseconds perAttempt = std::chrono::seconds(5);
    // Waited before the second and the third attempt.
    std::chrono::milliseconds pause = std::chrono::seconds(1);
};

class IconDownloader {
public:
    // Creates dir and its parents (mode 0755); a failure shows later as
    // failing downloads.
    explicit IconDownloader(std::string dir, IconFetchLimits limits = {});

    const std::string& dir() const { return dir_; }
    // The cache file of an address; its presence alone means it is cached.
    std::string localPath(std::string_view address) const;

    // One download of address into path, through a temporary file beside it
    // that is renamed into place. Any status but 200 is "status %d".
    Status fetch(const std::string& address, const std::string& path) const;
    // Up to three attempts of fetch, pausing before the second and third;
    // gives the last attempt's error.
    Status fetchWithRetries(const std::string& address, const std::string& path) const;

private:
    std::string dir_;
    IconFetchLimits limits_;
};

}  // namespace store::ui
