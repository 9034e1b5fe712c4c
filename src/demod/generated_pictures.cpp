/*
 * Turns an image path into PNG bytes by rebuilding the app it names and painting it in memory.
 * drawGeneratedPicture splits off the folder and the app number, and icon or screenshot parses
 * what remains and rejects leftovers. Both paint through png. Nothing is cached, so each request
 * generates and draws anew.
 */
#include "demod/generated_pictures.hpp"

#include <cairo.h>
#include <glib.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "demod/generated.hpp"
#include "demod/image_names.hpp"
#include "demod/images/painter.hpp"

namespace store::demod {
namespace {

// Screenshots also come as thumbnails of this width.
constexpr double ThumbnailWidth = 320;

// A surface that could not be created is not checked here: cairo hands back an error surface,
// drawing on it does nothing, and the write below reports the failure.
std::optional<std::string> png(int width, int height, const std::function<void(cairo_t*)>& draw) {
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height), cairo_surface_destroy);
    cairo_t* cr = cairo_create(surface.get());
    draw(cr);
    cairo_destroy(cr);
    std::string bytes;
    // Cairo calls this repeatedly with pieces of the file. It captures nothing so that it converts
    // to a C function pointer; the string arrives as closure.
    auto append = [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
    };
    if (cairo_surface_write_to_png_stream(surface.get(), append, &bytes) != CAIRO_STATUS_SUCCESS) return std::nullopt;
    return bytes;
}

// Reads the number at the front of text ("12-64" gives 12 and leaves "-64").
std::optional<std::size_t> takeNumber(std::string_view& text) {
    // At most seven digits are read, so the value fits an int. Of "12345678" the "8" stays in
    // text, and the callers then refuse the path.
    std::size_t digits = 0;
    while (digits < text.size() && digits < 7 && g_ascii_isdigit(text[digits])) ++digits;
    if (digits == 0) return std::nullopt;
    std::size_t value = 0;
    for (char c : text.substr(0, digits)) value = value * 10 + static_cast<std::size_t>(c - '0');
    text.remove_prefix(digits);
    return value;
}

std::optional<std::string> icon(std::string_view rest, const App& app) {
    if (!rest.starts_with('-')) return std::nullopt;
    rest.remove_prefix(1);
    auto size = takeNumber(rest);
    // Only the listed sizes are drawn, so a path cannot ask for a surface of arbitrary size: "-64"
    // passes, "-65" and "-64x" do not.
    if (!size || !rest.empty() || std::ranges::find(IconSizes, static_cast<int>(*size)) == IconSizes.end()) {
        return std::nullopt;
    }
    int side = static_cast<int>(*size);
    return png(side, side, [&](cairo_t* cr) { paintIcon(cr, side, app); });
}

std::optional<std::string> screenshot(std::string_view rest, const App& app) {
    if (!rest.starts_with('-')) return std::nullopt;
    rest.remove_prefix(1);
    auto number = takeNumber(rest);
    // Views count from 1 up to the number the app has, so gen-5 answers for 1 and 2 and gen-7 for
    // none.
    if (!number || *number == 0 || *number > app.screenshots.size()) return std::nullopt;
    if (rest.empty()) {
        return png(static_cast<int>(ScreenshotWidth), static_cast<int>(ScreenshotHeight),
                   [&](cairo_t* cr) { paintScreenshot(cr, app, *number); });
    }
    if (rest != "-small") return std::nullopt;
    double scale = ThumbnailWidth / ScreenshotWidth;
    return png(static_cast<int>(ThumbnailWidth), static_cast<int>(ScreenshotHeight * scale), [&](cairo_t* cr) {
        // The painter keeps working in full-size coordinates, and the scale shrinks the result to
        // the thumbnail.
        cairo_scale(cr, scale, scale);
        paintScreenshot(cr, app, *number);
    });
}

}  // namespace

std::optional<std::string> drawGeneratedPicture(std::string_view path) {
    for (std::string_view folder : {"/icons/gen-", "/screenshots/gen-"}) {
        if (!path.starts_with(folder) || !path.ends_with(".png")) continue;
        // The 4 is the length of ".png". "/icons/gen-7-64.png" leaves "7-64", and takeNumber turns
        // that into 7 and "-64".
        std::string_view rest = path.substr(folder.size(), path.size() - folder.size() - 4);
        auto number = takeNumber(rest);
        if (!number || *number >= MaxGeneratedApps) return std::nullopt;
        App app = generatedApp(*number, {});
        return folder == "/icons/gen-" ? icon(rest, app) : screenshot(rest, app);
    }
    return std::nullopt;
}

}  // namespace store::demod
