/*
 * Starts Xvfb, which picks a free display number and reports it as a line, then points DISPLAY and
 * GDK at that screen.
 */
#include "support/virtual_display.hpp"

#include <cstdlib>
#include <format>

namespace store::testing {

Result<VirtualDisplay> VirtualDisplay::start(int width, int height) {
    auto started = ChildProcess::startAndReadLine(
        {"Xvfb", "-displayfd", "{fd}", "-nolisten", "tcp", "-screen", "0", std::format("{}x{}x24", width, height)});
    if (!started) return std::unexpected(Error::wrap("Xvfb", started.error()));
    auto& [server, number] = *started;
    std::string name = ":" + number;
    // GTK reads these when it opens its display, so start() must come before adw_init().
    setenv("DISPLAY", name.c_str(), 1);
    setenv("GDK_BACKEND", "x11", 1);
    return VirtualDisplay(std::move(server), std::move(name));
}

}  // namespace store::testing
