#include "headerkit/de.hpp"

#include <glib.h>

#include <cstdlib>
#include <string>

namespace store::headerkit {

bool IsKDE() {
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    if (desktop == nullptr) return false;
    // ASCII upper-casing suffices: no other character upper-cases to K, D or E.
    std::string upper = desktop;
    for (char& c : upper) c = g_ascii_toupper(c);
    return upper.find("KDE") != std::string::npos;
}

}  // namespace store::headerkit
