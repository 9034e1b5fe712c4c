// The window's life against work that outlives it: presenter calls from the
// controller's threads, dialogs and actions it left behind.

#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <thread>

#include "support/window_fixture.hpp"

namespace store::testing {
namespace {

struct WindowLifetime : WindowFixture {
    std::optional<std::thread::id> finalizedOn;

    void SetUp() override {
        WindowFixture::SetUp();
        g_object_weak_ref(
            G_OBJECT(window->gtkWindow()),
            [](gpointer data, GObject*) {
                *static_cast<std::optional<std::thread::id>*>(data) = std::this_thread::get_id();
            },
            &finalizedOn);
    }
    // What the controller holds.
    std::weak_ptr<Presenter> presenter() const { return window->presenter(); }
};

// The controller turns its weak reference into a strong one on its own
// threads for each call. The window must still end on the main thread.
TEST_F(WindowLifetime, ReleasedOnTheMainThreadWhileAWorkerDelivers) {
    std::promise<void> locked, released;
    std::thread worker([weak = presenter(), &locked, released = released.get_future()]() mutable {
        auto live = weak.lock();
        locked.set_value();
        released.wait();
        live->OperationProgress({.ID = "late"});
        live->ShowError("late");
        live.reset();
    });
    locked.get_future().wait();
    window.reset();
    released.set_value();
    worker.join();
    ASSERT_TRUE(runUntil([this] { return finalizedOn.has_value(); }));
    EXPECT_EQ(*finalizedOn, std::this_thread::get_id());
}

// A dialog kept by someone else and answered after the window went.
TEST_F(WindowLifetime, ADialogAnsweredAfterTheWindowWentDoesNothing) {
    window->presenter()->LicenseRequired({.ID = "op", .Type = "install"}, {"unfree"});
    AdwDialog* found = nullptr;
    ASSERT_TRUE(runUntil([&] { return (found = adw_application_window_get_visible_dialog(window->adwWindow())); }));
    auto dialog = GObjectPtr<AdwDialog>::ref(found);
    window.reset();
    drainMainLoop();
    g_signal_emit_by_name(dialog.get(), "response", "accept");
    drainMainLoop();
}

// An action of the application still held (by a menu, a shortcut) and
// activated after the window went.
TEST_F(WindowLifetime, AnActionActivatedAfterTheWindowWentDoesNothing) {
    GAction* found = g_action_map_lookup_action(G_ACTION_MAP(app), "about");
    ASSERT_NE(found, nullptr);
    auto action = GObjectPtr<GAction>::ref(found);
    window.reset();
    drainMainLoop();
    g_action_activate(action.get(), nullptr);
    drainMainLoop();
}

}  // namespace
}  // namespace store::testing
