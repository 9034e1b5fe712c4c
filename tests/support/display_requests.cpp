#include "support/display_requests.hpp"

#include <X11/Xlib.h>
#include <gdk/x11/gdkx.h>

namespace store::testing {

std::optional<unsigned long> x11RequestsSent(GdkDisplay* display) {
    if (!GDK_IS_X11_DISPLAY(display)) return std::nullopt;
    // GDK deprecates its X11 calls in favour of other backends; a test counting
    // X11 requests has no other way to them.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    Display* server = gdk_x11_display_get_xdisplay(display);
    G_GNUC_END_IGNORE_DEPRECATIONS
    return XNextRequest(server) - 1;
}

}  // namespace store::testing
