// The preferences dialog on a fake host, with a controller that keeps one
// settings document per scope as a daemon would.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>
#include <mutex>

#include "base/gobject_ptr.hpp"
#include "core/errors.hpp"
#include "storeapi/bus_call.hpp"
#include "support/call_gate.hpp"
#include "support/fake_host.hpp"
#include "support/mock_frontend_controller.hpp"
#include "support/ui_helpers.hpp"
#include "ui/preferences/clean_up.hpp"
#include "ui/preferences/preferences.hpp"
#include "ui/preferences/preferences_dialog.hpp"
#include "ui/preferences/settings_writer.hpp"
#include "ui/preferences/source_subpage.hpp"

namespace store::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::_;
using ::testing::NiceMock;
using ::testing::Return;

// Two daemons' settings documents behind a mock controller, and every write
// in the order it arrived.
class Daemons {
public:
    // The handlers capture this object, so it must exist for as long as the controller may be
    // called. They are defaults, which a test can replace with its own ON_CALL or EXPECT_CALL. The
    // calls may come from other threads than the test's, hence the lock in each. An empty priority
    // is answered at once so that a dialog's load can end.
    explicit Daemons(NiceMock<MockFrontendController>& ctrl) {
        ON_CALL(ctrl, GetDaemonSettings(_, _)).WillByDefault([this](const Context&, const Scope& scope) {
            std::lock_guard guard(mu_);
            if (auto failure = readFailures.find(scope); failure != readFailures.end()) {
                return Result<DaemonSettings>(std::unexpected(failure->second));
            }
            // A scope nobody has written yet gets a default document here, so reading it succeeds
            // with default settings.
            return Result<DaemonSettings>(docs[scope]);
        });
        ON_CALL(ctrl, SetDaemonSettings(_, _, _))
            .WillByDefault([this](const Context&, const Scope& scope, const DaemonSettings& doc) {
                std::lock_guard guard(mu_);
                // The write is recorded before it can fail: a refused one counts in written() but
                // leaves the stored document as it was.
                writes.emplace_back(scope, doc);
                if (auto failure = writeFailures.find(scope); failure != writeFailures.end()) {
                    return Status(std::unexpected(failure->second));
                }
                docs[scope] = doc;
                return Status();
            });
        ON_CALL(ctrl, GetPriority(_, _)).WillByDefault(Return(Result<EffectivePriority>(EffectivePriority{})));
    }

    DaemonSettings doc(const Scope& scope) {
        std::lock_guard guard(mu_);
        return docs[scope];
    }
    // A copy, so a test can walk the list while further writes arrive.
    std::vector<std::pair<Scope, DaemonSettings>> written() {
        std::lock_guard guard(mu_);
        return writes;
    }
    // Plays a change made by someone else: it alters the document without an entry in written().
    // fn runs with the lock held, so it must not call doc(), written() or change(), which would
    // lock again.
    void change(const Scope& scope, const std::function<void(DaemonSettings&)>& fn) {
        std::lock_guard guard(mu_);
        fn(docs[scope]);
    }

    // An entry makes the reads of that one scope fail until a test replaces the map; other scopes
    // keep answering. writeFailures works the same way for writes.
    std::map<Scope, Error> readFailures;
    std::map<Scope, Error> writeFailures;

private:
    std::mutex mu_;
    std::map<Scope, DaemonSettings> docs;
    std::vector<std::pair<Scope, DaemonSettings>> writes;
};

const std::vector<BackendInfo> Reported{
    {.Backend = "flatpak", .Available = true, .Version = "1.16.1", .Scope = "system"},
    {.Backend = "flatpak", .Available = true, .Version = "1.16.1", .Scope = "user"},
    {.Backend = "nix", .Available = true, .Version = "2.28.4", .Scope = "user"},
    {.Backend = "appimage", .Available = true, .Version = "1.2.0", .Scope = "user"},
    {.Backend = "waydroid", .Available = false, .Scope = "system"},
};

// Switch, combo and entry rows all derive from the preferences row, so one search by title serves
// them all. The result is null when no such row exists, and some tests wait for just that.
GtkWidget* findRow(GtkWidget* root, const std::string& title) {
    return findWidget(root, [&title](GtkWidget* w) {
        return ADW_IS_PREFERENCES_ROW(w) && title == adw_preferences_row_get_title(ADW_PREFERENCES_ROW(w));
    });
}

GtkWidget* findGroup(GtkWidget* root, const std::string& title) {
    return findWidget(root, [&title](GtkWidget* w) {
        return ADW_IS_PREFERENCES_GROUP(w) && title == adw_preferences_group_get_title(ADW_PREFERENCES_GROUP(w));
    });
}

// The switch of a row that carries one as a suffix.
GtkSwitch* rowSwitch(GtkWidget* row) {
    return GTK_SWITCH(findOfType(row, GTK_TYPE_SWITCH));
}

class PrefsTest : public ::testing::Test {
protected:
    // The backends are handed over directly, with no request behind them, so the source groups are
    // known before a dialog opens and do not depend on an answer to ListBackends.
    PrefsTest() {
        host.ctrl = ctrl;
        page.showBackends(RequestTokens::None, Reported);
    }
    // A condition that stays false makes runUntil run the main loop for the whole time given.
    // Tests below use the same form to give an unwanted effect the chance to show. The members go
    // after this body, in reverse order of declaration.
    ~PrefsTest() override {
        // Queued writes end before the mock goes.
        runUntil([] { return false; }, 50ms);
    }

    // Opens the dialog and waits until the General page has loaded.
    GtkWidget* openDialog() {
        page.present();
        // Google Test's fatal checks work only in functions returning void, so a failure here is
        // recorded and the function goes on.
        EXPECT_NE(page.openDialog(), nullptr);
        GtkWidget* dialog = GTK_WIDGET(page.openDialog()->widget());
        EXPECT_TRUE(runUntil([&] { return loaded(dialog); }));
        return dialog;
    }
    // The load ends with the priority, shown once it has arrived.
    bool loaded(GtkWidget* dialog) {
        // A test that stores another interval must set expectedInterval before opening, or the
        // wait times out: "6h" is entry 1, "168h" is entry 2, and the empty default is entry 3.
        GtkWidget* row = findRow(dialog, "Check for updates");
        return row != nullptr && adw_combo_row_get_selected(ADW_COMBO_ROW(row)) == expectedInterval &&
               gtk_widget_get_visible(findGroup(dialog, "Source Priority"));
    }
    GtkWidget* visibleDialog() { return GTK_WIDGET(adw_window_get_visible_dialog(ADW_WINDOW(host.gtkWindow()))); }
    // Opens the subpage of backend in scope and waits for its settings, when it has some.
    GtkWidget* openSubpage(GtkWidget* dialog, const std::string& group, const char* scope, const char* ready) {
        // A scope title such as "User" can occur under several backends, so the row is looked up
        // inside its group and not in the whole dialog. ready names a row that appears once the
        // settings are loaded; with nullptr nothing is waited for.
        GtkWidget* groupWidget = findGroup(dialog, group);
        EXPECT_NE(groupWidget, nullptr) << group;
        g_signal_emit_by_name(findRow(groupWidget, scope), "activated");
        ui::SourceSubpage* subpage = page.openDialog()->subpage();
        EXPECT_NE(subpage, nullptr);
        EXPECT_TRUE(runUntil([&] { return ready == nullptr || findRow(dialog, ready) != nullptr; })) << ready;
        return dialog;
    }
    bool toasted(const std::string& text) { return std::ranges::find(host.toasts, text) != host.toasts.end(); }

    std::shared_ptr<NiceMock<MockFrontendController>> ctrl = std::make_shared<NiceMock<MockFrontendController>>();
    // Declared after ctrl, whose handlers it installs, and before the host and the preferences, so
    // it is destroyed after both of them.
    Daemons daemons{*ctrl};
    FakeHost host;
    // The window's part; a test may let it go before the dialog and the host.
    std::unique_ptr<ui::Preferences> owned = std::make_unique<ui::Preferences>(host);
    // This refers into owned, so a test that resets owned must not touch page, or openDialog(),
    // afterwards.
    ui::Preferences& page = *owned;
    // An empty interval is "Manually".
    guint expectedInterval = 3;
};

TEST_F(PrefsTest, OpeningReadsAndWritesNothingBeyondItsLoads) {
    daemons.change("user", [](DaemonSettings& s) {
        s.Poller = {.Interval = "168h", .Notify = true};
        s.Backend.Nix.ShowDeveloperPackages = true;
    });
    // Filling the switches from the loaded document changes them just as a click would. These
    // expectations make sure that such a change is not taken for the user's and written back.
    EXPECT_CALL(*ctrl, SetDaemonSettings(_, _, _)).Times(0);
    EXPECT_CALL(*ctrl, SetPriority(_, _, _)).Times(0);
    EXPECT_CALL(*ctrl, ListBackends(_)).Times(1);
    expectedInterval = 2;
    GtkWidget* dialog = openDialog();
    EXPECT_TRUE(adw_switch_row_get_active(ADW_SWITCH_ROW(findRow(dialog, "Update notifications"))));
    EXPECT_TRUE(adw_switch_row_get_active(ADW_SWITCH_ROW(findRow(dialog, "Show developer packages"))));
    EXPECT_FALSE(adw_switch_row_get_active(ADW_SWITCH_ROW(findRow(dialog, "Install updates automatically"))));
    // A write wrongly started by the load would come a little later than the load itself, so it
    // gets 100 ms to appear.
    runUntil([] { return false; }, 100ms);
    gtk_window_present(host.gtkWindow());
    EXPECT_TRUE(saveCaptureWhenDrawn(GTK_WIDGET(host.gtkWindow()), "prefs-general.png"));
}

TEST_F(PrefsTest, ChangesWriteTheirScopesInTheOrderTheyWereMade) {
    GtkWidget* dialog = openDialog();
    adw_switch_row_set_active(ADW_SWITCH_ROW(findRow(dialog, "Update notifications")), TRUE);
    adw_switch_row_set_active(ADW_SWITCH_ROW(findRow(dialog, "Install updates automatically")), TRUE);
    adw_combo_row_set_selected(ADW_COMBO_ROW(findRow(dialog, "Check for updates")), 2);
    adw_switch_row_set_active(ADW_SWITCH_ROW(findRow(dialog, "Update notifications")), FALSE);
    // Four changes make six writes: the notification switch goes to the user scope only, while
    // automatic updates and the interval go to user and system, so 1 + 2 + 2 + 1.
    ASSERT_TRUE(runUntil([&] { return daemons.written().size() == 6; }));
    std::vector<Scope> scopes;
    for (const auto& [scope, doc] : daemons.written()) scopes.push_back(scope);
    EXPECT_EQ(scopes, (std::vector<Scope>{"user", "user", "system", "user", "system", "user"}));
    // Each change is a fresh read-modify-write: none overwrote another.
    EXPECT_FALSE(daemons.doc("user").Poller.Notify);
    // This value and the interval were saved between the two notification changes. The last write
    // would have undone them had it started from a document read earlier.
    EXPECT_TRUE(daemons.doc("user").Updates.Auto);
    EXPECT_EQ(daemons.doc("user").Poller.Interval, "168h");
    EXPECT_TRUE(daemons.doc("system").Updates.Auto);
    EXPECT_EQ(daemons.doc("system").Poller.Interval, "168h");
    EXPECT_TRUE(host.toasts.empty());
}

TEST_F(PrefsTest, AFailedReadOfAScopeIsToldUnlessItsDaemonIsGone) {
    struct Case {
        Error readFailure;
        std::vector<std::string> toasts;
    };
    const Case cases[] = {
        {ErrDaemonUnavailable, {}},
        {Error("get daemon settings: timed out"), {"Could not save setting: get daemon settings: timed out"}},
    };
    // Opened while all reads still succeed, so the failures set below hit only the read that comes
    // before a write.
    GtkWidget* dialog = openDialog();
    bool on = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.readFailure.text());
        host.toasts.clear();
        daemons.readFailures = {{"system", c.readFailure}};
        auto before = daemons.written().size();
        // The value has to differ from the last round's, since setting a switch to what it already
        // is emits nothing and would start no write.
        on = !on;
        adw_switch_row_set_active(ADW_SWITCH_ROW(findRow(dialog, "Install updates automatically")), on);
        // One write, not two: the user scope is saved, and the system scope is not written after
        // its failed read.
        ASSERT_TRUE(runUntil([&] { return daemons.written().size() == before + 1; }));
        // The result is not checked because the first case expects no toast and so uses up the
        // full 300 ms.
        runUntil([&] { return !host.toasts.empty(); }, 300ms);
        EXPECT_EQ(host.toasts, c.toasts);
        EXPECT_EQ(daemons.doc("user").Updates.Auto, on);
    }
}

TEST_F(PrefsTest, AReplyAfterTheDialogClosedIsDropped) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> asked = false;
    // The shared future is captured by value, so each call waits on a copy held by the handler.
    // WillRepeatedly is needed since opening reads more than once, and the fresh opening at the
    // end reads again through the same handler.
    EXPECT_CALL(*ctrl, GetDaemonSettings(_, _)).WillRepeatedly([&, released](const Context&, const Scope&) {
        asked = true;
        released.wait();
        return Result<DaemonSettings>(DaemonSettings{.Poller = {.Interval = "6h"}});
    });
    page.present();
    // Without this wait the dialog could close before a read had begun, and no late reply would
    // exist to be dropped.
    ASSERT_TRUE(runUntil([&] { return asked.load(); }));
    adw_dialog_force_close(ADW_DIALOG(page.openDialog()->widget()));
    EXPECT_EQ(page.openDialog(), nullptr);
    runUntil([] { return false; }, 100ms);
    release.set_value();
    // The held replies arrive now, with no dialog left to show them.
    runUntil([] { return false; }, 300ms);
    // A fresh opening works as before.
    expectedInterval = 1;
    openDialog();
}

TEST_F(PrefsTest, ClosingWithAWriteQueuedAndARepositoryReplyPendingTouchesNothingAfter) {
    CallGate gate;
    std::atomic<int> lists = 0;
    std::atomic<int> reads = 0;
    ON_CALL(*ctrl, ListRepositories(_, _, _)).WillByDefault([&](const Context&, const Backend&, const Scope&) {
        // Counted before the gate, so the test can see that the list was asked for while its
        // answer is still held back.
        ++lists;
        gate.pass();
    });
    // Adding is held at the same gate, which keeps the policy write made later waiting until the
    // dialog has gone.
    EXPECT_CALL(*ctrl, AddRepository(_, "nix", "user", "Extras", "https://extras.example/repo"))
        .WillOnce([&](auto&&...) {
            gate.pass();
            return Result<bool>(true);
        });
    gtk_window_present(host.gtkWindow());
    GtkWidget* dialog = openSubpage(openDialog(), "Nix", "User", "Allow unfree packages");
    ASSERT_TRUE(runUntil([&] { return lists == 1; }));

    // An added repository: once answered, it would reload the subpage's list.
    g_signal_emit_by_name(findWidget(dialog,
                                     [](GtkWidget* w) {
                                         return GTK_IS_BUTTON(w) &&
                                                g_strcmp0(gtk_widget_get_tooltip_text(w), "Add Repository") == 0;
                                     }),
                          "clicked");
    GtkWidget* alert = visibleDialog();
    ASSERT_TRUE(ADW_IS_ALERT_DIALOG(alert));
    gtk_editable_set_text(GTK_EDITABLE(findRow(alert, "Name")), "Extras");
    gtk_editable_set_text(GTK_EDITABLE(findRow(alert, "URL")), "https://extras.example/repo");
    g_signal_emit_by_name(alert, "response", "add");
    adw_dialog_force_close(ADW_DIALOG(alert));
    // A policy write queued behind it: its failure would redraw the switches.
    daemons.writeFailures = {{"user", Error("read-only file system")}};
    gtk_switch_set_active(rowSwitch(findRow(dialog, "Allow unfree packages")), TRUE);

    // The window's part goes, and the dialog and its subpage with it.
    GObjectWeak<GtkWidget> gone(dialog);
    owned.reset();
    ASSERT_TRUE(runUntil([&] { return !gone.get(); }));
    // This replaces the default reader only now, so reads counts none of the loads made while the
    // dialog was open.
    ON_CALL(*ctrl, GetDaemonSettings(_, _)).WillByDefault([&](const Context&, const Scope&) {
        ++reads;
        return Result<DaemonSettings>(DaemonSettings{});
    });

    gate.open();
    // The answers still reach the window.
    ASSERT_TRUE(runUntil([&] { return toasted("Could not save settings: read-only file system"); }));
    EXPECT_TRUE(toasted("Repository added"));
    // Neither the reload nor the redraw ran.
    runUntil([] { return false; }, 100ms);
    // Reloading after the added repository would have made this 2, and redrawing after the failed
    // save would have made reads 2.
    EXPECT_EQ(lists, 1);
    EXPECT_EQ(reads, 1);  // the policy write's own read
}

TEST_F(PrefsTest, ASubpageThatOutlivesTheWindowsPartStillSaves) {
    GtkWidget* dialog = openSubpage(openDialog(), "Nix", "User", "Allow unfree packages");
    // Something else still holds the dialog when the window's part goes.
    auto held = GObjectPtr<GtkWidget>::ref(dialog);
    owned.reset();
    gtk_switch_set_active(rowSwitch(findRow(dialog, "Allow unfree packages")), TRUE);
    ASSERT_TRUE(runUntil([&] { return daemons.doc("user").Backend.Nix.AllowUnfree; }));
}

TEST_F(PrefsTest, AListOfAnotherRequestOrScopeIsDropped) {
    std::vector<std::tuple<Backend, Scope, RequestTokens::Token>> asked;
    std::mutex mu;
    ON_CALL(*ctrl, ListRepositories(_, _, _)).WillByDefault([&](const Context&, const Backend& b, const Scope& s) {
        std::lock_guard guard(mu);
        // The tag is read inside the call, where it belongs to the request being made. It is the
        // token an answer has to carry to be accepted. No answer is given here, so the subpage
        // goes on waiting until the test supplies one.
        asked.emplace_back(b, s, ReplyTag::current());
    });
    GtkWidget* dialog = openSubpage(openDialog(), "Flatpak", "User", nullptr);
    ASSERT_TRUE(runUntil([&] {
        std::lock_guard guard(mu);
        return !asked.empty();
    }));
    auto [backend, scope, tag] = asked.front();
    EXPECT_EQ(backend, "flatpak");
    EXPECT_EQ(scope, "user");
    Repository systemRepo{.ID = "sys", .Name = "System repo", .Backend = "flatpak", .Scope = "system"};
    Repository userRepo{.ID = "usr", .Name = "User repo", .Backend = "flatpak", .Scope = "user"};
    // As the presenter hands them over: through the host's router.
    auto answer = [&](RequestTokens::Token with, const Backend& of, const std::vector<Repository>& list) {
        host.replies().route(with, [&](ui::ReplyReceiver& r) { r.showRepositories(with, of, list); });
    };
    // Each of these three answers is wrong in one respect: no token, a repository of the system
    // scope, and another backend. The fourth, further down, fits in all of them.
    answer(RequestTokens::None, "flatpak", {userRepo});
    answer(tag, "flatpak", {systemRepo});
    answer(tag, "nix", {userRepo});
    EXPECT_EQ(findLabel(dialog, "User repo"), nullptr);
    EXPECT_EQ(findLabel(dialog, "System repo"), nullptr);
    // A dropped answer must not end the wait either, so the loading text has to be still there.
    EXPECT_NE(findLabel(dialog, "Fetching flatpak repositories..."), nullptr);
    answer(tag, "flatpak", {userRepo});
    EXPECT_NE(findLabel(dialog, "User repo"), nullptr);
}

TEST_F(PrefsTest, OnlyBrokenRepositoriesAreRefusedBeforeSendingAndTheDaemonJudgesTheRest) {
    // The arguments are the trimmed ones, although the dialog gets " Extras " with blanks. Once a
    // method has expectations, a call that matches none fails the test, so the first two cases
    // also prove that nothing was sent for them.
    EXPECT_CALL(*ctrl, AddRepository(_, "flatpak", "user", "Extras", "https://extras.example/repo"))
        .WillOnce(Return(Result<bool>(false)));
    EXPECT_CALL(*ctrl, AddRepository(_, "flatpak", "user", "Drivers", "ppa:graphics-drivers/ppa"))
        .WillOnce(Return(Result<bool>(std::unexpected(Error("add repository: flatpak takes no PPA")))));
    gtk_window_present(host.gtkWindow());
    GtkWidget* dialog = openSubpage(openDialog(), "Flatpak", "User", nullptr);
    struct Case {
        const char* name;
        const char* url;
        const char* toast;
    };
    // Three blanks trim to an empty name and a leading dash is refused, both without a call. The
    // "ppa:" address is sent all the same, and the daemon's refusal becomes the toast. An answer
    // of false means that nothing was added.
    const Case cases[] = {
        {"   ", "https://extras.example/repo", "Repository name is required"},
        {"-x", "https://extras.example/repo", "Repository name must not start with \"-\""},
        {"Drivers", "\tppa:graphics-drivers/ppa ", "Could not add repository: add repository: flatpak takes no PPA"},
        {" Extras ", " https://extras.example/repo ", "Nothing changed: the repository is already there"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.toasts.clear();
        GtkWidget* add = findWidget(dialog, [](GtkWidget* w) {
            return GTK_IS_BUTTON(w) && g_strcmp0(gtk_widget_get_tooltip_text(w), "Add Repository") == 0;
        });
        ASSERT_NE(add, nullptr);
        g_signal_emit_by_name(add, "clicked");
        GtkWidget* alert = visibleDialog();
        ASSERT_TRUE(ADW_IS_ALERT_DIALOG(alert));
        gtk_editable_set_text(GTK_EDITABLE(findRow(alert, "Name")), c.name);
        gtk_editable_set_text(GTK_EDITABLE(findRow(alert, "URL")), c.url);
        // Converting one side to std::string compares the texts; two character pointers would
        // compare addresses.
        if (c.name == std::string(" Extras ")) saveCaptureWhenDrawn(GTK_WIDGET(host.gtkWindow()), "prefs-add-repo.png");
        g_signal_emit_by_name(alert, "response", "add");
        adw_dialog_force_close(ADW_DIALOG(alert));
        ASSERT_TRUE(runUntil([&] { return !host.toasts.empty(); }));
        EXPECT_EQ(host.toasts.front(), c.toast);
    }
}

TEST_F(PrefsTest, APolicyToggleChangesOnlyItsFieldOfTheLatestDocument) {
    gtk_window_present(host.gtkWindow());
    GtkWidget* dialog = openSubpage(openDialog(), "Nix", "User", "Allow broken packages");
    saveCaptureWhenDrawn(GTK_WIDGET(host.gtkWindow()), "prefs-nix.png");
    // Meanwhile a licence is accepted from the prompt and another setting changes.
    daemons.change("user", [](DaemonSettings& s) {
        s.Backend.Nix.AcceptLicense = {"unrar"};
        s.Poller.Notify = true;
    });
    // The subpage was filled before the change above. Saving the document it loaded then would
    // lose the accepted licence and the notification setting, so the toggle has to read again
    // first.
    gtk_switch_set_active(rowSwitch(findRow(dialog, "Allow broken packages")), TRUE);
    ASSERT_TRUE(runUntil([&] { return daemons.written().size() == 1; }));
    // Whole documents are compared, so a toggle that altered a further field would fail here as
    // well.
    DaemonSettings expected;
    expected.Backend.Nix = {.AllowBroken = true, .AcceptLicense = {"unrar"}};
    expected.Poller.Notify = true;
    EXPECT_EQ(daemons.doc("user"), expected);

    // A failed save redraws the switches from the daemon.
    daemons.writeFailures = {{"user", Error("read-only file system")}};
    gtk_switch_set_active(rowSwitch(findRow(dialog, "Allow unfree packages")), TRUE);
    ASSERT_TRUE(runUntil([&] { return toasted("Could not save settings: read-only file system"); }));
    // The refused write left the stored value off, so a redraw from the daemon turns the switch
    // back. The row is looked up on each pass because it can be absent or replaced during a
    // redraw.
    ASSERT_TRUE(runUntil([&] {
        GtkWidget* row = findRow(dialog, "Allow unfree packages");
        return row != nullptr && !gtk_switch_get_active(rowSwitch(row));
    }));
}

TEST_F(PrefsTest, TheTokenIsSentTrimmedOnceAndLeavesTheEntry) {
    std::vector<std::string> sent;
    EXPECT_CALL(*ctrl, SetAppImageGitHubToken(_, "user", _))
        .WillRepeatedly([&](const Context&, const Scope&, const std::string& token) {
            sent.push_back(token);
            // Keeps the document in step with the token, as the subpage learns from this flag
            // whether to offer the entry or the Remove button.
            daemons.change("user", [&](DaemonSettings& s) { s.Backend.AppImage.HasGitHubToken = !token.empty(); });
            return Status();
        });
    gtk_window_present(host.gtkWindow());
    GtkWidget* dialog = openSubpage(openDialog(), "AppImage", "User", "Token");
    saveCaptureWhenDrawn(GTK_WIDGET(host.gtkWindow()), "prefs-appimage.png");
    GtkWidget* entry = findRow(dialog, "Token");
    gtk_editable_set_text(GTK_EDITABLE(entry), "  ghp_secret  ");
    g_signal_emit_by_name(entry, "apply");
    // Checked before the main loop runs again: the entry is emptied while the signal is handled,
    // not when the answer comes.
    EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(entry)), "");
    GtkWidget* remove = nullptr;
    ASSERT_TRUE(runUntil([&] {
        return (remove = findWidget(dialog, [](GtkWidget* w) {
                    return GTK_IS_BUTTON(w) && g_strcmp0(gtk_button_get_label(GTK_BUTTON(w)), "Remove") == 0;
                })) != nullptr;
    }));
    EXPECT_EQ(findRow(dialog, "Token"), nullptr);
    g_signal_emit_by_name(remove, "clicked");
    ASSERT_TRUE(runUntil([&] { return findRow(dialog, "Token") != nullptr; }));
    // Removing is sent as an empty token. Exactly two elements also show that neither action was
    // sent twice.
    EXPECT_EQ(sent, (std::vector<std::string>{"ghp_secret", ""}));
}

// Runs the clean-up prompt on the page's state alone, without opening the preferences dialog, and
// records the scope of each Clean call.
class CleanUpTest : public PrefsTest {
protected:
    // Opens the clean-up dialog, picks choice (or leaves it), and answers.
    void cleanUp(std::optional<guint> choice, const char* response, std::optional<guint> expectShown = std::nullopt) {
        ui::promptCleanUp(host, page.state());
        GtkWidget* alert = nullptr;
        // The prompt is not expected at once, since what it offers depends on the stored length.
        // The pointer is assigned within the condition and holds the alert when the wait succeeds.
        ASSERT_TRUE(runUntil([&] { return ADW_IS_ALERT_DIALOG(alert = visibleDialog()); }));
        GtkWidget* row = findRow(alert, "Remove rollback history");
        ASSERT_NE(row, nullptr);
        if (expectShown) {
            ASSERT_TRUE(ADW_IS_COMBO_ROW(row));
            EXPECT_EQ(adw_combo_row_get_selected(ADW_COMBO_ROW(row)), *expectShown);
        } else {
            // No choice at all when the stored length is unknown.
            EXPECT_FALSE(ADW_IS_COMBO_ROW(row));
        }
        // Only a combo row can take a choice, so a test in which the length is unknown has to pass
        // std::nullopt.
        if (choice) adw_combo_row_set_selected(ADW_COMBO_ROW(row), *choice);
        saveCaptureWhenDrawn(GTK_WIDGET(host.gtkWindow()), "prefs-cleanup.png");
        g_signal_emit_by_name(alert, "response", response);
        adw_dialog_force_close(ADW_DIALOG(alert));
    }
    std::vector<Scope> cleaned;
    std::mutex mu;

    void SetUp() override {
        ON_CALL(*ctrl, Clean(_, _)).WillByDefault([this](const Context&, const Scope& scope) {
            std::lock_guard guard(mu);
            cleaned.push_back(scope);
            return Status();
        });
        gtk_window_present(host.gtkWindow());
    }
    bool cleanedAny() {
        std::lock_guard guard(mu);
        return !cleaned.empty();
    }
};

TEST_F(CleanUpTest, ANewLengthIsWrittenToBothBeforeBothAreCleaned) {
    daemons.change("user", [](DaemonSettings& s) { s.Backend.Nix.KeepHistoryDays = 14; });
    // 14 days is shown as what it is, between four weeks and one week.
    cleanUp(2, "clean", 3);
    ASSERT_TRUE(runUntil([&] { return cleanedAny(); }));
    // Entry 2 stands for 28 days. It reaches the system scope too, although only the user's
    // document had a length set beforehand.
    EXPECT_EQ(daemons.doc("user").Backend.Nix.KeepHistoryDays, 28);
    EXPECT_EQ(daemons.doc("system").Backend.Nix.KeepHistoryDays, 28);
    // When both writes succeed, a single call with an empty scope cleans both; there is no call
    // per scope.
    EXPECT_EQ(cleaned, std::vector<Scope>{""});
    EXPECT_EQ(host.toasts.front(), "Cleaning up...");
}

TEST_F(CleanUpTest, OnlyScopesWhoseLengthWasSavedAreCleaned) {
    daemons.writeFailures = {{"system", Error("permission denied")}};
    // With no length stored, entry 5 is preselected. Choosing 4 is a change and so causes the
    // writes, of which the system one fails.
    cleanUp(4, "clean", 5);
    ASSERT_TRUE(runUntil([&] { return toasted("Not cleaned for all users: the history length could not be saved"); }));
    // The user scope is now named explicitly, because the empty scope would also clean the system
    // one with its old length.
    EXPECT_EQ(cleaned, std::vector<Scope>{"user"});
    EXPECT_TRUE(toasted("Could not save setting: permission denied"));
}

TEST_F(CleanUpTest, AFailedReadPreselectsNothingAndWritesNothing) {
    daemons.readFailures = {{"user", Error("get daemon settings: timed out")}};
    EXPECT_CALL(*ctrl, SetDaemonSettings(_, _, _)).Times(0);
    // An unknown length offers no choice, so there is nothing to save, but cleaning still goes
    // ahead for both scopes.
    cleanUp(std::nullopt, "clean");
    ASSERT_TRUE(runUntil([&] { return cleanedAny(); }));
    EXPECT_EQ(cleaned, std::vector<Scope>{""});
}

TEST_F(CleanUpTest, CancelCallsNothing) {
    EXPECT_CALL(*ctrl, SetDaemonSettings(_, _, _)).Times(0);
    EXPECT_CALL(*ctrl, Clean(_, _)).Times(0);
    // The choice moves from entry 5 to 3 first, which shows that picking a length writes nothing
    // until the answer is "clean".
    cleanUp(3, "cancel", 5);
    runUntil([] { return false; }, 200ms);
}

TEST(WriteSettings, ReadsModifiesAndWritesEachScopeInOrder) {
    struct Case {
        const char* what;
        Error readFailure;
        bool unavailable;  // else the failure is told
    };
    // As the bus answers for a name nobody owns.
    const Error noOwner("The name io.marrowdale.Store.System was not provided by any .service files",
                        ErrNameHasNoOwner);
    // Both a missing client and a bus name without an owner count as an absent daemon. The second
    // is wrapped in another error, so it has to be recognised by its cause and not by its text.
    const Case cases[] = {
        {"no client", ErrDaemonUnavailable, true},
        {"not running", Error::wrap("get daemon settings", noOwner), true},
        {"refusing", Error("get daemon settings: locked"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NiceMock<MockFrontendController> ctrl;
        Daemons daemons(ctrl);
        daemons.readFailures = {{"system", c.readFailure}};
        auto writes = ui::writeSettings(ctrl, {"user", "system"}, [](DaemonSettings& s) { s.Updates.Auto = true; });
        // One result per scope, in the order the scopes were passed: index 0 is "user", index 1 is
        // "system".
        ASSERT_EQ(writes.size(), 2u);
        EXPECT_FALSE(writes[0].error);
        // The two outcomes exclude each other: an absent daemon sets the flag and leaves the error
        // empty, while a real failure does the reverse.
        EXPECT_EQ(writes[1].unavailable, c.unavailable);
        EXPECT_EQ(writes[1].error.has_value(), !c.unavailable);
        EXPECT_TRUE(daemons.doc("user").Updates.Auto);
        // The failed read of the system scope stops its write but does not undo or prevent the
        // user's.
        EXPECT_EQ(daemons.written().size(), 1u);
    }
}

}  // namespace
}  // namespace store::testing
