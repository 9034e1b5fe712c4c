/*
 * Converts a texture by having GDK download its pixels in the default format and wrapping them in
 * a new memory texture.
 */
#include "ui/widgets/drawn_layout.hpp"

namespace store::ui {

GObjectPtr<GdkTexture> inDrawnLayout(GObjectPtr<GdkTexture> texture) {
    if (!texture || gdk_texture_get_format(texture.get()) == GDK_MEMORY_DEFAULT) return texture;
    GdkTextureDownloader* downloader = gdk_texture_downloader_new(texture.get());
    gdk_texture_downloader_set_format(downloader, GDK_MEMORY_DEFAULT);
    gsize stride = 0;
    GBytes* bytes = gdk_texture_downloader_download_bytes(downloader, &stride);
    gdk_texture_downloader_free(downloader);
    auto copy = GObjectPtr<GdkTexture>::adopt(gdk_memory_texture_new(
        gdk_texture_get_width(texture.get()), gdk_texture_get_height(texture.get()), GDK_MEMORY_DEFAULT, bytes, stride));
    // The new texture holds its own reference to the bytes, so the local one is dropped here.
    g_bytes_unref(bytes);
    return copy;
}

}  // namespace store::ui
