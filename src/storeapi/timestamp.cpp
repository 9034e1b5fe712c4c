/*
 * Converts between RFC 3339 text and a timestamp held as UTC seconds, a nanosecond fraction and a
 * zone offset. Parsing checks the fixed-width date and time first, then walks the optional
 * fraction, and last requires a zone that ends the text. The offset is subtracted on reading and
 * added back on writing.
 */
#include "storeapi/timestamp.hpp"

#include <format>

namespace store {
namespace {

using namespace std::chrono;

// Reads exactly n digits at pos; -1 when any of them is not a digit.
int digits(std::string_view text, std::size_t pos, std::size_t n) {
    // Covers text that is too short, so callers may ask for a field before knowing the length.
    if (pos + n > text.size()) return -1;
    int value = 0;
    for (std::size_t i = pos; i < pos + n; ++i) {
        char c = text[i];
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool at(std::string_view text, std::size_t pos, char c) { return pos < text.size() && text[pos] == c; }

}  // namespace

Result<Timestamp> ParseTimestamp(std::string_view text) {
    auto invalid = [&] { return fail(std::format("invalid RFC 3339 time \"{}\"", text)); };

    // 2006-01-02T15:04:05 occupies the first 19 bytes.
    int y = digits(text, 0, 4), mo = digits(text, 5, 2), d = digits(text, 8, 2);
    int h = digits(text, 11, 2), mi = digits(text, 14, 2), s = digits(text, 17, 2);
    if (y < 0 || mo < 0 || d < 0 || h < 0 || mi < 0 || s < 0) return invalid();
    if (!at(text, 4, '-') || !at(text, 7, '-') || !at(text, 10, 'T') || !at(text, 13, ':') || !at(text, 16, ':')) {
        return invalid();
    }
    year_month_day date{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    // The calendar check refuses days such as 30 February. Hour 24 and a leap second written as 60
    // are refused too.
    if (!date.ok() || h > 23 || mi > 59 || s > 59) return invalid();

    std::size_t pos = 19;
    Timestamp time;
    if (at(text, pos, '.')) {
        ++pos;
        std::size_t start = pos;
        std::int64_t nanos = 0;
        for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
            // Digits beyond nanoseconds are dropped.
            if (pos - start < 9) nanos = nanos * 10 + (text[pos] - '0');
        }
        if (pos == start) return invalid();
        // Scales a short fraction up to nanoseconds: ".25" gives 25 after two digits, and seven
        // more multiplications make it 250,000,000.
        for (std::size_t n = pos - start; n < 9; ++n) nanos *= 10;
        time.Fraction = nanoseconds{nanos};
    }

    if (at(text, pos, 'Z') && pos + 1 == text.size()) {
        time.Offset = minutes{0};
    } else if ((at(text, pos, '+') || at(text, pos, '-')) && pos + 6 == text.size() && at(text, pos + 3, ':')) {
        // The length test above leaves room for exactly a sign, two digits, a colon and two
        // digits, so trailing text fails.
        int oh = digits(text, pos + 1, 2), om = digits(text, pos + 4, 2);
        if (oh < 0 || om < 0 || oh > 23 || om > 59) return invalid();
        int offset = oh * 60 + om;
        time.Offset = minutes{text[pos] == '-' ? -offset : offset};
    } else {
        return invalid();
    }

    seconds local = sys_days{date}.time_since_epoch() + hours{h} + minutes{mi} + seconds{s};
    // 12:30 at +02:00 has an offset of 120 minutes and is stored as 10:30 UTC.
    time.Seconds = sys_seconds{local - time.Offset};
    return time;
}

std::string FormatTimestamp(const Timestamp& time) {
    sys_seconds local = time.Seconds + time.Offset;
    // Rounds towards the earlier day, which keeps the time of day non-negative before 1970: one
    // second before the epoch is 23:59:59 on 1969-12-31.
    sys_days date = floor<days>(local);
    year_month_day ymd{date};
    hh_mm_ss clock{local - date};
    std::string text = std::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", static_cast<int>(ymd.year()),
                                   static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                                   clock.hours().count(), clock.minutes().count(), clock.seconds().count());
    if (auto nanos = time.Fraction.count(); nanos > 0) {
        std::string fraction = std::format("{:09}", nanos);
        // 250,000,000 becomes "25", while the padding above keeps leading zeros, so 5 ns stays
        // "000000005". A non-zero digit always exists because nanos is positive.
        fraction.erase(fraction.find_last_not_of('0') + 1);
        text += '.' + fraction;
    }
    if (time.Offset == minutes{0}) {
        text += 'Z';
    } else {
        auto offset = time.Offset.count();
        char sign = offset < 0 ? '-' : '+';
        // Division and remainder need the magnitude: -90 minutes becomes 90 and prints as
        // "-01:30".
        offset = offset < 0 ? -offset : offset;
        text += std::format("{}{:02}:{:02}", sign, offset / 60, offset % 60);
    }
    return text;
}

}  // namespace store
