#pragma once

// Which desktop the program runs on, as far as the header bars care.

namespace store::headerkit {

// True when XDG_CURRENT_DESKTOP, upper-cased, contains "KDE" anywhere (so a
// list naming KDE among others counts). Read on every call.
bool IsKDE();

}  // namespace store::headerkit
