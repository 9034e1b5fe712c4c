/*
 * Turns an address or a local path into the text of a flatpakref, and picks the host out of an
 * address for display. fetchFlatpakref chooses by prefix between a blocking HTTP GET in download
 * and a plain file read. Failures return as a Result that carries the library's message, copied
 * out before its GError is freed.
 */
#include "ui/flatpakref_fetch.hpp"

#include <libsoup/soup.h>

#include "base/context.hpp"
#include "base/gobject_ptr.hpp"

namespace store::ui {

namespace {

constexpr gsize maxBytes = 1024 * 1024;

Result<std::string> download(const std::string& address) {
    auto session = GObjectPtr<SoupSession>::adopt(soup_session_new());
    soup_session_set_timeout(session.get(), 30);
    SoupMessage* raw = soup_message_new("GET", address.c_str());
    if (raw == nullptr) return fail("invalid address " + address);
    auto message = GObjectPtr<SoupMessage>::adopt(raw);
    // The send and the read below share this one context, so together they have a single 30-second
    // budget; the session timeout above concerns a stalled connection.
    auto ctx = Context::background().withTimeout(std::chrono::seconds(30));
    GError* error = nullptr;
    auto body =
        GObjectPtr<GInputStream>::adopt(soup_session_send(session.get(), message.get(), ctx.cancellable(), &error));
    if (!body) {
        Error failed(error->message);
        g_error_free(error);
        return std::unexpected(failed);
    }
    guint status = soup_message_get_status(message.get());
    // A send also succeeds when the server answers with an error such as 404, so without this
    // check the error page's body would be returned as the flatpakref text.
    if (status != SOUP_STATUS_OK) {
        g_input_stream_close(body.get(), nullptr, nullptr);
        const char* reason = soup_message_get_reason_phrase(message.get());
        return fail("server returned " + std::to_string(status) + " " + (reason ? reason : ""));
    }
    std::string text(maxBytes, '\0');
    gsize read = 0;
    bool ok = g_input_stream_read_all(body.get(), text.data(), maxBytes, &read, ctx.cancellable(), &error);
    g_input_stream_close(body.get(), nullptr, nullptr);
    if (!ok) {
        Error failed(error->message);
        g_error_free(error);
        return std::unexpected(failed);
    }
    // The buffer starts at the full 1 MiB; cutting it to the bytes read drops the unused zeros at
    // the end.
    text.resize(read);
    return text;
}

}  // namespace

Result<std::string> fetchFlatpakref(const std::string& source) {
    if (source.starts_with("http://") || source.starts_with("https://")) return download(source);
    gchar* contents = nullptr;
    gsize length = 0;
    GError* error = nullptr;
    if (!g_file_get_contents(source.c_str(), &contents, &length, &error)) {
        Error failed(error->message);
        g_error_free(error);
        return std::unexpected(failed);
    }
    std::string text(contents, length);
    g_free(contents);
    return text;
}

std::string urlHost(const std::string& address) {
    if (address.empty()) return "";
    GUri* uri = g_uri_parse(address.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (uri == nullptr) return "";
    const char* host = g_uri_get_host(uri);
    // The host string belongs to uri, so it is copied before the unref.
    std::string out = host ? host : "";
    g_uri_unref(uri);
    return out;
}

}  // namespace store::ui
