#pragma once

// Telling a stale reply from the latest one. Take a token when a request
// starts and look at it when its reply arrives: only the latest request's
// reply is current, so opening app B while app A's details are on the way
// drops A's late answer.
//
//   auto token = detailRequests_.next();
//   runInBackground(alive_, [...] { return ctrl->ListAddons(...); },
//                   [this, token](auto got) { if (detailRequests_.isCurrent(token)) showAddons(got); });
//
// Tokens are unique in the process, so a reply handed to several pages is
// current for at most one of them. Main thread only, like the pages that use it.

#include <atomic>
#include <cstdint>

namespace store {

class RequestTokens {
public:
    using Token = std::uint64_t;
    // No request: what a reply that nobody tagged carries.
    static constexpr Token None = 0;

    // A token for a new request; every earlier token stops being current.
    Token next() { return latest_ = issued_.fetch_add(1, std::memory_order_relaxed) + 1; }
    bool isCurrent(Token token) const { return token != None && token == latest_; }
    // Makes every token taken so far stale, as when the page leaves the request's screen.
    void forget() { latest_ = None; }

private:
    static inline std::atomic<Token> issued_{0};
    Token latest_ = None;
};

// Which request a push of the controller answers. The controller pushes its
// results to the presenter on the thread that called it, so background work
// names its request for that thread while it calls, and the presenter reads
// the name and hands it to the page with the reply:
//
//   runInBackground(alive_, [ctrl, q, token] { ReplyTag tag(token); ctrl->Search(ctx, q); }, [] {});
//   // presenter: auto tag = ReplyTag::current(); post(... showResults(tag, results) ...)
class ReplyTag {
public:
    explicit ReplyTag(RequestTokens::Token token) : previous_(current_) { current_ = token; }
    ~ReplyTag() { current_ = previous_; }
    ReplyTag(const ReplyTag&) = delete;
    ReplyTag& operator=(const ReplyTag&) = delete;

    // The request being made on this thread, or None.
    static RequestTokens::Token current() { return current_; }

private:
    static inline thread_local RequestTokens::Token current_ = RequestTokens::None;
    RequestTokens::Token previous_;
};

}  // namespace store
