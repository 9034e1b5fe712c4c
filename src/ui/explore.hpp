#pragma once

// The "explore" view: search and categories.

#include <vector>

#include "ui/search_page.hpp"

namespace store::ui {

class ExplorePage : public SearchPage {
public:
    explicit ExplorePage(Window& window);

    void loadCategoriesOnce() {}
    void showResults(const std::vector<SearchResult>&) {}
    void showDetails(const Package&) {}
    void operationProgress(const OperationView&) {}
    void operationCompleted(const OperationView&) {}
};

}  // namespace store::ui
