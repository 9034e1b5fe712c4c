#pragma once

// Times as the daemons write them: RFC 3339 text such as
// "2024-05-01T12:30:00.25+02:00" or "2024-05-01T10:30:00Z".

#include <chrono>
#include <string>
#include <string_view>

#include "base/error.hpp"

namespace store {

// An instant and the zone offset it was written with, so that it is written
// back in the form it was read. The default value is the empty time, the
// instant 0001-01-01T00:00:00Z, which is how the daemons spell "no time".
struct Timestamp {
    static constexpr std::chrono::sys_seconds EmptyInstant{
        std::chrono::sys_days{std::chrono::year{1} / 1 / 1}.time_since_epoch()};

    std::chrono::sys_seconds Seconds = EmptyInstant;  // UTC, whole seconds
    std::chrono::nanoseconds Fraction{0};             // 0 to 999,999,999
    std::chrono::minutes Offset{0};                   // east of UTC

    bool empty() const { return Seconds == EmptyInstant && Fraction == std::chrono::nanoseconds{0}; }
    bool operator==(const Timestamp&) const = default;
};

// Reads RFC 3339 text: "T" between date and time, optional fractional seconds,
// and "Z" or a numeric offset. Anything else, the empty string included, fails.
Result<Timestamp> ParseTimestamp(std::string_view text);

// Writes the local time of the offset, the fraction without trailing zeros,
// and "Z" for a zero offset.
std::string FormatTimestamp(const Timestamp& time);

}  // namespace store
