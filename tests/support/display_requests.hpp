#pragma once

// How many requests the store has sent its X11 display server so far: two
// readings that agree mean no request went out between them. None on a
// display of another kind.

#include <gdk/gdk.h>

#include <optional>

namespace store::testing {

std::optional<unsigned long> x11RequestsSent(GdkDisplay* display);

}  // namespace store::testing
