#pragma once

// Moments a benchmark waits for. With STORE_TIMING_FD set to an open file
// descriptor, each moment is written there as a line when it happens; the
// reader takes the time. Without it this does nothing. Main thread only.

#include <string_view>

namespace store {

// Writes "name\n" the first time it is called with name: moments of the start.
void markStartup(const char* name);

// Writes the line every time: moments that recur, such as a list drawn.
void markMoment(std::string_view line);

// Whether marks go anywhere, so that a caller can skip what only they need.
bool marksWanted();

}  // namespace store
