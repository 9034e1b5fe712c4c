/*
 * Paints icons and mock application windows with cairo, using only the app's colour, name, key and
 * captions as input. paintIcon and paintScreenshot are the entry points; the helpers above them
 * draw on the same context and leave its colour and font changed, so each step sets what it needs
 * first. Decoration that looks random comes from variant, a hash of the key, which keeps the
 * output repeatable.
 */
#include "demod/images/painter.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>

namespace store::demod {
namespace {

// Channels run from 0 to 1, as cairo expects; the default values are the blue used when a colour
// cannot be read.
struct Colour {
    double r = 0.2, g = 0.5, b = 0.9;

    // Takes "#RRGGBB" and falls back to the default for another length or a missing "#". For
    // example "#3584e4" gives 53, 132 and 228, each divided by 255, or about 0.21, 0.52 and 0.89.
    static Colour parse(const std::string& hex) {
        if (hex.size() != 7 || hex[0] != '#') return {};
        long value = std::strtol(hex.c_str() + 1, nullptr, 16);
        return {((value >> 16) & 0xff) / 255.0, ((value >> 8) & 0xff) / 255.0, (value & 0xff) / 255.0};
    }
    // Towards white (amount > 0) or black (amount < 0).
    Colour mixed(double amount) const {
        // The sign picks the target and the size is the share of the way there: a channel of 0.2
        // becomes 0.4 with 0.25 and 0.15 with -0.25.
        double target = amount > 0 ? 1 : 0;
        double a = std::abs(amount);
        return {r + (target - r) * a, g + (target - g) * a, b + (target - b) * a};
    }
    void use(cairo_t* cr, double alpha = 1) const { cairo_set_source_rgba(cr, r, g, b, alpha); }
};

// Adds a closed outline and leaves filling or clipping to the caller. The corners run clockwise
// from the top right, and cairo joins the arcs with straight edges. The new sub-path prevents a
// stray line from the current point that earlier text may have left.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius) {
    constexpr double quarter = std::numbers::pi / 2;
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - radius, y + radius, radius, -quarter, 0);
    cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, quarter);
    cairo_arc(cr, x + radius, y + h - radius, radius, quarter, 2 * quarter);
    cairo_arc(cr, x + radius, y + radius, radius, 2 * quarter, 3 * quarter);
    cairo_close_path(cr);
}

void font(cairo_t* cr, double size, bool bold) {
    cairo_select_font_face(cr, "Cantarell", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
}

// Draws text with its ink centred on (x, y).
void centredText(cairo_t* cr, const std::string& text, double x, double y) {
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    // The bearings are the offset from the text origin to its ink. With x 100, width 20 and
    // bearing 2 the origin is 88, so the ink spans 90 to 110.
    cairo_move_to(cr, x - extents.width / 2 - extents.x_bearing, y - extents.height / 2 - extents.y_bearing);
    cairo_show_text(cr, text.c_str());
}

void leftText(cairo_t* cr, const std::string& text, double x, double baseline) {
    cairo_move_to(cr, x, baseline);
    cairo_show_text(cr, text.c_str());
}

// The first character of the name, which may be longer than a byte.
std::string initial(const std::string& name) {
    // Starts past the lead byte and takes in UTF-8 continuation bytes, which have the top bits 10,
    // so a two-byte "é" stays whole. An empty name yields an empty string.
    std::size_t length = 1;
    while (length < name.size() && (static_cast<unsigned char>(name[length]) & 0xc0) == 0x80) ++length;
    return name.substr(0, length);
}

// A number from the key, so that each app's decoration differs but stays the same from build to build.
unsigned variant(const App& app) {
    unsigned hash = 2166136261u;
    // Unsigned overflow wraps by definition, and the cast gives the same value whether char is
    // signed or not.
    for (char c : app.key) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash;
}

void textLine(cairo_t* cr, double x, double y, double width) {
    cairo_set_source_rgba(cr, 0, 0, 0, 0.12);
    roundedRect(cr, x, y, width, 10, 5);
    cairo_fill(cr);
}

void contentCards(cairo_t* cr, const Colour& colour, double x, double y, double w, double h) {
    double gap = 18;
    // Three columns and two rows: the 684 by 448 area that paintScreenshot passes gives cards of
    // 216 by 215.
    double cardW = (w - 2 * gap) / 3;
    double cardH = (h - gap) / 2;
    for (int i = 0; i < 6; ++i) {
        double cx = x + (i % 3) * (cardW + gap);
        double cy = y + (i / 3) * (cardH + gap);
        cairo_set_source_rgb(cr, 1, 1, 1);
        roundedRect(cr, cx, cy, cardW, cardH, 12);
        cairo_fill(cr);
        // Cards get lighter to the right and darker in the second row, from -0.1 for the fourth
        // card to 0.3 for the third.
        colour.mixed(0.15 * (i % 3) - 0.1 * (i / 3)).use(cr);
        roundedRect(cr, cx + 12, cy + 12, cardW - 24, cardH * 0.55, 8);
        cairo_fill(cr);
        textLine(cr, cx + 12, cy + cardH * 0.55 + 26, cardW * 0.6);
        textLine(cr, cx + 12, cy + cardH * 0.55 + 46, cardW * 0.4);
    }
}

void contentList(cairo_t* cr, const Colour& colour, double x, double y, double w, double h) {
    double rowH = 58;
    cairo_set_source_rgb(cr, 1, 1, 1);
    roundedRect(cr, x, y, w, std::min(h, rowH * 6), 12);
    cairo_fill(cr);
    // Rows that would not fit whole are dropped; at a height of 448 all six fit, as they need 348.
    for (int i = 0; i < 6 && (i + 1) * rowH <= h; ++i) {
        double ry = y + i * rowH;
        colour.mixed(0.1 * i).use(cr);
        cairo_arc(cr, x + 32, ry + rowH / 2, 16, 0, 2 * std::numbers::pi);
        cairo_fill(cr);
        textLine(cr, x + 64, ry + 18, w * (0.35 + 0.05 * (i % 3)));
        textLine(cr, x + 64, ry + 34, w * 0.2);
        if (i > 0) {
            cairo_set_source_rgba(cr, 0, 0, 0, 0.08);
            cairo_rectangle(cr, x + 12, ry, w - 24, 1);
            cairo_fill(cr);
        }
    }
}

void contentCanvas(cairo_t* cr, const Colour& colour, unsigned seed, double x, double y, double w, double h) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    roundedRect(cr, x, y, w, h, 12);
    cairo_fill(cr);
    // The save and restore confine the clip to the circles, which may reach beyond the panel's
    // edge.
    cairo_save(cr);
    roundedRect(cr, x, y, w, h, 12);
    cairo_clip(cr);
    for (int i = 0; i < 5; ++i) {
        // Each circle reads the hash from five bits further up. That places centres between 15 and
        // 85 percent of the width and 20 and 80 percent of the height, with a radius of 12, 22 or
        // 32 percent of the height.
        unsigned s = seed >> (i * 5);
        double cx = x + w * (0.15 + 0.7 * ((s & 0xff) / 255.0));
        double cy = y + h * (0.2 + 0.6 * (((s >> 8) & 0xff) / 255.0));
        double radius = h * (0.12 + 0.1 * ((s >> 3) % 3));
        colour.mixed(0.2 * i - 0.3).use(cr, 0.55);
        cairo_arc(cr, cx, cy, radius, 0, 2 * std::numbers::pi);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

}  // namespace

void paintIcon(cairo_t* cr, double size, const App& app) {
    Colour colour = Colour::parse(app.color);
    double margin = size * 0.06;
    double side = size - 2 * margin;
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, margin, 0, margin + side);
    Colour top = colour.mixed(0.25);
    Colour bottom = colour.mixed(-0.25);
    cairo_pattern_add_color_stop_rgb(gradient, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(gradient, 1, bottom.r, bottom.g, bottom.b);
    roundedRect(cr, margin, margin, side, side, side * 0.22);
    cairo_set_source(cr, gradient);
    // The path is kept because it becomes the clip for the ring below.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(gradient);

    // A ring in a corner that differs per app, clipped to the tile.
    cairo_save(cr);
    cairo_clip(cr);
    unsigned seed = variant(app);
    // The two lowest bits of the hash choose the corner, and its remainder by 3 the radius: 0.28,
    // 0.34 or 0.40 of the side.
    double cx = margin + side * ((seed & 1) ? 0.85 : 0.15);
    double cy = margin + side * ((seed & 2) ? 0.85 : 0.2);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.16);
    cairo_set_line_width(cr, side * 0.08);
    cairo_arc(cr, cx, cy, side * (0.28 + 0.06 * (seed % 3)), 0, 2 * std::numbers::pi);
    cairo_stroke(cr);
    cairo_restore(cr);

    font(cr, side * 0.56, true);
    // A faint dark copy slightly lower goes first, so that it shows as a shadow beneath the white
    // letter.
    cairo_set_source_rgba(cr, 0, 0, 0, 0.22);
    centredText(cr, initial(app.package.Name), size / 2, size / 2 + side * 0.03);
    cairo_set_source_rgb(cr, 1, 1, 1);
    centredText(cr, initial(app.package.Name), size / 2, size / 2);
}

// The number must be between 1 and the count of the app's screenshots; at throws for anything
// else.
void paintScreenshot(cairo_t* cr, const App& app, std::size_t number) {
    const double w = ScreenshotWidth;
    const double h = ScreenshotHeight;
    Colour colour = Colour::parse(app.color);
    const std::string& caption = app.screenshots.at(number - 1).caption;

    cairo_set_source_rgb(cr, 0.98, 0.98, 0.98);
    cairo_paint(cr);

    // Header bar with the app's name and window buttons.
    double header = 48;
    cairo_set_source_rgb(cr, 0.92, 0.92, 0.92);
    cairo_rectangle(cr, 0, 0, w, header);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
    font(cr, 16, true);
    centredText(cr, app.package.Name, w / 2, header / 2);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.1);
    cairo_arc(cr, w - 24, header / 2, 11, 0, 2 * std::numbers::pi);
    cairo_fill(cr);

    // Sidebar; the selected row moves with the screenshot number.
    double sidebar = 220;
    cairo_set_source_rgb(cr, 0.94, 0.94, 0.95);
    cairo_rectangle(cr, 0, header, sidebar, h - header);
    cairo_fill(cr);
    for (int i = 0; i < 7; ++i) {
        double ry = header + 16 + i * 44;
        // Screenshot 1 selects the first row, and screenshot 8 comes round to it again.
        if (static_cast<std::size_t>(i) == (number - 1) % 7) {
            colour.use(cr, 0.22);
            roundedRect(cr, 10, ry, sidebar - 20, 36, 8);
            cairo_fill(cr);
        }
        colour.use(cr, 0.85);
        roundedRect(cr, 22, ry + 10, 16, 16, 4);
        cairo_fill(cr);
        textLine(cr, 48, ry + 13, sidebar * (0.35 + 0.08 * (i % 3)));
    }

    // Content: the caption as its heading, then one of three layouts.
    double x = sidebar + 28;
    double y = header + 28;
    cairo_set_source_rgb(cr, 0.15, 0.15, 0.15);
    font(cr, 24, true);
    leftText(cr, caption, x, y + 20);
    y += 48;
    // With the sidebar, header, heading and margins taken off, the content is 684 by 448 at (248,
    // 124).
    double cw = w - x - 28;
    double ch = h - y - 28;
    // The layouts repeat in turn: cards for screenshots 1 and 4, a list for 2 and 5, a canvas for
    // 3 and 6.
    switch ((number - 1) % 3) {
        case 0:
            contentCards(cr, colour, x, y, cw, ch);
            break;
        case 1:
            contentList(cr, colour, x, y, cw, ch);
            break;
        default:
            // The seed depends on the key alone, so all canvases of one app show the same circles.
            contentCanvas(cr, colour, variant(app), x, y, cw, ch);
            break;
    }
}

}  // namespace store::demod
