/*
 * Turns image addresses into cache paths and picks the best address for a size, without touching
 * the network or the files. A cache path is built from the directory, a digest of the address and
 * the extension, so the same address gives the same file in every run.
 */
#include "ui/fetch/icon_address.hpp"

#include <glib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>

namespace store::ui {

namespace {

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The base directory for caches, or nothing when it cannot be determined.
std::string userCacheDir() {
    std::string xdg = env("XDG_CACHE_HOME");
    // A relative XDG_CACHE_HOME counts as unusable and does not fall through to HOME.
    if (!xdg.empty()) return g_path_is_absolute(xdg.c_str()) ? xdg : "";
    std::string home = env("HOME");
    if (home.empty()) return "";
    return home + "/.cache";
}

std::string joinPath(const std::string& base, const char* a, const char* b) {
    gchar* joined = g_build_filename(base.c_str(), a, b, nullptr);
    std::string out = joined;
    g_free(joined);
    return out;
}

}  // namespace

std::string iconCacheDir() {
    std::string base = userCacheDir();
    if (base.empty()) base = env("TMPDIR");
    if (base.empty()) base = "/tmp";
    return joinPath(base, "marrowdale-store", "icons");
}

std::string iconExt(std::string_view address) {
    // The query and fragment are cut off first, so icon.PNG?v=2 still yields .PNG.
    address = address.substr(0, address.find_first_of("?#"));
    auto dot = address.rfind('.');
    // Five characters, dot included, is the longest kept extension (.jpeg). The limit also rejects
    // a dot in an earlier path part: v1.2/icon leaves .2/icon, which is seven long.
    if (dot == std::string_view::npos || address.size() - dot > 5) return "";
    std::string ext(address.substr(dot));
    // ASCII lower-casing suffices: no other character lower-cases into these.
    std::string lower = ext;
    for (char& c : lower) c = g_ascii_tolower(c);
    static constexpr std::array<std::string_view, 5> kept{".jpg", ".png", ".svg", ".jpeg", ".webp"};
    return std::ranges::find(kept, lower) != kept.end() ? ext : "";
}

std::string iconFilePath(const std::string& dir, std::string_view address) {
    // The digest covers the query too, so addresses that differ only there get separate files.
    gchar* digest =
        g_compute_checksum_for_data(G_CHECKSUM_SHA1, reinterpret_cast<const guchar*>(address.data()), address.size());
    std::string name = std::string(digest) + iconExt(address);
    g_free(digest);
    gchar* path = g_build_filename(dir.c_str(), name.c_str(), nullptr);
    std::string out = path;
    g_free(path);
    return out;
}

std::string PickURL(const IconMap& urls, const std::string& single, int target) {
    const std::string* nearest = nullptr;
    auto best = std::numeric_limits<std::uint64_t>::max();
    for (const auto& [size, address] : urls) {
        // Unsigned, so sizes far from the target cannot overflow.
        auto distance =
            size > target ? std::uint64_t(size) - std::uint64_t(target) : std::uint64_t(target) - std::uint64_t(size);
        // The strict comparison keeps the first of two equally near sizes: for target 64, sizes 48
        // and 80 are both 16 away, and the one visited first wins.
        if (distance < best) {
            best = distance;
            nearest = &address;
        }
    }
    return nearest != nullptr && !nearest->empty() ? *nearest : single;
}

}  // namespace store::ui
