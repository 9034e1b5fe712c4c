/*
 * Makes a uniquely named directory under the system's temporary directory and deletes the whole
 * tree when the object holding its path is destroyed.
 */
#include "support/temp_dir.hpp"

#include <glib.h>

#include <filesystem>
#include <utility>

namespace store::testing {

Result<TempDir> TempDir::create() {
    GError* error = nullptr;
    gchar* path = g_dir_make_tmp("marrowdale-test-XXXXXX", &error);
    if (path == nullptr) {
        Error failure(error->message);
        g_error_free(error);
        return std::unexpected(failure);
    }
    TempDir dir(path);
    g_free(path);
    return dir;
}

// Emptying the source's path makes its destructor return early, so the directory outlives the
// move.
TempDir::TempDir(TempDir&& other) noexcept : path_(std::exchange(other.path_, {})) {}

TempDir::~TempDir() {
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace store::testing
