#pragma once

// A small HTTP/1.1 server on 127.0.0.1 for tests: each path answers with
// scripted replies, and every request is counted and timed. It runs on a
// thread of its own, so a test may block on a request to it; each connection
// is served on its own thread and closed after one reply.

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/error.hpp"

namespace store::testing {

class HttpServer {
public:
    using Clock = std::chrono::steady_clock;

    struct Reply {
        unsigned status = 200;
        std::string reason = "OK";
        std::string body{};
        // Waited before the status line is sent.
        std::chrono::milliseconds delay{0};
    };

    static Result<std::unique_ptr<HttpServer>> start();
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // "http://127.0.0.1:<port>" followed by path.
    std::string url(const std::string& path) const;

    // Requests for path get the replies in turn, the last one repeated; paths
    // without replies get "404 Not Found".
    void serve(const std::string& path, std::vector<Reply> replies);

    // When each request for path arrived.
    std::vector<Clock::time_point> requests(const std::string& path) const;
    // The most requests that were being answered at one time.
    int mostAtOnce() const;

    struct State;

private:
    HttpServer() = default;

    std::shared_ptr<State> state_;
    int port_ = 0;
};

}  // namespace store::testing
