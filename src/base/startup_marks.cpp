/*
 * Writes named moments as lines to the descriptor given in STORE_TIMING_FD, which is read once and
 * shared by the functions here; without a usable one nothing is written.
 */
#include "base/startup_marks.hpp"

#include <unistd.h>

#include <cstdlib>
#include <set>
#include <string>

namespace store {

namespace {

int timingFd() {
    static const int fd = [] {
        const char* value = std::getenv("STORE_TIMING_FD");
        if (value == nullptr || *value == '\0') return -1;
        char* end = nullptr;
        long parsed = std::strtol(value, &end, 10);
        // The whole value must be a number in range: "7" gives 7, while "7x", "-1" and "65536"
        // give -1, which turns marks off.
        return (*end == '\0' && parsed >= 0 && parsed < 65536) ? static_cast<int>(parsed) : -1;
    }();
    return fd;
}

}  // namespace

void markStartup(const char* name) {
    static std::set<std::string> marked;
    if (timingFd() < 0 || !marked.insert(name).second) return;
    markMoment(name);
}

void markMoment(std::string_view text) {
    int fd = timingFd();
    if (fd < 0) return;
    std::string line = std::string(text) + "\n";
    // A benchmark's pipe: a failed write only loses the mark.
    [[maybe_unused]] auto written = write(fd, line.data(), line.size());
}

bool marksWanted() {
    return timingFd() >= 0;
}

}  // namespace store
