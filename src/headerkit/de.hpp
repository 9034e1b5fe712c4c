#pragma once

namespace store::headerkit {

// Whether XDG_CURRENT_DESKTOP names KDE, in any letter case.
bool IsKDE();

}  // namespace store::headerkit
