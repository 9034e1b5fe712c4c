#include "ui/card_grid.hpp"

#include <adwaita.h>

#include <algorithm>
#include <chrono>

#include "base/signal.hpp"
#include "ui/helpers.hpp"
#include "ui/package_card.hpp"

namespace store::ui {

namespace {

// Time one main-loop iteration may spend building cards: well below a frame,
// so the grid scrolls and draws while a long list fills.
constexpr auto BatchBudget = std::chrono::milliseconds(8);
// The first group: about a screenful, shown as soon as it is built.
constexpr std::size_t FirstGroup = 24;

}  // namespace

CardGrid::CardGrid(PageHost& host, std::function<void(const SearchResult&)> onActivated)
    : host_(host), onActivated_(std::move(onActivated)) {
    flow_ = GTK_FLOW_BOX(gtk_flow_box_new());
    gtk_flow_box_set_selection_mode(flow_, GTK_SELECTION_NONE);
    gtk_flow_box_set_max_children_per_line(flow_, 6);
    gtk_flow_box_set_min_children_per_line(flow_, 1);
    gtk_flow_box_set_column_spacing(flow_, 18);
    gtk_flow_box_set_row_spacing(flow_, 18);
    gtk_flow_box_set_homogeneous(flow_, TRUE);
    GtkWidget* flow = GTK_WIDGET(flow_);
    gtk_widget_set_hexpand(flow, FALSE);
    gtk_widget_set_halign(flow, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(flow, GTK_ALIGN_START);
    gtk_widget_set_margin_top(flow, 18);
    gtk_widget_set_margin_bottom(flow, 18);
    connectSignal(flow_, "child-activated",
                  alive_.guard([this](GtkFlowBox*, GtkFlowBoxChild* child) { onChildActivated(child); }));

    GtkWidget* clamp = adw_clamp_new();
    adw_clamp_set_maximum_size(ADW_CLAMP(clamp), 1240);
    adw_clamp_set_tightening_threshold(ADW_CLAMP(clamp), 900);
    adw_clamp_set_child(ADW_CLAMP(clamp), flow);

    scroller_ = gtk_scrolled_window_new();
    gtk_widget_set_hexpand(scroller_, TRUE);
    gtk_widget_set_vexpand(scroller_, TRUE);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller_), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_propagate_natural_width(GTK_SCROLLED_WINDOW(scroller_), FALSE);
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scroller_), clamp);
}

CardGrid::~CardGrid() {
    if (fillSource_ != 0) g_source_remove(fillSource_);
    dropPending();
}

void CardGrid::dropPending() {
    for (GtkWidget* card : pending_) g_object_unref(card);
    pending_.clear();
}

void CardGrid::flushPending() {
    for (GtkWidget* card : pending_) {
        gtk_flow_box_append(flow_, card);
        g_object_unref(card);
    }
    pending_.clear();
}

void CardGrid::show(std::vector<SearchResult> results) {
    if (fillSource_ != 0) g_source_remove(fillSource_);
    fillSource_ = 0;
    dropPending();
    gtk_flow_box_remove_all(flow_);
    results_ = std::move(results);
    built_ = 0;
    if (results_.empty()) return;
    // The first batch now, so a short list is complete when show returns.
    if (!fillBatch()) return;
    // Below the redraw priority: each frame is drawn between two batches.
    fillSource_ = g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        [](gpointer self) -> gboolean {
            auto* grid = static_cast<CardGrid*>(self);
            if (grid->fillBatch()) return G_SOURCE_CONTINUE;
            grid->fillSource_ = 0;
            return G_SOURCE_REMOVE;
        },
        this, nullptr);
}

bool CardGrid::fillBatch() {
    auto until = std::chrono::steady_clock::now() + BatchBudget;
    while (built_ < results_.size()) {
        pending_.push_back(GTK_WIDGET(g_object_ref_sink(buildPackageCard(host_, results_[built_]))));
        ++built_;
        if (std::chrono::steady_clock::now() >= until) break;
    }
    std::size_t shown = built_ - pending_.size();
    if (built_ == results_.size() || pending_.size() >= std::max(shown, FirstGroup)) flushPending();
    return built_ < results_.size();
}

void CardGrid::onChildActivated(GtkFlowBoxChild* child) {
    int index = gtk_flow_box_child_get_index(child);
    // The grid and the list out of step: nothing to open.
    if (index < 0 || static_cast<std::size_t>(index) >= results_.size()) return;
    onActivated_(results_[static_cast<std::size_t>(index)]);
}

}  // namespace store::ui
