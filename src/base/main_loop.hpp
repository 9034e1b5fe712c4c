#pragma once

// Moving work between the GTK main thread and background threads.

#include <functional>

namespace store {

// Runs fn on a pool thread. Blocking calls (D-Bus, HTTP) belong here, never
// on the main thread.
void runInBackground(std::function<void()> fn);

// Runs fn on the default main context (the GTK main loop) at default
// priority, as GIO delivers its own replies: before redraws, so a window that
// keeps drawing (a spinner on a slow machine) cannot hold back the answer it
// waits for. Callable from any thread; calls run in the order they were posted.
void postToMain(std::function<void()> fn);

// Whether the caller runs on the process's main thread, where GTK lives.
bool onMainThread();

}  // namespace store
