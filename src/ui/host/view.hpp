#pragma once

// One view of the window's view stack. The window keeps its views in a list,
// in stack order, and loops over it at start-up, on view switches, for the
// header's search toggle and refresh button and for operation events; a view
// overrides only what it takes part in, and no code of the window names it.

#include <adwaita.h>

#include <string>

#include "core/domain.hpp"

namespace store::ui {

class View {
public:
    // The view's page in the stack and its tab in the switchers.
    struct Tab {
        const char* name = nullptr;
        std::string title{};
        const char* icon = nullptr;
        bool shownAtStart = true;
    };

    View() = default;
    View(const View&) = delete;
    View& operator=(const View&) = delete;
    virtual ~View() = default;

    virtual Tab tab() const = 0;
    virtual GtkWidget* widget() const = 0;

    // The marks on the view's tab, as the view last set them.
    struct TabMarks {
        unsigned badge = 0;
        bool visible = true;
        bool attention = false;
    };
    const TabMarks& marks() const { return marks_; }
    // The window hands the view its tab once the stack holds it; the tab
    // shows the marks from then on.
    void attachTab(AdwViewStackPage* page) {
        tab_ = page;
        marks_.visible = tab().shownAtStart;
        showMarks();
    }
    AdwViewStackPage* tabPage() const { return tab_; }

    // The window got its controller; views start in stack order.
    virtual void start() {}
    // The view became the visible one; only once there is a controller.
    virtual void activated() {}

    // The view's search bar, when the header's search toggle shows on this
    // view. The window keeps the toggle and the bar's search mode in step
    // both ways, so a bar closed by Escape also releases the toggle; setSearch
    // follows the toggle (and Control+F) there.
    virtual GtkSearchBar* searchBar() const { return nullptr; }
    bool searchable() const { return searchBar() != nullptr; }
    virtual void setSearch(bool) {}
    // Whether typing on the view opens its search bar with what was typed.
    virtual bool searchesByTyping() const { return false; }

    // The header's refresh button shows on this view with this tooltip, when
    // it is not empty; refreshPressed runs on its click.
    virtual std::string refreshTooltip() const { return ""; }
    virtual void refreshPressed() {}

    // The window's operation fan-out, in stack order, before the hooks.
    virtual void operationProgress(const OperationView&) {}
    virtual void operationCompleted(const OperationView&) {}

protected:
    void setBadge(unsigned count) {
        marks_.badge = count;
        showMarks();
    }
    void setTabVisible(bool visible) {
        marks_.visible = visible;
        showMarks();
    }
    void setNeedsAttention(bool attention) {
        marks_.attention = attention;
        showMarks();
    }

private:
    void showMarks() {
        if (tab_ == nullptr) return;
        adw_view_stack_page_set_badge_number(tab_, marks_.badge);
        adw_view_stack_page_set_visible(tab_, marks_.visible);
        adw_view_stack_page_set_needs_attention(tab_, marks_.attention);
    }

    AdwViewStackPage* tab_ = nullptr;
    TabMarks marks_;
};

}  // namespace store::ui
