/*
 * Sends one blocking GET and hands back a response that owns the session, the message and the open
 * body stream. Callers check the status themselves, since any answer from the server counts as
 * success here, and then read the body under the same context.
 */
#include "ui/fetch/http_get.hpp"

namespace store::ui {

HttpResponse::~HttpResponse() {
    // The body is null when sending failed, and there is then nothing to close.
    if (body_) g_input_stream_close(body_.get(), nullptr, nullptr);
}

guint HttpResponse::status() const {
    return soup_message_get_status(message_.get());
}

std::string HttpResponse::statusLine() const {
    std::string line = std::to_string(status());
    const char* reason = soup_message_get_reason_phrase(message_.get());
    if (reason != nullptr && *reason != '\0') line += std::string(" ") + reason;
    return line;
}

Error httpError(GError* error, const Context& ctx) {
    // The context is asked first, because a timeout would otherwise surface only as GIO's general
    // cancellation message.
    if (auto ended = ctx.err()) {
        g_clear_error(&error);
        return *ended;
    }
    Error out(error != nullptr ? error->message : "unknown error");
    g_clear_error(&error);
    return out;
}

Result<HttpResponse> httpGet(const std::string& address, const Context& ctx) {
    // libsoup only sends http and https; refuse the rest before it warns.
    GUri* uri = g_uri_parse(address.c_str(), static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS), nullptr);
    const char* scheme = uri != nullptr ? g_uri_get_scheme(uri) : nullptr;
    bool web =
        scheme != nullptr && (g_ascii_strcasecmp(scheme, "http") == 0 || g_ascii_strcasecmp(scheme, "https") == 0);
    // An address that does not parse leaves the scheme null, so web is false and the host is not
    // looked up on a null URI.
    if (!web || g_uri_get_host(uri) == nullptr || *g_uri_get_host(uri) == '\0') {
        if (uri != nullptr) g_uri_unref(uri);
        return fail("unsupported address " + address);
    }
    HttpResponse response;
    response.session_ = GObjectPtr<SoupSession>::adopt(soup_session_new());
    response.message_ = GObjectPtr<SoupMessage>::adopt(soup_message_new_from_uri(SOUP_METHOD_GET, uri));
    g_uri_unref(uri);

    GError* error = nullptr;
    response.body_ = GObjectPtr<GInputStream>::adopt(
        soup_session_send(response.session_.get(), response.message_.get(), ctx.cancellable(), &error));
    if (!response.body_) return std::unexpected(httpError(error, ctx));
    return response;
}

}  // namespace store::ui
