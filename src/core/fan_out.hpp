#pragma once

// Asking several daemons at once, without letting one that hangs hold back
// what the others answered.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "base/context.hpp"
#include "base/error.hpp"

namespace store {

// How long a merged query waits for its daemons.
struct FanOutLimits {
    // Until then every daemon's part is awaited, so that a healthy daemon's
    // answer, which comes in well under a second, is never shown apart from
    // the other's. Past it, what has arrived is shown, and each part that
    // arrives later is shown with it at once.
    std::chrono::milliseconds wholeWait = std::chrono::seconds(3);
    // A late part may join until then; its call is given up afterwards. As
    // long as GDBus lets any method call wait by default, which is what
    // daemons are written against.
    std::chrono::milliseconds lateJoin = std::chrono::seconds(25);
};

// Asks every client on a thread of its own, and hands out the parts that
// succeeded, in the order they arrived, as showings: next() gives the first
// once every part has come or, past limits.wholeWait, once any has; each
// later call gives the parts again as soon as one more has arrived. A failed
// part contributes nothing. Calls end with the caller's context or at
// limits.lateJoin; leaving the scope gives up the ones still out and waits
// for their threads.
//
//   FanOut<Hits, StoreClient> fan(clients, ctx, limits, [&](StoreClient& c, const Context& calls) { ... });
//   while (auto parts = fan.next()) show(merge(*parts));
template <class Part, class Client>
class FanOut {
public:
    using Ask = std::function<Result<Part>(Client&, const Context&)>;

    FanOut(const std::vector<std::shared_ptr<Client>>& clients, const Context& ctx, const FanOutLimits& limits,
           Ask ask)
        : ask_(std::move(ask)),
          calls_(ctx.withTimeout(limits.lateJoin)),
          wholeDue_(std::chrono::steady_clock::now() + limits.wholeWait),
          clients_(clients.size()),
          failures_(clients.size()) {
        tasks_.reserve(clients.size());
        for (std::size_t i = 0; i < clients.size(); ++i) {
            tasks_.emplace_back([this, i, client = clients[i]] { take(i, ask_(*client, calls_)); });
        }
    }
    FanOut(const FanOut&) = delete;
    FanOut& operator=(const FanOut&) = delete;

    ~FanOut() {
        calls_.cancel();
        tasks_.clear();  // joins
    }

    // The next showing, or nothing once every part has ended and the last
    // showing had them all. The first showing always comes, also empty.
    std::optional<std::vector<Part>> next() {
        std::unique_lock lock(mu_);
        if (!shownOnce_) {
            changed_.wait_until(lock, wholeDue_, [this] { return ended_ == clients_; });
            changed_.wait(lock, [this] { return ended_ == clients_ || !parts_.empty(); });
        } else {
            changed_.wait(lock, [this] { return ended_ == clients_ || parts_.size() > shown_; });
            // None came since, or the last showing took them all.
            if (parts_.size() <= shown_) return std::nullopt;
        }
        shownOnce_ = true;
        shown_ = parts_.size();
        // The last showing takes the parts: tens of thousands of hits are
        // not copied for a showing that never comes.
        if (ended_ == clients_) return std::exchange(parts_, {});
        return parts_;
    }

    // The failure of the last client, in the order given, whose part failed.
    std::optional<Error> lastFailure() const {
        std::lock_guard guard(mu_);
        for (auto failure = failures_.rbegin(); failure != failures_.rend(); ++failure) {
            if (*failure) return *failure;
        }
        return std::nullopt;
    }

private:
    void take(std::size_t client, Result<Part> part) {
        std::lock_guard guard(mu_);
        if (part) {
            parts_.push_back(std::move(*part));
        } else {
            failures_[client] = std::move(part.error());
        }
        ++ended_;
        changed_.notify_all();
    }

    Ask ask_;
    Context calls_;
    std::chrono::steady_clock::time_point wholeDue_;
    std::size_t clients_;

    mutable std::mutex mu_;
    std::condition_variable changed_;
    std::vector<Part> parts_;
    std::vector<std::optional<Error>> failures_;
    std::size_t ended_ = 0;
    std::size_t shown_ = 0;
    bool shownOnce_ = false;

    // Last, so that its threads are joined before anything they use goes.
    std::vector<std::jthread> tasks_;
};

}  // namespace store
