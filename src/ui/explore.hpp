#pragma once

// The "explore" view: search and categories.

#include <vector>

#include "base/request_tokens.hpp"
#include "ui/search_page.hpp"
#include "ui/status_stack.hpp"

namespace store::ui {

class ExplorePage : public SearchPage {
public:
    explicit ExplorePage(PageHost& host);

    Tab tab() const override;
    void start() override { loadCategoriesOnce(); }
    void activated() override { loadCategoriesOnce(); }

    void loadCategoriesOnce() {}
    void showResults(RequestTokens::Token, const std::vector<SearchResult>&) {}
    void showDetails(RequestTokens::Token, const Package&) {}

private:
    // The browse view's categories, until they arrive.
    StatusStack browse_;
};

}  // namespace store::ui
