#pragma once

// A fresh directory for one test, removed with everything in it at the end.

#include <string>

#include "base/error.hpp"

namespace store::testing {

class TempDir {
public:
    static Result<TempDir> create();

    TempDir(TempDir&& other) noexcept;
    TempDir& operator=(TempDir&&) = delete;
    TempDir(const TempDir&) = delete;
    ~TempDir();

    const std::string& path() const { return path_; }
    // path() / name
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    explicit TempDir(std::string path) : path_(std::move(path)) {}
    std::string path_;
};

}  // namespace store::testing
