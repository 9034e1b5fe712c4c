#pragma once

// An Xvfb screen for UI tests: sets DISPLAY (and GDK_BACKEND=x11) while it runs.

#include <string>

#include "support/child_process.hpp"

namespace store::testing {

class VirtualDisplay {
public:
    static Result<VirtualDisplay> start(int width = 1280, int height = 800);

    VirtualDisplay(VirtualDisplay&&) noexcept = default;
    VirtualDisplay& operator=(VirtualDisplay&&) = delete;
    ~VirtualDisplay() = default;

    const std::string& name() const { return name_; }

private:
    VirtualDisplay(ChildProcess server, std::string name) : server_(std::move(server)), name_(std::move(name)) {}

    ChildProcess server_;
    std::string name_;
};

}  // namespace store::testing
