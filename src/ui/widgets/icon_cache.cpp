#include "ui/widgets/icon_cache.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "base/gobject_ptr.hpp"
#include "base/main_loop.hpp"
#include "base/work_queue.hpp"
#include "ui/widgets/drawn_pixels.hpp"

namespace store::ui {

namespace {

constexpr std::string_view FilePrefix = "file://";

using Texture = GObjectPtr<GdkTexture>;

bool isRemote(const std::string& source) {
    return source.find("://") != std::string::npos;
}

bool fileExists(const std::string& path) {
    return g_file_test(path.c_str(), G_FILE_TEST_EXISTS);
}

const char* iconNameOrNull(const std::string& name) {
    return name.empty() ? nullptr : name.c_str();
}

// Every download of every cache: a grid of cards missing from the cache must
// not start a thread per picture.
WorkQueue& downloads() {
    static auto* queue = new WorkQueue(MostDownloadsAtOnce);
    return *queue;
}

// Every decode of a file already on disk: one at a time, in the order asked,
// so a viewer's slides fill in order and the main thread keeps a core.
WorkQueue& decodes() {
    static auto* queue = new WorkQueue(1);
    return *queue;
}

// A texture is immutable, and GDK makes it from a file on any thread; only
// showing it is left to the main thread. Empty when the file is missing or
// no image.
Texture decode(const std::string& path) {
    return Texture::adopt(gdk_texture_new_from_filename(path.c_str(), nullptr));
}

// The texture at most size pixels wide and high (0: as decoded), scaled
// with its pixels in the layout a frame draws from. An icon shown smaller
// than its file is then copied as it is in every frame, not scaled again.
Texture scaled(Texture texture, int size) {
    texture = readyToDraw(std::move(texture));
    int width = gdk_texture_get_width(texture.get());
    int height = gdk_texture_get_height(texture.get());
    if (size <= 0 || (width <= size && height <= size)) return texture;
    double scale = static_cast<double>(size) / std::max(width, height);
    int toWidth = std::max(1, static_cast<int>(std::lround(width * scale)));
    int toHeight = std::max(1, static_cast<int>(std::lround(height * scale)));

    cairo_surface_t* from = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // A plain copy: the texture is in the surface's layout by now.
    gdk_texture_download(texture.get(), cairo_image_surface_get_data(from),
                         static_cast<gsize>(cairo_image_surface_get_stride(from)));
    cairo_surface_mark_dirty(from);
    cairo_surface_t* to = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, toWidth, toHeight);
    cairo_t* cr = cairo_create(to);
    cairo_scale(cr, static_cast<double>(toWidth) / width, static_cast<double>(toHeight) / height);
    cairo_set_source_surface(cr, from, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(from);
    cairo_surface_flush(to);
    int stride = cairo_image_surface_get_stride(to);
    // The bytes keep the surface, which owns them.
    GBytes* bytes = g_bytes_new_with_free_func(cairo_image_surface_get_data(to),
                                               static_cast<gsize>(stride) * static_cast<gsize>(toHeight),
                                               reinterpret_cast<GDestroyNotify>(cairo_surface_destroy), to);
    Texture small = Texture::adopt(gdk_memory_texture_new(toWidth, toHeight, GDK_MEMORY_DEFAULT, bytes, stride));
    g_bytes_unref(bytes);
    return small;
}

// An image, the file it came from and the size it was scaled to; no texture
// when none could be had.
struct Decoded {
    std::string path;
    int size = 0;
    Texture texture;
};

Decoded decodeFirst(const std::vector<std::string>& paths, int size) {
    for (const auto& path : paths) {
        if (Texture texture = decode(path)) return {path, size, scaled(std::move(texture), size)};
    }
    return {};
}

// Each widget remembers its latest request; an answer to an earlier one is
// stale. Main thread only.
GQuark requestQuark() {
    static GQuark quark = g_quark_from_static_string("store-icon-request");
    return quark;
}

std::uintptr_t newRequest(gpointer widget) {
    static std::uintptr_t last = 0;
    if (widget == nullptr) return 0;
    g_object_set_qdata(G_OBJECT(widget), requestQuark(), reinterpret_cast<gpointer>(++last));
    return last;
}

bool isLatest(gpointer widget, std::uintptr_t request) {
    return reinterpret_cast<std::uintptr_t>(g_object_get_qdata(G_OBJECT(widget), requestQuark())) == request;
}

// A widget waiting for its image, and whom to tell. The widget is filled only
// while it lives; a download also keeps it alive (held) until its answer has
// been delivered, a decode does not.
struct Waiter {
    int size = 0;  // pixels the image is shown at, if known
    bool hasWidget = false;
    GObjectWeak<GObject> widget;
    GObjectPtr<GObject> held;
    std::uintptr_t request = 0;
    std::function<void(bool)> onDone;
    bool owned = false;
    GObjectWeak<GObject> owner;
};

Waiter waiterFor(gpointer widget, std::function<void(bool)> onDone = {}, GObject* owner = nullptr) {
    Waiter waiter;
    waiter.hasWidget = widget != nullptr;
    waiter.widget = GObjectWeak<GObject>(static_cast<GObject*>(widget));
    waiter.request = newRequest(widget);
    waiter.onDone = std::move(onDone);
    waiter.owned = owner != nullptr;
    waiter.owner = GObjectWeak<GObject>(owner);
    return waiter;
}

// A reference that keeps a widget alive without taking its floating
// reference, which belongs to the parent it has yet to get.
GObjectPtr<GObject> hold(gpointer widget) {
    return GObjectPtr<GObject>::adopt(widget != nullptr ? G_OBJECT(g_object_ref(widget)) : nullptr);
}

// Shows texture (none: the image could not be had) in the waiter's widget and
// tells it; main thread only. A widget gone, or asked for something else
// since, is left alone, and so is its callback.
void answer(const Waiter& waiter, GdkTexture* texture) {
    if (waiter.hasWidget) {
        auto widget = waiter.widget.get();
        if (!widget || !isLatest(widget.get(), waiter.request)) return;
        if (texture != nullptr && GTK_IS_IMAGE(widget.get())) {
            gtk_image_set_from_paintable(GTK_IMAGE(widget.get()), GDK_PAINTABLE(texture));
        } else if (texture != nullptr) {
            gtk_picture_set_paintable(GTK_PICTURE(widget.get()), GDK_PAINTABLE(texture));
        }
    }
    if (waiter.onDone && (!waiter.owned || waiter.owner.get())) waiter.onDone(texture != nullptr);
}

}  // namespace

// Shared with the background tasks, so a task that outlives the cache still
// finds what it needs.
struct IconCacheState {
    explicit IconCacheState(IconDownloader files) : files(std::move(files)) {}

    // The file an address is shown from, if it is on disk: a "file://"
    // address's path, or a remote address's cache file once downloaded.
    std::string fileOf(const std::string& address) const {
        if (address.starts_with(FilePrefix)) return address.substr(FilePrefix.size());
        if (!isRemote(address)) return "";
        std::string path = files.localPath(address);
        return fileExists(path) ? path : "";
    }

    const IconDownloader files;
    std::mutex mu;
    std::map<std::string, std::vector<Waiter>> images;
    std::map<std::string, std::vector<Waiter>> pictures;
    // Textures still shown somewhere, by file and size: a file asked for again while
    // on screen (the app page redrawn by its details reply) is shown at once
    // instead of after a flash of the fallback. Weak, so it keeps no image
    // alive. Main thread only.
    std::map<std::pair<std::string, int>, GObjectWeak<GdkTexture>> shown;
};

namespace {

using WaiterMap = std::map<std::string, std::vector<Waiter>> IconCacheState::*;
using State = std::shared_ptr<IconCacheState>;

// The texture of path at size while something still shows it; main thread only.
Texture stillShown(IconCacheState& state, const std::string& path, int size) {
    auto found = state.shown.find({path, size});
    return found != state.shown.end() ? found->second.get() : Texture();
}

void remember(IconCacheState& state, const Decoded& decoded) {
    constexpr std::size_t SweepAbove = 256;
    if (!decoded.texture) return;
    state.shown[{decoded.path, decoded.size}] = GObjectWeak<GdkTexture>(decoded.texture.get());
    if (state.shown.size() <= SweepAbove) return;
    std::erase_if(state.shown, [](const auto& entry) { return !entry.second.get(); });
}

// Decodes the first of paths that is an image, then answers the waiter. A
// file still on screen needs no decoding and is answered at once.
void decodeFor(const State& state, Waiter waiter, std::vector<std::string> paths) {
    int size = waiter.size;
    if (Texture texture = stillShown(*state, paths.front(), size)) return answer(waiter, texture.get());
    auto box = std::make_shared<Waiter>(std::move(waiter));
    decodes().run([state, box = std::move(box), paths = std::move(paths), size]() mutable {
        Decoded decoded = decodeFirst(paths, size);
        // The waiter goes with the answer, so it is released on the main thread.
        postToMain([state = std::move(state), box = std::move(box), decoded = std::move(decoded)] {
            remember(*state, decoded);
            answer(*box, decoded.texture.get());
        });
    });
}

// Adds a waiter for address; true when it is the first, whose caller starts
// the download.
bool wait(IconCacheState& state, WaiterMap kind, const std::string& address, Waiter waiter) {
    std::lock_guard lock(state.mu);
    auto& list = (state.*kind)[address];
    list.push_back(std::move(waiter));
    return list.size() == 1;
}

// Hands the answer for address to every widget waiting for it, on the main
// thread, in the order they asked. The waiters (and the widget references in
// them) are released there too.
void deliver(const State& state, WaiterMap kind, const std::string& address, Decoded decoded) {
    auto list = std::make_shared<std::vector<Waiter>>();
    {
        std::lock_guard lock(state->mu);
        auto found = ((*state).*kind).find(address);
        if (found == ((*state).*kind).end()) return;
        *list = std::move(found->second);
        ((*state).*kind).erase(found);
    }
    postToMain([state, list = std::move(list), decoded = std::move(decoded)] {
        remember(*state, decoded);
        for (const auto& waiter : *list) answer(waiter, decoded.texture.get());
    });
}

// Downloads and decodes source, else the fallback: the image for the
// pictures waiting on source.
Decoded fetchForPictures(const IconCacheState& state, const std::string& source, const std::string& fallback) {
    std::string path = state.files.localPath(source);
    if (state.files.fetchWithRetries(source, path)) {
        if (Decoded decoded = decodeFirst({path}, 0); decoded.texture) return decoded;
    }
    if (fallback.empty() || fallback == source) return {};
    if (std::string here = state.fileOf(fallback); !here.empty()) return decodeFirst({here}, 0);
    if (!isRemote(fallback)) return {};
    std::string fallbackPath = state.files.localPath(fallback);
    if (!state.files.fetchWithRetries(fallback, fallbackPath)) return {};
    return decodeFirst({fallbackPath}, 0);
}

}  // namespace

IconCache::IconCache() : IconCache(iconCacheDir()) {}

IconCache::IconCache(std::string dir, IconFetchLimits limits)
    : state_(std::make_shared<IconCacheState>(IconDownloader(std::move(dir), limits))) {}

std::string IconCache::localPath(const std::string& address) const {
    return state_->files.localPath(address);
}

const std::string& IconCache::dir() const {
    return state_->files.dir();
}

void IconCache::Apply(GtkImage* image, const std::string& source, const std::string& fallbackIcon) {
    Waiter waiter = waiterFor(image);
    const int size = gtk_image_get_pixel_size(image) * gtk_widget_get_scale_factor(GTK_WIDGET(image));
    waiter.size = size;
    if (source.empty()) return gtk_image_set_from_icon_name(image, iconNameOrNull(fallbackIcon));
    if (!isRemote(source)) return gtk_image_set_from_icon_name(image, source.c_str());

    gtk_image_set_from_icon_name(image, iconNameOrNull(fallbackIcon));
    if (std::string here = state_->fileOf(source); !here.empty()) return decodeFor(state_, std::move(waiter), {here});
    waiter.held = hold(image);
    if (!wait(*state_, &IconCacheState::images, source, std::move(waiter))) return;
    // Images waiting for one address are shown at the first one's size.
    downloads().run([state = state_, source, size] {
        // The file may have come meanwhile, through another image.
        std::string path = state->files.localPath(source);
        Decoded decoded;
        if (fileExists(path) || state->files.fetchWithRetries(source, path)) decoded = decodeFirst({path}, size);
        deliver(state, &IconCacheState::images, source, std::move(decoded));
    });
}

void IconCache::ApplyPictureWithFallback(GtkPicture* picture, const std::string& source, const std::string& fallback,
                                         std::function<void(bool)> onDone, GObject* owner) {
    Waiter waiter = waiterFor(picture, std::move(onDone), owner);
    std::string wanted = source.empty() ? fallback : source;
    std::string alternative = source.empty() ? "" : fallback;
    // Nothing to show; pictures take no icon names.
    if (wanted.empty() || !isRemote(wanted)) return answer(waiter, nullptr);

    if (std::string here = state_->fileOf(wanted); !here.empty()) {
        std::vector<std::string> paths{here};
        if (std::string other = state_->fileOf(alternative); !other.empty() && other != here) paths.push_back(other);
        return decodeFor(state_, std::move(waiter), std::move(paths));
    }
    waiter.held = hold(picture);
    if (!wait(*state_, &IconCacheState::pictures, wanted, std::move(waiter))) return;
    downloads().run([state = state_, wanted, alternative] {
        deliver(state, &IconCacheState::pictures, wanted, fetchForPictures(*state, wanted, alternative));
    });
}

void IconCache::ApplyPicture(GtkPicture* picture, const std::string& source) {
    ApplyPictureWithFallback(picture, source, "", {});
}

}  // namespace store::ui
