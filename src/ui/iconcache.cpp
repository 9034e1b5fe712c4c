#include "ui/iconcache.hpp"

#include <map>
#include <mutex>
#include <vector>

#include "base/gobject_ptr.hpp"
#include "base/main_loop.hpp"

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

// A reference that keeps a widget alive without taking its floating
// reference, which belongs to the parent it has yet to get.
template <class T>
GObjectPtr<T> hold(T* widget) {
    return GObjectPtr<T>::adopt(widget != nullptr ? static_cast<T*>(g_object_ref(widget)) : nullptr);
}

// A picture waiting for a download, and whom to tell. The reference keeps the
// picture alive until the answer has been delivered on the main thread.
struct PictureWaiter {
    GObjectPtr<GtkPicture> pic;
    std::function<void(bool)> onDone;
};

}  // namespace

// Shared with the background tasks, so a task that outlives the cache still
// finds what it needs.
struct IconCacheState {
    explicit IconCacheState(IconDownloader files) : files(std::move(files)) {}

    const IconDownloader files;
    std::mutex mu;
    std::map<std::string, std::vector<PictureWaiter>> waiters;
};

namespace {

// Hands the answer for address to every picture waiting for it, on the main
// thread, in the order they asked. The waiters (and the widget references in
// them) are released there too.
void deliverPicture(IconCacheState& state, const std::string& address, std::string path, bool ok) {
    auto list = std::make_shared<std::vector<PictureWaiter>>();
    {
        std::lock_guard lock(state.mu);
        auto found = state.waiters.find(address);
        if (found == state.waiters.end()) return;
        *list = std::move(found->second);
        state.waiters.erase(found);
    }
    if (list->empty()) return;
    postToMain([list = std::move(list), path = std::move(path), ok] {
        for (const auto& waiter : *list) {
            if (ok && waiter.pic) gtk_picture_set_filename(waiter.pic.get(), path.c_str());
            if (waiter.onDone) waiter.onDone(ok);
        }
    });
}

// Downloads source, else the fallback, for the pictures waiting on source.
void fetchForPictures(IconCacheState& state, const std::string& source, const std::string& fallback) {
    std::string path = state.files.localPath(source);
    if (state.files.fetchWithRetries(source, path)) return deliverPicture(state, source, path, true);
    if (!fallback.empty() && fallback != source) {
        std::string fallbackPath = state.files.localPath(fallback);
        if (fileExists(fallbackPath) || state.files.fetchWithRetries(fallback, fallbackPath)) {
            return deliverPicture(state, source, fallbackPath, true);
        }
    }
    deliverPicture(state, source, "", false);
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
    if (source.empty()) return gtk_image_set_from_icon_name(image, iconNameOrNull(fallbackIcon));
    if (source.starts_with(FilePrefix)) return gtk_image_set_from_file(image, source.c_str() + FilePrefix.size());
    if (!isRemote(source)) return gtk_image_set_from_icon_name(image, source.c_str());

    std::string path = localPath(source);
    if (fileExists(path)) return gtk_image_set_from_file(image, path.c_str());
    gtk_image_set_from_icon_name(image, iconNameOrNull(fallbackIcon));
    runInBackground([state = state_, image = hold(image), source, path]() mutable {
        bool ok = fileExists(path) || state->files.fetchWithRetries(source, path);
        // The reference goes back to the main thread, where the image may be freed.
        postToMain([image = std::move(image), path, ok] {
            if (ok) gtk_image_set_from_file(image.get(), path.c_str());
        });
    });
}

void IconCache::ApplyPictureWithFallback(GtkPicture* picture, const std::string& source, const std::string& fallback,
                                         std::function<void(bool)> onDone) {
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
    bool downloading = false;
    {
        std::lock_guard lock(state_->mu);
        auto& list = state_->waiters[wanted];
        downloading = !list.empty();
        list.push_back({hold(picture), std::move(onDone)});
    }
    if (downloading) return;
    runInBackground([state = state_, wanted, alternative] { fetchForPictures(*state, wanted, alternative); });
}

void IconCache::ApplyPicture(GtkPicture* picture, const std::string& source) {
    ApplyPictureWithFallback(picture, source, "", {});
}

}  // namespace store::ui
