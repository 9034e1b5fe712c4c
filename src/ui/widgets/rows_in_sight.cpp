#include "ui/widgets/rows_in_sight.hpp"

namespace store::ui {

RowsInSight::RowsInSight(GtkWidget* scroll, const std::vector<GtkWidget*>& lists)
    : scroll_(GObjectPtr<GtkWidget>::ref(scroll)) {
    for (GtkWidget* list : lists) lists_.push_back(GObjectPtr<GtkWidget>::ref(list));
    // The frame clock comes with the window the scrolled window is realized in.
    realize_ = g_signal_connect_swapped(scroll, "realize", G_CALLBACK(+[](RowsInSight* self, GtkWidget* widget) {
                                            self->watch(gtk_widget_get_frame_clock(widget));
                                        }),
                                        this);
    unrealize_ = g_signal_connect_swapped(scroll, "unrealize",
                                          G_CALLBACK(+[](RowsInSight* self) { self->watch(nullptr); }), this);
    if (gtk_widget_get_realized(scroll)) watch(gtk_widget_get_frame_clock(scroll));
}

RowsInSight::~RowsInSight() {
    watch(nullptr);
    g_signal_handler_disconnect(scroll_.get(), realize_);
    g_signal_handler_disconnect(scroll_.get(), unrealize_);
}

void RowsInSight::watch(GdkFrameClock* clock) {
    if (clock_) g_signal_handler_disconnect(clock_.get(), layout_);
    clock_ = clock != nullptr ? GObjectPtr<GdkFrameClock>::ref(clock) : GObjectPtr<GdkFrameClock>();
    layout_ = 0;
    // After the window's own layout handler, connected when the window was
    // realized: rows have their new places, and the frame is not painted yet.
    if (clock_) {
        layout_ = g_signal_connect_swapped(clock_.get(), "layout", G_CALLBACK(+[](RowsInSight* self) { self->update(); }),
                                           this);
    }
}

void RowsInSight::update() {
    int height = gtk_widget_get_height(scroll_.get());
    if (height <= 0) return;
    // A screen above and below stays drawn, so scrolling shows no blank row
    // before the next layout.
    const float top = -height;
    const float bottom = 2.0f * height;
    for (const auto& list : lists_) {
        graphene_point_t origin;
        if (!gtk_widget_compute_point(list.get(), scroll_.get(), graphene_point_zero(), &origin)) continue;
        for (GtkWidget* row = gtk_widget_get_first_child(list.get()); row != nullptr;
             row = gtk_widget_get_next_sibling(row)) {
            if (!gtk_widget_get_visible(row)) continue;
            graphene_point_t at;
            if (!gtk_widget_compute_point(row, list.get(), graphene_point_zero(), &at)) continue;
            float y = origin.y + at.y;
            bool near = y + gtk_widget_get_height(row) > top && y < bottom;
            gtk_widget_set_opacity(row, near ? 1.0 : 0.0);
        }
    }
}

}  // namespace store::ui
