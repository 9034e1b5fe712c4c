#pragma once

// Gives the pages malloc holds free back to the system. glibc keeps what a
// thread frees in that thread's arena for later, and returns only the end of
// an arena by itself: after a long list, the pages it freed lie among pages
// still in use, where only a trim finds them. A trim walks every arena and
// holds each one's lock meanwhile, the main thread's too, so it runs on a
// worker once the main loop has nothing else to do.

#include <cstddef>
#include <utility>

#include "base/main_loop.hpp"

namespace store {

// Lists longer than this are freed on a worker: their many small frees take
// longer than a frame.
inline constexpr std::size_t LongListSize = 1000;

// Callable from any thread; after a long list was freed.
void returnFreedMemorySoon();

// Frees a long list on a worker (it is many small frees, longer than a
// frame), then gives its pages back as above.
template <class List>
void freeInBackground(List list) {
    runInBackground([list = std::move(list)]() mutable {
        list = {};
        returnFreedMemorySoon();
    });
}

}  // namespace store
