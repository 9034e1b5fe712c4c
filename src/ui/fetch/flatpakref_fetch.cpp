/*
 * Reads the text of a flatpakref either over HTTP or from disk, chosen by the prefix of the
 * source, and formats an address's host for display or comparison. The size limit applies to both
 * ways of reading, but a download is cut at it while a file is refused.
 */
#include "ui/fetch/flatpakref_fetch.hpp"

#include <glib.h>

#include <filesystem>
#include <format>
#include <fstream>

#include "ui/fetch/http_get.hpp"

namespace store::ui {

namespace {

Result<std::string> download(const std::string& address, std::chrono::milliseconds limit) {
    // One context covers the request and the body, so a slow server cannot use the limit twice.
    auto ctx = Context::background().withTimeout(limit);
    auto response = httpGet(address, ctx);
    if (!response) return std::unexpected(response.error());
    if (response->status() != 200) return fail("server returned " + response->statusLine());

    // The buffer has the full allowed size, and the read ends when it is full or the body ends;
    // the resize then drops the unused zero bytes.
    std::string text(FlatpakrefMaxBytes, '\0');
    gsize got = 0;
    GError* error = nullptr;
    if (!g_input_stream_read_all(response->body(), text.data(), text.size(), &got, ctx.cancellable(), &error)) {
        return std::unexpected(httpError(error, ctx));
    }
    text.resize(got);
    return text;
}

// Only a regular file of at most the size a download may have: a device or a
// pipe named on the command line would otherwise be read for ever.
Result<std::string> readFile(const std::string& path) {
    std::error_code error;
    auto status = std::filesystem::status(path, error);
    if (error) return fail(path + ": " + error.message());
    if (!std::filesystem::is_regular_file(status)) return fail(path + " is not a regular file");
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(path + " cannot be read");
    // The extra byte tells a full file from an oversized one: 1048576 bytes pass, while a larger
    // file yields 1048577 and is refused.
    std::string text(FlatpakrefMaxBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > FlatpakrefMaxBytes) return fail(path + " is larger than 1 MiB");
    return text;
}

}  // namespace

Result<std::string> fetchFlatpakref(const std::string& source, std::chrono::milliseconds limit) {
    if (source.starts_with("http://") || source.starts_with("https://")) return download(source, limit);
    return readFile(source);
}

std::string urlHost(const std::string& address) {
    GUri* uri = g_uri_parse(address.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (uri == nullptr) return "";
    std::string host = g_uri_get_host(uri) ? g_uri_get_host(uri) : "";
    // An IPv6 literal keeps the brackets it is written with.
    if (host.find(':') != std::string::npos) host = "[" + host + "]";
    // GLib reports -1 when the address names no port; host h with port 8080 becomes h:8080.
    if (!host.empty() && g_uri_get_port(uri) != -1) host += std::format(":{}", g_uri_get_port(uri));
    g_uri_unref(uri);
    return host;
}

}  // namespace store::ui
