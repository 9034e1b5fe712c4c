#pragma once

// What a smoothness benchmark reads from a running store (bench/scale): with
// STORE_LOOP_PROBE set and STORE_TIMING_FD open (base/startup_marks.hpp), the
// store writes there
//   "stall WALL CPU"  for each gap over 10 ms between ticks of a 5 ms timer,
//                     once it ends: the main loop ran nothing else meanwhile;
//                     WALL in milliseconds, CPU the main thread's time in it,
//                     which a loaded machine inflates far less;
//   "frame CPU PHASE MS ..."
//                     for each frame of the window, the main thread's time from
//                     the frame's start to its end, and the part of it each
//                     phase took (animations, layout, drawing) when it ran.
// Without the variable this does nothing and costs nothing.

#include <gtk/gtk.h>

namespace store::app {

void probeMainLoopIfAsked(GtkWindow* window);

}  // namespace store::app
