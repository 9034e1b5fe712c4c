#pragma once

// A real window on the test display with a mock controller, for tests of the
// window and of pages inside it. The controller is given to the window only
// by the tests that want one (window->SetController(ctrl)).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/mock_frontend_controller.hpp"
#include "support/ui_helpers.hpp"
#include "ui/shell/window.hpp"

namespace store::testing {

struct WindowFixture : ::testing::Test {
    AdwApplication* app = adw_application_new("io.marrowdale.StoreTest", G_APPLICATION_NON_UNIQUE);
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<::testing::NiceMock<MockFrontendController>> ctrl =
        std::make_shared<::testing::NiceMock<MockFrontendController>>();

    void SetUp() override {
        g_application_register(G_APPLICATION(app), nullptr, nullptr);
        window = ui::Window::NewWindow(app);
        gtk_window_present(window->gtkWindow());
        ASSERT_TRUE(runUntil([this] { return gtk_widget_get_mapped(GTK_WIDGET(window->gtkWindow())); }));
    }
    void TearDown() override {
        window.reset();
        drainMainLoop();
        g_object_unref(app);
    }

    GtkWidget* root() const { return GTK_WIDGET(window->gtkWindow()); }
    // Whether a toast with this text shows before the timeout.
    bool toastShown(const std::string& text) {
        return runUntil([&] { return findLabel(root(), text) != nullptr; }, std::chrono::seconds(12));
    }
    // The alert dialog the window shows, once it shows one.
    AdwAlertDialog* presentedAlert() {
        AdwDialog* dialog = nullptr;
        runUntil([&] {
            dialog = adw_application_window_get_visible_dialog(window->adwWindow());
            return dialog != nullptr;
        });
        return dialog ? ADW_ALERT_DIALOG(dialog) : nullptr;
    }
    // Answers the dialog as a click on the response would.
    static void respond(AdwAlertDialog* alert, const char* response) {
        g_signal_emit_by_name(alert, "response", response);
        adw_dialog_force_close(ADW_DIALOG(alert));
    }
};

}  // namespace store::testing
