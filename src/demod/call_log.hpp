#pragma once

// The record of every method call the daemon answers (--call-log=FILE), so
// that a test can tell which calls a user action made and in which order.
// One JSON line per call, across all of the daemon's objects, in the order
// the calls arrived:
//
//   {"path":"/io/marrowdale/Store/User","interface":"io.marrowdale.Store.User",
//    "member":"Install","args":["org.example.Ink","flatpak"],"outcome":"ok"}
//
// A line is written once its call is answered ("ok", or the error text of the
// answer); a call answered late holds back the lines of the calls after it.
// The AppImage token is written as "set" or "empty", never as itself.

#include <gio/gio.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "base/log.hpp"

namespace store::demod {

class CallLog {
public:
    using Ticket = std::uint64_t;

    // Appends to file, creating it when missing.
    static Result<std::unique_ptr<CallLog>> open(const std::string& file, std::shared_ptr<Logger> logger);
    CallLog(const CallLog&) = delete;
    CallLog& operator=(const CallLog&) = delete;
    // Calls still unanswered are written with the outcome "unanswered".
    ~CallLog();

    // Notes a call as it arrives; parameters is its argument tuple.
    Ticket arrived(std::string_view path, std::string_view interface, std::string_view member, GVariant* parameters);
    // Gives the outcome of a call noted before, exactly once.
    void answered(Ticket ticket, std::string_view outcome);

private:
    struct Entry {
        nlohmann::ordered_json call;  // path, interface, member and args
        std::optional<std::string> outcome{};
    };

    CallLog(std::FILE* file, std::string name, std::shared_ptr<Logger> logger)
        : file_(file), name_(std::move(name)), logger_(std::move(logger)) {}
    void writeAnswered();
    void write(const Entry& entry);

    std::FILE* file_;
    std::string name_;
    std::shared_ptr<Logger> logger_;
    // The calls from the oldest unwritten one on; front() has ticket first_.
    std::deque<Entry> pending_;
    Ticket first_ = 0;
};

}  // namespace store::demod
