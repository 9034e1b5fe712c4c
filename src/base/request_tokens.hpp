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
// Main thread only, like the pages that use it.

#include <cstdint>

namespace store {

class RequestTokens {
public:
    using Token = std::uint64_t;

    // A token for a new request; every earlier token stops being current.
    Token next() { return ++latest_; }
    bool isCurrent(Token token) const { return token == latest_; }

private:
    Token latest_ = 0;
};

}  // namespace store
