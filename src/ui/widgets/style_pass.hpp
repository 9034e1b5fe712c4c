#pragma once

// Has GTK work out the styles of a list's rows again in the style pass of a
// frame. GTK decides, when it first styles a part, which changes around it
// can change that style, and keeps that choice. A list builds its rows while
// it lays out, so they are styled as they are measured, before the frame's
// style pass, where GTK does not know their ancestors and so counts every
// state of an ancestor that any rule in the theme could name. GTK tells a
// focus move or a pointer crossing to every ancestor up to the window, so
// each press of Page Down then restyled every card the grid keeps and every
// part of it (most of a paging frame). Styled again in the style pass, a
// row keeps only the changes its ancestors can bring.

#include <gtk/gtk.h>

#include <vector>

#include "base/alive.hpp"
#include "base/gobject_ptr.hpp"

namespace store::ui {

class StylePass {
public:
    // owner: the list, whose frame clock paces the restyling.
    explicit StylePass(GtkWidget* owner);
    StylePass(const StylePass&) = delete;
    StylePass& operator=(const StylePass&) = delete;
    ~StylePass();

    // Styles row again in the style pass after the next frame is drawn.
    void restyle(GtkWidget* row);

private:
    void connectClock();
    void disconnectClock();
    void restylePending();

    GtkWidget* owner_;
    GdkFrameClock* clock_ = nullptr;
    gulong afterPaint_ = 0;
    std::vector<GObjectPtr<GtkWidget>> pending_;
    Alive alive_;
};

}  // namespace store::ui
