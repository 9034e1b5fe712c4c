// How long the window's main loop stalls while the system page asks the login
// manager to restart, against the same window idle, in one run. The login
// manager stand-in (the reference daemon on a private system bus) answers
// Reboot two seconds late; the page makes the request in the background, so
// its longest stall should stay near the idle one. For scale, the same request
// made on the main thread is timed too.
//
//   build/default/bench/bench-reboot-stall
//
// Prints the longest gap between ticks of a 5 ms main-loop timer, in ms.

#include <adwaita.h>
#include <gmock/gmock.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "support/demod_process.hpp"
#include "support/fake_host.hpp"
#include "support/mock_frontend_controller.hpp"
#include "support/private_bus.hpp"
#include "support/temp_dir.hpp"
#include "support/ui_helpers.hpp"
#include "storeapi/login_manager.hpp"
#include "support/virtual_display.hpp"
#include "tick_watch.hpp"
#include "ui/system/system_page.hpp"

namespace store::testing {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The longest time between two ticks of a 5 ms timer while the main loop runs until done().
double longestStallMs(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    TickWatch watch;
    runUntil(done, timeout);
    return watch.longestMs();
}

int run() {
    auto display = VirtualDisplay::start();
    auto systemBus = PrivateBus::start(PrivateBus::Kind::System);
    auto state = TempDir::create();
    if (!display || !systemBus || !state) {
        std::fprintf(stderr, "cannot set up the display, the bus or a folder\n");
        return 1;
    }
    auto daemon = DemodProcess::start({.role = "system",
                                       .stateDir = state->file("state"),
                                       .logFile = state->file("daemon.log"),
                                       .extraArgs = {"--delay=Reboot:2000"}});
    if (!daemon) {
        std::fprintf(stderr, "cannot start the daemon: %s\n", daemon.error().text().c_str());
        return 1;
    }
    setenv("GTK_A11Y", "none", 1);
    setenv("GSK_RENDERER", "cairo", 1);
    adw_init();

    auto ctrl = std::make_shared<::testing::NiceMock<MockFrontendController>>();
    OSDeployment booted{.Image = "registry.example/os:stable", .Version = "42.2"};
    ON_CALL(*ctrl, OSStatus).WillByDefault(::testing::Return(OSStatus{.Booted = booted, .Staged = booted}));
    auto login = NewLoginManagerClient();
    if (!login) {
        std::fprintf(stderr, "cannot reach the login manager: %s\n", login.error().text().c_str());
        return 1;
    }
    ON_CALL(*ctrl, Reboot).WillByDefault([login = *login](const Context& ctx) { return login->Reboot(ctx); });
    FakeHost host;
    host.ctrl = ctrl;
    ui::SystemPage page(host);
    adw_navigation_view_add(host.navigation(), ADW_NAVIGATION_PAGE(adw_navigation_page_new(page.widget(), "System")));
    gtk_window_present(host.gtkWindow());
    page.refresh();
    runUntil([&] { return page.marks().attention; });

    double idle = longestStallMs([] { return false; }, 2500ms);

    std::string record = state->file("state") + "/reboot-requests.json";
    g_signal_emit_by_name(findOfType(page.widget(), ADW_TYPE_BANNER), "button-clicked");
    AdwDialog* dialog = nullptr;
    runUntil([&] { return (dialog = adw_window_get_visible_dialog(ADW_WINDOW(host.gtkWindow()))) != nullptr; });
    if (dialog == nullptr) {
        std::fprintf(stderr, "no restart question\n");
        return 1;
    }
    auto asked = Clock::now();
    g_signal_emit_by_name(dialog, "response", "restart");
    adw_dialog_force_close(dialog);
    double requesting = longestStallMs([&] { return std::filesystem::exists(record); }, 10s);
    double answeredMs = std::chrono::duration<double, std::milli>(Clock::now() - asked).count();

    auto before = Clock::now();
    auto blocking = (*login)->Reboot(Context::background());
    double onMainMs = std::chrono::duration<double, std::milli>(Clock::now() - before).count();

    std::printf("longest main-loop stall, idle window:                  %7.1f ms\n", idle);
    std::printf("longest main-loop stall, restart requested (page):     %7.1f ms (answered after %.0f ms)\n",
                requesting, answeredMs);
    std::printf("the same request made on the main thread blocks it for %7.1f ms%s\n", onMainMs,
                blocking ? "" : " (failed)");
    return std::filesystem::exists(record) ? 0 : 1;
}

}  // namespace
}  // namespace store::testing

int main() {
    return store::testing::run();
}
