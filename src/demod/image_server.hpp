#pragma once

// Serves the catalogue's pictures (icons/*.png and screenshots/*.png of the
// images directory) over HTTP on 127.0.0.1, on a port the system picks, so
// that the store downloads them as it would from a real catalogue. An address
// with "?delay=MILLISECONDS" is answered that much later, as a slow server
// would. Pictures of generated apps are drawn when asked for.

#include <libsoup/soup.h>

#include <list>
#include <memory>
#include <string>

#include "base/error.hpp"
#include "base/gobject_ptr.hpp"
#include "base/log.hpp"

namespace store::demod {

class ImageServer {
public:
    static Result<std::unique_ptr<ImageServer>> start(std::string directory, std::shared_ptr<Logger> logger);
    ImageServer(const ImageServer&) = delete;
    ImageServer& operator=(const ImageServer&) = delete;
    ~ImageServer();

    // "http://127.0.0.1:PORT/"
    const std::string& baseURL() const { return baseURL_; }

private:
    ImageServer(std::string directory, std::shared_ptr<Logger> logger);
    static void onRequest(SoupServer* server, SoupServerMessage* message, const char* path, GHashTable* query,
                          gpointer data);
    void serve(SoupServerMessage* message, const char* path) const;

    // A request held back until its delay has passed or its client has gone.
    struct Late {
        ImageServer* server;
        GObjectPtr<SoupServerMessage> message;
        std::string path;
        guint timeout = 0;
        gulong finished = 0;
    };
    void serveLate(SoupServerMessage* message, const char* path, guint delayMs);
    static gboolean onLateDue(gpointer data);
    static void onLateFinished(SoupServerMessage* message, gpointer data);
    void forget(Late* late);

    std::string directory_;
    std::shared_ptr<Logger> logger_;
    GObjectPtr<SoupServer> server_;
    std::string baseURL_;
    std::list<Late> late_;
};

}  // namespace store::demod
