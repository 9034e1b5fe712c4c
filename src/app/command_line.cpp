/*
 * Both parsers scan the arguments once, left to right, and skip whatever they don't recognise.
 * parseTarget keeps overwriting its fields until the end, while parseFlatpakrefSource returns at
 * the first match. Neither checks that the application or the file exists.
 */
#include "app/command_line.hpp"

#include <glib.h>

namespace store::app {

namespace {

// The text after prefix when arg starts with it.
std::optional<std::string> valueAfter(const std::string& arg, std::string_view prefix) {
    if (!arg.starts_with(prefix)) return std::nullopt;
    return arg.substr(prefix.size());
}

// The local path of a file:// address, with percent escapes decoded.
std::optional<std::string> pathOfFileURL(const std::string& address) {
    GUri* uri = g_uri_parse(address.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (uri == nullptr) return std::nullopt;
    // The path belongs to uri, so it is copied before the unref.
    std::string path = g_uri_get_path(uri);
    g_uri_unref(uri);
    return path;
}

}  // namespace

std::optional<Target> parseTarget(const std::vector<std::string>& args) {
    Target target;
    for (const auto& arg : args) {
        if (auto v = valueAfter(arg, "--details=")) {
            target.appID = *v;
        } else if (auto v = valueAfter(arg, "--backend=")) {
            target.backend = *v;
        } else if (auto v = valueAfter(arg, "--scope=")) {
            target.scope = *v;
        }
    }
    if (target.appID.empty()) return std::nullopt;
    return target;
}

std::string parseFlatpakrefSource(const std::vector<std::string>& args) {
    constexpr std::string_view extension = ".flatpakref";
    for (const auto& arg : args) {
        if (auto address = valueAfter(arg, "flatpak+")) return *address;
        if (arg.starts_with("file://") && arg.ends_with(extension)) {
            // An address that doesn't parse is skipped here; falling through, it would pass the
            // extension test below and be returned as if it were a path.
            if (auto path = pathOfFileURL(arg)) return *path;
            continue;
        }
        if (arg.ends_with(extension)) return arg;
    }
    return "";
}

}  // namespace store::app
