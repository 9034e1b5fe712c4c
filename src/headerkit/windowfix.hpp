#pragma once

// KDE draws no client-side window controls of its own the way GNOME does, so
// there the header bars carry the program's own close, maximize and minimize
// buttons in place of libadwaita's.

#include <adwaita.h>

namespace store::headerkit {

// Does nothing unless IsKDE(). Otherwise turns off the header bar's end title
// buttons and packs at its end, outermost first, flat close, maximize and
// minimize buttons acting on window (not on the header bar's own window).
// Buttons the caller packs at the end afterwards stand to their left.
void PatchHeaderBar(AdwHeaderBar* bar, AdwApplicationWindow* window);

}  // namespace store::headerkit
