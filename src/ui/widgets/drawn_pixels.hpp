#pragma once

// Decoded pictures, made ready to be drawn on the thread that decodes them.
//
// GTK's cairo renderer copies each picture it draws into its own pixel layout
// (GDK_MEMORY_DEFAULT), in every frame: a plain copy from that layout, but
// from any other (a PNG's straight alpha, a JPEG without alpha) a conversion
// of every pixel. Converting once here leaves the frames the plain copy. The
// conversion is a loop of its own: GDK's would run on the thread pool the
// renderer's own conversions wait on, and keep a frame waiting.
//
// Large pictures get an anonymous mapping of their own, so closing the page
// that showed one gives its pages back to the system at once. Left to malloc,
// they would need its threshold for mapping blocks on their own held low, and
// then the renderer's buffers of every frame (the window's picture, every
// large texture's copy) would be mapped, touched page by page and unmapped
// again in each frame.

#include <gtk/gtk.h>

#include <cstddef>

#include "base/gobject_ptr.hpp"

namespace store::ui {

// Pixel buffers at least this large get a mapping of their own.
inline constexpr std::size_t OwnMappingBytes = 128 * 1024;

// The texture's pixels in the renderer's layout, converted once; null stays
// null. A texture in another colour state is left as it is, for GDK to
// convert as it must. Any thread.
GObjectPtr<GdkTexture> readyToDraw(GObjectPtr<GdkTexture> texture);

}  // namespace store::ui
