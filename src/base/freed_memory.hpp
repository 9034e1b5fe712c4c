#pragma once

// Gives the pages malloc holds free back to the system. glibc keeps what a
// thread frees in that thread's arena for later, and returns only the end of
// an arena by itself: after a long list, the pages it freed lie among pages
// still in use, where only a trim finds them. A trim walks every arena and
// holds each one's lock meanwhile, the main thread's too, so it runs on a
// worker once the main loop has nothing else to do.

namespace store {

// Callable from any thread; after a long list was freed.
void returnFreedMemorySoon();

}  // namespace store
