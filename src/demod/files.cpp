#include "demod/files.hpp"

#include <fcntl.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <format>

namespace store::demod {
namespace {

Error systemError(std::string_view what, const std::string& path, int code) {
    return Error(std::format("{} {}: {}", what, path, std::strerror(code)));
}

}  // namespace

Result<std::string> readTextFile(const std::string& path) {
    gchar* contents = nullptr;
    gsize length = 0;
    GError* error = nullptr;
    if (!g_file_get_contents(path.c_str(), &contents, &length, &error)) {
        Error failure(error->message);
        g_error_free(error);
        return std::unexpected(failure);
    }
    std::string text(contents, length);
    g_free(contents);
    return text;
}

Status writeFileAtomically(const std::string& path, std::string_view text, int mode) {
    std::string temporary = path + ".tmp";
    int fd = g_open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return std::unexpected(systemError("create", temporary, errno));
    // The mode given to open is narrowed by the umask; a private file must
    // stay private whatever the umask, and a public one readable.
    fchmod(fd, static_cast<mode_t>(mode));
    std::string_view rest = text;
    while (!rest.empty()) {
        ssize_t written = write(fd, rest.data(), rest.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) {
            int code = errno;
            close(fd);
            g_unlink(temporary.c_str());
            return std::unexpected(systemError("write", temporary, code));
        }
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
    // The data must be on disk before the rename makes it the file.
    int code = fsync(fd) == 0 ? 0 : errno;
    if (close(fd) != 0 && code == 0) code = errno;
    if (code != 0) {
        g_unlink(temporary.c_str());
        return std::unexpected(systemError("sync", temporary, code));
    }
    if (g_rename(temporary.c_str(), path.c_str()) != 0) {
        code = errno;
        g_unlink(temporary.c_str());
        return std::unexpected(systemError("rename", temporary, code));
    }
    return {};
}

}  // namespace store::demod
