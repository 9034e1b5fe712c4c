#pragma once

// What every page of the window shares: the window it belongs to and the
// controller, which stays empty until the window receives it.

#include <memory>

#include "core/ports.hpp"

namespace store::ui {

class Window;

class Page {
public:
    explicit Page(Window& window) : window_(window) {}
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;
    virtual ~Page() = default;

    void setController(std::shared_ptr<FrontendController> ctrl) { ctrl_ = std::move(ctrl); }

protected:
    Window& window_;
    std::shared_ptr<FrontendController> ctrl_;
};

}  // namespace store::ui
