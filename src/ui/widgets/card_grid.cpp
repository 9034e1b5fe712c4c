#include "ui/widgets/card_grid.hpp"

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

#include "base/freed_memory.hpp"
#include "base/main_loop.hpp"
#include "base/signal.hpp"
#include "base/startup_marks.hpp"
#include "ui/rules/install_rules.hpp"
#include "ui/rules/text_rules.hpp"
#include "ui/widgets/builders.hpp"
#include "ui/widgets/lazy_list.hpp"
#include "ui/widgets/package_card.hpp"
#include "ui/widgets/quiet_entry.hpp"
#include "ui/widgets/window_capture.hpp"

namespace store::ui {

namespace {

// As many columns as fit the clamp's 1240 px with cards of at least 298 px
// (hero and gutter). No more: the grid keeps cards for 30 rows of its most
// columns, so each column allowed costs 30 cards built, and restyled when a
// focus move or the pointer changes the state of the window around them.
constexpr guint MaxColumns = 4;
// Results a new list shows in its first frame: a screenful of the widest grid.
constexpr guint FirstStep = 16;
// Results added in each frame after it, out of sight until scrolled to: as
// many as a frame builds in half its time.
constexpr guint FillStep = 8;
// Past this many items the grid builds no more cards (it keeps those 30 rows
// and one more above and below), so the rest goes in at once.
constexpr guint KeptCards = MaxColumns * (30 + 2) + 1;

gboolean onFillTick(GtkWidget*, GdkFrameClock*, gpointer data) {
    return (*static_cast<std::function<bool()>*>(data))() ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

}  // namespace

CardGrid::CardGrid(PageHost& host, std::function<void(const SearchResult&)> onActivated)
    : host_(host), onActivated_(std::move(onActivated)), headings_(lazy_list_new([this](guint position) {
          return G_OBJECT(
              gtk_string_object_new(position < results_.size() ? rowHeading(results_[position]).c_str() : ""));
      })) {
    GtkListItemFactory* factory = gtk_signal_list_item_factory_new();
    // A card is built once for its place in the grid and filled again with
    // each hit scrolled to that place: scrolling builds no widgets but a
    // card's picture and buttons.
    connectSignal(factory, "setup", alive_.guard([this](GtkSignalListItemFactory*, GObject* item) {
        GtkWidget* card = newPackageCard();
        enterQuietly(card);
        gtk_list_item_set_child(GTK_LIST_ITEM(item), card);
        stylePass_->restyle(card);
    }));
    connectSignal(factory, "bind", alive_.guard([this](GtkSignalListItemFactory*, GObject* item) {
                      bound_.insert(GTK_LIST_ITEM(item));
                      bind(GTK_LIST_ITEM(item));
                  }));
    connectSignal(factory, "unbind", alive_.guard([this](GtkSignalListItemFactory*, GObject* item) {
                      bound_.erase(GTK_LIST_ITEM(item));
                  }));
    g_object_ref(headings_);
    grid_ = GTK_GRID_VIEW(gtk_grid_view_new(GTK_SELECTION_MODEL(gtk_no_selection_new(G_LIST_MODEL(headings_))),
                                            factory));
    gtk_grid_view_set_min_columns(grid_, 1);
    gtk_grid_view_set_max_columns(grid_, MaxColumns);
    // The grid tells its width to its horizontal adjustment as it lays out.
    connectSignal(grid_, "notify::hadjustment", alive_.guard([this](GtkGridView*, GParamSpec*) {
                      if (GtkAdjustment* width = gtk_scrollable_get_hadjustment(GTK_SCROLLABLE(grid_))) {
                          connectSignal(width, "changed", alive_.guard([this](GtkAdjustment*) { fitColumns(); }));
                      }
                  }));
    // A click opens a card, as it does a tile; Enter does too.
    gtk_grid_view_set_single_click_activate(grid_, TRUE);
    gtk_widget_add_css_class(GTK_WIDGET(grid_), "card-grid");
    connectSignal(grid_, "activate",
                  alive_.guard([this](GtkGridView*, guint position) { onActivate(position); }));

    scroller_ = scrolledList(GTK_WIDGET(grid_), 1240, 900);
    stylePass_ = std::make_unique<StylePass>(GTK_WIDGET(grid_));
}

CardGrid::~CardGrid() {
    // The grid view may outlive this object: it must ask for no more headings.
    lazy_list_splice(headings_, 0, g_list_model_get_n_items(G_LIST_MODEL(headings_)), 0);
    g_object_unref(headings_);
}

void CardGrid::show(std::vector<ListedHit> results) {
    // Freeing a long list is many small frees: a worker does it, not a frame.
    if (auto old = std::exchange(results_, std::move(results)); old.size() > LongListSize) {
        freeInBackground(std::move(old));
    }
    // The places both lists have stay in the grid, and their cards are filled
    // again: replacing them would have the grid destroy every card it keeps
    // and build new ones, which takes longer than a frame.
    guint old = g_list_model_get_n_items(G_LIST_MODEL(headings_));
    auto kept = static_cast<guint>(std::min<std::size_t>(old, results_.size()));
    splice(kept, old - kept, kept, std::max<std::size_t>(kept, std::min<std::size_t>(results_.size(), FirstStep)));
    refill(0, kept);
    // Its first screenful goes alone into the next frame.
    firstFrame_ = true;
    // A new list starts at its top.
    if (!results_.empty()) gtk_grid_view_scroll_to(grid_, 0, GTK_LIST_SCROLL_NONE, nullptr);
    // What the scale benchmark waits for: the first screenful on screen.
    if (marksWanted() && !results_.empty()) {
        whenDrawn(scroller_, std::chrono::milliseconds(0), [] { markMoment("cards-drawn"); });
    }
    if (fillTick_ != 0) return;
    if (g_list_model_get_n_items(G_LIST_MODEL(headings_)) == results_.size()) {
        if (!results_.empty()) markMoment("cards-complete");
        return;
    }
    // The rest a step a frame, while the grid is on screen.
    auto* fill = new std::function<bool()>(alive_.guard([this] { return fillMore(); }));
    fillTick_ = gtk_widget_add_tick_callback(GTK_WIDGET(grid_), onFillTick, fill,
                                             [](gpointer data) { delete static_cast<std::function<bool()>*>(data); });
}

bool CardGrid::fillMore() {
    if (std::exchange(firstFrame_, false)) return true;
    guint shown = g_list_model_get_n_items(G_LIST_MODEL(headings_));
    std::size_t next = shown >= KeptCards ? results_.size() : std::min<std::size_t>(results_.size(), shown + FillStep);
    splice(shown, 0, shown, next);
    if (next < results_.size()) return true;
    fillTick_ = 0;
    markMoment("cards-complete");
    return false;
}

void CardGrid::fitColumns() {
    // The grid is allowed the columns that fit and no more, so that it keeps
    // no cards for columns a narrower window does not show.
    GtkWidget* cell = gtk_widget_get_first_child(GTK_WIDGET(grid_));
    int width = gtk_widget_get_width(GTK_WIDGET(grid_));
    if (cell == nullptr || width <= 0) return;
    int cellWidth = 0;
    gtk_widget_measure(cell, GTK_ORIENTATION_HORIZONTAL, -1, &cellWidth, nullptr, nullptr, nullptr);
    // As the grid counts its columns: the width over a cell's least width.
    guint fit = std::clamp<guint>(static_cast<guint>(width / std::max(1, cellWidth)), 1, MaxColumns);
    // The layout under way keeps its columns; the next takes the new count.
    if (fit != gtk_grid_view_get_max_columns(grid_)) {
        postToMain(alive_.guard([this, fit] { gtk_grid_view_set_max_columns(grid_, fit); }));
    }
}

void CardGrid::splice(guint position, guint removed, std::size_t first, std::size_t last) {
    lazy_list_splice(headings_, position, removed, static_cast<guint>(last - first));
}

void CardGrid::applyOperation(const OperationView& op) {
    // Results not yet in the grid come in with their new state.
    auto shown = g_list_model_get_n_items(G_LIST_MODEL(headings_));
    for (std::size_t i = 0; i < results_.size(); ++i) {
        // Asked of each hit as it is kept: a long list is not copied whole.
        if (!opRefersToResult(results_[i], op)) continue;
        ListedHit after = listedFrom(resultAfterOp(resultOf(results_[i]), op).first);
        if (after == results_[i]) continue;
        results_[i] = std::move(after);
        if (i < shown) refill(static_cast<guint>(i), static_cast<guint>(i + 1));
    }
}

void CardGrid::bind(GtkListItem* item) {
    guint position = gtk_list_item_get_position(item);
    GtkWidget* card = gtk_list_item_get_child(item);
    // The grid and the list out of step: no hit for this place.
    gtk_widget_set_visible(card, position < results_.size());
    if (position >= results_.size()) return;
    const ListedHit& result = results_[position];
    fillPackageCard(card, host_, result);
    // The card is what a person picks, so it goes by the name they read on it.
    gtk_list_item_set_accessible_label(item, rowHeading(result).c_str());
}

void CardGrid::refill(guint first, guint last) {
    for (GtkListItem* item : bound_) {
        guint position = gtk_list_item_get_position(item);
        if (position >= first && position < last) bind(item);
    }
}

void CardGrid::onActivate(guint position) {
    // The grid and the list out of step: nothing to open.
    if (position >= results_.size()) return;
    onActivated_(resultOf(results_[position]));
}

}  // namespace store::ui
