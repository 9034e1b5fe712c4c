#pragma once

// The app page's screenshots: a carousel under the header with page dots and
// previous/next buttons, and a larger viewer with captions. Pictures come
// through the icon cache, decoded off the main thread; each slide spins until
// its picture is there. Hidden while there is nothing to show. Main thread only.

#include <adwaita.h>

#include <vector>

#include "base/alive.hpp"
#include "core/domain.hpp"

namespace store::ui {

class PageHost;

class ScreenshotCarousel {
public:
    explicit ScreenshotCarousel(PageHost& host);
    ScreenshotCarousel(const ScreenshotCarousel&) = delete;
    ScreenshotCarousel& operator=(const ScreenshotCarousel&) = delete;

    // The section the page places under its header.
    GtkWidget* widget() const { return GTK_WIDGET(box_); }
    // The carousel on the page, for tests.
    AdwCarousel* carousel() const { return carousel_; }

    // Shows package's screenshots; slides that are already there stay.
    void show(const Package& package);
    // Opens the viewer over the window at the index-th screenshot.
    void openViewer(int index);

private:
    void updateNav();

    PageHost& host_;
    GtkBox* box_ = nullptr;
    AdwCarousel* carousel_ = nullptr;
    GtkWidget* prev_ = nullptr;
    GtkWidget* next_ = nullptr;
    std::vector<Screenshot> screenshots_;
    Alive alive_;
};

}  // namespace store::ui
