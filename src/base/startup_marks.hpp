#pragma once

// Moments of the start a benchmark waits for. With STORE_TIMING_FD set to an
// open file descriptor, each named moment is written there once, as its name
// and a newline, when it happens; the reader takes the time. Without it this
// does nothing. Main thread only.

namespace store {

// Writes "name\n" the first time it is called with name.
void markStartup(const char* name);

}  // namespace store
