#pragma once

// An area that is loading, shows its content, has nothing to show or failed:
// the states every list of the pages goes through, in one widget.
//
//   StatusStack categories_{grid, {.loading = _("Loading categories…"),
//                                  .errorTitle = _("Could not load categories")},
//                           [this] { loadCategoriesOnce(); }};
//   categories_.showLoading(); ... categories_.showError(error.text());
//
// Texts that come from daemons are shown as they are, never parsed as markup.
// Main thread only.

#include <adwaita.h>

#include <functional>
#include <string>

#include "base/alive.hpp"

namespace store::ui {

class StatusStack {
public:
    enum class State { Loading, Content, Empty, Error };

    struct Texts {
        // Loading is a spinner over this text, or, with loadingIcon, a status
        // page with that icon and this title.
        std::string loading{};
        const char* loadingIcon = nullptr;
        const char* emptyIcon = nullptr;
        std::string emptyTitle{};
        std::string errorTitle{};
        // Plain text below the empty title.
        std::string emptyDescription{};
    };

    // content is shown in the Content state. With retry, the error state
    // offers a "Try Again" button that runs it. Starts in the Loading state.
    StatusStack(GtkWidget* content, Texts texts, std::function<void()> retry = {});
    StatusStack(const StatusStack&) = delete;
    StatusStack& operator=(const StatusStack&) = delete;

    GtkWidget* widget() const { return GTK_WIDGET(stack_); }
    State state() const { return state_; }

    void showLoading();
    void showContent();
    void showEmpty();
    // The error text goes below the error title, as plain text.
    void showError(const std::string& text);

private:
    void show(State state);

    GtkStack* stack_;
    AdwStatusPage* error_;
    State state_ = State::Loading;
    Alive alive_;
};

}  // namespace store::ui
