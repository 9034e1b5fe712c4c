#include "ui/host/reply_router.hpp"

#include <algorithm>

namespace store::ui {

void ReplyRouter::add(const RequestTokens& series, ReplyReceiver& receiver, Alive::Watch watch) {
    forgetGone();
    routes_.push_back({.series = &series, .receiver = &receiver, .watch = std::move(watch)});
}

void ReplyRouter::listen(ReplyReceiver& receiver, Alive::Watch watch) {
    forgetGone();
    listeners_.push_back({.receiver = &receiver, .watch = std::move(watch)});
}

void ReplyRouter::route(RequestTokens::Token tag, const Delivery& deliver) {
    forgetGone();
    if (tag == RequestTokens::None) {
        // A listener may add or remove routes while it takes the answer.
        auto listeners = listeners_;
        for (const Route& listener : listeners) {
            if (listener.watch.alive()) deliver(*listener.receiver);
        }
        return;
    }
    // Tokens are unique in the process, so at most one series has tag as its latest.
    auto found = std::ranges::find_if(routes_, [tag](const Route& r) { return r.series->isCurrent(tag); });
    if (found != routes_.end()) deliver(*found->receiver);
}

void ReplyRouter::forgetGone() {
    auto gone = [](const Route& r) { return !r.watch.alive(); };
    std::erase_if(routes_, gone);
    std::erase_if(listeners_, gone);
}

}  // namespace store::ui
