/*
 * Drives a controller against mocked system, user and OS clients and checks which client a call
 * reaches, which error text comes back and what the presenter is told. The fixture's make builds
 * the controller, with options that take a client away; expectations are set before the calls that
 * meet them. When several expectations fit one mocked method, gmock tries the newest first, so a
 * later one takes over from an earlier one that is used up. The OS tests can also capture the
 * controller's subscription handlers and call them by hand, which carries an operation from start
 * to completion.
 */
#include <gmock/gmock.h>

#include <chrono>
#include <thread>

#include "controller_fixture.hpp"

namespace store::testing {
namespace {

using ::testing::_;
using ::testing::Return;

using ControllerSettings = ControllerFixture;

TEST_F(ControllerSettings, PassThroughsRouteByScope) {
    auto controller = make({.user = false});
    // An empty scope is refused before the client is asked. For this setter "" is an error, while
    // Clean below takes it as both scopes.
    EXPECT_CALL(*system, SetPriority).Times(0);
    auto invalid = controller->SetPriority(ctx, "", Priority{});
    EXPECT_EQ(invalid.error().text(), R"(invalid scope: "")");

    auto missing = controller->GetDaemonSettings(ctx, "user");
    EXPECT_EQ(missing.error().text(), "daemon unavailable");

    // The argument is matched by equality, so the client has to receive the settings exactly as
    // the caller passed them.
    DaemonSettings settings;
    settings.Updates.Auto = true;
    EXPECT_CALL(*system, SetDaemonSettings(_, settings)).WillOnce(Return(std::unexpected(Error("read-only"))));
    EXPECT_EQ(controller->SetDaemonSettings(ctx, "system", settings).error().text(), "read-only");
    // The scope only picks the client and is then dropped: five arguments go in, and the client
    // sees the backend, name and address after the context.
    EXPECT_CALL(*system, AddRepository(_, "flatpak", "extra", "https://example.org/repo")).WillOnce(Return(true));
    EXPECT_EQ(controller->AddRepository(ctx, "flatpak", "system", "extra", "https://example.org/repo"), true);
    EXPECT_CALL(*system, RemoveRepository(_, "flatpak", "extra"))
        .WillOnce(Return(std::unexpected(Error("remove repository: in use"))));
    EXPECT_EQ(controller->RemoveRepository(ctx, "flatpak", "system", "extra").error().text(),
              "remove repository: in use");
    EXPECT_CALL(*system, SetAppImageGitHubToken(_, "secret")).WillOnce(Return(store::Status{}));
    EXPECT_TRUE(controller->SetAppImageGitHubToken(ctx, "system", "secret"));
    EffectivePriority priority;
    priority.HasUserFile = true;
    EXPECT_CALL(*system, GetPriority).WillOnce(Return(priority));
    EXPECT_TRUE(controller->GetPriority(ctx, "system")->HasUserFile);
}

TEST_F(ControllerSettings, CleanShowsOneOutcome) {
    auto controller = make({.user = false});
    EXPECT_CALL(*presenter, ShowMessage("caches cleaned"));
    // Cleaning a scope that has no client still succeeds and shows the message, unlike
    // GetDaemonSettings above, which fails.
    EXPECT_TRUE(controller->Clean(ctx, "user"));  // nobody asked

    auto both = make();
    // One scope succeeds and one fails, and the failure decides the outcome. The ShowMessage
    // expectation above is used up but still active, so a success message here would exceed its
    // count and fail the test.
    EXPECT_CALL(*system, Clean).WillOnce(Return(store::Status{}));
    EXPECT_CALL(*user, Clean).WillOnce(Return(std::unexpected(Error("cache locked"))));
    EXPECT_CALL(*presenter, ShowError("cache locked"));
    EXPECT_EQ(both->Clean(ctx, "").error().text(), "cache locked");

    // Both fail: only the first failure to arrive is shown.
    EXPECT_CALL(*system, Clean).WillOnce(Return(std::unexpected(Error("system first"))));
    // The delay makes the user failure the later one, so the winner isn't left to chance. Showing
    // "user later" as well would match no ShowError expectation and fail the test.
    EXPECT_CALL(*user, Clean).WillOnce([](const Context&) -> store::Status {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return std::unexpected(Error("user later"));
    });
    EXPECT_CALL(*presenter, ShowError("system first"));
    EXPECT_EQ(both->Clean(ctx, "").error().text(), "system first");

    EXPECT_CALL(*system, Clean).WillOnce(Return(store::Status{}));
    EXPECT_CALL(*user, Clean).Times(0);
    EXPECT_CALL(*presenter, ShowMessage("caches cleaned"));
    EXPECT_TRUE(both->Clean(ctx, "system"));
}

struct ControllerOS : ControllerFixture {
    // A fixture member, because captureSubscription keeps a reference to it until the controller
    // subscribes.
    CapturedHandlers osSignals;
};

TEST_F(ControllerOS, StartsNeedAnAnsweringOSObject) {
    // Two ways of having no OS manager must look the same to callers: no client at all, and a
    // client that says it isn't available.
    for (bool present : {false, true}) {
        ON_CALL(*os, IsAvailable).WillByDefault(Return(false));
        auto controller = make({.os = present});
        EXPECT_CALL(*os, Upgrade).Times(0);
        // One error for each of the three starts. A status query that also used the presenter
        // would be a fourth call and fail; clearing the mock after each round starts the count
        // again.
        EXPECT_CALL(*presenter, ShowError("os manager unavailable")).Times(3);
        EXPECT_EQ(controller->OSUpgrade(ctx).error().text(), "os manager unavailable");
        EXPECT_EQ(controller->OSRollback(ctx).error().text(), "os manager unavailable");
        EXPECT_EQ(controller->OSSwitchChannel(ctx, "beta").error().text(), "os manager unavailable");
        EXPECT_TRUE(controller->activeOperations().empty());
        // Status queries report it without the presenter.
        EXPECT_EQ(controller->OSStatus(ctx).error().text(), "os manager unavailable");
        EXPECT_EQ(controller->OSCheckUpgrade(ctx).error().text(), "os manager unavailable");
        ::testing::Mock::VerifyAndClearExpectations(presenter.get());
    }
}

TEST_F(ControllerOS, ChannelSwitchIsTrackedLikeAPackageOperation) {
    // Set before make, so the expectation is in place whenever the controller subscribes.
    captureSubscription(*os, osSignals);
    ON_CALL(*os, IsAvailable).WillByDefault(Return(true));
    EXPECT_CALL(*os, SwitchChannel(_, "beta")).WillOnce(Return("os-op"));
    auto controller = make();
    // Compared as a whole, so the fields left out here must keep their defaults in the
    // controller's view too.
    const OperationView pending{.ID = "os-op", .Type = "os-switch", .Scope = "system", .State = "pending"};
    EXPECT_CALL(*presenter, OperationStarted(pending));
    ASSERT_EQ(controller->OSSwitchChannel(ctx, "beta"), "os-op");
    EXPECT_EQ(controller->activeOperations()["os-op"], pending);

    OperationView done;
    EXPECT_CALL(*presenter, OperationCompleted).WillOnce(::testing::SaveArg<0>(&done));
    // The completion carries the ID but no type, so "os-switch" in the finished view can only come
    // from the operation tracked at the start.
    osSignals.completed("os-op", true, "");
    EXPECT_EQ(done.Type, "os-switch");
    EXPECT_EQ(done.State, "completed");
}

TEST_F(ControllerOS, RefusalsAndQueries) {
    ON_CALL(*os, IsAvailable).WillByDefault(Return(true));
    auto controller = make();
    EXPECT_CALL(*os, Upgrade).WillOnce(Return(std::unexpected(Error("os upgrade: no network"))));
    EXPECT_CALL(*presenter, ShowError("os upgrade: no network"));
    // A start the client refuses is shown once and leaves nothing tracked, since there is no ID to
    // track it by.
    EXPECT_FALSE(controller->OSUpgrade(ctx));
    EXPECT_TRUE(controller->activeOperations().empty());

    EXPECT_CALL(*os, Rollback).WillOnce(Return("rb"));
    EXPECT_EQ(controller->activeOperations().count("rb"), 0u);
    ASSERT_EQ(controller->OSRollback(ctx), "rb");
    EXPECT_EQ(controller->activeOperations()["rb"].Type, "os-rollback");

    OSStatus status;
    status.UpdateAvailable = true;
    EXPECT_CALL(*os, CheckUpgrade).WillOnce(Return(status));
    EXPECT_TRUE(controller->OSCheckUpgrade(ctx)->UpdateAvailable);
    EXPECT_CALL(*os, Status).WillOnce(Return(std::unexpected(Error("os status: broken"))));
    EXPECT_EQ(controller->OSStatus(ctx).error().text(), "os status: broken");  // no presenter call
}

}  // namespace
}  // namespace store::testing
