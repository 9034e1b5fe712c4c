#pragma once

// The "explore" view: a search over every backend and a browse view of
// category tiles; a category opens its own page of cards, and a card opens
// the app page through the host.
//
// Search and category listings answer through the same presenter call, so
// every request is tagged and a reply lands only on the grid that asked for
// it, and only while it is that grid's latest request.

#include <memory>
#include <string>
#include <vector>

#include "base/request_tokens.hpp"
#include "ui/widgets/card_grid.hpp"
#include "ui/host/search_page.hpp"
#include "ui/widgets/status_stack.hpp"

namespace store::ui {

class ExplorePage : public SearchPage, public ReplyReceiver {
public:
    explicit ExplorePage(PageHost& host);
    ~ExplorePage() override;

    Tab tab() const override;
    void start() override { loadCategoriesOnce(); }
    void activated() override { loadCategoriesOnce(); }
    bool searchesByTyping() const override { return true; }
    // The grids keep their hits' installed state from the last listing: an
    // ended install or removal changes it there too.
    void operationCompleted(const OperationView& view) override;

    // Puts text in the search entry and searches for it.
    void search(const std::string& text);
    // Loads the category tiles unless they are loaded or loading.
    void loadCategoriesOnce();
    void showResults(RequestTokens::Token tag, std::vector<ListedHit> results) override;
    // Pushes (or returns to) the category page and lists the category's apps.
    void showCategory(const std::string& name);

    // What the tests look at.
    std::string visibleChild() const { return gtk_stack_get_visible_child_name(stack_); }
    const StatusStack& browse() const { return browse_; }
    GtkFlowBox* categoryTiles() const { return browseGrid_; }
    const CardGrid& results() const { return results_; }
    const CardGrid& categoryResults() const { return categoryResults_; }
    AdwNavigationPage* categoryPage() const { return categoryPage_; }

private:
    GtkWidget* buildBrowse();
    void buildCategoryPage();
    void runSearch();
    void applyCategories(std::vector<CategoryCount> categories);

    GtkStack* stack_;
    GtkFlowBox* browseGrid_;
    StatusStack browse_;
    CardGrid results_;
    CardGrid categoryResults_;
    AdwNavigationPage* categoryPage_ = nullptr;
    AdwWindowTitle* categoryTitle_ = nullptr;
    RequestTokens searches_;
    RequestTokens categorySearches_;
    bool catLoaded_ = false;
    bool catLoading_ = false;
};

}  // namespace store::ui
