#pragma once

// Decoded pictures, made ready to be drawn on the thread that decodes them.
//
// GTK's cairo renderer copies each picture it draws into its own pixel layout
// (GDK_MEMORY_DEFAULT), in every frame: a plain copy from that layout, but
// from any other (a PNG's straight alpha, a PNG or JPEG without alpha) a
// conversion of every pixel. Converting once here leaves the frames the plain
// copy. The conversion is a loop of its own: GDK's runs on the thread pool the
// renderer's own conversions wait on, and would keep a frame waiting.

#include <gtk/gtk.h>

#include "base/gobject_ptr.hpp"

namespace store::ui {

// The texture's pixels in the renderer's layout, converted once; null stays
// null. A texture in another colour state is left as it is, for GDK to
// convert as it must. Any thread.
GObjectPtr<GdkTexture> readyToDraw(GObjectPtr<GdkTexture> texture);

}  // namespace store::ui
