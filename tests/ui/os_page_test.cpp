// The system page on a fake host with a mock controller: what it keeps when
// the image service fails, its busy guard, and its restart request.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <future>

#include "base/main_loop.hpp"
#include "core/errors.hpp"
#include "support/fake_host.hpp"
#include "support/mock_frontend_controller.hpp"
#include "support/ui_helpers.hpp"
#include "ui/system/system_page.hpp"

namespace store::testing {
namespace {

using ::testing::_;
using ::testing::NiceMock;
using ::testing::Return;

OSDeployment deployment(std::string version, std::string channel = "stable") {
    return {.Image = "registry.example/os:" + channel, .Version = std::move(version), .Timestamp = "2026-12-01T04:10:00Z"};
}

const OSStatus Running{.Booted = deployment("42.2"), .Rollback = deployment("42.1")};
const OSStatus Staged{.Booted = deployment("42.2"), .Staged = deployment("43.1", "beta"), .Rollback = deployment("42.1")};

class SystemPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        host->ctrl = ctrl;
        adw_navigation_view_add(host->navigation(), ADW_NAVIGATION_PAGE(adw_navigation_page_new(page->widget(), "System")));
        gtk_window_present(host->gtkWindow());
        ASSERT_TRUE(runUntil([this] { return gtk_widget_get_mapped(GTK_WIDGET(host->gtkWindow())); }));
    }
    void TearDown() override {
        page.reset();
        host.reset();
        drainMainLoop();
    }

    // Refreshes the page with the controller's answer and waits for it to be shown.
    void showStatus(Result<OSStatus> answer) {
        ON_CALL(*ctrl, OSStatus).WillByDefault(Return(answer));
        page->refresh();
        settle();
    }
    // Waits until no background work holds the controller (the host and the
    // test do), so every answer is posted, then runs the posted answers.
    void settle() {
        ASSERT_TRUE(runUntil([this] { return ctrl.use_count() == 2; }));
        drainMainLoop();
    }
    GtkWidget* root() const { return page->widget(); }
    GtkWidget* button(const std::string& label) {
        return findWidget(root(), [&](GtkWidget* w) {
            return GTK_IS_BUTTON(w) && gtk_button_get_label(GTK_BUTTON(w)) && label == gtk_button_get_label(GTK_BUTTON(w));
        });
    }
    bool rowShown(const std::string& title) {
        GtkWidget* row = findWidget(root(), [&](GtkWidget* w) {
            return ADW_IS_ACTION_ROW(w) && title == adw_preferences_row_get_title(ADW_PREFERENCES_ROW(w));
        });
        return row != nullptr && gtk_widget_get_visible(row);
    }
    AdwAlertDialog* presentedAlert() {
        AdwDialog* dialog = nullptr;
        runUntil([&] { return (dialog = adw_window_get_visible_dialog(ADW_WINDOW(host->gtkWindow()))) != nullptr; });
        return dialog ? ADW_ALERT_DIALOG(dialog) : nullptr;
    }
    static void respond(AdwAlertDialog* alert, const char* response) {
        g_signal_emit_by_name(alert, "response", response);
        adw_dialog_force_close(ADW_DIALOG(alert));
        drainMainLoop();
    }

    std::unique_ptr<FakeHost> host = std::make_unique<FakeHost>();
    std::shared_ptr<NiceMock<MockFrontendController>> ctrl = std::make_shared<NiceMock<MockFrontendController>>();
    std::unique_ptr<ui::SystemPage> page = std::make_unique<ui::SystemPage>(*host);
};

// One failed answer does not take the image away; an absent service or an
// image without a booted deployment does.
TEST_F(SystemPageTest, OnlyAnAbsentServiceOrNoBootedDeploymentHidesTheView) {
    struct Case {
        const char* what;
        Result<OSStatus> answer;
        bool visible;
    };
    const Case cases[] = {
        {"a failed status read", std::unexpected(Error("os Status: timed out")), true},
        {"the service gone", std::unexpected(ErrOSManagerUnavailable), false},
        {"no booted deployment", OSStatus{.Rollback = deployment("42.1")}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        showStatus(Staged);
        ASSERT_TRUE(page->marks().visible);
        showStatus(c.answer);
        EXPECT_EQ(page->marks().visible, c.visible);
        // What was shown stays, and the way back stays usable while the view shows.
        EXPECT_TRUE(rowShown("Pending"));
        EXPECT_EQ(gtk_widget_get_sensitive(button("Roll Back")), c.visible);
    }
}

TEST_F(SystemPageTest, AFailedCheckKeepsTheViewAndSaysWhy) {
    showStatus(Running);
    EXPECT_CALL(*ctrl, OSCheckUpgrade).WillOnce(Return(std::unexpected(Error("os CheckUpgrade: no network"))));
    page->onCheck();
    EXPECT_EQ(host->refreshSpins, 1);
    ASSERT_TRUE(runUntil([&] { return !host->toasts.empty(); }));
    EXPECT_EQ(host->toasts, std::vector<std::string>{"Could not check for updates: os CheckUpgrade: no network"});
    EXPECT_EQ(host->refreshSpins, 0);
    EXPECT_TRUE(page->marks().visible);
    EXPECT_TRUE(gtk_widget_get_sensitive(button("Roll Back")));
}

// A completion clears the busy state at once, so the rollback button is back
// even when the status read after it fails.
TEST_F(SystemPageTest, TheRollbackButtonComesBackAfterAnOperationEvenWhenTheStatusFails) {
    showStatus(Running);
    page->operationProgress({.ID = "os-1", .Type = "os-switch", .State = "running", .Progress = 0.5, .Status = "Pulling"});
    EXPECT_FALSE(gtk_widget_get_sensitive(button("Roll Back")));
    EXPECT_NE(findLabel(root(), "Switching channel"), nullptr);
    EXPECT_NE(findLabel(root(), "Pulling"), nullptr);
    // Busy: a check does nothing.
    EXPECT_CALL(*ctrl, OSCheckUpgrade).Times(0);
    page->onCheck();
    EXPECT_EQ(host->refreshSpins, 0);

    ON_CALL(*ctrl, OSStatus).WillByDefault(Return(std::unexpected(Error("os Status: timed out"))));
    page->operationCompleted({.ID = "os-1", .Type = "os-switch", .State = "failed", .Error = "disk full"});
    settle();
    EXPECT_EQ(host->toasts, std::vector<std::string>{"Update failed: disk full"});
    EXPECT_TRUE(gtk_widget_get_sensitive(button("Roll Back")));
    EXPECT_TRUE(page->marks().visible);
}

// An older status answer that arrives after a newer one is dropped.
TEST_F(SystemPageTest, ALateStatusAnswerDoesNotOverwriteANewerOne) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> asked = 0;
    EXPECT_CALL(*ctrl, OSStatus)
        .WillOnce([&](auto&&) {
            ++asked;
            released.wait();
            return Result<OSStatus>(Running);
        })
        .WillOnce([&](auto&&) {
            ++asked;
            return Result<OSStatus>(Staged);
        });
    page->refresh();
    ASSERT_TRUE(runUntil([&] { return asked == 1; }));
    page->refresh();
    ASSERT_TRUE(runUntil([&] { return rowShown("Pending"); }));
    release.set_value();
    settle();
    EXPECT_TRUE(rowShown("Pending"));
    EXPECT_TRUE(saveCaptureWhenDrawn(GTK_WIDGET(host->gtkWindow()), "system-page-staged.png"));
}

TEST_F(SystemPageTest, RollingBackAsksAndStartsOnce) {
    showStatus(Running);
    std::atomic<int> started = 0;
    EXPECT_CALL(*ctrl, OSRollback).WillRepeatedly([&](auto&&) {
        ++started;
        return Result<std::string>("os-1");
    });
    g_signal_emit_by_name(button("Roll Back"), "clicked");
    AdwAlertDialog* alert = presentedAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_STREQ(adw_alert_dialog_get_body(alert),
                 "The system will return to version 42.1 on the next restart. Apps and files in your home directory "
                 "are not affected.");
    respond(alert, "rollback");
    // Busy now: a second click asks nothing and starts nothing.
    g_signal_emit_by_name(button("Roll Back"), "clicked");
    drainMainLoop();
    EXPECT_EQ(adw_window_get_visible_dialog(ADW_WINDOW(host->gtkWindow())), nullptr);
    settle();
    EXPECT_EQ(started, 1);
    EXPECT_NE(findLabel(root(), "Rolling back marrowdaleOS"), nullptr);
}

// The restart request goes to the login manager through the controller, off
// the main thread, and its failure is told.
TEST_F(SystemPageTest, AFailedRestartRequestIsToldWithoutBlocking) {
    std::atomic<bool> askedOnMain{true};
    EXPECT_CALL(*ctrl, Reboot).WillOnce([&](const Context&) -> Status {
        askedOnMain = onMainThread();
        return std::unexpected(Error("not authorised"));
    });
    showStatus(Staged);
    AdwBanner* banner = ADW_BANNER(findOfType(root(), ADW_TYPE_BANNER));
    ASSERT_NE(banner, nullptr);
    EXPECT_STREQ(adw_banner_get_button_label(banner), "Restart…");
    g_signal_emit_by_name(banner, "button-clicked");
    AdwAlertDialog* alert = presentedAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_STREQ(adw_alert_dialog_get_heading(alert), "Restart now?");
    respond(alert, "restart");
    ASSERT_TRUE(runUntil([&] { return !host->toasts.empty(); }));
    EXPECT_EQ(host->toasts[0], "Could not restart: not authorised");
    EXPECT_FALSE(askedOnMain);
}

}  // namespace
}  // namespace store::testing
