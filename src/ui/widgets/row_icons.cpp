/*
 * Shows icon files on disk from a bounded store of decoded textures and leaves other sources to
 * the icon cache. apply() notes on the image which file it wants, then uses a kept texture or
 * queues the image for a background decode. When the decode ends, the images still wanting that
 * file are filled and keep() stores the result. textures_ and uses_ must change together: each
 * entry holds its place in uses_, latest use first.
 */
#include "ui/widgets/row_icons.hpp"

#include <glib/gstdio.h>

#include "ui/widgets/drawn_pixels.hpp"
#include "ui/widgets/icon_cache.hpp"

namespace store::ui {

namespace {

constexpr std::string_view FilePrefix = "file://";

bool isFile(const std::string& path) {
    return g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR);
}

// The file an image was last asked to show.
GQuark wantedQuark() {
    static GQuark quark = g_quark_from_static_string("store-row-icon-wanted");
    return quark;
}

void want(GtkImage* image, const std::string& path) {
    g_object_set_qdata_full(G_OBJECT(image), wantedQuark(), path.empty() ? nullptr : g_strdup(path.c_str()), g_free);
}

bool wants(GtkImage* image, const std::string& path) {
    const auto* wanted = static_cast<const char*>(g_object_get_qdata(G_OBJECT(image), wantedQuark()));
    return wanted != nullptr && path == wanted;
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
    // Noted even when the path is empty, so that a decode still running for the image's earlier
    // file cannot overwrite what it shows next.
    want(image, path);
    if (path.empty()) return cache_.Apply(image, source, fallback);
    // The fallback for now, and the cache told that this image wants nothing
    // of it any more: a download it still runs for the image is dropped.
    cache_.Apply(image, "", fallback);
    if (auto known = textures_.find(path); known != textures_.end()) {
        // splice moves the node without invalidating the stored iterator.
        uses_.splice(uses_.begin(), uses_, known->second.use);
        // A null texture is a remembered failed decode: the fallback stays and the file isn't
        // tried again while the entry is kept.
        if (known->second.texture) gtk_image_set_from_paintable(image, GDK_PAINTABLE(known->second.texture.get()));
        return;
    }
    auto& waiting = waiting_[path];
    waiting.emplace_back(image);
    if (waiting.size() > 1) return;  // already being decoded
    runInBackground(
        alive_,
        [path] {
            // Textures are immutable: made here, shown on the main thread.
            return readyToDraw(GObjectPtr<GdkTexture>::adopt(gdk_texture_new_from_filename(path.c_str(), nullptr)));
        },
        [this, path](GObjectPtr<GdkTexture> texture) {
            for (const auto& weak : waiting_[path]) {
                auto shown = weak.get();
                if (shown && texture && wants(shown.get(), path)) {
                    gtk_image_set_from_paintable(shown.get(), GDK_PAINTABLE(texture.get()));
                }
            }
            waiting_.erase(path);
            // Comes after the loop, since the texture is moved away here.
            keep(path, std::move(texture));
        });
}

void RowIcons::release(GtkImage* image) {
    want(image, "");
    cache_.Apply(image, "", "");
}

void RowIcons::keep(const std::string& path, GObjectPtr<GdkTexture> texture) {
    if (auto old = textures_.find(path); old != textures_.end()) {
        uses_.erase(old->second.use);
        textures_.erase(old);
    }
    uses_.push_front(path);
    textures_.insert_or_assign(path, Kept{.texture = std::move(texture), .use = uses_.begin()});
    if (textures_.size() <= KeptTextures) return;
    // The key is read from uses_, so the map entry goes before the list node.
    textures_.erase(uses_.back());
    uses_.pop_back();
}

}  // namespace store::ui
