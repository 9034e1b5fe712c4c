/*
 * Finds the .flatpakref a text names: a dropped text is tried line by line through the
 * single-argument form, which hands file addresses to GLib's URI parser to become local paths.
 */
#include "ui/rules/flatpakref_source.hpp"

#include <glib.h>

#include <string_view>

namespace store::ui {

namespace {

// The local path of a file:// address, with percent escapes decoded.
std::optional<std::string> pathOfFileURL(const std::string& address) {
    GUri* uri = g_uri_parse(address.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (uri == nullptr) return std::nullopt;
    // The path arrives decoded and belongs to uri, so it is copied before the unref.
    std::string path = g_uri_get_path(uri);
    g_uri_unref(uri);
    return path;
}

}  // namespace

std::optional<std::string> flatpakrefSourceOf(const std::string& arg) {
    constexpr std::string_view scheme = "flatpak+";
    constexpr std::string_view extension = ".flatpakref";
    // Tested before the extension, so what follows the prefix is taken whatever its ending.
    if (arg.starts_with(scheme)) return arg.substr(scheme.size());
    if (arg.starts_with("file://") && arg.ends_with(extension)) return pathOfFileURL(arg);
    if (arg.ends_with(extension)) return arg;
    return std::nullopt;
}

std::string flatpakrefSourceOfText(const std::string& text) {
    gchar** lines = g_strsplit(text.c_str(), "\n", -1);
    std::string found;
    // An empty source, as "flatpak+" alone gives, does not end the search.
    for (gchar** line = lines; *line != nullptr && found.empty(); ++line) {
        if (auto source = flatpakrefSourceOf(g_strstrip(*line))) found = *source;
    }
    g_strfreev(lines);
    return found;
}

}  // namespace store::ui
