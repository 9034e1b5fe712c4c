#pragma once

// The reference store daemon (marrowdale-store-demod) as a child process of a
// test, on the buses the environment names (see PrivateBus), its operations
// running back to back (speed 0).

#include <string>
#include <vector>

#include "support/child_process.hpp"

namespace store::testing {

class DemodProcess {
public:
    struct Options {
        std::string role;  // "system" or "user"
        std::string stateDir;
        std::string logFile;  // its standard error is appended here
        std::vector<std::string> extraArgs{};
    };

    // Starts the daemon and waits until it owns its bus names.
    static Result<DemodProcess> start(const Options& options);

    // The daemon program this build made.
    static const char* program();

    // The address of its image server, "http://127.0.0.1:PORT/".
    const std::string& imagesURL() const { return imagesURL_; }
    // Stops it and gives its wait status: 0 after a clean exit.
    int stop() { return process_.terminate(); }

private:
    DemodProcess(ChildProcess process, std::string imagesURL)
        : process_(std::move(process)), imagesURL_(std::move(imagesURL)) {}

    ChildProcess process_;
    std::string imagesURL_;
};

}  // namespace store::testing
