#pragma once

// What every page of the window shares: the host it lives in, and the token
// that tells closures coming back to the page whether it still exists.

#include "base/alive.hpp"
#include "ui/host/page_host.hpp"

namespace store::ui {

class Page {
public:
    explicit Page(PageHost& host) : host_(host) {}
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;
    virtual ~Page() = default;

protected:
    PageHost& host_;
    // Guards background answers and handlers that come back to this page:
    // runInBackground(alive_, work, done), alive_.guard(handler).
    Alive alive_;
};

}  // namespace store::ui
