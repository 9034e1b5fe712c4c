/*
 * Serves scripted replies over loopback. One thread runs the main loop that accepts connections,
 * and the service's pool threads each read a request, record it, pick its reply by how often the
 * path has been asked for, wait out the delay and write the answer. The test's thread sets scripts
 * and reads counts meanwhile, so both sides meet in State under its mutex. Shutting down wakes
 * delayed replies first, then ends the loop from inside and joins its thread.
 */
#include "support/http_server.hpp"

#include <gio/gio.h>

#include <algorithm>
#include <condition_variable>
#include <format>
#include <mutex>
#include <thread>

#include "base/signal.hpp"

namespace store::testing {

// The mutex guards the fields from stopping to mostAtOnce. The GLib objects and the thread are set
// up in start() and taken down in the destructor, and request threads leave them alone.
struct HttpServer::State {
    mutable std::mutex mutex;
    std::condition_variable stopped;
    bool stopping = false;
    std::map<std::string, std::vector<Reply>> replies;
    std::map<std::string, std::vector<Clock::time_point>> requests;
    int answering = 0;
    int mostAtOnce = 0;

    GMainContext* context = nullptr;
    GMainLoop* loop = nullptr;
    GSocketService* service = nullptr;
    std::thread thread;

    // Records the request and picks its reply.
    Reply take(const std::string& path) {
        std::lock_guard lock(mutex);
        // A request is recorded even when its path has no replies, so tests can count the ones
        // that got 404.
        auto& seen = requests[path];
        seen.push_back(Clock::now());
        auto found = replies.find(path);
        if (found == replies.end() || found->second.empty()) return Reply{404, "Not Found", "not found\n"};
        // The count includes this request. With two replies, request 1 gives index 0, request 2
        // index 1, and request 3 gives min(3, 2) - 1 = 1, the last one again.
        return found->second[std::min(seen.size(), found->second.size()) - 1];
    }

    // Sleeps, unless the server stops first.
    bool waitFor(std::chrono::milliseconds delay) {
        std::unique_lock lock(mutex);
        // The predicate is checked before sleeping too, so a stop that came earlier ends the wait
        // at once. True means the full delay passed.
        return !stopped.wait_for(lock, delay, [this] { return stopping; });
    }
};

namespace {

// The path of the request line "GET /path HTTP/1.1"; reads the headers too.
std::string readRequest(GSocketConnection* connection) {
    GDataInputStream* in = g_data_input_stream_new(g_io_stream_get_input_stream(G_IO_STREAM(connection)));
    // Otherwise dropping the reader would close the connection's input stream along with it.
    g_filter_input_stream_set_close_base_stream(G_FILTER_INPUT_STREAM(in), FALSE);
    std::string path;
    for (bool first = true;; first = false) {
        gchar* line = g_data_input_stream_read_line(in, nullptr, nullptr, nullptr);
        if (line == nullptr) break;
        std::string text = line;
        g_free(line);
        // The reader splits at the line feed by default and leaves the carriage return, without
        // which the blank line ending the headers would not look empty.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (text.empty()) break;
        if (first) {
            auto start = text.find(' ');
            auto end = text.find(' ', start + 1);
            // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so this takes 2 characters from
            // position 4, "/a". With no second space the rest of the line is taken.
            if (start != std::string::npos) path = text.substr(start + 1, end - start - 1);
        }
    }
    g_object_unref(in);
    return path;
}

// Counts the requests being answered while it lives.
class Answering {
public:
    // The lock is let go when the constructor ends; the mutex is not recursive, and take() locks
    // it again while this object lives.
    explicit Answering(HttpServer::State& state) : state_(state) {
        std::lock_guard lock(state_.mutex);
        state_.mostAtOnce = std::max(state_.mostAtOnce, ++state_.answering);
    }
    ~Answering() {
        std::lock_guard lock(state_.mutex);
        --state_.answering;
    }

private:
    HttpServer::State& state_;
};

void answer(HttpServer::State& state, GSocketConnection* connection) {
    std::string path = readRequest(connection);
    if (path.empty()) return;
    // Counted before the delay, so scripted delays can make requests overlap and show up in
    // mostAtOnce().
    Answering counted(state);
    HttpServer::Reply reply = state.take(path);
    // When the server stops during the delay, the client gets no reply at all.
    if (reply.delay.count() > 0 && !state.waitFor(reply.delay)) return;
    std::string head = std::format("HTTP/1.1 {} {}\r\nContent-Length: {}\r\nConnection: close\r\n\r\n", reply.status,
                                   reply.reason, reply.body.size());
    GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(connection));
    // A client that gave up makes these fail; nothing to do about it.
    if (g_output_stream_write_all(out, head.data(), head.size(), nullptr, nullptr, nullptr)) {
        g_output_stream_write_all(out, reply.body.data(), reply.body.size(), nullptr, nullptr, nullptr);
    }
    g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
}

}  // namespace

Result<std::unique_ptr<HttpServer>> HttpServer::start() {
    std::unique_ptr<HttpServer> server(new HttpServer());
    auto state = std::make_shared<State>();
    // Set before anything can fail, because the destructor also runs on the failure path below and
    // uses state_.
    server->state_ = state;

    // The service accepts on the main context that is the thread default when
    // it is made, which the server's own thread then runs.
    state->context = g_main_context_new();
    state->loop = g_main_loop_new(state->context, FALSE);
    g_main_context_push_thread_default(state->context);
    // At most 32 connections are handled at once, which also bounds mostAtOnce().
    state->service = g_threaded_socket_service_new(32);
    GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
    // Port 0 lets the system choose a free one, read back from the bound address, so servers in
    // parallel tests do not collide.
    GSocketAddress* wanted = g_inet_socket_address_new(loopback, 0);
    GSocketAddress* bound = nullptr;
    GError* error = nullptr;
    bool listening = g_socket_listener_add_address(G_SOCKET_LISTENER(state->service), wanted, G_SOCKET_TYPE_STREAM,
                                                   G_SOCKET_PROTOCOL_TCP, nullptr, &bound, &error);
    g_object_unref(wanted);
    g_object_unref(loopback);
    if (listening) {
        server->port_ = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
        g_object_unref(bound);
        connectSignal(state->service, "run",
                      [weak = std::weak_ptr<State>(state)](GThreadedSocketService*, GSocketConnection* connection,
                                                           GObject*) -> gboolean {
                          // Runs on a pool thread. The strong reference keeps State, with its
                          // mutex, alive until the answer ends, even if the server goes meanwhile;
                          // the handler itself holds only a weak one, so it does not prolong
                          // State's life.
                          if (auto alive = weak.lock()) answer(*alive, connection);
                          return TRUE;
                      });
        g_socket_service_start(state->service);
    }
    g_main_context_pop_thread_default(state->context);
    if (!listening) {
        Error out(std::string("test http server: ") + error->message);
        g_error_free(error);
        return std::unexpected(out);
    }
    // A plain pointer is enough here, as the destructor joins this thread before it gives up its
    // reference to State.
    state->thread = std::thread([state = state.get()] {
        g_main_context_push_thread_default(state->context);
        g_main_loop_run(state->loop);
        g_main_context_pop_thread_default(state->context);
    });
    return server;
}

HttpServer::~HttpServer() {
    {
        // Changing the flag under the lock keeps a waiter from missing it between testing the flag
        // and going to sleep.
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->stopped.notify_all();
    g_socket_service_stop(state_->service);
    g_socket_listener_close(G_SOCKET_LISTENER(state_->service));
    // Quit from inside the loop: a quit before the thread enters it would be lost.
    GSource* quit = g_idle_source_new();
    g_source_set_callback(
        quit,
        [](gpointer loop) -> gboolean {
            g_main_loop_quit(static_cast<GMainLoop*>(loop));
            return G_SOURCE_REMOVE;
        },
        state_->loop, nullptr);
    g_source_attach(quit, state_->context);
    g_source_unref(quit);
    // Not joinable when listening failed, as the thread was then not started. Joining comes before
    // the unrefs because the thread uses the loop and context.
    if (state_->thread.joinable()) state_->thread.join();
    g_object_unref(state_->service);
    g_main_loop_unref(state_->loop);
    g_main_context_unref(state_->context);
}

std::string HttpServer::url(const std::string& path) const {
    // The path follows the port digits directly, so it must begin with a slash.
    return std::format("http://127.0.0.1:{}{}", port_, path);
}

void HttpServer::serve(const std::string& path, std::vector<Reply> replies) {
    std::lock_guard lock(state_->mutex);
    // Replaces the script but keeps the request count: after one request, serving two new replies
    // makes the next request get the second.
    state_->replies[path] = std::move(replies);
}

std::vector<HttpServer::Clock::time_point> HttpServer::requests(const std::string& path) const {
    std::lock_guard lock(state_->mutex);
    auto found = state_->requests.find(path);
    // A copy, so the test can look through it while more requests arrive. A path not asked for
    // gives an empty list.
    return found == state_->requests.end() ? std::vector<Clock::time_point>{} : found->second;
}

int HttpServer::mostAtOnce() const {
    std::lock_guard lock(state_->mutex);
    return state_->mostAtOnce;
}

}  // namespace store::testing
