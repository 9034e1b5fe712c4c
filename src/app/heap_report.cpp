/*
 * Registers a SIGUSR1 source that GLib dispatches from the default main loop, not inside the
 * signal handler itself, so the callback may allocate, log and write files.
 */
#include "app/heap_report.hpp"

#include <glib-unix.h>
#include <glib.h>
#include <malloc.h>

#include <csignal>
#include <cstdlib>
#include <format>
#include <string>

#include "base/log.hpp"

namespace store::app {

void answerHeapReportIfAsked() {
    const char* value = std::getenv("STORE_HEAP_REPORT");
    if (value == nullptr || *value == '\0') return;
    // The callback gets its own copy of the path, since it outlives this call.
    g_unix_signal_add(
        SIGUSR1,
        [](gpointer path) -> gboolean {
            // Every arena's figures, the main thread's and the workers'.
            struct mallinfo2 heap = mallinfo2();
            // Blocks that malloc maps separately are counted in hblkhd, not in uordblks, so the
            // two are added.
            std::string text = std::format("in-use {}\nfree {}\n", heap.uordblks + heap.hblkhd, heap.fordblks);
            GError* error = nullptr;
            if (!g_file_set_contents(static_cast<const char*>(path), text.c_str(), static_cast<gssize>(text.size()),
                                     &error)) {
                defaultLogger()->warn("heap report not written", {{"error", error->message}});
                g_error_free(error);
            }
            return G_SOURCE_CONTINUE;
        },
        g_strdup(value));
}

}  // namespace store::app
