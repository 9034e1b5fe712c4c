/*
 * Checks the log line from end to end: loggers write into a vector instead of a stream, and the
 * tests compare the text after the time, which changes from run to run. Further tests cover the
 * minimum level, the level taken from STORE_DEBUG, and GLib messages that arrive through the
 * process-wide default logger.
 */
#include <glib.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/log.hpp"

namespace store {
namespace {

// The sink holds a pointer to this object, so a Captured has to outlive the loggers it hands out
// and must not move meanwhile.
struct Captured {
    std::vector<std::string> lines;
    std::shared_ptr<Logger> logger(LogLevel minimum) {
        return std::make_shared<Logger>(minimum, [this](std::string_view line) { lines.emplace_back(line); });
    }
};

// The part of a line after the time.
std::string afterTime(const std::string& line) {
    return line.substr(line.find(' ') + 1);
}

TEST(Log, LineHasTimeLevelMessageThenAttributes) {
    Captured out;
    out.logger(LogLevel::Info)->info("starting marrowdale-store", {{"version", "0.0.0"}});
    ASSERT_EQ(out.lines.size(), 1u);
    // The time starts at offset 5 of the line and ends before the first space.
    const std::string& line = out.lines[0];
    // An RFC 3339 time with milliseconds: 2026-12-15T06:24:23.123Z or ...+01:00.
    std::string time = line.substr(5, line.find(' ') - 5);
    GDateTime* parsed = g_date_time_new_from_iso8601(time.c_str(), nullptr);
    EXPECT_NE(parsed, nullptr) << line;
    if (parsed) g_date_time_unref(parsed);
    // The date and time up to the seconds take 19 characters, so index 19 is the point before the
    // milliseconds.
    EXPECT_EQ(time[19], '.') << line;
    // With milliseconds the time has 23 characters; "Z" makes 24, an offset such as "+01:00" makes
    // 29.
    EXPECT_TRUE(time.size() == 24 || time.size() == 29) << line;
    EXPECT_EQ(afterTime(line), R"(level=INFO msg="starting marrowdale-store" version=0.0.0)");
}

TEST(Log, ValuesAreQuotedOnlyWhenNeeded) {
    struct Case {
        std::string value;
        std::string written;
    };
    // A backslash alone causes no quoting and stays single, while a space, "=", a quote, a control
    // character, a no-break space or a byte that is not UTF-8 does. The empty value is quoted so
    // that something follows the "=".
    const Case cases[] = {
        {"plain", "plain"},
        {"", R"("")"},
        {"two words", R"("two words")"},
        {"a=b", R"("a=b")"},
        {R"(say "hi")", R"("say \"hi\"")"},
        {"line\nbreak", R"("line\nbreak")"},
        {"tab\there", R"("tab\there")"},
        {R"(back\slash)", R"(back\slash)"},
        {"café", "café"},
        {"no\u00a0break", R"("no\u00a0break")"},
        {std::string("bad\xff", 4), R"("bad\xff")"},
    };
    for (const auto& c : cases) {
        Captured out;
        out.logger(LogLevel::Info)->info("m", {{"k", c.value}});
        EXPECT_EQ(afterTime(out.lines.at(0)), "level=INFO msg=m k=" + c.written) << c.value;
    }
}

TEST(Log, AttributesOfOtherKinds) {
    Captured out;
    out.logger(LogLevel::Debug)
        ->warn("system daemon unavailable",
               {{"error", Error::wrap("dial", Error("no bus"))}, {"count", 3}, {"ok", false}});
    EXPECT_EQ(afterTime(out.lines.at(0)),
              R"(level=WARN msg="system daemon unavailable" error="dial: no bus" count=3 ok=false)");
}

TEST(Log, RecordsBelowTheMinimumAreDropped) {
    Captured out;
    auto logger = out.logger(LogLevel::Info);
    logger->debug("hidden");
    logger->info("shown");
    // The minimum itself passes: with Info, the debug record is dropped and the info and error
    // records stay.
    logger->error("also shown");
    ASSERT_EQ(out.lines.size(), 2u);
    EXPECT_EQ(afterTime(out.lines[1]), R"(level=ERROR msg="also shown")");
}

TEST(Log, LevelFromEnvironment) {
    struct Case {
        const char* value;  // nullptr: unset
        LogLevel level;
    };
    // The content of the variable is not interpreted: "0" and "false" switch debug on as "1" does,
    // and an empty value counts as unset.
    const Case cases[] = {
        {nullptr, LogLevel::Info}, {"", LogLevel::Info},       {"0", LogLevel::Debug},
        {"1", LogLevel::Debug},    {"false", LogLevel::Debug},
    };
    for (const auto& c : cases) {
        if (c.value) {
            setenv("STORE_DEBUG", c.value, 1);
        } else {
            unsetenv("STORE_DEBUG");
        }
        EXPECT_EQ(levelFromEnv(), c.level) << (c.value ? c.value : "(unset)");
    }
    unsetenv("STORE_DEBUG");
}

TEST(Log, GLibMessagesGoThroughTheDefaultLogger) {
    Captured out;
    auto previous = defaultLogger();
    setDefaultLogger(out.logger(LogLevel::Info));
    routeGLibLogs();
    g_log_structured("test-domain", G_LOG_LEVEL_WARNING, "MESSAGE", "disk %s", "full");
    g_log_structured("test-domain", G_LOG_LEVEL_DEBUG, "MESSAGE", "chatter");
    // Put back before the assertions, because a failed ASSERT leaves the test at once and the
    // default logger would go on pointing into the destroyed out.
    setDefaultLogger(previous);
    ASSERT_EQ(out.lines.size(), 1u);
    EXPECT_EQ(afterTime(out.lines[0]), R"(level=WARN msg="disk full" domain=test-domain)");
}

}  // namespace
}  // namespace store
