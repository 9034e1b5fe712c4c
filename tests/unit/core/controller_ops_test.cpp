/*
 * Follows daemon operations through a Controller, from the call that starts them to the signal
 * that ends them. Tests capture the handlers the controller subscribes with, start operations on
 * mock daemons that answer with fixed ids, and fire the handlers by hand as a daemon would. The
 * outcome is read from the calls the presenter gets, from the table in activeOperations() and from
 * the view that waitFor() gives. Handlers run on the test's own thread, so results are checked
 * straight after a signal is fired.
 */
#include <gmock/gmock.h>

#include "controller_fixture.hpp"

namespace store::testing {
namespace {

using ::testing::_;
using ::testing::IsEmpty;
using ::testing::Return;

struct ControllerOps : ControllerFixture {
    CapturedHandlers systemSignals, userSignals, osSignals;

    // The captures come before make() because the controller subscribes while it is constructed.
    // Set up afterwards, they would leave the handler structs empty and the tests would have
    // nothing to fire.
    std::unique_ptr<Controller> makeSubscribed() {
        captureSubscription(*system, systemSignals);
        captureSubscription(*user, userSignals);
        captureSubscription(*os, osSignals);
        return make();
    }
};

// Progress, Status and Error stay at their defaults, so comparing a whole view with this one also
// checks that those are still unset.
OperationView view(std::string id, std::string type, std::string scope, std::string backend, std::string pkg,
                   std::string state) {
    return {.ID = id, .Type = type, .Scope = scope, .Backend = backend, .PackageID = pkg, .State = state};
}

TEST_F(ControllerOps, EachStartRecordsItsInitialView) {
    auto controller = makeSubscribed();
    // Each answer is tied to one daemon and, save for the last, to exact arguments. A start sent
    // to the wrong daemon or with swapped arguments would not get the id expected below.
    ON_CALL(*system, Install(_, "org.a", "flatpak")).WillByDefault(Return("op-install"));
    ON_CALL(*user, InstallFlatpakref(_, "[Flatpak Ref]")).WillByDefault(Return("op-ref"));
    ON_CALL(*user, Uninstall(_, "pkg", "apt")).WillByDefault(Return("op-remove"));
    ON_CALL(*system, ApplyUpdate(_, "pkg", "nix")).WillByDefault(Return("op-update"));
    ON_CALL(*user, ApplyAllUpdates).WillByDefault(Return("op-all"));
    std::vector<OperationView> told;
    // gMock tries the newest expectation first, so this one takes over from the fixture's loose
    // one, and a sixth start would fail the test.
    EXPECT_CALL(*presenter, OperationStarted).Times(5).WillRepeatedly([&](OperationView v) { told.push_back(v); });

    EXPECT_EQ(controller->Install(ctx, "org.a", "flatpak", "system"), "op-install");
    EXPECT_EQ(controller->InstallFlatpakref(ctx, "[Flatpak Ref]", "user"), "op-ref");
    EXPECT_EQ(controller->Uninstall(ctx, "pkg", "apt", "user"), "op-remove");
    EXPECT_EQ(controller->ApplyUpdate(ctx, "pkg", "nix", "system"), "op-update");
    EXPECT_EQ(controller->ApplyAllUpdates(ctx, "user"), "op-all");

    auto active = controller->activeOperations();
    EXPECT_EQ(active["op-install"], view("op-install", "install", "system", "flatpak", "org.a", "pending"));
    // The caller gives only the text of the ref, so the backend is filled in as flatpak and the
    // package stays empty.
    EXPECT_EQ(active["op-ref"], view("op-ref", "install", "user", "flatpak", "", "pending"));
    EXPECT_EQ(active["op-remove"], view("op-remove", "uninstall", "user", "apt", "pkg", "pending"));
    EXPECT_EQ(active["op-update"], view("op-update", "update", "system", "nix", "pkg", "pending"));
    // An update of everything names neither a backend nor a package; only the scope tells such
    // operations apart.
    EXPECT_EQ(active["op-all"], view("op-all", "update", "user", "", "", "pending"));
    for (const auto& id : {"op-install", "op-ref", "op-remove", "op-update", "op-all"}) {
        EXPECT_NE(controller->waitFor(id), nullptr);
    }
    // The presenter hears of each start with the view recorded, in start order.
    ASSERT_EQ(told.size(), 5u);
    EXPECT_EQ(told[0], active["op-install"]);
    EXPECT_EQ(told[1], active["op-ref"]);
    EXPECT_EQ(told[2], active["op-remove"]);
    EXPECT_EQ(told[3], active["op-update"]);
    EXPECT_EQ(told[4], active["op-all"]);
}

TEST_F(ControllerOps, FailedStartsAreShownReturnedAndNotRecorded) {
    struct Case {
        Scope scope;
        bool systemPresent;
        std::string error;
    };
    // A start can fail because the scope has no client, because the scope names no daemon, or
    // because the daemon answers with an error. In the second case the mock daemon is present and
    // would answer "already running", so getting the scope error shows that the scope decides
    // first.
    const Case cases[] = {
        {"system", false, "daemon unavailable"},
        {"", true, R"(invalid scope: "")"},
        {"system", true, "install: already running"},
    };
    for (const auto& c : cases) {
        ON_CALL(*system, Install).WillByDefault(Return(std::unexpected(Error("install: already running"))));
        auto controller = make({.system = c.systemPresent});
        // The same text must reach the presenter and the caller, with nothing added on either way.
        EXPECT_CALL(*presenter, ShowError(c.error));
        // This overrides the fixture's allowance for any number of starts: a start that failed
        // must not be announced.
        EXPECT_CALL(*presenter, OperationStarted).Times(0);
        auto started = controller->Install(ctx, "pkg", "apt", c.scope);
        ASSERT_FALSE(started);
        EXPECT_EQ(started.error().text(), c.error);
        EXPECT_THAT(controller->activeOperations(), IsEmpty());
        ::testing::Mock::VerifyAndClearExpectations(presenter.get());
    }
}

TEST_F(ControllerOps, ProgressAndSuccessfulCompletionOfATrackedOperation) {
    auto controller = makeSubscribed();
    ON_CALL(*user, Install).WillByDefault(Return("op1"));
    ASSERT_TRUE(controller->Install(ctx, "org.a", "flatpak", "user"));

    std::vector<OperationView> progress;
    EXPECT_CALL(*presenter, OperationProgress).Times(2).WillRepeatedly([&](OperationView v) { progress.push_back(v); });
    userSignals.progress("op1", 0.25, "Downloading");
    userSignals.progress("op1", 0.75, "Installing");
    ASSERT_EQ(progress.size(), 2u);
    // The first progress signal moves the view from "pending" to "running".
    EXPECT_EQ(progress[0].State, "running");
    EXPECT_EQ(progress[1].Progress, 0.75);
    EXPECT_EQ(progress[1].Status, "Installing");
    EXPECT_EQ(controller->activeOperations()["op1"].Status, "Installing");

    OperationView done;
    EXPECT_CALL(*presenter, OperationCompleted).WillOnce(::testing::SaveArg<0>(&done));
    userSignals.completed("op1", true, "");
    OperationView expected = view("op1", "install", "user", "flatpak", "org.a", "completed");
    // Success sets Progress to 1 although the last signal said 0.75, while Status keeps the last
    // text that was reported.
    expected.Progress = 1;
    expected.Status = "Installing";
    EXPECT_EQ(done, expected);
    EXPECT_THAT(controller->activeOperations(), IsEmpty());
    // The operation has left the table by now, yet its wait still holds the final view, so a
    // caller who asks late does not miss the end.
    EXPECT_EQ(controller->waitFor("op1")->take(ctx), expected);
}

TEST_F(ControllerOps, FailedCompletionKeepsTheLastProgress) {
    auto controller = makeSubscribed();
    ON_CALL(*system, Uninstall).WillByDefault(Return("op2"));
    ASSERT_TRUE(controller->Uninstall(ctx, "pkg", "apt", "system"));
    EXPECT_CALL(*presenter, OperationProgress);
    systemSignals.progress("op2", 0.4, "Removing");

    OperationView done;
    EXPECT_CALL(*presenter, OperationCompleted).WillOnce(::testing::SaveArg<0>(&done));
    systemSignals.completed("op2", false, "disk full");
    EXPECT_EQ(done.State, "failed");
    EXPECT_EQ(done.Error, "disk full");
    // Unlike success, a failure does not move Progress to 1: it stays at 0.4, where the work
    // stopped.
    EXPECT_EQ(done.Progress, 0.4);
    EXPECT_EQ(done.Type, "uninstall");
}

TEST_F(ControllerOps, SignalsOfUntrackedOperations) {
    auto controller = makeSubscribed();
    // Progress of an operation started elsewhere is ignored (the strict presenter fails on any call).
    userSignals.progress("foreign", 0.5, "Working");

    OperationView succeeded, failed;
    // The two actions are used in order, so the first completion below fills succeeded and the
    // second fills failed.
    EXPECT_CALL(*presenter, OperationCompleted)
        .WillOnce(::testing::SaveArg<0>(&succeeded))
        .WillOnce(::testing::SaveArg<0>(&failed));
    userSignals.completed("foreign", true, "ignored text");
    systemSignals.completed("other", false, "broken");
    // With no recorded start, the view is made from the signal alone and has no type, scope or
    // package. The text sent with a success is dropped; sent with a failure, it becomes Error.
    EXPECT_EQ(succeeded, (OperationView{.ID = "foreign", .State = "completed", .Progress = 1}));
    EXPECT_EQ(failed, (OperationView{.ID = "other", .State = "failed", .Error = "broken"}));
}

// A daemon whose bus name loses its owner sends no more completions: what it
// was running ends failed the usual way, and the banner shows until the name
// has an owner that answers again.
TEST_F(ControllerOps, ADaemonThatGoesEndsItsOperationsFailed) {
    // One round per daemon: which one goes, which operations must end with it, and the status the
    // presenter must be told meanwhile.
    struct Case {
        const char* gone;
        std::vector<std::string> ended;
        DaemonStatus whileGone;
    };
    const Case cases[] = {
        {"user", {"user-op"}, {.System = true, .User = false, .Vanished = true}},
        {"system", {"system-op"}, {.System = false, .User = true, .Vanished = true}},
        // The image object lives in the system daemon: its own watch ends its operations.
        {"os", {"os-op"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("gone: ") + c.gone);
        ON_CALL(*system, IsAvailable).WillByDefault(Return(true));
        ON_CALL(*user, IsAvailable).WillByDefault(Return(true));
        ON_CALL(*os, IsAvailable).WillByDefault(Return(true));
        auto controller = makeSubscribed();
        EXPECT_CALL(*presenter, ShowDaemonStatus(DaemonStatus{true, true}));
        // Start() reports the first status. All three clients answer here, so it is true for both
        // daemons.
        controller->Start();
        ON_CALL(*user, Install).WillByDefault(Return("user-op"));
        ON_CALL(*system, ApplyUpdate).WillByDefault(Return("system-op"));
        ON_CALL(*os, Upgrade).WillByDefault(Return("os-op"));
        // The verification at the end of a round also clears the fixture's allowance for starts.
        // Without a new expectation here, the strict presenter would fail from the second round
        // on.
        EXPECT_CALL(*presenter, OperationStarted).Times(3);
        ASSERT_TRUE(controller->Install(ctx, "org.a", "flatpak", "user"));
        ASSERT_TRUE(controller->ApplyUpdate(ctx, "org.b", "apt", "system"));
        ASSERT_TRUE(controller->OSUpgrade(ctx));
        EXPECT_CALL(*presenter, OperationProgress);
        // Only the user daemon's operation makes progress, which lets the check further down see
        // that 0.5 survives the failure.
        userSignals.progress("user-op", 0.5, "Downloading");

        std::vector<OperationView> ended;
        EXPECT_CALL(*presenter, OperationCompleted).WillRepeatedly([&](OperationView v) { ended.push_back(v); });
        // Losing the image object changes no daemon status, so that round expects no call at all
        // and its whileGone value is just a filler.
        bool tellsStatus = std::string(c.gone) != "os";
        EXPECT_CALL(*presenter, ShowDaemonStatus(c.whileGone)).Times(tellsStatus ? 1 : 0);
        auto& handlers = std::string(c.gone) == "user"     ? userSignals
                         : std::string(c.gone) == "system" ? systemSignals
                                                           : osSignals;
        handlers.ownerChanged(false);

        std::vector<std::string> endedIDs;
        for (const auto& v : ended) {
            endedIDs.push_back(v.ID);
            EXPECT_EQ(v.State, "failed");
            EXPECT_EQ(v.Error, "daemon stopped");
        }
        // Comparing the whole list shows that no other daemon's operation was ended and that none
        // was ended twice.
        EXPECT_EQ(endedIDs, c.ended);
        auto active = controller->activeOperations();
        EXPECT_FALSE(active.contains(c.ended[0]));
        // Three operations were started and one ended, which leaves two.
        EXPECT_EQ(active.size(), 2u) << "the other daemons' operations run on";
        // Someone waiting on the operation is released with the failed view, instead of waiting
        // for a completion that can no longer come.
        EXPECT_EQ(controller->waitFor(c.ended[0])->take(ctx)->State, "failed");
        if (std::string(c.gone) == "user") {
            // The view comes from the recorded operation, so it keeps its type and last progress;
            // an untracked one would have neither.
            EXPECT_EQ(ended[0].Type, "install");
            EXPECT_EQ(ended[0].Progress, 0.5);
        }
        ::testing::Mock::VerifyAndClearExpectations(presenter.get());

        if (tellsStatus) {
            // Back, and answering: the status as at start.
            EXPECT_CALL(*presenter, ShowDaemonStatus(DaemonStatus{true, true}));
            // The new owner is asked whether it answers, and IsAvailable still returns true, so
            // the status loses its Vanished mark.
            handlers.ownerChanged(true);
            EXPECT_EQ(controller->Status(), (DaemonStatus{true, true}));
            ::testing::Mock::VerifyAndClearExpectations(presenter.get());
        }
    }
}

// A completed operation has already left the table, so the loss of the owner finds nothing to
// fail. A second completion would break the WillOnce, while the status change is still expected.
TEST_F(ControllerOps, ACompletionSentBeforeTheDaemonWentIsNotRepeated) {
    auto controller = makeSubscribed();
    ON_CALL(*user, Install).WillByDefault(Return("op"));
    ASSERT_TRUE(controller->Install(ctx, "org.a", "flatpak", "user"));
    OperationView done;
    EXPECT_CALL(*presenter, OperationCompleted).WillOnce(::testing::SaveArg<0>(&done));
    EXPECT_CALL(*presenter, ShowDaemonStatus);
    userSignals.completed("op", true, "");
    userSignals.ownerChanged(false);
    EXPECT_EQ(done.State, "completed");
}

// Owning the name is not answering: a daemon back on the bus is pinged, as at start.
TEST_F(ControllerOps, ANameThatComesBackIsAskedWhetherItAnswers) {
    ON_CALL(*system, IsAvailable).WillByDefault(Return(true));
    // The user daemon is asked exactly twice: at Start(), where it answers, and when its name
    // comes back, where it does not. Losing the name asks nothing.
    EXPECT_CALL(*user, IsAvailable).WillOnce(Return(true)).WillOnce(Return(false));
    auto controller = makeSubscribed();
    ::testing::InSequence order;
    EXPECT_CALL(*presenter, ShowDaemonStatus(DaemonStatus{true, true}));
    EXPECT_CALL(*presenter, ShowDaemonStatus(DaemonStatus{.System = true, .User = false, .Vanished = true}));
    // User is still false, but Vanished is cleared: the name has an owner again, it only fails to
    // answer.
    EXPECT_CALL(*presenter, ShowDaemonStatus(DaemonStatus{.System = true, .User = false}));
    controller->Start();
    userSignals.ownerChanged(false);
    userSignals.ownerChanged(true);
}

// A daemon may signal before its answer to the start arrives. Those events
// wait for the start to be recorded and then come in order, complete with
// type and package; events of other operations wait only while a start is out.
TEST_F(ControllerOps, EventsThatOvertakeTheirStartWaitForIt) {
    auto controller = makeSubscribed();
    // The signals fire inside the daemon's Install call, before it returns "op1", so at that
    // moment the controller cannot know whose events they are.
    EXPECT_CALL(*user, Install).WillOnce([&](auto&&...) {
        userSignals.progress("op1", 0.5, "Downloading");
        userSignals.licenseRequired("op1", "nix", {"tool"});
        userSignals.completed("op1", true, "");
        return Result<std::string>("op1");
    });
    std::vector<std::string> events;
    OperationView progress, asked, done;
    EXPECT_CALL(*presenter, OperationStarted).WillOnce([&](OperationView) { events.push_back("started"); });
    EXPECT_CALL(*presenter, OperationProgress).WillOnce([&](OperationView v) {
        events.push_back("progress");
        progress = v;
    });
    EXPECT_CALL(*presenter, LicenseRequired).WillOnce([&](OperationView v, auto) {
        events.push_back("licence");
        asked = v;
    });
    EXPECT_CALL(*presenter, OperationCompleted).WillOnce([&](OperationView v) {
        events.push_back("completed");
        done = v;
    });
    ASSERT_TRUE(controller->Install(ctx, "tool", "nix", "user"));
    // The start must be told first. A progress or completion ahead of it would reach the presenter
    // for an operation it has not heard of.
    EXPECT_EQ(events, (std::vector<std::string>{"started", "progress", "licence", "completed"}));
    // The type and package come from the recorded start, as the signals do not carry them. Handled
    // at once, these events would have been treated as those of an untracked operation.
    EXPECT_EQ(progress.Type, "install");
    EXPECT_EQ(asked.PackageID, "tool");
    EXPECT_EQ(done.Type, "install");
    EXPECT_EQ(done.PackageID, "tool");
    EXPECT_EQ(done.State, "completed");
    // The completion has to be applied after the start is recorded. In the other order "op1" would
    // stay in the table with no further signal to remove it.
    EXPECT_THAT(controller->activeOperations(), IsEmpty());
}

// While any start is out, the controller cannot tell a foreign event from one that overtook its
// start, so it holds both. A start that fails must release the held events too, or they would be
// lost.
TEST_F(ControllerOps, EventsOfOtherOperationsAreDeliveredOnceNoStartIsOut) {
    auto controller = makeSubscribed();
    bool deliveredDuringStart = false;
    OperationView foreign;
    EXPECT_CALL(*presenter, OperationCompleted).WillOnce(::testing::SaveArg<0>(&foreign));
    EXPECT_CALL(*presenter, ShowError("no space"));
    EXPECT_CALL(*system, Install).WillOnce([&](auto&&...) {
        systemSignals.completed("foreign", false, "broken");
        // The view is still empty if the completion was held back, so this records whether it was
        // delivered too early.
        deliveredDuringStart = !foreign.ID.empty();
        return Result<std::string>(std::unexpected(Error("no space")));
    });
    EXPECT_FALSE(controller->Install(ctx, "tool", "apt", "system"));
    EXPECT_FALSE(deliveredDuringStart);
    EXPECT_EQ(foreign, (OperationView{.ID = "foreign", .State = "failed", .Error = "broken"}));
}

TEST_F(ControllerOps, OnceThePresenterIsGoneEventsStillUpdateTheTable) {
    auto controller = makeSubscribed();
    // This drops the fixture's reference, and the controller must not keep the presenter alive
    // itself. If it did, the strict mock would fail on the progress call below.
    presenter.reset();
    ON_CALL(*user, Install).WillByDefault(Return("op1"));
    ASSERT_TRUE(controller->Install(ctx, "org.a", "flatpak", "user"));
    userSignals.progress("op1", 0.5, "Downloading");
    EXPECT_EQ(controller->activeOperations()["op1"].Progress, 0.5);
    userSignals.completed("op1", true, "");
    EXPECT_THAT(controller->activeOperations(), IsEmpty());
    // Reporting the status must also cope with a presenter that is gone.
    controller->Start();
}

TEST_F(ControllerOps, LicenceRequests) {
    auto controller = makeSubscribed();
    OperationView asked;
    std::vector<std::string> packages;
    EXPECT_CALL(*presenter, LicenseRequired).WillRepeatedly([&](OperationView v, std::vector<std::string> p) {
        asked = v;
        packages = p;
    });

    userSignals.licenseRequired("untracked", "nix", {"unfree-tool"});
    // For an untracked operation the scope is that of the daemon that sent the signal, and the
    // backend is the one named in it.
    EXPECT_EQ(asked, (OperationView{.ID = "untracked", .Scope = "user", .Backend = "nix"}));
    EXPECT_EQ(packages, std::vector<std::string>{"unfree-tool"});

    systemSignals.licenseRequired("untracked", "nix", {});
    EXPECT_EQ(asked.Scope, "system");

    ON_CALL(*system, Install).WillByDefault(Return("op3"));
    ASSERT_TRUE(controller->Install(ctx, "tool", "nix", "system"));
    systemSignals.licenseRequired("op3", "other-backend", {"tool"});
    // For a tracked operation the recorded view wins: the signal says "other-backend", but the
    // presenter still gets "nix" from the start.
    EXPECT_EQ(asked, view("op3", "install", "system", "nix", "tool", "pending"));
    EXPECT_FALSE(osSignals.licenseRequired) << "the OS object sends no licence requests";
}

TEST_F(ControllerOps, AnnouncedUpdatesReachThePresenterWithTheirDaemonsScope) {
    auto controller = makeSubscribed();
    ::testing::InSequence order;
    EXPECT_CALL(*presenter, UpdatesAvailable(Scope("user"), 3u));
    EXPECT_CALL(*presenter, UpdatesAvailable(Scope("system"), 0u));
    userSignals.updatesAvailable(3);
    // A count of zero is passed on like any other, so the presenter also learns that no updates
    // are left.
    systemSignals.updatesAvailable(0);
    EXPECT_FALSE(osSignals.updatesAvailable) << "the image object announces no package updates";
}

TEST_F(ControllerOps, AcceptingALicenceGoesToTheScopesDaemon) {
    // Without a user client the second call fails before it reaches a daemon. No ShowError is
    // expected on the strict presenter, so these errors go to the caller only, unlike those of a
    // failed start.
    auto controller = make({.user = false});
    EXPECT_CALL(*system, AcceptNixLicense(_, std::vector<std::string>{"a", "b"}))
        .WillOnce(Return(std::unexpected(Error("nope"))));
    EXPECT_EQ(controller->AcceptNixLicense(ctx, "system", {"a", "b"}).error().text(), "nope");
    EXPECT_EQ(controller->AcceptNixLicense(ctx, "user", {"a"}).error().text(), "daemon unavailable");
}

// A failed subscription does not stop construction: each of the three is tried and leaves one
// warning, in the order system, user, os.
TEST_F(ControllerOps, FailedSubscriptionsAreLoggedAndTheRestWorks) {
    EXPECT_CALL(*system, SubscribeOperations).WillOnce(Return(std::unexpected(Error("already subscribed"))));
    EXPECT_CALL(*user, SubscribeOperations).WillOnce(Return(std::unexpected(Error("add signal match: no"))));
    EXPECT_CALL(*os, SubscribeOperations).WillOnce(Return(std::unexpected(Error("add signal match: no"))));
    auto controller = make();
    ASSERT_EQ(logLines.size(), 3u);
    EXPECT_NE(logLines[0].find(R"(level=WARN msg="system signal subscribe failed" error="already subscribed")"),
              std::string::npos);
    EXPECT_NE(logLines[1].find(R"(msg="user signal subscribe failed")"), std::string::npos);
    EXPECT_NE(logLines[2].find(R"(msg="os signal subscribe failed")"), std::string::npos);
}

TEST(OperationWait, HoldsOneViewAndDropsTheNext) {
    OperationWait wait;
    EXPECT_TRUE(wait.tryPut({.ID = "first"}));
    // There is room for one view. A second put returns false without blocking and leaves the first
    // in place, so the earliest result is the one a waiter gets.
    EXPECT_FALSE(wait.tryPut({.ID = "second"}));
    EXPECT_EQ(wait.take(Context::background())->ID, "first");
    // The take above emptied the slot, so this one waits until the 20 ms run out. Getting the
    // deadline error and not "second" shows that the refused view was not queued.
    auto ctx = Context::background().withTimeout(std::chrono::milliseconds(20));
    EXPECT_EQ(wait.take(ctx).error().text(), "context deadline exceeded");
}

}  // namespace
}  // namespace store::testing
