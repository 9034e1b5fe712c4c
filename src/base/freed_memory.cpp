#include "base/freed_memory.hpp"

#include <glib.h>

// Any C library header says which C library this is.
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "base/main_loop.hpp"

namespace store {

void returnFreedMemorySoon() {
#if defined(__GLIBC__)
    g_idle_add_full(
        G_PRIORITY_LOW,
        +[](gpointer) -> gboolean {
            runInBackground([] { malloc_trim(0); });
            return G_SOURCE_REMOVE;
        },
        nullptr, nullptr);
#endif
}

}  // namespace store
