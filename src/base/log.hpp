#pragma once

// The program's structured logger: one line per record on standard error,
//   time=2026-12-15T06:24:23.123+00:00 level=INFO msg="starting marrowdale-store" version=0.0.0
// with values quoted only when they need it. GLib's own messages go through it too.

#include <chrono>
#include <concepts>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"

namespace store {

enum class LogLevel { Debug = -4, Info = 0, Warn = 4, Error = 8 };

std::string_view levelName(LogLevel level);

// Debug when STORE_DEBUG is set to any non-empty value, else Info.
LogLevel levelFromEnv();

struct LogAttr {
    LogAttr(std::string_view k, std::string_view v) : key(k), value(v) {}
    LogAttr(std::string_view k, const char* v) : key(k), value(v ? v : "") {}
    LogAttr(std::string_view k, const std::string& v) : key(k), value(v) {}
    LogAttr(std::string_view k, const Error& e) : key(k), value(e.text()) {}
    LogAttr(std::string_view k, std::integral auto v) : key(k), value(std::to_string(v)) {}
    LogAttr(std::string_view k, bool v) : key(k), value(v ? "true" : "false") {}

    std::string key;
    std::string value;
};

// One record as a line (without the newline).
std::string formatLogLine(std::chrono::system_clock::time_point time, LogLevel level, std::string_view msg,
                          const std::vector<LogAttr>& attrs);

class Logger {
public:
    using Sink = std::function<void(std::string_view line)>;

    // Writes to standard error unless another sink is given.
    explicit Logger(LogLevel minimum, Sink sink = {});

    bool enabled(LogLevel level) const { return level >= minimum_; }
    void log(LogLevel level, std::string_view msg, const std::vector<LogAttr>& attrs = {});

    void debug(std::string_view msg, const std::vector<LogAttr>& attrs = {}) { log(LogLevel::Debug, msg, attrs); }
    void info(std::string_view msg, const std::vector<LogAttr>& attrs = {}) { log(LogLevel::Info, msg, attrs); }
    void warn(std::string_view msg, const std::vector<LogAttr>& attrs = {}) { log(LogLevel::Warn, msg, attrs); }
    void error(std::string_view msg, const std::vector<LogAttr>& attrs = {}) { log(LogLevel::Error, msg, attrs); }

private:
    LogLevel minimum_;
    Sink sink_;
    std::mutex mutex_;
};

// The process-wide logger (Info on standard error until one is set).
std::shared_ptr<Logger> defaultLogger();
void setDefaultLogger(std::shared_ptr<Logger> logger);

// Sends GLib's log messages (GLib, GTK, libadwaita, our own g_warning) to the
// default logger. Debug and info messages stay subject to G_MESSAGES_DEBUG.
void routeGLibLogs();

}  // namespace store
