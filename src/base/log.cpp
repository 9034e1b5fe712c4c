/*
 * Turns log records into single key=value lines and passes them to a logger's sink. GLib's own
 * messages take the same path: writeGLibRecord picks out the text and domain, maps the level and
 * logs through the default logger. That logger sits in one slot guarded by defaultMutex, and
 * callers get a shared pointer, so replacing it doesn't invalidate a logger in use elsewhere.
 */
#include "base/log.hpp"

#include "base/quote.hpp"

#include <glib.h>

#include <cstdio>
#include <cstdlib>
#include <format>

namespace store {

namespace {

// A value is quoted when it is empty or holds a space, '=', '"', a control
// character, a non-printing character or bytes that are not UTF-8.
bool needsQuoting(std::string_view s) {
    if (s.empty()) return true;
    for (const char* p = s.data(); p < s.data() + s.size();) {
        auto c = static_cast<unsigned char>(*p);
        if (c < 0x80) {
            if (c <= ' ' || c == '=' || c == '"' || c == 0x7f) return true;
            ++p;
            continue;
        }
        // The remaining length is passed so that a character cut off at the end of the view isn't
        // read past it. The results -1 and -2 mean an invalid and an incomplete sequence.
        gunichar u = g_utf8_get_char_validated(p, static_cast<gssize>(s.data() + s.size() - p));
        if (u == static_cast<gunichar>(-1) || u == static_cast<gunichar>(-2) || g_unichar_isspace(u) ||
            !g_unichar_isprint(u))
            return true;
        p = g_utf8_next_char(p);
    }
    return false;
}

void appendValue(std::string& line, std::string_view value) {
    if (needsQuoting(value)) {
        line += quoteText(value);
    } else {
        line += value;
    }
}

// Local time with milliseconds and the zone offset ("Z" for UTC).
std::string formatTime(std::chrono::system_clock::time_point time) {
    auto usec = std::chrono::duration_cast<std::chrono::microseconds>(time.time_since_epoch()).count();
    GDateTime* local = g_date_time_new_from_unix_local_usec(usec);
    if (local == nullptr) return "";
    gchar* base = g_date_time_format(local, "%Y-%m-%dT%H:%M:%S");
    // Microseconds are cut down, not rounded, to three digits: 45678 gives ".045".
    std::string out = std::format("{}.{:03d}", base, g_date_time_get_microsecond(local) / 1000);
    g_free(base);
    GTimeSpan offset = g_date_time_get_utc_offset(local) / G_TIME_SPAN_MINUTE;
    g_date_time_unref(local);
    if (offset == 0) return out + "Z";
    // The sign is taken before abs(), so that hours and minutes both divide a positive number:
    // -210 minutes becomes "-03:30".
    char sign = offset < 0 ? '-' : '+';
    offset = std::abs(offset);
    return out + std::format("{}{:02d}:{:02d}", sign, offset / 60, offset % 60);
}

std::mutex defaultMutex;
// Created on first use, so a logger exists even if setDefaultLogger was never called. Hold
// defaultMutex while using the returned reference.
std::shared_ptr<Logger>& defaultSlot() {
    static std::shared_ptr<Logger> logger = std::make_shared<Logger>(LogLevel::Info);
    return logger;
}

LogLevel levelOfGLib(GLogLevelFlags flags) {
    // The flags are a bit mask, so the most severe level is tested first and wins.
    if (flags & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL)) return LogLevel::Error;
    if (flags & G_LOG_LEVEL_WARNING) return LogLevel::Warn;
    if (flags & (G_LOG_LEVEL_MESSAGE | G_LOG_LEVEL_INFO)) return LogLevel::Info;
    return LogLevel::Debug;
}

GLogWriterOutput writeGLibRecord(GLogLevelFlags flags, const GLogField* fields, gsize count, gpointer) {
    std::string_view domain;
    std::string_view message;
    for (gsize i = 0; i < count; ++i) {
        std::string_view key = fields[i].key;
        // A length of -1 marks a null-terminated string, the only form that can be read below
        // without a length.
        if (fields[i].length != -1) continue;  // binary fields carry nothing we print
        if (key == "MESSAGE") message = static_cast<const char*>(fields[i].value);
        if (key == "GLIB_DOMAIN") domain = static_cast<const char*>(fields[i].value);
    }
    // Debug and info records follow GLib's own filter, which G_MESSAGES_DEBUG controls; warnings
    // and other levels skip this test. A dropped record is still reported as handled.
    if ((flags & (G_LOG_LEVEL_DEBUG | G_LOG_LEVEL_INFO)) &&
        g_log_writer_default_would_drop(flags, domain.empty() ? nullptr : std::string(domain).c_str()))
        return G_LOG_WRITER_HANDLED;
    std::vector<LogAttr> attrs;
    if (!domain.empty()) attrs.emplace_back("domain", domain);
    defaultLogger()->log(levelOfGLib(flags), message, attrs);
    return G_LOG_WRITER_HANDLED;
}

}  // namespace

std::string_view levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "DEBUG";
        case LogLevel::Info:
            return "INFO";
        case LogLevel::Warn:
            return "WARN";
        case LogLevel::Error:
            return "ERROR";
    }
    return "INFO";
}

LogLevel levelFromEnv() {
    const char* value = std::getenv("STORE_DEBUG");
    // Any non-empty value turns debugging on, even "0".
    return value != nullptr && *value != '\0' ? LogLevel::Debug : LogLevel::Info;
}

std::string formatLogLine(std::chrono::system_clock::time_point time, LogLevel level, std::string_view msg,
                          const std::vector<LogAttr>& attrs) {
    std::string line = "time=" + formatTime(time) + " level=" + std::string(levelName(level)) + " msg=";
    // Message, keys and values all go through the same quoting, so a space or '=' inside one can't
    // be mistaken for a separator: msg=saved id=7.
    appendValue(line, msg);
    for (const auto& attr : attrs) {
        line += ' ';
        appendValue(line, attr.key);
        line += '=';
        appendValue(line, attr.value);
    }
    return line;
}

Logger::Logger(LogLevel minimum, Sink sink) : minimum_(minimum), sink_(std::move(sink)) {
    if (!sink_) {
        sink_ = [](std::string_view line) {
            // The newline is joined to the line first, so that each record goes out in a single
            // write.
            std::string out(line);
            out += '\n';
            std::fwrite(out.data(), 1, out.size(), stderr);
        };
    }
}

void Logger::log(LogLevel level, std::string_view msg, const std::vector<LogAttr>& attrs) {
    if (!enabled(level)) return;
    std::string line = formatLogLine(std::chrono::system_clock::now(), level, msg, attrs);
    // Formatting is done before the lock is taken; the lock covers the sink, which therefore
    // handles one line at a time for this logger.
    std::lock_guard guard(mutex_);
    sink_(line);
}

std::shared_ptr<Logger> defaultLogger() {
    std::lock_guard guard(defaultMutex);
    return defaultSlot();
}

void setDefaultLogger(std::shared_ptr<Logger> logger) {
    std::lock_guard guard(defaultMutex);
    // The logger must not be null, as writeGLibRecord uses it without a check.
    defaultSlot() = std::move(logger);
}

void routeGLibLogs() {
    // GLib accepts a writer function only once per process, so call this once, early, before other
    // threads log.
    g_log_set_writer_func(writeGLibRecord, nullptr, nullptr);
}

}  // namespace store
