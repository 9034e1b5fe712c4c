/*
 * Passes signals between threads through a deque that a mutex guards. Closing refuses new signals
 * but leaves the queued ones to be popped, and wakes each waiting thread.
 */
#include "storeapi/signal_queue.hpp"

namespace store {

void SignalQueue::push(GObjectPtr<GDBusMessage> signal) {
    {
        std::lock_guard lock(mutex_);
        if (closed_) return;
        signals_.push_back(std::move(signal));
    }
    ready_.notify_one();
}

std::optional<GObjectPtr<GDBusMessage>> SignalQueue::pop() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [this] { return closed_ || !signals_.empty(); });
    // The wait is over, so empty here means closed and drained.
    if (signals_.empty()) return std::nullopt;
    auto signal = std::move(signals_.front());
    signals_.pop_front();
    return signal;
}

void SignalQueue::close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    ready_.notify_all();
}

}  // namespace store
