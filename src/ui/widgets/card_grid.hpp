#pragma once

// A scrolled grid of package cards (search results, a category's apps) and
// the results behind it, card index = list index. The grid is a recycling
// grid view over a list of positions whose items (a result's heading) are
// made when asked for: only the cards near what is in sight exist (some 130
// around it), built when they come near, and no object stands for the rest,
// so a list of thousands costs what a few screenfuls do. A new list keeps the
// cards of the places it shares with the old one, filled anew, and fills in
// the rest a screenful a frame, so that no frame builds all of those. Main
// thread only.

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

#include "base/alive.hpp"
#include "core/domain.hpp"
#include "storeapi/records.hpp"
#include "ui/rules/listing_rules.hpp"
#include "ui/widgets/lazy_list.hpp"
#include "ui/widgets/style_pass.hpp"

namespace store::ui {

class PageHost;

class CardGrid {
public:
    // onActivated gets the result of an activated card.
    CardGrid(PageHost& host, std::function<void(const SearchResult&)> onActivated);
    ~CardGrid();
    CardGrid(const CardGrid&) = delete;
    CardGrid& operator=(const CardGrid&) = delete;

    // The scroller holding the grid. Its model holds the results shown so far.
    GtkWidget* widget() const { return scroller_; }
    GtkGridView* gridView() const { return grid_; }
    const std::vector<ListedHit>& results() const { return results_; }

    // Replaces the cards.
    void show(std::vector<ListedHit> results);
    void clear() { show({}); }
    // An ended install or removal: the hits it touched take their new
    // installed state, and their cards are drawn again.
    void applyOperation(const OperationView& op);

private:
    void bind(GtkListItem* item);
    // Fills again the cards of the places [first, last) that the grid shows.
    void refill(guint first, guint last);
    void onActivate(guint position);
    // Replaces removed items at position with the headings of results_[first, last).
    void splice(guint position, guint removed, std::size_t first, std::size_t last);
    // Adds the next step of results to the grid; false once it holds them all.
    bool fillMore();
    void fitColumns();

    PageHost& host_;
    std::function<void(const SearchResult&)> onActivated_;
    // The results' positions shown so far; an item is a result's heading.
    LazyList* headings_;
    GtkGridView* grid_;
    GtkWidget* scroller_;
    std::vector<ListedHit> results_;
    std::unordered_set<GtkListItem*> bound_;  // the places with a card filled
    guint fillTick_ = 0;  // while results_ are on their way into the grid
    bool firstFrame_ = false;  // the next frame draws a new list's first step
    std::unique_ptr<StylePass> stylePass_;  // for each card built
    Alive alive_;
};

}  // namespace store::ui
