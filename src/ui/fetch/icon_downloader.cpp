/*
 * Downloads an icon into a temporary file and renames it to its cache path only when the whole
 * body has been written. Since the presence of the cache file alone means cached, no partial file
 * may appear under that name. Errors from the request, the copy, the close and the rename all end
 * in one status, which fetchWithRetries uses to decide on another attempt.
 */
#include "ui/fetch/icon_downloader.hpp"

#include <fcntl.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <format>
#include <thread>

#include "ui/fetch/http_get.hpp"
#include "ui/fetch/icon_address.hpp"

namespace store::ui {

namespace {

constexpr int Attempts = 3;

// Each download writes a temporary file of its own, so two downloads of one
// address never write into the same file.
std::string temporaryPath(const std::string& path) {
    static std::atomic<unsigned> next = 0;
    // The process id separates running programs and the atomic counter separates threads. The file
    // lies beside its target, so the rename stays within one directory.
    return std::format("{}.{}-{}.tmp", path, getpid(), next++);
}

Status writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        // A write may take only part of the data, so the loop advances by what was written; an
        // interrupted call is simply repeated.
        ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return fail(std::string("write: ") + std::strerror(errno));
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return {};
}

Status copyBody(GInputStream* body, int fd, const Context& ctx) {
    std::array<char, 64 * 1024> buffer;
    for (;;) {
        GError* error = nullptr;
        gssize got = g_input_stream_read(body, buffer.data(), buffer.size(), ctx.cancellable(), &error);
        if (got < 0) return std::unexpected(httpError(error, ctx));
        // Zero is the end of the body, negative a failure.
        if (got == 0) return {};
        if (auto written = writeAll(fd, buffer.data(), static_cast<std::size_t>(got)); !written) return written;
    }
}

}  // namespace

IconDownloader::IconDownloader(std::string dir, IconFetchLimits limits) : dir_(std::move(dir)), limits_(limits) {
    g_mkdir_with_parents(dir_.c_str(), 0755);
}

std::string IconDownloader::localPath(std::string_view address) const {
    return iconFilePath(dir_, address);
}

Status IconDownloader::fetch(const std::string& address, const std::string& path) const {
    auto ctx = Context::background().withTimeout(limits_.perAttempt);
    auto response = httpGet(address, ctx);
    if (!response) return std::unexpected(response.error());
    if (response->status() != 200) return fail(std::format("status {}", response->status()));

    std::string temporary = temporaryPath(path);
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return fail(std::format("open {}: {}", temporary, std::strerror(errno)));
    Status copied = copyBody(response->body(), fd, ctx);
    // The descriptor is closed whether or not the copy worked. A failed close can mean lost data,
    // so it fails the download, but it does not replace an earlier error.
    if (close(fd) != 0 && copied) copied = fail(std::format("close {}: {}", temporary, std::strerror(errno)));
    if (copied && g_rename(temporary.c_str(), path.c_str()) != 0) {
        copied = fail(std::format("rename {}: {}", temporary, std::strerror(errno)));
    }
    // A failure at any step after the open removes the temporary file.
    if (!copied) g_unlink(temporary.c_str());
    return copied;
}

Status IconDownloader::fetchWithRetries(const std::string& address, const std::string& path) const {
    Status result;
    // Any failure is retried, a 404 as well as a timeout. With the default limits the attempts and
    // pauses add up to about 3 x 5 + 2 x 1 = 17 seconds.
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(limits_.pause);
        result = fetch(address, path);
        if (result) break;
    }
    return result;
}

}  // namespace store::ui
