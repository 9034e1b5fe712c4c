#pragma once

// Where the core's answers land. Every request a page makes is tagged with a
// token of one of its RequestTokens series; the page registers the series
// once, and each answer goes to the page whose series' latest request it
// answers. An answer to a request that is no longer the latest of its series,
// or whose page is gone, reaches nobody. Answers no request asked for (the
// tag None) go to the listeners. Main thread only.
//
//   host.replies().add(searches_, *this, alive_.watch());
//   auto token = searches_.next();   // ... ReplyTag tag(token); ctrl->Search(...)
//   // later, the presenter: replies.route(tag, [&](ReplyReceiver& r) { r.showResults(tag, hits); });

#include <functional>
#include <vector>

#include "base/alive.hpp"
#include "base/request_tokens.hpp"
#include "core/domain.hpp"
#include "ui/rules/listing_rules.hpp"

namespace store::ui {

// The answers a page can receive; it overrides those it asks for.
class ReplyReceiver {
public:
    virtual ~ReplyReceiver() = default;

    // Taken whole: a search may bring tens of thousands, which are not copied.
    virtual void showResults(RequestTokens::Token, std::vector<ListedHit>) {}
    virtual void showDetails(RequestTokens::Token, const Package&) {}
    virtual void showInstalled(RequestTokens::Token, std::vector<InstalledPackage>) {}
    virtual void showEntryDuplicates(RequestTokens::Token, const std::vector<EntryDuplicate>&) {}
    virtual void showUpdates(RequestTokens::Token, const std::vector<UpdateInfo>&) {}
    virtual void showRepositories(RequestTokens::Token, const Backend&, const std::vector<Repository>&) {}
    virtual void showBackends(RequestTokens::Token, const std::vector<BackendInfo>&) {}
};

class ReplyRouter {
public:
    using Delivery = std::function<void(ReplyReceiver&)>;

    // Answers to the requests of series go to receiver while watch says it lives.
    void add(const RequestTokens& series, ReplyReceiver& receiver, Alive::Watch watch);
    // Answers tagged with no request go to receiver while watch says it lives.
    void listen(ReplyReceiver& receiver, Alive::Watch watch);

    // Hands the answer to the receiver whose series' latest request tag is,
    // or to every listener when tag is None; to nobody else.
    void route(RequestTokens::Token tag, const Delivery& deliver);

private:
    struct Route {
        const RequestTokens* series = nullptr;
        ReplyReceiver* receiver = nullptr;
        Alive::Watch watch;
    };
    void forgetGone();

    std::vector<Route> routes_;
    std::vector<Route> listeners_;
};

}  // namespace store::ui
