#pragma once

// The icons of the library's rows. An icon in a local file (a "file://"
// address, or a web address the icon cache already downloaded) is decoded
// on a pool thread once and kept, so building a thousand rows again decodes
// nothing on the main thread; anything else goes to the icon cache. Main
// thread only.

#include <gtk/gtk.h>

#include <map>
#include <string>
#include <vector>

#include "base/alive.hpp"
#include "base/gobject_ptr.hpp"

namespace store::ui {

class IconCache;

class RowIcons {
public:
    explicit RowIcons(IconCache& cache) : cache_(cache) {}

    // Shows source in image, the fallback icon name until it is there.
    void apply(GtkImage* image, const std::string& source, const char* fallback);

private:
    std::string localFile(const std::string& source) const;

    IconCache& cache_;
    std::map<std::string, GObjectPtr<GdkTexture>> textures_;
    // Images waiting for a file being decoded, by path.
    std::map<std::string, std::vector<GObjectWeak<GtkImage>>> waiting_;
    Alive alive_;
};

}  // namespace store::ui
