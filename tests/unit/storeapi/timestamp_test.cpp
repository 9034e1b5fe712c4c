/*
 * Converts RFC 3339 text to a time and back, and pins down which spellings are accepted. Table
 * rows go through ParseTimestamp, and accepted ones then through FormatTimestamp. Seconds holds
 * the UTC instant, Fraction what lies beyond the whole second, and Offset the zone as written, so
 * the local text can be rebuilt from the three. A failed parse carries an error instead of a time.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "storeapi/timestamp.hpp"

namespace store {
namespace {

using namespace std::chrono;

TEST(Timestamp, ReadsRFC3339AndWritesItBackUnchanged) {
    struct {
        const char* text;
        sys_seconds utc;
        nanoseconds fraction;
        // Local time minus UTC. In the third row 23:30 at -05:30 is 05:00 UTC on the next day, so
        // the instant falls in 2025 although the text says 2024.
        minutes offset;
    } cases[] = {
        {"2024-12-03T08:15:42Z", sys_days{2024y / 12 / 3} + 8h + 15min + 42s, 0ns, 0min},
        {"2024-12-03T09:15:42.5+01:00", sys_days{2024y / 12 / 3} + 8h + 15min + 42s, 500ms, 60min},
        {"2024-12-31T23:30:00.000000001-05:30", sys_days{2025y / 1 / 1} + 5h, 1ns, -330min},
        {"2024-02-29T00:00:00Z", sys_days{2024y / 2 / 29}, 0ns, 0min},
        {"0001-01-01T00:00:00Z", Timestamp::EmptyInstant, 0ns, 0min},
        {"9999-12-31T23:59:59.999999999Z", sys_days{9999y / 12 / 31} + 23h + 59min + 59s, 999999999ns, 0min},
    };
    for (const auto& c : cases) {
        auto time = ParseTimestamp(c.text);
        // ASSERT, because the lines below dereference the result; it ends the test at the first
        // row that fails to parse.
        ASSERT_TRUE(time) << c.text << ": " << time.error().text();
        EXPECT_EQ(time->Seconds, c.utc) << c.text;
        EXPECT_EQ(time->Fraction, c.fraction) << c.text;
        EXPECT_EQ(time->Offset, c.offset) << c.text;
        EXPECT_EQ(FormatTimestamp(*time), c.text);
    }
}

TEST(Timestamp, NormalisesTheFractionAndAZeroOffset) {
    struct {
        const char* read;
        const char* written;
    } cases[] = {
        {"2024-12-03T08:15:42.500+00:00", "2024-12-03T08:15:42.5Z"},
        {"2024-12-03T08:15:42.000Z", "2024-12-03T08:15:42Z"},
        {"2024-12-03T08:15:42.1234567891234Z", "2024-12-03T08:15:42.123456789Z"},
        {"2024-12-03T08:15:42-00:00", "2024-12-03T08:15:42Z"},
    };
    for (const auto& c : cases) {
        auto time = ParseTimestamp(c.read);
        ASSERT_TRUE(time) << c.read << ": " << time.error().text();
        EXPECT_EQ(FormatTimestamp(*time), c.written);
    }
}

TEST(Timestamp, RejectsAnythingButRFC3339) {
    // Narrower than the RFC, which lets t and z be lower case and allows a leap second of 60.
    for (const char* text : {"", "2024-12-03", "2024-12-03 08:15:42Z", "2024-12-03T08:15:42", "2024-12-03t08:15:42Z",
                             "2024-12-03T08:15:42z", "2024-12-03T08:15Z", "24-12-03T08:15:42Z", "2024-13-03T08:15:42Z",
                             "2023-02-29T08:15:42Z", "2024-12-32T08:15:42Z", "2024-12-03T24:00:00Z",
                             "2024-12-03T08:60:00Z", "2024-12-03T08:15:60Z", "2024-12-03T08:15:42.Z",
                             "2024-12-03T08:15:42+0100", "2024-12-03T08:15:42+24:00", "2024-12-03T08:15:42+01:60",
                             "2024-12-03T08:15:42Z ", "+2024-12-03T08:15:42Z", "2024-1a-03T08:15:42Z"}) {
        auto time = ParseTimestamp(text);
        ASSERT_FALSE(time) << text;
        // The std::string is needed for the concatenation: two char pointers cannot be added.
        EXPECT_EQ(time.error().text(), std::string("invalid RFC 3339 time \"") + text + "\"");
    }
}

TEST(Timestamp, DefaultIsTheEmptyTime) {
    Timestamp empty;
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(FormatTimestamp(empty), "0001-01-01T00:00:00Z");
    auto sameInstant = ParseTimestamp("0001-01-01T01:00:00+01:00");
    ASSERT_TRUE(sameInstant);
    // Emptiness goes by the instant, not the offset: 01:00 at +01:00 is 00:00 UTC. The fraction
    // does count, as the next case shows.
    EXPECT_TRUE(sameInstant->empty());
    auto later = ParseTimestamp("0001-01-01T00:00:00.5Z");
    ASSERT_TRUE(later);
    EXPECT_FALSE(later->empty());
}

}  // namespace
}  // namespace store
