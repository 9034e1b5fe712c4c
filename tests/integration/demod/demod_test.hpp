#pragma once

// The fixture of the reference daemon's tests: private session and system
// buses, a state directory and a log per daemon, method calls made with plain
// GDBus whose replies must match the interfaces' XML, and a record of the
// signals the daemons send.

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/gobject_ptr.hpp"
#include "storeapi/client.hpp"
#include "storeapi/os_client.hpp"
#include "storeapi/records_json.hpp"
#include "support/demod_process.hpp"
#include "support/private_bus.hpp"
#include "support/temp_dir.hpp"

namespace store::testing {

// GETs url from the daemon's image server: the status and the body. No proxy
// for the loopback interface: the default resolver would also read the
// desktop's proxy settings through a session-bus connection that ends the
// process (SIGTERM) when the test's private bus stops.
inline std::pair<guint, std::string> fetchLoopback(const std::string& url) {
    auto session = GObjectPtr<SoupSession>::adopt(soup_session_new_with_options("proxy-resolver", nullptr, nullptr));
    auto message = GObjectPtr<SoupMessage>::adopt(soup_message_new("GET", url.c_str()));
    GBytes* body = soup_session_send_and_read(session.get(), message.get(), nullptr, nullptr);
    std::string bytes;
    if (body != nullptr) {
        gsize size = 0;
        auto data = static_cast<const char*>(g_bytes_get_data(body, &size));
        bytes.assign(data, size);
        g_bytes_unref(body);
    }
    return {soup_message_get_status(message.get()), bytes};
}

struct BusObject {
    std::string role;  // the daemon that serves it, which also names the bus
    std::string service;
    std::string path;
    std::string interface;
};

inline const BusObject SystemStore{"system", "io.marrowdale.Store.System", "/io/marrowdale/Store/System",
                                   "io.marrowdale.Store.System"};
inline const BusObject UserStore{"user", "io.marrowdale.Store.User", "/io/marrowdale/Store/User",
                                 "io.marrowdale.Store.User"};
inline const BusObject SystemOS{"system", "io.marrowdale.Store.System", "/io/marrowdale/Store/System/OS",
                                "io.marrowdale.Store.System.OS"};
inline const BusObject Login{"system", "org.freedesktop.login1", "/org/freedesktop/login1",
                             "org.freedesktop.login1.Manager"};

// The interface of an object as its XML file describes it.
GDBusInterfaceInfo* interfaceInfo(const BusObject& object);

struct Signal {
    std::string interface;
    std::string member;
    std::string signature;  // of the argument tuple, "(sds)"
    std::shared_ptr<GVariant> args;

    // The first argument when it is text: the operation ID of operation signals.
    std::string id() const;
};

class DemodTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void startDaemon(const std::string& role, std::vector<std::string> extraArgs = {});
    // Stops the daemon, which must exit cleanly.
    void stopDaemon(const std::string& role);
    void restartDaemon(const std::string& role, std::vector<std::string> extraArgs = {});
    std::string stateDir(const std::string& role) const { return state_->file(role); }
    // What the daemon wrote to standard error so far.
    std::string log(const std::string& role) const;
    const std::string& imagesURL(const std::string& role) const { return daemons_.at(role).imagesURL(); }
    GDBusConnection* connection(const std::string& role) const;

    // Calls a method with string arguments; the reply must have the types the
    // interface declares. A failed call gives the error reply's message.
    Result<VariantPtr> call(const BusObject& object, const std::string& member, std::vector<std::string> args = {});
    Result<VariantPtr> callWith(const BusObject& object, const std::string& member, GVariant* parameters);
    // The one string a method answers with.
    Result<std::string> text(const BusObject& object, const std::string& member, std::vector<std::string> args = {});
    // The text answer, or "error: " and the error's text, for comparing
    // answers across restarts: the image server's address, which changes with
    // each start, reads "IMAGES/".
    std::string answer(const BusObject& object, const std::string& member, std::vector<std::string> args = {});
    // A JSON answer read as a record (a test failure when it does not read).
    template <class T>
    T decoded(const BusObject& object, const std::string& member, std::vector<std::string> args = {}) {
        auto reply = text(object, member, std::move(args));
        if (!reply) {
            ADD_FAILURE() << member << ": " << reply.error().text();
            return T{};
        }
        auto value = DecodeJSON<T>(*reply);
        if (!value) ADD_FAILURE() << member << " unmarshal: " << value.error().text();
        return value ? std::move(*value) : T{};
    }
    // Starts an operation and waits for its completion signal; gives its ID.
    std::string runOperation(const BusObject& object, const std::string& member, std::vector<std::string> args = {});

    // Records the signals of the object's interface from now on.
    void record(const BusObject& object);
    const std::vector<Signal>& signals() const { return signals_; }
    std::vector<Signal> signalsOf(const std::string& operationID) const;
    // Runs the test's main context until done() holds; false after 10 seconds.
    bool waitFor(const std::function<bool()>& done);
    bool waitForCompletion(const std::string& operationID);

    // The client library's clients on this test's connections.
    std::unique_ptr<Client> client(const BusObject& object) const;
    std::unique_ptr<SystemOSClient> osClient() const;

private:
    static void onSignal(GDBusConnection*, const char*, const char*, const char*, const char* member, GVariant* args,
                         gpointer data);

    GMainContext* context_ = nullptr;
    std::optional<PrivateBus> sessionBus_;
    std::optional<PrivateBus> systemBus_;
    std::map<std::string, GObjectPtr<GDBusConnection>> connections_;
    std::optional<TempDir> state_;
    std::map<std::string, DemodProcess> daemons_;
    std::vector<std::pair<GDBusConnection*, guint>> subscriptions_;
    std::vector<Signal> signals_;
};

}  // namespace store::testing
