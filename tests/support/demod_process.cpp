/*
 * Starts the store daemon through a short shell command and keeps the line it writes when ready as
 * the URL of its image server.
 */
#include "support/demod_process.hpp"

namespace store::testing {

const char* DemodProcess::program() {
    return STORE_DEMOD_PROGRAM;
}

// The shell takes logFile as $0 and the arguments from program() on as "$@". Since exec keeps the
// process number, the later SIGTERM and wait status are the daemon's own, not a shell's.
Result<DemodProcess> DemodProcess::start(const Options& options) {
    // The shell only redirects standard error and then becomes the daemon.
    std::vector<std::string> argv{"sh",
                                  "-c",
                                  "exec \"$@\" 2>>\"$0\"",
                                  options.logFile,
                                  program(),
                                  "--role=" + options.role,
                                  "--state-dir=" + options.stateDir,
                                  "--speed=0",
                                  "--ready-fd={fd}"};
    argv.insert(argv.end(), options.extraArgs.begin(), options.extraArgs.end());
    auto started = ChildProcess::startAndReadLine(argv);
    if (!started) return std::unexpected(Error::wrap("marrowdale-store-demod --role=" + options.role, started.error()));
    return DemodProcess(std::move(started->first), std::move(started->second));
}

}  // namespace store::testing
