/*
 * Shows rows in batches: apply hides rows and shows the first batch itself, then queues the rest
 * for a frame tick callback that empties the queue through showBatch. A non-zero tick_ means the
 * callback is installed, which prevents a second one and tells the destructor to remove it.
 */
#include "ui/widgets/row_reveal.hpp"

namespace store::ui {

RowReveal::~RowReveal() {
    if (tick_ != 0) gtk_widget_remove_tick_callback(list_.get(), tick_);
}

void RowReveal::apply(const std::vector<std::pair<GtkWidget*, bool>>& rows) {
    waiting_.clear();
    next_ = 0;
    bool drawn = gtk_widget_get_mapped(list_.get());
    // With 30 hidden rows to show in a mapped list, 12 appear here, 12 on the next tick and 6 on
    // the last.
    std::size_t now = drawn ? RowsPerFrame : rows.size();
    for (auto [row, visible] : rows) {
        if (!visible) {
            gtk_widget_set_visible(row, FALSE);
        } else if (!gtk_widget_get_visible(row)) {
            if (now > 0) {
                gtk_widget_set_visible(row, TRUE);
                --now;
            } else {
                waiting_.push_back(GObjectPtr<GtkWidget>::ref(row));
            }
        }
    }
    if (!waiting_.empty() && tick_ == 0) tick_ = gtk_widget_add_tick_callback(list_.get(), &RowReveal::tick, this, nullptr);
}

gboolean RowReveal::tick(GtkWidget*, GdkFrameClock*, gpointer self) {
    auto* reveal = static_cast<RowReveal*>(self);
    if (reveal->showBatch()) return G_SOURCE_CONTINUE;
    // Returning G_SOURCE_REMOVE drops the callback, so its ID must not be used again.
    reveal->tick_ = 0;
    return G_SOURCE_REMOVE;
}

bool RowReveal::showBatch() {
    for (std::size_t shown = 0; shown < RowsPerFrame && next_ < waiting_.size(); ++shown, ++next_) {
        gtk_widget_set_visible(waiting_[next_].get(), TRUE);
    }
    if (next_ < waiting_.size()) return true;
    waiting_.clear();
    next_ = 0;
    return false;
}

}  // namespace store::ui
