/*
 * Resolves a row's icon to a file on disk and shows it from a map of decoded textures, leaving
 * other sources to the icon cache. The first request for a path starts a background decode, later
 * ones join its list in waiting_, and the reply fills them all and stores the texture.
 */
#include "ui/widgets/row_icons.hpp"

#include <glib/gstdio.h>

#include "ui/widgets/icon_cache.hpp"

namespace store::ui {

namespace {

constexpr std::string_view FilePrefix = "file://";

bool isFile(const std::string& path) {
    return g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR);
}

}  // namespace

std::string RowIcons::localFile(const std::string& source) const {
    if (source.starts_with(FilePrefix)) return source.substr(FilePrefix.size());
    if (source.find("://") == std::string::npos) return "";  // an icon name
    std::string path = cache_.localPath(source);
    return isFile(path) ? path : "";
}

void RowIcons::apply(GtkImage* image, const std::string& source, const char* fallback) {
    std::string path = localFile(source);
    if (path.empty()) return cache_.Apply(image, source, fallback);
    if (auto known = textures_.find(path); known != textures_.end()) {
        // An empty texture is an entry too: it records a file that could not be decoded, which
        // gets the fallback without another try.
        if (known->second) return gtk_image_set_from_paintable(image, GDK_PAINTABLE(known->second.get()));
        return gtk_image_set_from_icon_name(image, fallback);
    }
    gtk_image_set_from_icon_name(image, fallback);
    auto& waiting = waiting_[path];
    waiting.emplace_back(image);
    if (waiting.size() > 1) return;  // already being decoded
    runInBackground(
        alive_,
        [path] {
            // Textures are immutable: made here, shown on the main thread.
            return GObjectPtr<GdkTexture>::adopt(gdk_texture_new_from_filename(path.c_str(), nullptr));
        },
        [this, path](GObjectPtr<GdkTexture> texture) {
            for (const auto& weak : waiting_[path]) {
                // Empty when the row was destroyed during the decode.
                auto shown = weak.get();
                if (shown && texture) gtk_image_set_from_paintable(shown.get(), GDK_PAINTABLE(texture.get()));
            }
            waiting_.erase(path);
            textures_[path] = std::move(texture);
        });
}

}  // namespace store::ui
