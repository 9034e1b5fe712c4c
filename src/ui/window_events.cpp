// The window's reactions: view changes, search and refresh, operation
// events and their hooks, toasts, the refresh spinner and the tab marks.

#include <glib/gi18n.h>

#include "ui/window.hpp"

namespace store::ui {

std::string Window::visibleView() const {
    const char* name = adw_view_stack_get_visible_child_name(viewStack_);
    // The name is null while the stack has no visible child, and a std::string must not be built
    // from null.
    return name ? name : "";
}

void Window::showView(const char* name) {
    adw_view_stack_set_visible_child_name(viewStack_, name);
}

// Fits the header buttons to the visible tab, then loads that tab's data. For "system", search is
// hidden, refresh is shown as "Check for Updates" and system_->refresh() runs; for "explore" it is
// the reverse, search without refresh.
void Window::onViewChanged() {
    std::string view = visibleView();
    bool searchable = view == "explore" || view == "library";
    gtk_widget_set_visible(GTK_WIDGET(searchBtn_), searchable);
    gtk_widget_set_visible(GTK_WIDGET(refreshBtn_), view == "library" || view == "system");
    const char* refreshTip = view == "system" ? _("Check for Updates") : _("Refresh");
    gtk_widget_set_tooltip_text(GTK_WIDGET(refreshBtn_), refreshTip);
    gtk_accessible_update_property(GTK_ACCESSIBLE(refreshBtn_), GTK_ACCESSIBLE_PROPERTY_LABEL, refreshTip, -1);
    // The button is hidden by now, so a search left on could no longer be switched off by hand.
    if (!searchable && gtk_toggle_button_get_active(searchBtn_)) gtk_toggle_button_set_active(searchBtn_, FALSE);

    // The view can change before SetController has run. SetController starts the explore and
    // system loads itself, but not the library's.
    if (!ctrl_) return;
    if (view == "system") {
        system_->refresh();
    } else if (view == "explore") {
        explore_->loadCategoriesOnce();
    } else if (view == "library") {
        library_->loadOnce();
    }
}

void Window::onSearchToggled() {
    bool active = gtk_toggle_button_get_active(searchBtn_);
    std::string view = visibleView();
    if (view == "explore") {
        explore_->setSearch(active);
    } else if (view == "library") {
        library_->setSearch(active);
    }
}

void Window::toggleActiveSearch() {
    std::string view = visibleView();
    if (view != "explore" && view != "library") return;
    // Flips the button instead of calling the page, so the button and the page's search state stay
    // in step.
    gtk_toggle_button_set_active(searchBtn_, !gtk_toggle_button_get_active(searchBtn_));
}

void Window::onRefresh() {
    std::string view = visibleView();
    if (view == "system") {
        system_->onCheck();
    } else if (view == "library") {
        library_->refresh();
    }
}

void Window::fanOut(const OperationView& view, bool done) {
    if (done) {
        explore_->operationCompleted(view);
        library_->operationCompleted(view);
        system_->operationCompleted(view);
    } else {
        explore_->operationProgress(view);
        library_->operationProgress(view);
        system_->operationProgress(view);
    }
    // A hook may unregister itself (or another) while it runs.
    auto hooks = opHooks_;
    // Erasing from the map being walked would invalidate the iterator and destroy the running
    // hook, hence the copy. The lookup skips hooks removed meanwhile: with 1, 2 and 3 registered,
    // if 1 removes 2, only 3 still runs. A hook added during the loop waits for the next event.
    for (const auto& [id, hook] : hooks) {
        if (opHooks_.contains(id)) hook(view, done);
    }
}

void Window::toast(const std::string& text) {
    AdwToast* toast = adw_toast_new("");
    // Daemon texts are shown as they are, never parsed as markup.
    adw_toast_set_use_markup(toast, FALSE);
    adw_toast_set_title(toast, text.c_str());
    adw_toast_overlay_add_toast(toastOverlay_, toast);
}

std::uint64_t Window::registerOpHook(OpHook hook) {
    // Ids start at 1 and are not reused, so a stale id cannot remove someone else's hook.
    opHooks_[++nextOpHook_] = std::move(hook);
    return nextOpHook_;
}

void Window::unregisterOpHook(std::uint64_t id) {
    opHooks_.erase(id);
}

void Window::beginRefreshSpin() {
    // Counts overlapping refreshes. Two begins take the count from 0 to 2 and only the first
    // starts the spinner; of the two ends, only the one reaching 0 stops it.
    if (refreshCount_++ > 0) return;
    gtk_stack_set_visible_child_name(refreshStack_, "spin");
    gtk_spinner_start(refreshSpin_);
    gtk_widget_set_sensitive(GTK_WIDGET(refreshBtn_), FALSE);
}

void Window::endRefreshSpin() {
    // An end without a begin is ignored. If the count fell to -1, two later begins would bring it
    // to 1, and the first end would stop the spinner with one refresh still running.
    if (refreshCount_ == 0) return;
    if (--refreshCount_ > 0) return;
    gtk_spinner_stop(refreshSpin_);
    gtk_stack_set_visible_child_name(refreshStack_, "icon");
    gtk_widget_set_sensitive(GTK_WIDGET(refreshBtn_), TRUE);
}

void Window::setUpdatesBadge(unsigned count) {
    adw_view_stack_page_set_badge_number(libraryTab_, count);
}

void Window::setSystemTabVisible(bool visible) {
    adw_view_stack_page_set_visible(systemTab_, visible);
}

void Window::setSystemNeedsAttention(bool attention) {
    adw_view_stack_page_set_needs_attention(systemTab_, attention);
}

bool Window::sourceDisabled(const Backend& backend, const Scope& scope) const {
    auto found = disabledSources_.find(srcKey(backend, scope));
    // setDisabledSources takes any map, so an entry may be present with the value false.
    return found != disabledSources_.end() && found->second;
}

void Window::setSourceDisabled(const Backend& backend, const Scope& scope, bool disabled) {
    if (disabled) {
        disabledSources_[srcKey(backend, scope)] = true;
    } else {
        disabledSources_.erase(srcKey(backend, scope));
    }
}

void Window::setDisabledSources(std::map<std::string, bool> sources) {
    disabledSources_ = std::move(sources);
}

}  // namespace store::ui
