#pragma once

// One blocking HTTP GET for a background thread. Each request has a session
// of its own, made and used on the calling thread, which is how libsoup
// allows blocking calls off the main thread.

#include <libsoup/soup.h>

#include <string>

#include "base/context.hpp"
#include "base/error.hpp"
#include "base/gobject_ptr.hpp"

namespace store::ui {

class HttpResponse {
public:
    HttpResponse(HttpResponse&&) noexcept = default;
    HttpResponse& operator=(HttpResponse&&) = delete;
    HttpResponse(const HttpResponse&) = delete;
    HttpResponse& operator=(const HttpResponse&) = delete;
    // Closes the body, read or not.
    ~HttpResponse();

    guint status() const;
    // The status code and the server's reason phrase: "404 Not Found".
    std::string statusLine() const;
    GInputStream* body() const { return body_.get(); }

private:
    friend Result<HttpResponse> httpGet(const std::string& address, const Context& ctx);
    HttpResponse() = default;

    GObjectPtr<SoupSession> session_;
    GObjectPtr<SoupMessage> message_;
    GObjectPtr<GInputStream> body_;
};

// Sends a GET of an http or https address with no headers of our own. The
// context bounds the whole exchange: pass its cancellable to the body reads.
Result<HttpResponse> httpGet(const std::string& address, const Context& ctx);

// The error of a failed read or request: the context's own error when it
// ended the wait, else GIO's message. Frees the GError.
Error httpError(GError* error, const Context& ctx);

}  // namespace store::ui
