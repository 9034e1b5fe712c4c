#pragma once

// Gives the pages malloc holds free back to the system. glibc keeps what a
// thread frees in that thread's arena for later, and returns only the end of
// an arena by itself: after a long list, the pages it freed lie among pages
// still in use, where only a trim finds them. Walks every arena, so it is
// for worker threads, after a long list was freed.

namespace store {

void returnFreedMemory();

}  // namespace store
