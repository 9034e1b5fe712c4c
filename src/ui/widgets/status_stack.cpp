/*
 * Builds one GtkStack with a named page per state and switches between the pages. The constructor
 * creates every page, fills in the fixed texts and selects the loading page, so later calls mostly
 * just flip the visible child; only showError also changes a text. childName is the single mapping
 * from state to page name, used both for adding and for selecting, which keeps the two in step.
 */
#include "ui/widgets/status_stack.hpp"

#include <glib/gi18n.h>

#include "base/signal.hpp"
#include "ui/widgets/builders.hpp"

namespace store::ui {

namespace {

const char* childName(StatusStack::State state) {
    switch (state) {
        case StatusStack::State::Loading:
            return "loading";
        case StatusStack::State::Content:
            return "content";
        case StatusStack::State::Empty:
            return "empty";
        case StatusStack::State::Error:
            return "error";
    }
    // The switch has no default label, so compilers can warn about an enumerator missing above;
    // this line covers values outside the enum.
    return "";
}

GtkWidget* statusPage(const char* icon, const std::string& title) {
    GtkWidget* page = adw_status_page_new();
    if (icon != nullptr) adw_status_page_set_icon_name(ADW_STATUS_PAGE(page), icon);
    if (!title.empty()) adw_status_page_set_title(ADW_STATUS_PAGE(page), title.c_str());
    return page;
}

GtkWidget* spinnerOver(const std::string& text) {
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
    gtk_widget_set_halign(box, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(box, GTK_ALIGN_CENTER);
    gtk_widget_set_margin_top(box, 48);
    GtkWidget* spinner = gtk_spinner_new();
    gtk_widget_set_size_request(spinner, 32, 32);
    gtk_spinner_start(GTK_SPINNER(spinner));
    gtk_box_append(GTK_BOX(box), spinner);
    gtk_box_append(GTK_BOX(box), textLabel(text, {.classes = {"dim-label"}}));
    return box;
}

}  // namespace

// stack_ takes no reference of its own: the container that receives widget() owns the stack, so
// the show methods need that container to keep it alive.
StatusStack::StatusStack(GtkWidget* content, Texts texts, std::function<void()> retry)
    : stack_(GTK_STACK(gtk_stack_new())) {
    GtkWidget* loading =
        texts.loadingIcon != nullptr ? statusPage(texts.loadingIcon, texts.loading) : spinnerOver(texts.loading);
    gtk_stack_add_named(stack_, loading, childName(State::Loading));
    gtk_stack_add_named(stack_, content, childName(State::Content));
    GtkWidget* empty = statusPage(texts.emptyIcon, texts.emptyTitle);
    if (!texts.emptyDescription.empty()) {
        // The description is markup; the text is not.
        gchar* escaped = g_markup_escape_text(texts.emptyDescription.c_str(), -1);
        adw_status_page_set_description(ADW_STATUS_PAGE(empty), escaped);
        g_free(escaped);
    }
    gtk_stack_add_named(stack_, empty, childName(State::Empty));
    error_ = ADW_STATUS_PAGE(statusPage("dialog-error-symbolic", texts.errorTitle));
    // An empty std::function tests false, so without retry the error page gets no button.
    if (retry) {
        GtkWidget* button = gtk_button_new_with_label(_("Try Again"));
        gtk_widget_add_css_class(button, "suggested-action");
        gtk_widget_add_css_class(button, "pill");
        gtk_widget_set_halign(button, GTK_ALIGN_CENTER);
        // The button may outlive this object in the widget tree.
        connectSignal(button, "clicked", alive_.guard([retry = std::move(retry)](GtkButton*) { retry(); }));
        adw_status_page_set_child(error_, button);
    }
    gtk_stack_add_named(stack_, GTK_WIDGET(error_), childName(State::Error));
    // Comes last because a stack can only select a child that was already added under that name.
    show(State::Loading);
}

void StatusStack::show(State state) {
    state_ = state;
    gtk_stack_set_visible_child_name(stack_, childName(state));
}

void StatusStack::showLoading() {
    show(State::Loading);
}

void StatusStack::showContent() {
    show(State::Content);
}

void StatusStack::showEmpty() {
    show(State::Empty);
}

void StatusStack::showError(const std::string& text) {
    // The description is markup; the daemon's text is not.
    gchar* escaped = g_markup_escape_text(text.c_str(), -1);
    // Set before the switch, so the page never appears with the text of an earlier error. The
    // setter copies the string, which is why it can be freed at once.
    adw_status_page_set_description(error_, escaped);
    g_free(escaped);
    show(State::Error);
}

}  // namespace store::ui
