#pragma once

// Draws only the rows of long list boxes that are near the part of their
// scrolled window in sight. GTK draws every shown row of a list box in each
// frame, so a library of a thousand apps costs a thousand rows a frame, also
// while a person types; a row far out of sight gets opacity 0, which GTK
// does not draw, and keeps its place, size and accessible node. Updated after
// each layout of the window, when rows may have moved. Main thread only.

#include <gtk/gtk.h>

#include <vector>

#include "base/gobject_ptr.hpp"

namespace store::ui {

class RowsInSight {
public:
    RowsInSight(GtkWidget* scroll, const std::vector<GtkWidget*>& lists);
    ~RowsInSight();
    RowsInSight(const RowsInSight&) = delete;
    RowsInSight& operator=(const RowsInSight&) = delete;

private:
    void watch(GdkFrameClock* clock);
    void update();

    GObjectPtr<GtkWidget> scroll_;
    std::vector<GObjectPtr<GtkWidget>> lists_;
    GObjectPtr<GdkFrameClock> clock_;
    gulong layout_ = 0;
    gulong realize_ = 0;
    gulong unrealize_ = 0;
};

}  // namespace store::ui
