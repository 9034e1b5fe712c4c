// marrowdale-demod-images CATALOGUE OUTDIR STAMP: draws every icon and
// screenshot the catalogue names into OUTDIR (icons/, screenshots/) and then
// writes STAMP, the file the build tracks.

#include <cairo.h>
#include <glib/gstdio.h>

#include <cstdio>
#include <format>
#include <functional>
#include <string>

#include "demod/catalogue.hpp"
#include "demod/files.hpp"
#include "demod/image_names.hpp"
#include "demod/images/painter.hpp"

namespace {

using store::Status;
using namespace store::demod;

// Screenshots also come as thumbnails of this width.
constexpr double ThumbnailWidth = 320;

// Draws in memory through the callback, then writes the file. Cairo hands back an error object
// rather than null when a surface cannot be made, so the status of the final write covers that
// case too.
Status writePNG(const std::string& path, int width, int height, const std::function<void(cairo_t*)>& draw) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    draw(cr);
    cairo_destroy(cr);
    cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) return store::fail(std::format("{}: {}", path, cairo_status_to_string(status)));
    return {};
}

// Stops at the first picture that fails and passes its error up, leaving the files already drawn
// in place.
Status drawApp(const std::string& out, const App& app) {
    for (int size : IconSizes) {
        auto written =
            writePNG(out + "/" + iconPath(app.key, size), size, size, [&](cairo_t* cr) { paintIcon(cr, size, app); });
        if (!written) return written;
    }
    for (std::size_t number = 1; number <= app.screenshots.size(); ++number) {
        // A missing screenshot still uses up its number: with the second of three missing, files 1
        // and 3 are drawn and number 2 is left for the server to answer with "not found".
        if (app.screenshots[number - 1].missing) continue;
        auto full =
            writePNG(out + "/" + screenshotPath(app.key, number), static_cast<int>(ScreenshotWidth),
                     static_cast<int>(ScreenshotHeight), [&](cairo_t* cr) { paintScreenshot(cr, app, number); });
        if (!full) return full;
        // 320 / 960 is a third, so a thumbnail is 320 by 200 pixels.
        double scale = ThumbnailWidth / ScreenshotWidth;
        auto small = writePNG(out + "/" + thumbnailPath(app.key, number), static_cast<int>(ThumbnailWidth),
                              static_cast<int>(ScreenshotHeight * scale), [&](cairo_t* cr) {
                                  // The painter keeps working in its full 960 by 600 coordinates,
                                  // and the context shrinks the result.
                                  cairo_scale(cr, scale, scale);
                                  paintScreenshot(cr, app, number);
                              });
        if (!small) return small;
    }
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    // The program name counts as an argument, so three real ones make four. Wrong usage exits with
    // 2, a failed run with 1.
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s CATALOGUE OUTDIR STAMP\n", argv[0]);
        return 2;
    }
    std::string out = argv[2];
    auto catalogue = loadCatalogue(argv[1], {});
    if (!catalogue) {
        std::fprintf(stderr, "%s\n", catalogue.error().text().c_str());
        return 1;
    }
    // Writing a PNG does not create its folder, so both must exist before the first drawing.
    for (const char* folder : {"/icons", "/screenshots"}) g_mkdir_with_parents((out + folder).c_str(), 0755);
    for (const auto& app : catalogue->apps) {
        if (auto drawn = drawApp(out, app); !drawn) {
            std::fprintf(stderr, "%s\n", drawn.error().text().c_str());
            return 1;
        }
    }
    // The stamp comes last, so a run that fails while drawing leaves it untouched and the build
    // does not take the pictures as done.
    auto stamp = writeFileAtomically(argv[3], std::format("{} apps drawn\n", catalogue->apps.size()));
    if (!stamp) {
        std::fprintf(stderr, "%s\n", stamp.error().text().c_str());
        return 1;
    }
    return 0;
}
