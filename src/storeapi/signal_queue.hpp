#pragma once

// Signals on their way from the connection to one client's dispatch thread.

#include <gio/gio.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

#include "base/gobject_ptr.hpp"

namespace store {

class SignalQueue {
public:
    // Called on GDBus's worker thread, which also reads every method reply of
    // the process on that bus: it must never wait for a slow handler, and a
    // dropped signal could be an operation's completion. So the queue has no
    // fixed room and push never blocks. Ignored once the queue is closed.
    void push(GObjectPtr<GDBusMessage> signal);

    // The next signal in arrival order, waiting for one; nothing once the
    // queue is closed and every queued signal has been taken.
    std::optional<GObjectPtr<GDBusMessage>> pop();

    void close();

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<GObjectPtr<GDBusMessage>> signals_;
    bool closed_ = false;
};

}  // namespace store
