#pragma once

// What a memory benchmark asks a running store: with STORE_HEAP_REPORT set to
// a file path, each SIGUSR1 rewrites that file with the bytes malloc holds in
// use and the bytes it holds free, as "in-use N" and "free N" lines. Bytes in
// use that grow with the rounds are a leak; resident memory that grows while
// they stay flat is freed memory the allocator keeps. The file is replaced
// whole, so a reader never sees half of it. Without the variable this does
// nothing.

namespace store::app {

void answerHeapReportIfAsked();

}  // namespace store::app
