// The window over a real controller, real clients and the two reference
// daemons on private buses, as the program puts them together.

#include <gtest/gtest.h>

#include <optional>

#include "base/main_loop.hpp"
#include "core/controller.hpp"
#include "core/daemon_clients.hpp"
#include "support/demod_process.hpp"
#include "support/private_bus.hpp"
#include "support/temp_dir.hpp"
#include "support/ui_helpers.hpp"
#include "ui/shell/window.hpp"

namespace store::testing {
namespace {

using namespace std::chrono_literals;

// Runs the real window and controller against daemon processes on private buses, with a fresh
// state directory for each test. A test calls startDaemons before openWindow, or leaves it out to
// see the window with nobody answering. Requests go from the controller through the clients to the
// daemons, and results come back to the window through its presenter. TearDown takes this apart
// from the controller down to the daemons.
struct WindowWithDaemons : ::testing::Test {
    // The clients share one connection per bus for the whole program, so the
    // system bus must exist before the first client and outlive the last.
    static inline std::optional<PrivateBus> system;
    static void SetUpTestSuite() { system.emplace(*PrivateBus::start(PrivateBus::Kind::System)); }

    AdwApplication* app = adw_application_new("io.marrowdale.StoreE2E", G_APPLICATION_NON_UNIQUE);
    TempDir state = *TempDir::create();
    std::vector<DemodProcess> daemons;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<Controller> controller;

    void startDaemons() {
        // Each role gets its own state directory and log under the test's temporary one, such as
        // system/ beside system.log.
        for (const char* role : {"system", "user"}) {
            auto daemon = DemodProcess::start({.role = role,
                                               .stateDir = state.path() + "/" + role,
                                               .logFile = state.path() + "/" + role + ".log",
                                               .extraArgs = {"--speed=0.1"}});
            ASSERT_TRUE(daemon) << daemon.error().text();
            daemons.push_back(std::move(*daemon));
        }
    }
    // What the program's first activation does.
    void openWindow() {
        // Registering runs the application's startup, which initialises GTK and Adwaita; widgets
        // can't be built before that.
        g_application_register(G_APPLICATION(app), nullptr, nullptr);
        window = ui::Window::NewWindow(app);
        auto logger = std::make_shared<Logger>(LogLevel::Error);
        // The controller takes the window's presenter and the window takes the controller, so the
        // window is built first and joined to it before Start.
        controller = std::make_shared<Controller>(asStoreClient(*NewSystemClient()), asStoreClient(*NewUserClient()),
                                                  asOSClient(*NewSystemOSClient()), nullptr, window->presenter(), logger);
        window->SetController(controller);
        controller->Start();
        gtk_window_present(window->gtkWindow());
        ASSERT_TRUE(runUntil([this] { return gtk_widget_get_mapped(GTK_WIDGET(window->gtkWindow())); }));
        // At least 50 ms of main loop turns, so that what Start has posted by then is shown before
        // a test looks at the banner.
        drainMainLoop();
    }
    // The controller is closed while the window its presenter came from still exists, and the
    // daemons stop last, once it is closed. The check on controller covers a test that ended
    // before making one.
    void TearDown() override {
        if (controller) (void)controller->Close();
        window.reset();
        controller.reset();
        drainMainLoop();
        g_object_unref(app);
        for (auto& daemon : daemons) EXPECT_EQ(daemon.stop(), 0);
    }
};

TEST_F(WindowWithDaemons, NoBannerWhileTheDaemonsAnswer) {
    startDaemons();
    openWindow();
    EXPECT_FALSE(adw_banner_get_revealed(window->banner()));
    EXPECT_TRUE(saveCaptureWhenDrawn(GTK_WIDGET(window->gtkWindow()), "window-with-daemons.png"));
}

TEST_F(WindowWithDaemons, BannerWhenNoDaemonAnswers) {
    openWindow();
    ASSERT_TRUE(runUntil([this] { return adw_banner_get_revealed(window->banner()); }));
    EXPECT_STREQ(adw_banner_get_title(window->banner()),
                 "Store daemons unavailable - install and update features are disabled");
    EXPECT_TRUE(saveCaptureWhenDrawn(GTK_WIDGET(window->gtkWindow()), "window-without-daemons.png"));
}

TEST_F(WindowWithDaemons, AnInstallReachesTheHooksAndEndsInAToast) {
    startDaemons();
    openWindow();
    std::vector<bool> events;  // done flag of each event
    auto hook = window->registerOpHook([&events](const OperationView& view, bool done) {
        if (view.PackageID == "org.tidewater.Tidewater") events.push_back(done);
    });
    // The copied pointer keeps the controller alive for the task even if the test gives up first.
    runInBackground([ctrl = controller] {
        (void)ctrl->Install(Context::background().withTimeout(10s), "org.tidewater.Tidewater", "flatpak", "user");
    });
    // Waits longer than the install's own 10 s limit. The events are read here without a lock, so
    // the hook has to run on this thread's main loop.
    ASSERT_TRUE(runUntil([&] { return !events.empty() && events.back(); }, 20s));
    // The last event is the completion, so two or more mean progress came first: {false, true}
    // passes, {true} alone doesn't.
    EXPECT_GE(events.size(), 2u) << "progress before the completion";
    EXPECT_TRUE(runUntil([this] { return findLabel(GTK_WIDGET(window->gtkWindow()), "Operation completed"); }));
}

}  // namespace
}  // namespace store::testing
