#include "ui/iconcache.hpp"

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "base/gobject_ptr.hpp"
#include "base/main_loop.hpp"
#include "base/work_queue.hpp"

namespace store::ui {

namespace {

constexpr std::string_view FilePrefix = "file://";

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

// A reference that keeps a widget alive without taking its floating
// reference, which belongs to the parent it has yet to get.
GObjectPtr<GObject> hold(gpointer widget) {
    return GObjectPtr<GObject>::adopt(widget != nullptr ? G_OBJECT(g_object_ref(widget)) : nullptr);
}

// A widget waiting for a download, and whom to tell. The reference keeps the
// widget alive until the answer has been delivered on the main thread.
struct Waiter {
    GObjectPtr<GObject> widget;
    std::uintptr_t request = 0;
    std::function<void(bool)> onDone;
    bool owned = false;
    GObjectWeak<GObject> owner;
};

}  // namespace

// Shared with the background tasks, so a task that outlives the cache still
// finds what it needs.
struct IconCacheState {
    explicit IconCacheState(IconDownloader files) : files(std::move(files)) {}

    const IconDownloader files;
    std::mutex mu;
    std::map<std::string, std::vector<Waiter>> images;
    std::map<std::string, std::vector<Waiter>> pictures;
};

namespace {

using WaiterMap = std::map<std::string, std::vector<Waiter>> IconCacheState::*;

// Adds a waiter for address; true when it is the first, whose caller starts
// the download.
bool wait(IconCacheState& state, WaiterMap kind, const std::string& address, Waiter waiter) {
    std::lock_guard lock(state.mu);
    auto& list = (state.*kind)[address];
    list.push_back(std::move(waiter));
    return list.size() == 1;
}

// Hands the answer for address to every widget waiting for it, on the main
// thread, in the order they asked; a widget asked for something else since
// is left alone. The waiters (and the widget references in them) are
// released there too.
void deliver(IconCacheState& state, WaiterMap kind, const std::string& address, std::string path, bool ok) {
    auto list = std::make_shared<std::vector<Waiter>>();
    {
        std::lock_guard lock(state.mu);
        auto found = (state.*kind).find(address);
        if (found == (state.*kind).end()) return;
        *list = std::move(found->second);
        (state.*kind).erase(found);
    }
    postToMain([list = std::move(list), path = std::move(path), ok] {
        for (const auto& waiter : *list) {
            if (waiter.widget) {
                if (!isLatest(waiter.widget.get(), waiter.request)) continue;
                if (ok && GTK_IS_IMAGE(waiter.widget.get())) {
                    gtk_image_set_from_file(GTK_IMAGE(waiter.widget.get()), path.c_str());
                } else if (ok) {
                    gtk_picture_set_filename(GTK_PICTURE(waiter.widget.get()), path.c_str());
                }
            }
            if (waiter.onDone && (!waiter.owned || waiter.owner.get())) waiter.onDone(ok);
        }
    });
}

// Downloads source, else the fallback, for the pictures waiting on source.
void fetchForPictures(IconCacheState& state, const std::string& source, const std::string& fallback) {
    auto answer = [&](std::string got, bool ok) {
        deliver(state, &IconCacheState::pictures, source, std::move(got), ok);
    };
    std::string path = state.files.localPath(source);
    if (state.files.fetchWithRetries(source, path)) return answer(path, true);
    if (!fallback.empty() && fallback != source) {
        std::string fallbackPath = state.files.localPath(fallback);
        if (fileExists(fallbackPath) || state.files.fetchWithRetries(fallback, fallbackPath)) {
            return answer(fallbackPath, true);
        }
    }
    answer("", false);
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
    std::uintptr_t request = newRequest(image);
    if (source.empty()) return gtk_image_set_from_icon_name(image, iconNameOrNull(fallbackIcon));
    if (source.starts_with(FilePrefix)) return gtk_image_set_from_file(image, source.c_str() + FilePrefix.size());
    if (!isRemote(source)) return gtk_image_set_from_icon_name(image, source.c_str());

    std::string path = localPath(source);
    if (fileExists(path)) return gtk_image_set_from_file(image, path.c_str());
    gtk_image_set_from_icon_name(image, iconNameOrNull(fallbackIcon));
    Waiter waiter;
    waiter.widget = hold(image);
    waiter.request = request;
    if (!wait(*state_, &IconCacheState::images, source, std::move(waiter))) return;
    downloads().run([state = state_, source, path] {
        bool ok = fileExists(path) || state->files.fetchWithRetries(source, path);
        deliver(*state, &IconCacheState::images, source, path, ok);
    });
}

void IconCache::ApplyPictureWithFallback(GtkPicture* picture, const std::string& source, const std::string& fallback,
                                         std::function<void(bool)> onDone, GObject* owner) {
    std::uintptr_t request = newRequest(picture);
    std::string wanted = source.empty() ? fallback : source;
    std::string alternative = source.empty() ? "" : fallback;
    auto answer = [&](bool ok) {
        if (onDone) onDone(ok);
    };
    if (wanted.empty()) return answer(false);
    if (wanted.starts_with(FilePrefix)) {
        if (picture != nullptr) gtk_picture_set_filename(picture, wanted.c_str() + FilePrefix.size());
        return answer(true);
    }
    // Pictures take no icon names.
    if (!isRemote(wanted)) return answer(false);

    std::string path = localPath(wanted);
    if (fileExists(path)) {
        if (picture != nullptr) gtk_picture_set_filename(picture, path.c_str());
        return answer(true);
    }
    Waiter waiter;
    waiter.widget = hold(picture);
    waiter.request = request;
    waiter.onDone = std::move(onDone);
    waiter.owned = owner != nullptr;
    waiter.owner = GObjectWeak<GObject>(owner);
    if (!wait(*state_, &IconCacheState::pictures, wanted, std::move(waiter))) return;
    downloads().run([state = state_, wanted, alternative] { fetchForPictures(*state, wanted, alternative); });
}

void IconCache::ApplyPicture(GtkPicture* picture, const std::string& source) {
    ApplyPictureWithFallback(picture, source, "", {});
}

}  // namespace store::ui
