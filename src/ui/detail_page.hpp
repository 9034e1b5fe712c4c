#pragma once

// An application's page: pushed on the window's navigation view when a card
// or a row is opened. It draws at once from the search result it is shown
// with, then asks for the full details and redraws when they arrive.

#include <adwaita.h>

#include "base/request_tokens.hpp"
#include "core/domain.hpp"
#include "ui/page.hpp"

namespace store::ui {

class DetailPage : public Page {
public:
    using Page::Page;

    // Where the page is pushed; without one it is never pushed.
    void attach(AdwNavigationView*) {}
    // Opens the page for result.
    void Show(const SearchResult&) {}
    // A details reply; the page keeps only the one it asked for last.
    void Apply(RequestTokens::Token, const Package&) {}
    void OperationProgress(const OperationView&) {}
    void OperationCompleted(const OperationView&) {}
};

}  // namespace store::ui
