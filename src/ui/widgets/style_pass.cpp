#include "ui/widgets/style_pass.hpp"

#include <utility>

#include "base/signal.hpp"

namespace store::ui {

namespace {

// Added and taken off at once: the row ends as it was, but GTK styles it
// and its parts anew, working out again what can change their styles.
constexpr const char* RestyleClass = "restyled";

}  // namespace

StylePass::StylePass(GtkWidget* owner) : owner_(owner) {
    connectSignal(owner_, "realize", alive_.guard([this](GtkWidget*) { connectClock(); }));
    connectSignal(owner_, "unrealize", alive_.guard([this](GtkWidget*) { disconnectClock(); }));
    if (gtk_widget_get_realized(owner_)) connectClock();
}

StylePass::~StylePass() {
    disconnectClock();
}

void StylePass::restyle(GtkWidget* row) {
    pending_.push_back(GObjectPtr<GtkWidget>::ref(row));
}

void StylePass::connectClock() {
    disconnectClock();
    clock_ = gtk_widget_get_frame_clock(owner_);
    if (clock_ == nullptr) return;
    g_object_ref(clock_);
    // Between frames: the next frame's style pass comes before anything
    // measures the rows again.
    afterPaint_ = connectSignal(clock_, "after-paint", alive_.guard([this](GdkFrameClock*) { restylePending(); }));
}

void StylePass::disconnectClock() {
    if (clock_ == nullptr) return;
    g_signal_handler_disconnect(clock_, afterPaint_);
    g_object_unref(std::exchange(clock_, nullptr));
    afterPaint_ = 0;
}

void StylePass::restylePending() {
    for (const auto& row : std::exchange(pending_, {})) {
        gtk_widget_add_css_class(row.get(), RestyleClass);
        gtk_widget_remove_css_class(row.get(), RestyleClass);
    }
}

}  // namespace store::ui
