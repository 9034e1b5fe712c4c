#include "headerkit/de.hpp"

#include <glib.h>

namespace store::headerkit {

bool IsKDE() {
    const char* desktop = g_getenv("XDG_CURRENT_DESKTOP");
    if (desktop == nullptr) return false;
    gchar* upper = g_ascii_strup(desktop, -1);
    bool kde = g_strstr_len(upper, -1, "KDE") != nullptr;
    g_free(upper);
    return kde;
}

}  // namespace store::headerkit
