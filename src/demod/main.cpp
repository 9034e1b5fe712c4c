// marrowdale-store-demod: the reference store daemon. See daemon.hpp for what
// it serves and --help for its options.

#include <glib-unix.h>

#include <csignal>
#include <cstdio>

#include "base/log.hpp"
#include "demod/daemon.hpp"
#include "demod/options.hpp"

namespace {

// Keeps its source installed, because main removes both sources by ID after the loop; a source
// already gone would make g_source_remove complain.
gboolean quit(gpointer loop) {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
    auto logger = std::make_shared<store::Logger>(store::levelFromEnv());
    store::setDefaultLogger(logger);
    store::routeGLibLogs();

    auto options = store::demod::parseOptions(argc, argv);
    if (!options) {
        // Bad options exit with 2; a failed start or a later daemon error exits with 1.
        std::fprintf(stderr, "marrowdale-store-demod: %s (see --help)\n", options.error().text().c_str());
        return 2;
    }

    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    int status = 0;
    // The callback holds loop and status by reference, so both must outlive the daemon.
    auto daemon = store::demod::Daemon::start(std::move(*options), logger, [&](const store::Error& error) {
        logger->error("stopping", {{"error", error}});
        status = 1;
        g_main_loop_quit(loop);
    });
    if (!daemon) {
        logger->error("could not start", {{"error", daemon.error()}});
        g_main_loop_unref(loop);
        return 1;
    }
    guint sigterm = g_unix_signal_add(SIGTERM, quit, loop);
    guint sigint = g_unix_signal_add(SIGINT, quit, loop);
    g_main_loop_run(loop);

    g_source_remove(sigterm);
    g_source_remove(sigint);
    // Destroy the daemon while the loop still exists, since its error callback may quit that loop.
    daemon->reset();
    g_main_loop_unref(loop);
    logger->info("stopped");
    return status;
}
