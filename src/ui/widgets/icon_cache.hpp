#pragma once

// Icons and screenshots arrive as web addresses, "file://" addresses or icon
// names. The cache shows each in a GtkImage or GtkPicture: at once when it can,
// else after a fallback, once the image has been downloaded into the user's
// cache directory on a background thread. The main thread never waits on the
// network and never decodes: images on disk are decoded on a background
// thread too, and a widget is filled on the main loop only while it lives.
// Every method runs on the GTK main thread, and so do callbacks.
//
// Downloads share one bounded queue: at most MostDownloadsAtOnce run at a
// time, and requests for one address share one download. Each widget shows
// its latest request: an answer for something it showed before is dropped.

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>

#include "ui/fetch/icon_address.hpp"
#include "ui/fetch/icon_downloader.hpp"

namespace store::ui {

inline constexpr int MostDownloadsAtOnce = 4;

// What the cache shares with its background downloads (icon_cache.cpp).
struct IconCacheState;

class IconCache {
public:
    // The cache in iconCacheDir().
    IconCache();
    explicit IconCache(std::string dir, IconFetchLimits limits = {});

    // An empty source shows the fallback icon name; a source without "://" is
    // an icon name; an image file shows the fallback until it has been
    // decoded (and downloaded first, when it is remote and not yet cached),
    // and keeps it when it cannot be had.
    void Apply(GtkImage* image, const std::string& source, const std::string& fallbackIcon);

    // Fills a picture (may be null) and tells onDone (may be empty) whether it
    // got an image: at once when there is nothing to show, else once the
    // image has been decoded. Requests for one address are answered in the
    // order they were made. A source that cannot be had or is no image is
    // replaced by the fallback source, when there is a different one. A
    // picture waiting for a download is kept alive until it is answered; one
    // dropped while its file is decoded is neither filled nor answered. When
    // owner is given, onDone runs only while owner lives: pass what onDone
    // touches besides the picture (a slide's stack), which the cache does not
    // keep alive.
    void ApplyPictureWithFallback(GtkPicture* picture, const std::string& source, const std::string& fallback,
                                  std::function<void(bool)> onDone, GObject* owner = nullptr);
    void ApplyPicture(GtkPicture* picture, const std::string& source);

    std::string localPath(const std::string& address) const;
    const std::string& dir() const;

private:
    std::shared_ptr<IconCacheState> state_;
};

}  // namespace store::ui
