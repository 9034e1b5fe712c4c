#pragma once

// What a daemon keeps across restarts, and the directory of JSON files it
// lives in: one file per part, each written whole and atomically. A file that
// is missing gives the catalogue's default for its part; one that cannot be
// read is logged, moved aside (NAME.corrupt) and also gives the default.

#include <memory>
#include <string>
#include <vector>

#include "base/log.hpp"
#include "demod/catalogue.hpp"
#include "storeapi/records.hpp"

namespace store::demod {

struct DaemonState {
    std::vector<InstalledPackage> installed{};  // apps and add-ons
    DaemonSettings settings{};                  // has_github_token is derived, never stored
    Priority priority{};
    bool hasUserPriority = false;  // the priority was set through the bus, not taken from the catalogue
    std::vector<Repository> repositories{};
    std::string gitHubToken{};  // kept in its own private file, never logged
};

class StateStore {
public:
    StateStore(std::string directory, std::shared_ptr<Logger> logger);

    // Creates the directory (private to the user) when it is missing.
    Status prepare() const;
    DaemonState load(const ScopeDefaults& defaults) const;

    // Each failure is logged and returned; the daemon carries on with the
    // state it has in memory.
    Status saveInstalled(const std::vector<InstalledPackage>& installed) const;
    Status saveSettings(const DaemonSettings& settings) const;
    Status savePriority(const Priority& priority) const;
    Status saveRepositories(const std::vector<Repository>& repositories) const;
    Status saveGitHubToken(const std::string& token) const;

    // The image's deployments, or fallback (the catalogue's) before any change.
    OSStatus loadOS(const OSStatus& fallback) const;
    Status saveOS(const OSStatus& status) const;

    const std::string& directory() const { return directory_; }

private:
    template <class T>
    T loadPart(const char* name, const T& fallback, bool* fromFile = nullptr) const;
    std::string loadGitHubToken() const;
    Status save(const char* name, const std::string& text, int mode = 0644) const;
    std::string path(const char* name) const;

    std::string directory_;
    std::shared_ptr<Logger> logger_;
};

}  // namespace store::demod
