#pragma once

// Context bounds a blocking call: a GCancellable that the caller (or a parent
// context) may cancel, plus an optional deadline. When the deadline passes the
// cancellable is cancelled too, so anything that honours GCancellable (GDBus,
// libsoup, GIO) stops waiting at the deadline.

#include <gio/gio.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "base/error.hpp"

namespace store {

class Context {
public:
    using Clock = std::chrono::steady_clock;

    // A context that ends only when cancelled.
    static Context background();

    // A child that ends when this one ends, when cancelled itself, or after timeout.
    Context withTimeout(std::chrono::milliseconds timeout) const;
    // A child that ends when this one ends or when cancelled itself.
    Context withCancel() const;

    void cancel() const;
    GCancellable* cancellable() const;
    std::optional<Clock::time_point> deadline() const;

    // Milliseconds left before the deadline (at least 1), or -1 with no deadline:
    // the form GIO's timeout arguments take.
    int timeoutMsec() const;

    // Why the context ended: "context deadline exceeded" or "context canceled";
    // nothing while it is still live.
    std::optional<Error> err() const;

    // Waits on cv until ready() holds or the context ends; the lock guards
    // what ready() reads. Gives the context's error when it ended first.
    Status wait(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                const std::function<bool()>& ready) const;

    static const Error Canceled;
    static const Error DeadlineExceeded;

private:
    struct State;
    explicit Context(std::shared_ptr<State> state) : state_(std::move(state)) {}
    Context child(std::optional<Clock::time_point> deadline) const;

    std::shared_ptr<State> state_;
};

}  // namespace store
