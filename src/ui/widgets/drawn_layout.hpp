#pragma once

// Textures in the layout frames are drawn from. GTK's cairo renderer copies a
// texture into its own layout (GDK_MEMORY_DEFAULT) each time it draws it: a
// plain copy from that layout, but from any other (a PNG without alpha, one
// with straight alpha) a conversion of every pixel, in every frame. Any
// thread.

#include <gtk/gtk.h>

#include "base/gobject_ptr.hpp"

namespace store::ui {

// The texture itself when it is in that layout, else a copy in it; null
// stays null.
GObjectPtr<GdkTexture> inDrawnLayout(GObjectPtr<GdkTexture> texture);

}  // namespace store::ui
