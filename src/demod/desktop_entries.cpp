/*
 * Keeps a folder of desktop entries in step with a list of launchers. A sync first works out the
 * full text of each wanted entry, then deletes the entries nobody wants, and last writes those
 * whose text differs from what is on disk. The folder itself is the only record of earlier syncs,
 * so a repeated sync with the same list writes nothing.
 */
#include "demod/desktop_entries.hpp"

#include <glib/gstdio.h>

#include <cerrno>
#include <cstring>
#include <format>
#include <map>

#include "demod/files.hpp"

namespace store::demod {
namespace {

// One of these characters anywhere puts the whole argument in quotes; those in the second list
// also get a backslash there.
constexpr std::string_view Reserved = " \t\n\"'\\><~|&;$*?#()`";
constexpr std::string_view EscapedInQuotes = "\"`$\\";

// The entries now in the folder, by file name.
std::vector<std::string> entriesIn(const std::string& dir) {
    // A folder that cannot be opened counts as empty, so sync then removes nothing. Files with
    // other endings are left out and so survive a sync.
    std::vector<std::string> names;
    GDir* folder = g_dir_open(dir.c_str(), 0, nullptr);
    if (folder == nullptr) return names;
    while (const char* name = g_dir_read_name(folder)) {
        if (std::string_view(name).ends_with(".desktop")) names.emplace_back(name);
    }
    g_dir_close(folder);
    return names;
}

// The launch log is named in commands that run elsewhere.
std::string absolute(const std::string& dir) {
    // A relative folder is resolved against the directory current at construction, so a later
    // change of directory does not move it.
    gchar* path = g_canonicalize_filename(dir.c_str(), nullptr);
    std::string out = path;
    g_free(path);
    return out;
}

}  // namespace

std::string execArgument(std::string_view argument) {
    // An empty argument needs quotes, or it would vanish from the command line. "%" alone does not
    // call for them: 50% becomes 50%%, while a $b becomes "a \$b".
    bool quoted = argument.empty() || argument.find_first_of(Reserved) != std::string_view::npos;
    std::string out = quoted ? "\"" : "";
    for (char c : argument) {
        if (c == '%') {
            out += "%%";
            continue;
        }
        if (quoted && EscapedInQuotes.find(c) != std::string_view::npos) out += '\\';
        out += c;
    }
    return quoted ? out + "\"" : out;
}

DesktopEntries::DesktopEntries(std::string dir, std::shared_ptr<Logger> logger)
    : dir_(absolute(dir)), logger_(std::move(logger)) {}

// The ID and the log path are arguments of their own rather than part of the script text, so the
// shell does not interpret characters in them.
std::string DesktopEntries::entry(const Launcher& launcher) const {
    // sh's $0 and $1 are the app ID and the log.
    const std::string log = launchLog();
    std::string exec;
    for (std::string_view argument : {std::string_view("/bin/sh"), std::string_view("-c"),
                                      std::string_view(R"(echo "$0" >> "$1")"), std::string_view(launcher.appID),
                                      std::string_view(log)}) {
        exec += (exec.empty() ? "" : " ") + execArgument(argument);
    }
    GKeyFile* file = g_key_file_new();
    const char* group = G_KEY_FILE_DESKTOP_GROUP;
    g_key_file_set_string(file, group, G_KEY_FILE_DESKTOP_KEY_TYPE, G_KEY_FILE_DESKTOP_TYPE_APPLICATION);
    g_key_file_set_string(file, group, G_KEY_FILE_DESKTOP_KEY_NAME, launcher.name.c_str());
    g_key_file_set_string(file, group, G_KEY_FILE_DESKTOP_KEY_COMMENT, "A demo app: opening it notes the launch");
    // The key file doubles backslashes when it stores a string, so \$ from execArgument is \\$ in
    // the file and turns back into \$ when a reader decodes the value.
    g_key_file_set_string(file, group, G_KEY_FILE_DESKTOP_KEY_EXEC, exec.c_str());
    g_key_file_set_boolean(file, group, G_KEY_FILE_DESKTOP_KEY_TERMINAL, FALSE);
    gchar* data = g_key_file_to_data(file, nullptr, nullptr);
    std::string text = data;
    g_free(data);
    g_key_file_free(file);
    return text;
}

Status DesktopEntries::sync(const std::vector<Launcher>& launchers) const {
    // Every failure is logged; the first is returned.
    Status result;
    // The status is logged before it may be moved into result, and result takes it only while it
    // still holds success.
    auto note = [&](Status status) {
        if (status) return;
        logger_->warn("desktop entries not in step", {{"error", status.error()}});
        if (result) result = std::move(status);
    };
    std::string dir = applicationsDir();
    // A folder that already exists is no error. Without a folder nothing else can work, so this
    // failure ends the sync, while later ones let it go on with the next entry.
    if (g_mkdir_with_parents(dir.c_str(), 0755) != 0) {
        note(fail(std::format("create {}: {}", dir, std::strerror(errno))));
        return result;
    }
    std::map<std::string, std::string> wanted;
    // try_emplace leaves an existing key alone, which is what lets the first of two launchers with
    // one desktop ID win.
    for (const auto& launcher : launchers) wanted.try_emplace(launcher.desktopID, entry(launcher));

    for (const auto& name : entriesIn(dir)) {
        if (wanted.contains(name)) continue;
        if (g_unlink((dir + "/" + name).c_str()) != 0) {
            note(fail(std::format("remove {}/{}: {}", dir, name, std::strerror(errno))));
        }
    }
    for (const auto& [name, text] : wanted) {
        std::string path = dir + "/" + name;
        // Rewriting an unchanged entry would only make launchers read it again.
        if (auto have = readTextFile(path); have && *have == text) continue;
        note(writeFileAtomically(path, text));
    }
    return result;
}

}  // namespace store::demod
