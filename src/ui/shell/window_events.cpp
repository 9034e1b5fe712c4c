// The window's reactions: view changes, search and refresh, operation
// events and their hooks, toasts and the refresh spinner.

#include <glib/gi18n.h>

#include "ui/app_page/app_page.hpp"
#include "ui/explore/explore_page.hpp"
#include "ui/host/view.hpp"
#include "ui/shell/window.hpp"
#include "ui/system/system_page.hpp"
#include "ui/widgets/builders.hpp"

namespace store::ui {

std::string Window::visibleView() const {
    const char* name = adw_view_stack_get_visible_child_name(viewStack_);
    return name ? name : "";
}

void Window::showView(const char* name) {
    adw_view_stack_set_visible_child_name(viewStack_, name);
}

View* Window::currentView() const {
    GtkWidget* visible = adw_view_stack_get_visible_child(viewStack_);
    for (View* view : views_) {
        if (view->widget() == visible) return view;
    }
    return nullptr;
}

void Window::onViewChanged() {
    View* view = currentView();
    GtkSearchBar* bar = view != nullptr ? view->searchBar() : nullptr;
    std::string refreshTip = view != nullptr ? view->refreshTooltip() : "";
    followSearchBar(bar);
    gtk_widget_set_visible(GTK_WIDGET(refreshBtn_), !refreshTip.empty());
    const char* tip = refreshTip.empty() ? _("Refresh") : refreshTip.c_str();
    setTooltipAndName(GTK_WIDGET(refreshBtn_), tip);

    if (ctrl_ && view != nullptr) view->activated();
}

void Window::followSearchBar(GtkSearchBar* bar) {
    if (searchBinding_) {
        g_binding_unbind(searchBinding_.get());
        searchBinding_.reset();
    }
    gtk_widget_set_visible(GTK_WIDGET(searchBtn_), bar != nullptr);
    if (bar == nullptr) {
        // The bar left behind keeps its state; the hidden toggle is released.
        gtk_toggle_button_set_active(searchBtn_, FALSE);
        return;
    }
    // The toggle takes the state of the bar it now stands for, and from then
    // on either one moves the other (Escape in the entry closes the bar).
    searchBinding_ = GObjectPtr<GBinding>::ref(
        g_object_bind_property(bar, "search-mode-enabled", searchBtn_, "active",
                               GBindingFlags(G_BINDING_BIDIRECTIONAL | G_BINDING_SYNC_CREATE)));
}

void Window::onSearchToggled() {
    if (View* view = currentView(); view != nullptr && view->searchable()) {
        view->setSearch(gtk_toggle_button_get_active(searchBtn_));
    }
}

void Window::toggleActiveSearch() {
    View* view = currentView();
    if (view == nullptr || !view->searchable()) return;
    gtk_toggle_button_set_active(searchBtn_, !gtk_toggle_button_get_active(searchBtn_));
}

void Window::onRefresh() {
    if (View* view = currentView(); view != nullptr && !view->refreshTooltip().empty()) view->refreshPressed();
}

void Window::showDaemonBanner(const std::string& text) {
    adw_banner_set_title(banner_, text.c_str());
    adw_banner_set_revealed(banner_, !text.empty());
}

void Window::operationEvent(const OperationView& operation, bool done) {
    if (done) {
        appPage_->OperationCompleted(operation);
    } else {
        appPage_->OperationProgress(operation);
    }
    for (View* view : views_) {
        if (done) {
            view->operationCompleted(operation);
        } else {
            view->operationProgress(operation);
        }
    }
    opHooks_.notify(operation, done);
}

void Window::toast(const std::string& text) {
    AdwToast* toast = adw_toast_new("");
    // Daemon texts are shown as they are, never parsed as markup.
    adw_toast_set_use_markup(toast, FALSE);
    adw_toast_set_title(toast, text.c_str());
    adw_toast_overlay_add_toast(toastOverlay_, toast);
}

void Window::showCategory(const std::string& name) {
    explore_->showCategory(name);
}

OpHookHandle Window::registerOpHook(OpHook hook) {
    return opHooks_.add(std::move(hook));
}

void Window::unregisterOpHook(std::uint64_t id) {
    opHooks_.remove(id);
}

void Window::beginRefreshSpin() {
    if (refreshCount_++ > 0) return;
    gtk_stack_set_visible_child_name(refreshStack_, "spin");
    gtk_spinner_start(refreshSpin_);
    gtk_widget_set_sensitive(GTK_WIDGET(refreshBtn_), FALSE);
}

void Window::endRefreshSpin() {
    if (refreshCount_ == 0) return;
    if (--refreshCount_ > 0) return;
    gtk_spinner_stop(refreshSpin_);
    gtk_stack_set_visible_child_name(refreshStack_, "icon");
    gtk_widget_set_sensitive(GTK_WIDGET(refreshBtn_), TRUE);
}

bool Window::osAvailable() const {
    // The system page shows its tab exactly when it found the service.
    return system_->marks().visible;
}

}  // namespace store::ui
