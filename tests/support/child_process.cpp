/*
 * Runs a helper program and takes its first line, written to a pipe, as the sign that it is ready.
 * The handle exists from just after the fork, so a start that then fails still stops and reaps the
 * child. A handle whose pid_ is -1 owns nothing.
 */
#include "support/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <utility>

namespace store::testing {

Result<std::pair<ChildProcess, std::string>> ChildProcess::startAndReadLine(std::vector<std::string> argv) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return fail("pipe failed");
    for (auto& arg : argv) {
        // Done before cargv is filled, as a replacement can move a string's buffer. Only the first
        // {fd} in an argument is replaced.
        if (auto at = arg.find("{fd}"); at != std::string::npos) arg.replace(at, 4, std::to_string(fds[1]));
    }
    std::vector<char*> cargv;
    for (auto& arg : argv) cargv.push_back(arg.data());
    cargv.push_back(nullptr);

    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0) return fail("fork failed");
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // A parent that died before the prctl call would send no signal, so look for that case
        // here.
        if (getppid() != parent) _exit(127);
        int keep = fcntl(fds[1], F_GETFD);
        fcntl(fds[1], F_SETFD, keep & ~FD_CLOEXEC);
        execvp(cargv[0], cargv.data());
        _exit(127);
    }
    // While this end stayed open, a child that exits early would give no end of file, and the loop
    // would wait out its 10 seconds.
    close(fds[1]);
    ChildProcess child(pid);

    std::string line;
    pollfd waiting{fds[0], POLLIN, 0};
    while (line.find('\n') == std::string::npos) {
        if (poll(&waiting, 1, 10000) <= 0) break;
        char buf[256];
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        line.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    if (auto end = line.find('\n'); end != std::string::npos) {
        line.resize(end);
        return std::pair{std::move(child), std::move(line)};
    }
    return fail(argv[0] + " did not start");
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept : pid_(std::exchange(other.pid_, -1)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        stop();
        pid_ = std::exchange(other.pid_, -1);
    }
    return *this;
}

ChildProcess::~ChildProcess() {
    stop();
}

void ChildProcess::stop() {
    terminate();
}

int ChildProcess::terminate() {
    if (pid_ <= 0) return -1;
    kill(pid_, SIGTERM);
    int status = -1;
    // Waits as long as the child takes to exit. Clearing pid_ afterwards keeps a second call from
    // signalling a reused process number.
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
}

}  // namespace store::testing
