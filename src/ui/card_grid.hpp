#pragma once

// A scrolled grid of package cards (search results, a category's apps) and
// the results behind it, card index = list index. Cards are built a batch per
// main-loop iteration, so building never stalls drawing and input; built
// cards join the grid in doubling groups, because every change makes the
// flow box lay out all its children again. Main thread only.

#include <gtk/gtk.h>

#include <functional>
#include <vector>

#include "base/alive.hpp"
#include "storeapi/records.hpp"

namespace store::ui {

class PageHost;

class CardGrid {
public:
    // onActivated gets the result of an activated card.
    CardGrid(PageHost& host, std::function<void(const SearchResult&)> onActivated);
    ~CardGrid();
    CardGrid(const CardGrid&) = delete;
    CardGrid& operator=(const CardGrid&) = delete;

    // The scroller holding the grid.
    GtkWidget* widget() const { return scroller_; }
    GtkFlowBox* flowBox() const { return flow_; }
    const std::vector<SearchResult>& results() const { return results_; }
    // Whether every card of the list has been built.
    bool filled() const { return fillSource_ == 0; }

    // Replaces the cards; the old ones go at once, the new ones come in batches.
    void show(std::vector<SearchResult> results);
    void clear() { show({}); }

private:
    bool fillBatch();
    void flushPending();
    void dropPending();
    void onChildActivated(GtkFlowBoxChild* child);

    PageHost& host_;
    std::function<void(const SearchResult&)> onActivated_;
    GtkWidget* scroller_;
    GtkFlowBox* flow_;
    std::vector<SearchResult> results_;
    std::size_t built_ = 0;
    // Built cards not yet in the grid, each holding a reference.
    std::vector<GtkWidget*> pending_;
    guint fillSource_ = 0;
    Alive alive_;
};

}  // namespace store::ui
