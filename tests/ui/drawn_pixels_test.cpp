// Decoded pictures made ready to draw: the pixels GDK would give, in the
// renderer's layout.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gobject_ptr.hpp"
#include "ui/widgets/drawn_pixels.hpp"

namespace store::ui {
namespace {

using Texture = GObjectPtr<GdkTexture>;

// A texture width × height, its rows repeating the pixel bytes given.
Texture textureOf(GdkMemoryFormat format, int bytesPerPixel, const std::vector<guchar>& pattern, int width,
                  int height, GdkColorState* colors = gdk_color_state_get_srgb()) {
    std::size_t stride = static_cast<std::size_t>(width) * bytesPerPixel;
    std::vector<guchar> pixels(stride * height);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = pattern[i % pattern.size()];
    GBytes* bytes = g_bytes_new(pixels.data(), pixels.size());
    GdkMemoryTextureBuilder* builder = gdk_memory_texture_builder_new();
    gdk_memory_texture_builder_set_width(builder, width);
    gdk_memory_texture_builder_set_height(builder, height);
    gdk_memory_texture_builder_set_format(builder, format);
    gdk_memory_texture_builder_set_bytes(builder, bytes);
    gdk_memory_texture_builder_set_stride(builder, stride);
    gdk_memory_texture_builder_set_color_state(builder, colors);
    auto texture = Texture::adopt(gdk_memory_texture_builder_build(builder));
    g_object_unref(builder);
    g_bytes_unref(bytes);
    return texture;
}

// What GDK itself gives for the texture in the renderer's layout.
std::vector<guchar> asGdkDrawsIt(GdkTexture* texture) {
    std::size_t stride = static_cast<std::size_t>(gdk_texture_get_width(texture)) * 4;
    std::vector<guchar> pixels(stride * gdk_texture_get_height(texture));
    gdk_texture_download(texture, pixels.data(), stride);
    return pixels;
}

struct Layout {
    std::string name;
    GdkMemoryFormat format;
    int bytesPerPixel;
    std::vector<guchar> pattern;  // a few pixels, repeated
};

// The layouts decoders give, converted here, and two GDK converts.
const std::vector<Layout> Layouts = {
    {"straight alpha", GDK_MEMORY_R8G8B8A8, 4, {200, 100, 50, 128, 255, 255, 255, 0, 10, 20, 30, 255, 255, 7, 0, 1}},
    {"premultiplied", GDK_MEMORY_R8G8B8A8_PREMULTIPLIED, 4, {100, 50, 25, 128, 0, 0, 0, 0, 9, 8, 7, 255}},
    {"no alpha", GDK_MEMORY_R8G8B8, 3, {1, 2, 3, 250, 128, 0}},
    {"grey with alpha", GDK_MEMORY_G8A8, 2, {128, 200, 255, 0}},
    {"16 bits a channel", GDK_MEMORY_R16G16B16A16, 8, {0, 200, 0, 100, 0, 50, 0, 128}},
};

// One row and many: the rows of a picture are converted each in its place.
TEST(DrawnPixels, EveryLayoutBecomesTheRenderersWithThePixelsGdkWouldGive) {
    for (const auto& layout : Layouts) {
        for (int height : {1, 120}) {
            SCOPED_TRACE(layout.name + ", " + std::to_string(height) + " high");
            Texture source = textureOf(layout.format, layout.bytesPerPixel, layout.pattern, 37, height);
            Texture drawn = readyToDraw(source);
            ASSERT_TRUE(drawn);
            EXPECT_EQ(gdk_texture_get_format(drawn.get()), GDK_MEMORY_DEFAULT);
            EXPECT_EQ(gdk_texture_get_width(drawn.get()), 37);
            EXPECT_EQ(gdk_texture_get_height(drawn.get()), height);
            std::vector<guchar> expected = asGdkDrawsIt(source.get());
            std::vector<guchar> got = asGdkDrawsIt(drawn.get());
            ASSERT_EQ(got.size(), expected.size());
            for (std::size_t i = 0; i < got.size(); ++i) {
                // Premultiplying rounds; one step either way is the same colour.
                ASSERT_NEAR(got[i], expected[i], 1) << "byte " << i;
            }
        }
    }
}

TEST(DrawnPixels, TexturesNeedingNothingAreKeptAsTheyAre) {
    EXPECT_FALSE(readyToDraw({}));
    Texture drawn = textureOf(GDK_MEMORY_DEFAULT, 4, {25, 50, 100, 128}, 16, 16);
    EXPECT_EQ(readyToDraw(drawn).get(), drawn.get());
    // Another colour state is GDK's to convert, frame by frame as it must.
    Texture wide = textureOf(GDK_MEMORY_R8G8B8A8, 4, {1, 2, 3, 255}, 16, 16, gdk_color_state_get_rec2100_pq());
    EXPECT_EQ(readyToDraw(wide).get(), wide.get());
}

}  // namespace
}  // namespace store::ui
