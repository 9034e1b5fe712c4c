#pragma once

// Just enough of a window manager for UI tests on a bare X server: it grants
// the requests to maximize, unmaximize and minimize a window by updating the
// window's _NET_WM_STATE property, which is where GDK reads the window's state.
// Without it such requests go unanswered and the state never changes.

#include <memory>

#include "base/error.hpp"

namespace store::testing {

class WindowStates {
public:
    // Watches the screen named by DISPLAY until destroyed.
    static Result<std::unique_ptr<WindowStates>> start();
    ~WindowStates();
    WindowStates(const WindowStates&) = delete;
    WindowStates& operator=(const WindowStates&) = delete;

    struct Watcher;

private:
    explicit WindowStates(std::unique_ptr<Watcher> watcher);
    std::unique_ptr<Watcher> watcher_;
};

}  // namespace store::testing
