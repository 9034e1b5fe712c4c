// Pages and dialogs on a fake host: what every page builds on (status
// stacks, operation hooks, the host's life) without a window.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>

#include "support/fake_host.hpp"
#include "support/mock_frontend_controller.hpp"
#include "support/ui_helpers.hpp"
#include "ui/explore/explore_page.hpp"
#include "ui/shell/flatpakref_prompt.hpp"
#include "ui/library/library_page.hpp"
#include "ui/shell/licence_prompt.hpp"
#include "ui/widgets/status_stack.hpp"

namespace store::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::_;
using ::testing::NiceMock;
using ::testing::Return;
using State = ui::StatusStack::State;

// The child the stack shows, and whether that is what state says.
std::string shownChild(const ui::StatusStack& stack) {
    return gtk_stack_get_visible_child_name(GTK_STACK(stack.widget()));
}

TEST(StatusStack, ShowsEachStateAndDaemonTextAsPlainText) {
    GtkWidget* content = gtk_label_new("the list");
    int retries = 0;
    auto stack = std::make_unique<ui::StatusStack>(content,
                                                   ui::StatusStack::Texts{.loading = "Loading things…",
                                                                          .emptyIcon = "view-grid-symbolic",
                                                                          .emptyTitle = "Nothing here",
                                                                          .errorTitle = "Could not load things"},
                                                   [&retries] { ++retries; });
    // Holds a reference of the test's own, so the widget and the retry button inside it are still
    // there after stack.reset() further down.
    GObjectPtr<GtkWidget> widget = GObjectPtr<GtkWidget>::ref(stack->widget());
    EXPECT_EQ(stack->state(), State::Loading);
    EXPECT_EQ(shownChild(*stack), "loading");
    EXPECT_NE(findLabel(widget.get(), "Loading things…"), nullptr);

    struct Step {
        std::function<void()> show;
        State state;
        const char* child;
    };
    // The steps share one stack, so each is also a change from the state before it, ending with
    // the way back from an error to loading.
    const Step steps[] = {
        {[&] { stack->showContent(); }, State::Content, "content"},
        {[&] { stack->showEmpty(); }, State::Empty, "empty"},
        {[&] { stack->showError("daemon said <b>no</b> & left"); }, State::Error, "error"},
        {[&] { stack->showLoading(); }, State::Loading, "loading"},
    };
    for (const auto& step : steps) {
        step.show();
        EXPECT_EQ(stack->state(), step.state);
        EXPECT_EQ(shownChild(*stack), step.child);
    }
    // The same pointer comes back: the caller's widget is placed in the stack itself and not
    // wrapped in another one.
    EXPECT_EQ(gtk_stack_get_child_by_name(GTK_STACK(widget.get()), "content"), content);

    // The error page: its title, the daemon's text exactly as it came, and a retry button.
    stack->showError("daemon said <b>no</b> & left");
    GtkWidget* error = gtk_stack_get_child_by_name(GTK_STACK(widget.get()), "error");
    EXPECT_STREQ(adw_status_page_get_title(ADW_STATUS_PAGE(error)), "Could not load things");
    EXPECT_NE(findWidget(error,
                         [](GtkWidget* w) {
                             return GTK_IS_LABEL(w) &&
                                    std::string(gtk_label_get_text(GTK_LABEL(w))) == "daemon said <b>no</b> & left";
                         }),
              nullptr);
    auto* retry = GTK_BUTTON(findOfType(error, GTK_TYPE_BUTTON));
    ASSERT_NE(retry, nullptr);
    EXPECT_STREQ(gtk_button_get_label(retry), "Try Again");
    // Clicked once while the stack lives, so the count of 1 is the mark that the click after its
    // end must leave unchanged.
    g_signal_emit_by_name(retry, "clicked");
    EXPECT_EQ(retries, 1);

    // The widget may outlive the object; its button then does nothing.
    stack.reset();
    g_signal_emit_by_name(retry, "clicked");
    EXPECT_EQ(retries, 1);
}

TEST(StatusStack, ErrorWithoutRetryHasNoButton) {
    // No retry callback is passed. The error page must then leave the button out, not show one
    // that does nothing.
    ui::StatusStack stack(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0), {.errorTitle = "Could not load add-ons"});
    auto widget = GObjectPtr<GtkWidget>::ref(stack.widget());
    stack.showError("gone");
    EXPECT_EQ(findOfType(gtk_stack_get_child_by_name(GTK_STACK(widget.get()), "error"), GTK_TYPE_BUTTON), nullptr);
}

TEST(OpHooks, HandlesKeepTheirHookRegistered) {
    ui::OpHooks hooks;
    std::vector<std::string> seen;
    auto first = hooks.add([&](const OperationView& v, bool) { seen.push_back("first " + v.ID); });
    ui::OpHookHandle moved;
    {
        auto second = hooks.add([&](const OperationView& v, bool) { seen.push_back("second " + v.ID); });
        // The handle that was moved from ends with this block. The hook must stay registered,
        // since moved now holds it.
        moved = std::move(second);
    }
    hooks.notify({.ID = "a"}, false);
    first.reset();
    first.reset();  // twice is harmless
    hooks.notify({.ID = "b"}, true);
    // Assigning an empty handle gives up the one held before, just as reset does, so "c" reaches
    // nobody.
    moved = {};
    hooks.notify({.ID = "c"}, true);
    // "a" reaches both hooks in the order they were added, "b" only the second because the first
    // was reset, and "c" neither.
    EXPECT_EQ(seen, (std::vector<std::string>{"first a", "second a", "second b"}));

    // Kept on the heap so that the handle can be destroyed at a chosen point, after its registry
    // has already gone.
    auto orphan = std::make_unique<ui::OpHookHandle>();
    {
        ui::OpHooks gone;
        *orphan = gone.add([](const OperationView&, bool) {});
    }
    orphan.reset();  // the registry went first
}

// Each answer reaches the receiver whose series' latest request it answers,
// answers nobody asked for reach the listeners, and nothing reaches one that is gone.
TEST(ReplyRouter, AnswersReachWhoAskedWhileTheyLive) {
    // Notes the first hit's name for each answer, so the order and number of calls can be compared
    // as a plain list.
    struct Receiver : ui::ReplyReceiver {
        std::vector<std::string> got;
        void showResults(RequestTokens::Token, std::vector<ui::ListedHit> hits) override {
            got.push_back(hits.empty() ? "" : hits.front().Name);
        }
    };
    ui::ReplyRouter router;
    Receiver search, library, listener;
    auto gone = std::make_unique<Receiver>();
    // This receiver's life is tracked apart from the object itself. The test can end the one and
    // still read the other to see that nothing arrived.
    auto goneAlive = std::make_unique<Alive>();
    Alive alive;
    RequestTokens searches, installed, goneSeries;
    router.add(searches, search, alive.watch());
    router.add(installed, library, alive.watch());
    router.add(goneSeries, *gone, goneAlive->watch());
    router.listen(listener, alive.watch());

    // The second next() replaces the first as this series' latest, which is all it takes to make
    // the first tag stale.
    auto stale = searches.next();
    auto latest = searches.next();
    auto listed = installed.next();
    auto orphan = goneSeries.next();
    // Ended only after its tag was given out, so the answer would be a valid one if its receiver
    // were still alive.
    goneAlive.reset();
    auto send = [&](RequestTokens::Token tag, const char* name) {
        // The router picks the receiver, and the callback only says what to do with it. If nobody
        // is picked, the callback has nothing to act on.
        router.route(tag, [&](ui::ReplyReceiver& r) { r.showResults(tag, {ui::ListedHit{.Name = name}}); });
    };
    send(stale, "stale");
    send(latest, "latest");
    send(listed, "listed");
    send(orphan, "orphan");
    send(RequestTokens::None, "pushed");
    // The same tag is sent twice: an answer may come in several parts, so the first part must not
    // use the tag up.
    send(latest, "late part");

    EXPECT_EQ(search.got, (std::vector<std::string>{"latest", "late part"}));
    EXPECT_EQ(library.got, std::vector<std::string>{"listed"});
    EXPECT_EQ(listener.got, std::vector<std::string>{"pushed"});
    EXPECT_TRUE(gone->got.empty());
}

// Pages are built on a fake host, with no window around them.
TEST(Pages, ViewsBuildOnAFakeHost) {
    // Declared before the pages, so it is destroyed after them. Both are built with a reference to
    // it.
    FakeHost host;
    ui::ExplorePage explore(host);
    ui::LibraryPage library(host);
    EXPECT_EQ(explore.tab().name, std::string("explore"));
    EXPECT_TRUE(explore.searchable());
    EXPECT_EQ(explore.refreshTooltip(), "");
    EXPECT_EQ(library.refreshTooltip(), "Refresh");
    auto root = GObjectPtr<GtkWidget>::ref(explore.widget());
    EXPECT_NE(findLabel(root.get(), "Loading categories…"), nullptr);
    auto libraryRoot = GObjectPtr<GtkWidget>::ref(library.widget());
    auto* empty = findOfType(libraryRoot.get(), ADW_TYPE_STATUS_PAGE);
    ASSERT_NE(empty, nullptr);
}

// A host whose toasts a test can still read after the host is gone.
struct RecordingHost : FakeHost {
    explicit RecordingHost(std::shared_ptr<std::vector<std::string>> seen) : seen(std::move(seen)) {}
    void toast(const std::string& text) override { seen->push_back(text); }
    std::shared_ptr<std::vector<std::string>> seen;
};

struct DialogOnHost : ::testing::Test {
    // Shared between fixture and host, so the toasts can still be read after a test has destroyed
    // the host.
    std::shared_ptr<std::vector<std::string>> toasts = std::make_shared<std::vector<std::string>>();
    std::unique_ptr<RecordingHost> host = std::make_unique<RecordingHost>(toasts);
    std::shared_ptr<NiceMock<MockFrontendController>> ctrl = std::make_shared<NiceMock<MockFrontendController>>();

    void SetUp() override {
        host->ctrl = ctrl;
        gtk_window_present(host->gtkWindow());
        // Dialogs are presented over this window, so it has to be on screen before a test opens
        // one.
        ASSERT_TRUE(runUntil([this] { return gtk_widget_get_mapped(GTK_WIDGET(host->gtkWindow())); }));
    }
    void TearDown() override {
        // Does nothing if the test has already destroyed the host. Draining afterwards lets
        // callbacks still queued run while the fixture's members exist.
        host.reset();
        drainMainLoop();
    }
    AdwAlertDialog* presentedAlert() {
        AdwDialog* dialog = nullptr;
        // If no dialog appears in time the pointer stays null and null is returned, so callers
        // check it before use.
        runUntil([&] { return (dialog = adw_window_get_visible_dialog(ADW_WINDOW(host->gtkWindow()))) != nullptr; });
        return dialog ? ADW_ALERT_DIALOG(dialog) : nullptr;
    }
    // Shows the licence prompt and accepts it; the daemon's refusal waits
    // until the test releases it.
    void acceptLicenceWhileTheDaemonWaits() {
        // The call blocks until the test fulfils release, so it must not run on the test's own
        // thread. called is set before the wait, which tells the test that the request is under
        // way.
        EXPECT_CALL(*ctrl, AcceptNixLicense).WillOnce([this](auto&&...) {
            called = true;
            released.wait();
            return store::Status(std::unexpected(Error("denied")));
        });
        ui::showLicensePrompt(*host, {.ID = "op", .Type = "install"}, {"unfree"});
        alert = presentedAlert();
        ASSERT_NE(alert, nullptr);
        // Emitting the signal by hand delivers the answer but does not close the dialog as a real
        // click would. A test that needs it closed has to do that itself.
        g_signal_emit_by_name(alert, "response", "accept");
    }
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> called = false;
    AdwAlertDialog* alert = nullptr;
};

// The user accepts, the dialog closes, and the daemon answers later: the
// answer is still told while the host lives.
TEST_F(DialogOnHost, ALicenceAnswerAfterTheDialogClosedIsStillTold) {
    // A fatal failure inside the helper ends only the helper. This wrapper ends the test too,
    // before it could use a null alert.
    ASSERT_NO_FATAL_FAILURE(acceptLicenceWhileTheDaemonWaits());
    adw_dialog_force_close(ADW_DIALOG(alert));
    // Waiting here fixes the order: the dialog is closed and the request is under way before the
    // answer is let go.
    ASSERT_TRUE(runUntil([this] { return called.load(); }));
    release.set_value();
    EXPECT_TRUE(runUntil([this] { return !toasts->empty(); }));
    EXPECT_EQ(*toasts, std::vector<std::string>{"Could not accept license: denied"});
}

// The host goes while the daemon still works: its late answer is dropped.
TEST_F(DialogOnHost, AnAnswerAfterTheHostWentIsDropped) {
    ASSERT_NO_FATAL_FAILURE(acceptLicenceWhileTheDaemonWaits());
    ASSERT_TRUE(runUntil([this] { return called.load(); }));
    // The worker is still blocked inside the controller call at this point, so its answer can only
    // come after the host is gone.
    host.reset();
    release.set_value();
    ::testing::Mock::VerifyAndClearExpectations(ctrl.get());
    // Wait for the worker's answer to have been posted and dropped.
    EXPECT_TRUE(runUntil([this] { return ctrl.use_count() == 1; }));
    // Runs whatever the worker posted, so a toast that came through by mistake would be in the
    // list before it is checked.
    drainMainLoop();
    EXPECT_TRUE(toasts->empty());
}

// A flatpakref dialog kept open by someone while its host goes, then answered.
TEST_F(DialogOnHost, AFlatpakrefAnswerAfterTheHostWentDoesNothing) {
    auto path = std::filesystem::temp_directory_path() / "host-test.flatpakref";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // file is opened.
    std::ofstream(path) << "[Flatpak Ref]\nName=org.example.Paint\nTitle=Paint\n";
    ON_CALL(*ctrl, Status).WillByDefault(Return(DaemonStatus{true, true}));
    EXPECT_CALL(*ctrl, InstallFlatpakref).Times(0);
    ui::openFlatpakref(*host, path.string());
    AdwAlertDialog* alert = presentedAlert();
    ASSERT_NE(alert, nullptr);
    // An extra reference keeps the dialog alive past its window, so its response can still be
    // emitted once the host is gone.
    auto kept = GObjectPtr<AdwAlertDialog>::ref(alert);
    host.reset();
    drainMainLoop();
    // Sent straight to the kept dialog. The handler must notice that the host has gone: no install
    // request is allowed, and no toast may appear.
    g_signal_emit_by_name(kept.get(), "response", "user");
    drainMainLoop();
    EXPECT_TRUE(toasts->empty());
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace store::testing
