// The operating-system image object and the login manager stand-in on the bus
// standing in for the system bus.

#include <nlohmann/json.hpp>

#include "demod_test.hpp"
#include "storeapi/login_manager.hpp"
#include "storeapi/os_channel.hpp"

namespace store::testing {
namespace {

class OSTest : public DemodTest {
protected:
    OSStatus status() { return decodedStatus("Status"); }
    // Status and CheckUpgrade both answer with an OSStatus as JSON, so one decoder serves both. A
    // failure is recorded without ending the test, and a default status is returned, because fatal
    // assertions cannot be used in a function that returns a value.
    OSStatus decodedStatus(const std::string& member) {
        auto reply = text(SystemOS, member);
        if (!reply) {
            ADD_FAILURE() << reply.error().text();
            return {};
        }
        auto decoded = DecodeJSON<OSStatus>(*reply);
        EXPECT_TRUE(decoded) << decoded.error().text();
        return decoded ? *decoded : OSStatus{};
    }
    // What the login manager stand-in recorded; not an array when it recorded nothing.
    nlohmann::json rebootRequests() {
        gchar* text = nullptr;
        // A file that is absent or unreadable gives a null value, so callers check is_array()
        // before they index.
        if (!g_file_get_contents((stateDir("system") + "/reboot-requests.json").c_str(), &text, nullptr, nullptr)) {
            return nullptr;
        }
        // The false turns exceptions off: broken JSON yields a discarded value, which is not an
        // array either.
        auto requests = nlohmann::json::parse(text, nullptr, false);
        g_free(text);
        return requests;
    }
};

TEST_F(OSTest, CheckingFindsTheNewerImageAndUpgradingStagesIt) {
    startDaemon("system");
    OSStatus before = status();
    ASSERT_TRUE(before.Booted && before.Rollback);
    EXPECT_FALSE(before.Staged);
    // A newer image is not reported until CheckUpgrade has looked for it.
    EXPECT_FALSE(before.UpdateAvailable);

    OSStatus checked = decodedStatus("CheckUpgrade");
    EXPECT_TRUE(checked.UpdateAvailable);
    EXPECT_EQ(checked.AvailableVersion, "42.20261214.0");

    record(SystemOS);
    // The store object is recorded as well, so that a signal sent under its interface would be
    // caught by the loop below.
    record(SystemStore);
    std::string id = runOperation(SystemOS, "Upgrade");
    auto sent = signalsOf(id);
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent.front().member, "OperationProgress");
    EXPECT_EQ(sent.back().member, "OperationCompleted");
    // The OS object's signals carry its own interface, never the store's.
    for (const auto& signal : sent) EXPECT_EQ(signal.interface, SystemOS.interface) << signal.member;

    OSStatus after = status();
    ASSERT_TRUE(after.Staged);
    EXPECT_EQ(after.Staged->Version, "42.20261214.0");
    EXPECT_EQ(ChannelFromRef(after.Staged->Image), "stable");
    // Upgrading only stages the image; the booted deployment stays the same until a boot.
    EXPECT_EQ(after.Booted, before.Booted);
    EXPECT_FALSE(after.UpdateAvailable);
    // A staged image counts as up to date, so another check finds nothing and a second upgrade is
    // refused with an error reply.
    EXPECT_FALSE(decodedStatus("CheckUpgrade").UpdateAvailable);
    auto again = call(SystemOS, "Upgrade");
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().text(), "the system is up to date");
}

TEST_F(OSTest, RollbackAndChannelSwitchStageTheNextDeployment) {
    startDaemon("system");
    OSStatus before = status();
    record(SystemOS);

    runOperation(SystemOS, "Rollback");
    OSStatus rolled = status();
    ASSERT_TRUE(rolled.Staged && rolled.Rollback);
    // The two versions trade places: if A is booted and B is the way back, B becomes staged and A
    // becomes the rollback. The booted entry itself is untouched.
    EXPECT_EQ(rolled.Staged->Version, before.Rollback->Version);
    EXPECT_EQ(rolled.Rollback->Version, before.Booted->Version);
    EXPECT_FALSE(rolled.Rollback->Booted);
    EXPECT_EQ(rolled.Booted, before.Booted);

    // Switching replaces what Rollback staged; there is one staged deployment at a time.
    runOperation(SystemOS, "SwitchChannel", {"beta"});
    OSStatus switched = status();
    ASSERT_TRUE(switched.Staged);
    EXPECT_EQ(ChannelFromRef(switched.Staged->Image), "beta");
    EXPECT_EQ(switched.Staged->Version, "43.20261210.1");
    // The channel followed is that of the staged image: beta is refused here although it has not
    // been booted yet.
    auto same = call(SystemOS, "SwitchChannel", {"beta"});
    ASSERT_FALSE(same);
    EXPECT_EQ(same.error().text(), "already following beta");
}

TEST_F(OSTest, ARestartKeepsTheDeploymentsAndBootStagedBootsTheStagedOne) {
    startDaemon("system");
    OSStatus before = status();
    record(SystemOS);
    runOperation(SystemOS, "Upgrade");
    OSStatus staged = status();
    ASSERT_TRUE(staged.Staged);

    // Restarting the daemon is not a boot, so the staged image must still be staged and the whole
    // status equal.
    restartDaemon("system");
    EXPECT_EQ(status(), staged);

    // This option makes the start act as a boot: staged becomes booted, and booted becomes the
    // rollback.
    restartDaemon("system", {"--boot-staged"});
    OSStatus booted = status();
    ASSERT_TRUE(booted.Booted && booted.Rollback);
    EXPECT_FALSE(booted.Staged);
    EXPECT_EQ(booted.Booted->Version, staged.Staged->Version);
    EXPECT_TRUE(booted.Booted->Booted);
    // The image booted before is the way back now.
    OSDeployment previous = *before.Booted;
    // The comparison covers the flag too, and a deployment that is now the rollback no longer has
    // it set.
    previous.Booted = false;
    EXPECT_EQ(*booted.Rollback, previous);

    // Nothing staged: booting again changes nothing.
    restartDaemon("system", {"--boot-staged"});
    EXPECT_EQ(status(), booted);
}

TEST_F(OSTest, AFailingOperationStartsThenEndsFailedAndChangesNothing) {
    // The option takes the method's name, a colon and the message the failed completion must
    // carry.
    startDaemon("system", {"--fail-operation=Rollback:the boot loader is locked"});
    OSStatus before = status();
    record(SystemOS);
    // The operation is still accepted and gets an ID; it fails only in its completion.
    std::string id = runOperation(SystemOS, "Rollback");
    auto sent = signalsOf(id);
    ASSERT_FALSE(sent.empty());
    ASSERT_EQ(sent.back().member, "OperationCompleted");
    gboolean success = TRUE;
    const char* message = nullptr;
    g_variant_get(sent.back().args.get(), "(&sb&s)", nullptr, &success, &message);
    EXPECT_FALSE(success);
    EXPECT_STREQ(message, "the boot loader is locked");
    EXPECT_EQ(status(), before);
    // The failure is only for that operation, and the object is free again.
    runOperation(SystemOS, "SwitchChannel", {"beta"});
    EXPECT_TRUE(status().Staged);
}

TEST_F(OSTest, TheLoginManagerStandInRecordsRebootsAndStaysUp) {
    startDaemon("system");
    // The single boolean says whether the reboot may ask the user. Both values are sent so that
    // the record must keep them apart and in call order.
    ASSERT_TRUE(callWith(Login, "Reboot", g_variant_new("(b)", TRUE)));
    ASSERT_TRUE(callWith(Login, "Reboot", g_variant_new("(b)", FALSE)));

    auto requests = rebootRequests();
    ASSERT_TRUE(requests.is_array());
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0]["interactive"], true);
    EXPECT_EQ(requests[1]["interactive"], false);
    EXPECT_TRUE(requests[0]["requested_at"].is_string());
    // Still there: nothing rebooted.
    EXPECT_TRUE(call(SystemOS, "Status"));
}

TEST_F(OSTest, TheLoginManagerClientAsksForAnInteractiveRebootAndTellsARefusal) {
    startDaemon("system");
    // The connection belongs to the fixture, so the client gets a reference of its own.
    LoginManagerClient login(GObjectPtr<GDBusConnection>::ref(connection("system")));
    auto asked = login.Reboot(Context::background());
    ASSERT_TRUE(asked) << asked.error().text();
    auto requests = rebootRequests();
    ASSERT_TRUE(requests.is_array());
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["interactive"], true);

    // The login client is kept across the restart: it works on the bus connection, which outlives
    // the daemon process.
    restartDaemon("system", {"--fail=Reboot:not authorised"});
    auto refused = login.Reboot(Context::background());
    ASSERT_FALSE(refused);
    // The text must match exactly, so the client has to pass on the bare message without a D-Bus
    // error name in front.
    EXPECT_EQ(refused.error().text(), "not authorised");
}

TEST_F(OSTest, TheUserDaemonHasNoOSObjectOrLoginManager) {
    startDaemon("user");
    // Combines the user daemon's service name with the system object's path and interface, so the
    // call reaches a running daemon that lacks the object.
    BusObject userOS{"user", UserStore.service, SystemOS.path, SystemOS.interface};
    EXPECT_FALSE(call(userOS, "Status"));
    // Asks the bus itself whether the name is owned. Calling the name directly would not tell a
    // missing owner from another error.
    auto owner = g_dbus_connection_call_sync(connection("user"), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                             "org.freedesktop.DBus", "NameHasOwner",
                                             g_variant_new("(s)", "org.freedesktop.login1"), G_VARIANT_TYPE("(b)"),
                                             G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    // Starts as TRUE so that only a real answer can make the check pass.
    gboolean owned = TRUE;
    g_variant_get(owner, "(b)", &owned);
    g_variant_unref(owner);
    EXPECT_FALSE(owned);
}

}  // namespace
}  // namespace store::testing
