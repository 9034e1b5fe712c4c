/*
 * Answers HTTP requests for pictures from the images directory, and draws those of generated apps
 * when no file can be read. libsoup calls onRequest, which either serves at once or parks the
 * request in late_ until its timer fires. A parked request leaves the list through forget, whether
 * it was answered, its client left or the server is being destroyed. The callbacks hold raw
 * pointers to the server and to list entries, so both must outlive their registrations.
 */
#include "demod/image_server.hpp"

#include <format>
#include <string_view>

#include "demod/files.hpp"
#include "demod/generated_pictures.hpp"
#include "demod/image_names.hpp"

namespace store::demod {
namespace {

// Only "/icons/NAME.png" and "/screenshots/NAME.png" with a plain name are
// served, so no request reaches outside the images directory.
bool servable(std::string_view path) {
    for (std::string_view folder : {"/icons/", "/screenshots/"}) {
        if (!path.starts_with(folder) || !path.ends_with(".png")) continue;
        // The folder ends in a slash and ".png" has none, so the two cannot overlap and the length
        // cannot go below zero.
        std::string_view name = path.substr(folder.size(), path.size() - folder.size() - 4);
        return isImageKey(name);
    }
    return false;
}

}  // namespace

Result<std::unique_ptr<ImageServer>> ImageServer::start(std::string directory, std::shared_ptr<Logger> logger) {
    std::unique_ptr<ImageServer> server(new ImageServer(std::move(directory), std::move(logger)));
    server->server_ =
        GObjectPtr<SoupServer>::adopt(soup_server_new("server-header", "marrowdale-store-demod", nullptr));
    // A null path registers the handler for all paths. It gets the raw pointer, which stays valid
    // when the unique_ptr is moved to the caller.
    soup_server_add_handler(server->server_.get(), nullptr, onRequest, server.get(), nullptr);
    GError* error = nullptr;
    // Port 0 lets the system choose a free one, which is read back below.
    if (!soup_server_listen_local(server->server_.get(), 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
        Error failure(std::format("image server: {}", error->message));
        g_error_free(error);
        return std::unexpected(failure);
    }
    GSList* uris = soup_server_get_uris(server->server_.get());
    int port = uris != nullptr ? g_uri_get_port(static_cast<GUri*>(uris->data)) : -1;
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    if (port <= 0) return fail("image server: no port to listen on");
    server->baseURL_ = std::format("http://127.0.0.1:{}/", port);
    return server;
}

ImageServer::ImageServer(std::string directory, std::shared_ptr<Logger> logger)
    : directory_(std::move(directory)), logger_(std::move(logger)) {}

// Parked requests go first, so that no timer or signal handler is left pointing at a destroyed
// entry.
ImageServer::~ImageServer() {
    while (!late_.empty()) forget(&late_.front());
    if (server_) soup_server_disconnect(server_.get());
}

void ImageServer::onRequest(SoupServer*, SoupServerMessage* message, const char* path, GHashTable* query,
                            gpointer data) {
    auto& self = *static_cast<ImageServer*>(data);
    const char* delay = query != nullptr ? static_cast<const char*>(g_hash_table_lookup(query, "delay")) : nullptr;
    guint64 delayMs = 0;
    // Accepts 1 to 60000 in decimal. Other values, such as 0 or "abc", are ignored and the request
    // is answered at once.
    if (delay != nullptr && g_ascii_string_to_unsigned(delay, 10, 1, 60000, &delayMs, nullptr)) {
        return self.serveLate(message, path, static_cast<guint>(delayMs));
    }
    self.serve(message, path);
}

void ImageServer::serveLate(SoupServerMessage* message, const char* path, guint delayMs) {
    // Without the pause libsoup would send the response as soon as the handler returns.
    soup_server_message_pause(message);
    Late& late =
        late_.emplace_back(Late{.server = this, .message = GObjectPtr<SoupServerMessage>::ref(message), .path = path});
    // The callbacks keep the entry's address, which a std::list leaves unchanged while other
    // entries come and go.
    late.timeout = g_timeout_add(delayMs, onLateDue, &late);
    late.finished = g_signal_connect(message, "finished", G_CALLBACK(onLateFinished), &late);
}

gboolean ImageServer::onLateDue(gpointer data) {
    auto* late = static_cast<Late*>(data);
    // Returning G_SOURCE_REMOVE ends this timer, so forget must not remove it as well.
    late->timeout = 0;
    // Keeps the message alive past forget, which destroys the entry and the reference it holds.
    GObjectPtr<SoupServerMessage> message = late->message;
    late->server->serve(message.get(), late->path.c_str());
    late->server->forget(late);
    soup_server_message_unpause(message.get());
    return G_SOURCE_REMOVE;
}

// The client went away while its answer was held back.
void ImageServer::onLateFinished(SoupServerMessage*, gpointer data) {
    auto* late = static_cast<Late*>(data);
    late->server->forget(late);
}

void ImageServer::forget(Late* late) {
    // The timer and the handler are released while the entry still exists; after remove_if, late
    // points to nothing.
    if (late->timeout != 0) g_source_remove(late->timeout);
    g_signal_handler_disconnect(late->message.get(), late->finished);
    late_.remove_if([late](const Late& each) { return &each == late; });
}

void ImageServer::serve(SoupServerMessage* message, const char* path) const {
    std::string_view method = soup_server_message_get_method(message);
    if (method != SOUP_METHOD_GET && method != SOUP_METHOD_HEAD) {
        soup_server_message_set_status(message, SOUP_STATUS_METHOD_NOT_ALLOWED, nullptr);
        return;
    }
    // A file on disk wins over a drawn picture. The path brings its own leading slash.
    auto image = servable(path) ? readTextFile(directory_ + path) : fail("not an image of the catalogue");
    if (!image) {
        if (auto drawn = drawGeneratedPicture(path)) image = std::move(*drawn);
    }
    if (!image) {
        logger_->debug("image not served", {{"path", path}, {"error", image.error()}});
        soup_server_message_set_status(message, SOUP_STATUS_NOT_FOUND, nullptr);
        return;
    }
    soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
    // Copies the bytes, because image is destroyed when this method returns, before the response
    // is sent.
    soup_server_message_set_response(message, "image/png", SOUP_MEMORY_COPY, image->data(), image->size());
}

}  // namespace store::demod
