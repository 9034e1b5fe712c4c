#pragma once

// A stand-in store daemon on a private bus. It owns a well-known name, serves
// objects with the interfaces of data/dbus, records every call and answers
// from a script: canned values, error replies, replies of a type the
// interface does not declare, or late replies. It runs its own main loop on
// its own thread, so tests may block in client calls meanwhile.

#include <gio/gio.h>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/error.hpp"
#include "base/gobject_ptr.hpp"

namespace store::testing {

// What the service sends back to one call. Bodies are taken over, floating
// or not.
class Answer {
public:
    // A reply whose body matches the method's out arguments.
    static Answer reply(GVariant* body);
    static Answer text(const std::string& text) { return reply(g_variant_new("(s)", text.c_str())); }
    static Answer boolean(bool value) { return reply(g_variant_new("(b)", value)); }
    static Answer nothing() { return reply(g_variant_new("()")); }
    // A reply whose body breaks the interface, for the client to refuse.
    static Answer malformed(GVariant* body);
    // An error reply carrying message as its only value.
    static Answer error(const std::string& name, const std::string& message);
    // An error reply with any body (nullptr for none).
    static Answer errorWithBody(const std::string& name, GVariant* body);
    // A text reply holding the call's first argument.
    static Answer echo();

    // The same answer, sent once delay has passed.
    Answer after(std::chrono::milliseconds delay) const;

private:
    friend class ScriptedService;
    enum class Kind { Reply, Malformed, Error, Echo };

    Kind kind_ = Kind::Reply;
    std::shared_ptr<GVariant> body_;
    std::string errorName_;
    std::chrono::milliseconds delay_{0};
};

struct Call {
    std::string path;
    std::string member;
    std::vector<std::string> args;

    bool operator==(const Call&) const = default;
};

class ScriptedService {
public:
    struct Object {
        std::string path;
        std::string interfaceName;  // its XML is data/dbus/<interfaceName>.xml
    };

    static Result<std::unique_ptr<ScriptedService>> start(const std::string& busAddress, const std::string& name,
                                                          std::vector<Object> objects);
    // Releases the name and leaves the bus.
    ~ScriptedService();

    // Later calls of member on the object at path get this answer.
    void answer(const std::string& path, const std::string& member, Answer answer);
    // Forgets the answers and the calls received.
    void reset();
    std::vector<Call> calls() const;
    // The unique bus name each call came from, in the order of calls().
    std::vector<std::string> senders() const;

    // Sends a signal with any arguments, to every listener or to one peer.
    void emit(const std::string& path, const std::string& interfaceName, const std::string& member, GVariant* args,
              const char* destination = nullptr);

private:
    ScriptedService(std::string busAddress, std::string name, std::vector<Object> objects);
    Status serve();
    void leave();
    void handle(GDBusMethodInvocation* invocation);
    void send(GObjectPtr<GDBusMessage> reply, std::chrono::milliseconds delay);

    std::string busAddress_;
    std::string name_;
    std::vector<Object> objects_;
    GMainContext* context_;
    GMainLoop* loop_;
    GObjectPtr<GDBusConnection> conn_;
    std::thread thread_;

    mutable std::mutex mu_;
    std::map<std::pair<std::string, std::string>, Answer> answers_;
    std::vector<Call> calls_;
    std::vector<std::string> senders_;
};

}  // namespace store::testing
