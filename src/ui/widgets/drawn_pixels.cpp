/*
 * Turns a decoded texture into a memory texture whose pixels need no further conversion when
 * drawn. readyToDraw picks a row conversion by the texture's format, and convertRows runs it over
 * the downloaded bytes row by row; a format with no conversion goes through GDK's download
 * instead. The calls share no state.
 */
#include "ui/widgets/drawn_pixels.hpp"

#include <cstddef>
#include <cstdint>

namespace store::ui {

namespace {

// The renderer's layout: premultiplied alpha, red, green and blue in one
// native-endian word.
std::uint32_t drawnPixel(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
    return a << 24 | r << 16 | g << 8 | b;
}

// Adding 127, about half the divisor, rounds to the nearest value: channel 201 at alpha 128 gives
// 25855 / 255 = 101, where plain division would give 100.
std::uint32_t premultiplied(std::uint32_t channel, std::uint32_t alpha) {
    return (channel * alpha + 127) / 255;
}

using RowConversion = void (*)(const guchar* from, std::uint32_t* to, int width);

void fromStraightRgba(const guchar* from, std::uint32_t* to, int width) {
    for (int x = 0; x < width; ++x, from += 4) {
        std::uint32_t a = from[3];
        to[x] = drawnPixel(premultiplied(from[0], a), premultiplied(from[1], a), premultiplied(from[2], a), a);
    }
}

void fromPremultipliedRgba(const guchar* from, std::uint32_t* to, int width) {
    for (int x = 0; x < width; ++x, from += 4) to[x] = drawnPixel(from[0], from[1], from[2], from[3]);
}

// Three bytes a pixel and no alpha: each pixel is opaque, so its channels need no premultiplying.
void fromRgb(const guchar* from, std::uint32_t* to, int width) {
    for (int x = 0; x < width; ++x, from += 3) to[x] = drawnPixel(from[0], from[1], from[2], 255);
}

// The layouts decoders give (PNG, JPEG and their like); null for the rest,
// which GDK converts, as rare as they are.
RowConversion conversionFrom(GdkMemoryFormat format) {
    switch (format) {
        case GDK_MEMORY_R8G8B8A8: return fromStraightRgba;
        case GDK_MEMORY_R8G8B8A8_PREMULTIPLIED: return fromPremultipliedRgba;
        case GDK_MEMORY_R8G8B8: return fromRgb;
        default: return nullptr;
    }
}

// Each row of the texture's pixels converted into data. A memory texture
// hands out its own bytes when asked for them in its own layout.
void convertRows(GdkTexture* texture, RowConversion convert, guchar* data, std::size_t stride) {
    GdkTextureDownloader* downloader = gdk_texture_downloader_new(texture);
    gdk_texture_downloader_set_format(downloader, gdk_texture_get_format(texture));
    gsize fromStride = 0;
    GBytes* from = gdk_texture_downloader_download_bytes(downloader, &fromStride);
    gdk_texture_downloader_free(downloader);
    const auto* rows = static_cast<const guchar*>(g_bytes_get_data(from, nullptr));
    int width = gdk_texture_get_width(texture);
    int height = gdk_texture_get_height(texture);
    for (int y = 0; y < height; ++y) {
        // A source row may end in padding, so each row is found by fromStride, not by where the
        // last one ended.
        convert(rows + y * fromStride, reinterpret_cast<std::uint32_t*>(data + y * stride), width);
    }
    g_bytes_unref(from);
}

}  // namespace

GObjectPtr<GdkTexture> readyToDraw(GObjectPtr<GdkTexture> texture) {
    if (!texture) return texture;
    GdkTexture* picture = texture.get();
    GdkMemoryFormat format = gdk_texture_get_format(picture);
    if (format == GDK_MEMORY_DEFAULT) return texture;
    // The new memory texture counts as sRGB, and the row conversions leave colours alone: values
    // from another colour state would show wrong.
    if (!gdk_color_state_equal(gdk_texture_get_color_state(picture), gdk_color_state_get_srgb())) return texture;
    int width = gdk_texture_get_width(picture);
    int height = gdk_texture_get_height(picture);
    std::size_t stride = static_cast<std::size_t>(width) * 4;
    std::size_t size = stride * static_cast<std::size_t>(height);
    // Returns null instead of aborting when memory runs out; the picture then stays in its old
    // layout.
    auto* data = static_cast<guchar*>(g_try_malloc(size));
    if (data == nullptr) return texture;
    if (RowConversion convert = conversionFrom(format)) {
        convertRows(picture, convert, data, stride);
    } else {
        gdk_texture_download(picture, data, stride);
    }
    // The bytes take over data and free it with the last reference.
    GBytes* bytes = g_bytes_new_take(data, size);
    auto drawn = GObjectPtr<GdkTexture>::adopt(gdk_memory_texture_new(width, height, GDK_MEMORY_DEFAULT, bytes, stride));
    g_bytes_unref(bytes);
    return drawn;
}

}  // namespace store::ui
