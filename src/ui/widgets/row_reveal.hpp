#pragma once

// Applies a filter to the rows of a long list box without stalling the main
// loop. Showing hundreds of rows at once maps, restyles, lays out and draws
// all of them in one frame, long enough to swallow keystrokes; so rows to
// show appear a batch per frame, top first, and the rows in sight come with
// the first one. Rows to hide go at once: a row the filter no longer matches
// must not linger in sight. While the list is not on screen everything
// applies at once, as nothing is drawn. Main thread only.

#include <gtk/gtk.h>

#include <cstddef>
#include <utility>
#include <vector>

#include "base/gobject_ptr.hpp"

namespace store::ui {

class RowReveal {
public:
    explicit RowReveal(GtkWidget* list) : list_(GObjectPtr<GtkWidget>::ref(list)) {}
    ~RowReveal();
    RowReveal(const RowReveal&) = delete;
    RowReveal& operator=(const RowReveal&) = delete;

    // Each row (in display order) with whether the filter shows it; replaces
    // what an earlier call left waiting.
    void apply(const std::vector<std::pair<GtkWidget*, bool>>& rows);

    // Rows shown in the frame of a call and in each frame after it.
    static constexpr std::size_t RowsPerFrame = 12;

private:
    static gboolean tick(GtkWidget* list, GdkFrameClock* clock, gpointer self);
    // Shows up to RowsPerFrame of the waiting rows; false when none are left.
    bool showBatch();

    GObjectPtr<GtkWidget> list_;
    // Rows still to show, top first, from next_ on.
    std::vector<GObjectPtr<GtkWidget>> waiting_;
    std::size_t next_ = 0;
    guint tick_ = 0;
};

}  // namespace store::ui
