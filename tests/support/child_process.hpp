#pragma once

// Helper processes for tests (dbus-daemon, Xvfb). Each one is killed when its
// handle goes away and, through the parent-death signal, also when the test
// process dies, so a failing or crashing test leaves nothing running.

#include <sys/types.h>

#include <string>
#include <vector>

#include "base/error.hpp"

namespace store::testing {

class ChildProcess {
public:
    // Starts argv; the child writes one line to the file descriptor given by
    // "{fd}" in argv, which startAndReadLine returns along with the handle.
    static Result<std::pair<ChildProcess, std::string>> startAndReadLine(std::vector<std::string> argv);

    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    pid_t pid() const { return pid_; }
    void stop();
    // Stops the child as stop() does and gives its wait status (as waitpid
    // reports it; -1 when there was no child), so that a test can tell a
    // clean exit from a crash or a sanitizer's report.
    int terminate();

private:
    explicit ChildProcess(pid_t pid) : pid_(pid) {}
    pid_t pid_ = -1;
};

}  // namespace store::testing
