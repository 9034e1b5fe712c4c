#pragma once

// Drawings of an app's icon and screenshots: a rounded tile in the app's
// colour with its initial, and a window of the app with a header bar, a
// sidebar and content in that colour, titled with the screenshot's caption.

#include <cairo.h>

#include <cstddef>

#include "demod/catalogue.hpp"

namespace store::demod {

// Draws into a size × size square.
void paintIcon(cairo_t* cr, double size, const App& app);

// Draws screenshot number (from 1) into a ScreenshotWidth × ScreenshotHeight
// area; scale the context for other sizes.
inline constexpr double ScreenshotWidth = 960;
inline constexpr double ScreenshotHeight = 600;
void paintScreenshot(cairo_t* cr, const App& app, std::size_t number);

}  // namespace store::demod
