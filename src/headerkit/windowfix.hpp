#pragma once

#include <adwaita.h>

namespace store::headerkit {

// Under KDE, replaces the header bar's end window controls with buttons that
// act on window.
void PatchHeaderBar(AdwHeaderBar* header, AdwApplicationWindow* window);

}  // namespace store::headerkit
