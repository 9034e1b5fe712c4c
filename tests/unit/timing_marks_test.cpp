// The marks a benchmark reads on STORE_TIMING_FD: start-up moments come once,
// recurring moments every time, each as one line.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "base/startup_marks.hpp"

namespace store {
namespace {

std::string readAll(int fd) {
    std::string text;
    char buffer[256];
    for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(got));
    return text;
}

TEST(TimingMarks, StartupMomentsComeOnceAndRecurringOnesEveryTime) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // Read once per process, at the first mark: no other test here marks anything.
    ASSERT_EQ(setenv("STORE_TIMING_FD", std::to_string(ends[1]).c_str(), 1), 0);
    ASSERT_TRUE(marksWanted());
    markStartup("mapped");
    markMoment("cards-drawn");
    markStartup("mapped");
    markMoment("cards-drawn");
    markMoment("stall 12.5 3.0");
    close(ends[1]);
    EXPECT_EQ(readAll(ends[0]), "mapped\ncards-drawn\ncards-drawn\nstall 12.5 3.0\n");
    close(ends[0]);
}

}  // namespace
}  // namespace store
