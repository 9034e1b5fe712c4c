#pragma once

// The icons of the library's rows. An icon in a local file (a "file://"
// address, or a web address the icon cache already downloaded) is decoded
// on a pool thread, and the textures of the last KeptTextures files stay,
// so a row that comes back into sight, or a list shown again, shows its icon
// at once instead of after a flash of the fallback; anything else goes to
// the icon cache. A recycled image shows only what it was asked for last.
// Main thread only.

#include <gtk/gtk.h>

#include <cstddef>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "base/alive.hpp"
#include "base/gobject_ptr.hpp"

namespace store::ui {

class IconCache;

class RowIcons {
public:
    // About the rows a list view keeps, so scrolling back decodes nothing.
    static constexpr std::size_t KeptTextures = 256;

    explicit RowIcons(IconCache& cache) : cache_(cache) {}

    // Shows source in image, the fallback icon name until it is there.
    void apply(GtkImage* image, const std::string& source, const char* fallback);
    // Empties an image whose row left the list: an answer still on its way is dropped.
    void release(GtkImage* image);

private:
    struct Kept {
        GObjectPtr<GdkTexture> texture;  // none: the file is no image
        std::list<std::string>::iterator use;
    };

    std::string localFile(const std::string& source) const;
    void keep(const std::string& path, GObjectPtr<GdkTexture> texture);

    IconCache& cache_;
    std::map<std::string, Kept> textures_;
    std::list<std::string> uses_;  // paths of textures_, the latest used first
    // Images waiting for a file being decoded, by path.
    std::map<std::string, std::vector<GObjectWeak<GtkImage>>> waiting_;
    Alive alive_;
};

}  // namespace store::ui
