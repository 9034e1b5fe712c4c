/*
 * Loads and saves each part of the daemon's state as its own file below directory_. Reading goes
 * through loadPart(), which falls back to a default instead of failing, so load() always yields a
 * complete state. Writing goes through save(), which logs a failure and passes it on. The token is
 * the exception: it is plain text, and an empty one is stored as no file at all. prepare() has to
 * run before the first save, since saving does not create the directory.
 */
#include "demod/state_store.hpp"

#include <glib/gstdio.h>

#include <cerrno>
#include <cstring>
#include <format>

#include "demod/files.hpp"
#include "storeapi/records_json.hpp"

namespace store::demod {
namespace {

// Renaming one of these makes state already on disk look missing, and the defaults take its place.
constexpr const char* InstalledFile = "installed.json";
constexpr const char* SettingsFile = "settings.json";
constexpr const char* PriorityFile = "priority.json";
constexpr const char* RepositoriesFile = "repositories.json";
constexpr const char* TokenFile = "github-token";
constexpr const char* OSFile = "os-image.json";

}  // namespace

StateStore::StateStore(std::string directory, std::shared_ptr<Logger> logger)
    : directory_(std::move(directory)), logger_(std::move(logger)) {}

// A directory that exists already counts as success and keeps the mode it has; 0700 applies to
// those created here.
Status StateStore::prepare() const {
    if (g_mkdir_with_parents(directory_.c_str(), 0700) != 0) {
        return fail(std::format("create state directory {}: {}", directory_, std::strerror(errno)));
    }
    return {};
}

DaemonState StateStore::load(const ScopeDefaults& defaults) const {
    DaemonState state;
    state.installed = loadPart(InstalledFile, defaults.installed);
    state.settings = loadPart(SettingsFile, defaults.settings);
    // The flag turns true only when the file was read and decoded, so a missing or corrupt file
    // leaves the priority marked as the catalogue's.
    state.priority = loadPart(PriorityFile, defaults.priority, &state.hasUserPriority);
    state.repositories = loadPart(RepositoriesFile, defaults.repositories);
    state.gitHubToken = loadGitHubToken();
    // Whatever the file says, the flag is cleared; the service works it out from gitHubToken when
    // asked.
    state.settings.Backend.AppImage.HasGitHubToken = false;
    return state;
}

// A missing file is normal and is not logged. Read errors and decode errors both end up in value,
// so they share one recovery path. fromFile is written only on success, so the caller must start
// it as false.
template <class T>
T StateStore::loadPart(const char* name, const T& fallback, bool* fromFile) const {
    std::string file = path(name);
    if (!g_file_test(file.c_str(), G_FILE_TEST_EXISTS)) return fallback;
    auto text = readTextFile(file);
    auto value = text ? DecodeJSON<T>(*text) : std::unexpected(text.error());
    if (value) {
        if (fromFile != nullptr) *fromFile = true;
        return std::move(*value);
    }
    logger_->warn("state file unreadable, using the catalogue's defaults", {{"file", file}, {"error", value.error()}});
    std::string aside = file + ".corrupt";
    // Once moved, the bad content is out of reach of the next save of this part. A .corrupt file
    // from an earlier time is replaced.
    if (g_rename(file.c_str(), aside.c_str()) != 0) {
        logger_->warn("could not move the state file aside", {{"file", file}, {"error", std::strerror(errno)}});
    }
    return fallback;
}

// An unreadable token counts as no token, and unlike the JSON parts its file stays where it is.
std::string StateStore::loadGitHubToken() const {
    std::string file = path(TokenFile);
    if (!g_file_test(file.c_str(), G_FILE_TEST_EXISTS)) return "";
    auto token = readTextFile(file);
    if (!token) {
        logger_->warn("github token unreadable", {{"file", file}, {"error", token.error()}});
        return "";
    }
    return std::move(*token);
}

Status StateStore::saveInstalled(const std::vector<InstalledPackage>& installed) const {
    return save(InstalledFile, EncodeJSON(installed));
}

Status StateStore::saveSettings(const DaemonSettings& settings) const {
    // Works on a copy, so the caller's settings keep their flag.
    DaemonSettings stored = settings;
    stored.Backend.AppImage.HasGitHubToken = false;
    return save(SettingsFile, EncodeJSON(stored));
}

Status StateStore::savePriority(const Priority& priority) const {
    return save(PriorityFile, EncodeJSON(priority));
}

Status StateStore::saveRepositories(const std::vector<Repository>& repositories) const {
    return save(RepositoriesFile, EncodeJSON(repositories));
}

Status StateStore::saveGitHubToken(const std::string& token) const {
    if (!token.empty()) return save(TokenFile, token, 0600);
    // ENOENT is fine: clearing a token that was never stored has nothing to remove.
    if (g_unlink(path(TokenFile).c_str()) != 0 && errno != ENOENT) {
        Error failure(std::format("remove {}: {}", path(TokenFile), std::strerror(errno)));
        logger_->warn("state not saved", {{"file", path(TokenFile)}, {"error", failure}});
        return std::unexpected(failure);
    }
    return {};
}

OSStatus StateStore::loadOS(const OSStatus& fallback) const {
    return loadPart(OSFile, fallback);
}

Status StateStore::saveOS(const OSStatus& status) const {
    return save(OSFile, EncodeJSON(status));
}

// Callers may ignore the result, as the failure is already logged here. The mode is 0644 unless
// given; the token passes 0600.
Status StateStore::save(const char* name, const std::string& text, int mode) const {
    auto written = writeFileAtomically(path(name), text, mode);
    if (!written) logger_->warn("state not saved", {{"file", path(name)}, {"error", written.error()}});
    return written;
}

std::string StateStore::path(const char* name) const {
    return directory_ + "/" + name;
}

}  // namespace store::demod
