/*
 * Builds candidate share directories from fixed paths, HOME and HOMEBREW_PREFIX, then puts the
 * useful ones in front of the current XDG_DATA_DIRS. Entries are compared as text, so trailing
 * slashes are removed first. Call addBackendDataDirs before GLib first reads its data directories,
 * which it caches, and before other threads use the environment.
 */
#include "app/data_dirs.hpp"

#include <glib.h>

#include <cstdlib>
#include <filesystem>
#include <set>

namespace store::app {

namespace {

std::string cleanPath(std::initializer_list<const char*> parts) {
    std::filesystem::path joined;
    for (const char* part : parts) joined /= part;
    std::string out = joined.lexically_normal().string();
    while (out.size() > 1 && out.ends_with('/')) out.pop_back();
    return out;
}

std::string withoutTrailingSlashes(std::string dir) {
    while (!dir.empty() && dir.back() == '/') dir.pop_back();
    return dir;
}

bool holdsApplications(const std::string& dir) {
    // With the error code, a missing or unreadable directory counts as false instead of throwing.
    std::error_code error;
    return std::filesystem::is_directory(std::filesystem::path(dir) / "applications", error);
}

}  // namespace

std::vector<std::string> backendShareDirs() {
    std::vector<std::string> dirs = {"/nix/var/nix/profiles/default/share", "/home/linuxbrew/.linuxbrew/share"};
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') {
        dirs.push_back(cleanPath({home, ".nix-profile", "share"}));
        dirs.push_back(cleanPath({home, ".linuxbrew", "share"}));
    }
    const char* brew = std::getenv("HOMEBREW_PREFIX");
    if (brew != nullptr && *brew != '\0') dirs.push_back(cleanPath({brew, "share"}));
    return dirs;
}

void addBackendDataDirs() {
    const char* value = std::getenv("XDG_DATA_DIRS");
    // Setting the variable hides the defaults that apply while it is unset, so they are written
    // out here.
    std::string current = value != nullptr && *value != '\0' ? value : "/usr/local/share:/usr/share";

    std::set<std::string> known;
    gchar** entries = g_strsplit(current.c_str(), ":", -1);
    for (gchar** entry = entries; *entry != nullptr; ++entry) known.insert(withoutTrailingSlashes(*entry));
    g_strfreev(entries);

    std::string additions;
    for (const auto& candidate : backendShareDirs()) {
        if (known.contains(candidate) || !holdsApplications(candidate)) continue;
        // HOMEBREW_PREFIX may name the fixed Homebrew prefix again; recording the candidate keeps
        // it from being added twice.
        known.insert(candidate);
        additions += candidate + ":";
    }
    if (!additions.empty()) setenv("XDG_DATA_DIRS", (additions + current).c_str(), 1);
}

}  // namespace store::app
