/*
 * Small constructors and helpers for the widgets that pages share: labels, icon buttons, margins,
 * width-limited scrollers and navigation pages. The button builders stack on one another, from a
 * bare icon button to a flat one to the donation and add-on buttons, and all get their tooltip and
 * accessible name through setTooltipAndName. The scrollers likewise share one vertical scroller
 * and differ in the clamp they put inside it. Apart from the navigation helper, which changes the
 * view it is given, nothing here keeps state between calls.
 */
#include "ui/widgets/builders.hpp"

#include <glib/gi18n.h>

#include <string_view>

#include "base/signal.hpp"
#include "ui/host/page_host.hpp"
#include "ui/rules/text_rules.hpp"
#include "ui/widgets/launcher.hpp"

namespace store::ui {

GtkWidget* textLabel(const std::string& text, const LabelLook& look) {
    GtkWidget* widget = gtk_label_new(text.c_str());
    GtkLabel* label = GTK_LABEL(widget);
    gtk_label_set_use_markup(label, FALSE);
    gtk_label_set_xalign(label, look.xalign);
    if (look.ellipsize) gtk_label_set_ellipsize(label, PANGO_ELLIPSIZE_END);
    if (look.wrap) gtk_label_set_wrap(label, TRUE);
    // A negative count leaves GTK's default; 0 is a real value and is set.
    if (look.widthChars >= 0) gtk_label_set_width_chars(label, look.widthChars);
    if (look.maxChars >= 0) gtk_label_set_max_width_chars(label, look.maxChars);
    for (const char* cssClass : look.classes) gtk_widget_add_css_class(widget, cssClass);
    return widget;
}

// Null and "" count as the same text, so a new widget given "" returns early and gets no
// accessible name. An unchanged text costs nothing, which lets callers set it on each update.
void setTooltipAndName(GtkWidget* widget, const char* tooltip) {
    const char* now = gtk_widget_get_tooltip_text(widget);
    if (std::string_view(now != nullptr ? now : "") == (tooltip != nullptr ? tooltip : "")) return;
    // GTK asks where the pointer is whenever a shown widget's tooltip changes,
    // to show the new one at once: on X11 a round trip to the display server,
    // for each button of each card built. A widget not on screen shows no
    // tooltip, so it takes its new one while hidden.
    bool quietly = gtk_widget_get_visible(widget) && !gtk_widget_get_mapped(widget);
    if (quietly) gtk_widget_set_visible(widget, FALSE);
    gtk_widget_set_tooltip_text(widget, tooltip);
    if (quietly) gtk_widget_set_visible(widget, TRUE);
    // An icon-only button has no text for a screen reader, so the tooltip doubles as its name; the
    // -1 ends the property list.
    gtk_accessible_update_property(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_PROPERTY_LABEL, tooltip, -1);
}

// type must be a widget type with an "icon-name" property, as GtkButton has.
GtkWidget* iconButton(GType type, const char* icon, const std::string& tooltip) {
    GtkWidget* button = GTK_WIDGET(g_object_new(type, "icon-name", icon, nullptr));
    setTooltipAndName(button, tooltip.c_str());
    return button;
}

GtkWidget* flatIconButton(const char* icon, const std::string& tooltip) {
    GtkWidget* button = iconButton(GTK_TYPE_BUTTON, icon, tooltip);
    gtk_widget_add_css_class(button, "flat");
    gtk_widget_set_valign(button, GTK_ALIGN_CENTER);
    return button;
}

GtkWidget* donationButton(std::function<void()> onClick) {
    GtkWidget* button = flatIconButton("emblem-favorite-symbolic", _("Support This Application"));
    gtk_widget_add_css_class(button, "circular");
    gtk_widget_add_css_class(button, "suggested-action");
    connectSignal(button, "clicked", [onClick = std::move(onClick)](GtkButton*) { onClick(); });
    return button;
}

// The address is copied but window is kept as a plain pointer, so it must outlive the button.
GtkWidget* donationButton(GtkWindow* window, const std::string& address) {
    return donationButton([window, address] { launchURL(window, address); });
}

void setAddonCount(GtkWidget* button, int count) {
    // Translators: %d is the count of the app's add-ons.
    setTooltipAndName(button, printfText(_("Manage Add-Ons (%d)"), count).c_str());
}

// The button starts with an empty tooltip, and setAddonCount then gives it both tooltip and name:
// 3 reads "Manage Add-Ons (3)". Without onClick it only shows the count and is insensitive.
GtkWidget* addonButton(int count, std::function<void()> onClick) {
    GtkWidget* button = flatIconButton("application-x-addon-symbolic", "");
    setAddonCount(button, count);
    if (onClick) {
        connectSignal(button, "clicked", [onClick = std::move(onClick)](GtkButton*) { onClick(); });
    } else {
        gtk_widget_set_sensitive(button, FALSE);
    }
    return button;
}

void setMargins(GtkWidget* widget, int start, int end, int top, int bottom) {
    gtk_widget_set_margin_start(widget, start);
    gtk_widget_set_margin_end(widget, end);
    gtk_widget_set_margin_top(widget, top);
    gtk_widget_set_margin_bottom(widget, bottom);
}

void setMargins(GtkWidget* widget, int all) {
    setMargins(widget, all, all, all, all);
}

// Asks for the first child anew each round, because removing a child while stepping through
// siblings would lose the way to the next.
void removeChildren(GtkBox* box) {
    while (GtkWidget* child = gtk_widget_get_first_child(GTK_WIDGET(box))) gtk_box_remove(box, child);
}

void removeChildren(GtkListBox* list) {
    gtk_list_box_remove_all(list);
}

void removeChildren(GtkFlowBox* flow) {
    gtk_flow_box_remove_all(flow);
}

// Up to the threshold the child fills the width; beyond it, it grows more slowly towards the
// maximum. A negative threshold keeps libadwaita's default.
GtkWidget* clamped(GtkWidget* child, int maximumWidth, int tighteningThreshold) {
    GtkWidget* clamp = adw_clamp_new();
    adw_clamp_set_maximum_size(ADW_CLAMP(clamp), maximumWidth);
    if (tighteningThreshold >= 0) adw_clamp_set_tightening_threshold(ADW_CLAMP(clamp), tighteningThreshold);
    adw_clamp_set_child(ADW_CLAMP(clamp), child);
    return clamp;
}

namespace {

// Scrolls vertically only: the content has to fit the width it is given.
GtkWidget* verticalScroller(GtkWidget* clamp) {
    GtkWidget* scroller = gtk_scrolled_window_new();
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    // The clamp, not its child's natural width, decides how wide it is.
    gtk_scrolled_window_set_propagate_natural_width(GTK_SCROLLED_WINDOW(scroller), FALSE);
    gtk_widget_set_hexpand(scroller, TRUE);
    gtk_widget_set_vexpand(scroller, TRUE);
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scroller), clamp);
    return scroller;
}

}  // namespace

// A plain clamp cannot scroll by itself, so GTK wraps it in a viewport and the whole column is
// laid out. That suits pages of limited length; long model-driven lists go through scrolledList.
GtkWidget* scrolledColumn(GtkWidget* column, int maximumWidth) {
    return verticalScroller(clamped(column, maximumWidth));
}

// The scrollable clamp hands the scroller's adjustments on to list, so a GtkListView or
// GtkGridView can keep widgets for just the rows near the visible part. list must therefore be a
// GtkScrollable.
GtkWidget* scrolledList(GtkWidget* list, int maximumWidth, int tighteningThreshold) {
    GtkWidget* clamp = adw_clamp_scrollable_new();
    adw_clamp_scrollable_set_maximum_size(ADW_CLAMP_SCROLLABLE(clamp), maximumWidth);
    if (tighteningThreshold >= 0) {
        adw_clamp_scrollable_set_tightening_threshold(ADW_CLAMP_SCROLLABLE(clamp), tighteningThreshold);
    }
    adw_clamp_scrollable_set_child(ADW_CLAMP_SCROLLABLE(clamp), list);
    return verticalScroller(clamp);
}

// Without titleWidget the header bar shows the page's title; without host the header is left
// unpatched.
AdwNavigationPage* navigationPage(const std::string& title, GtkWidget* content, PageHost* host,
                                  GtkWidget* titleWidget) {
    GtkWidget* header = adw_header_bar_new();
    if (titleWidget != nullptr) adw_header_bar_set_title_widget(ADW_HEADER_BAR(header), titleWidget);
    if (host != nullptr) host->patchHeader(ADW_HEADER_BAR(header));
    GtkWidget* toolbar = adw_toolbar_view_new();
    adw_toolbar_view_add_top_bar(ADW_TOOLBAR_VIEW(toolbar), header);
    adw_toolbar_view_set_content(ADW_TOOLBAR_VIEW(toolbar), content);
    return adw_navigation_page_new(toolbar, title.c_str());
}

// A page may be on the stack only once, so one already there is returned to: with A, B, C on the
// stack, asking for B pops C.
void pushOrReturn(AdwNavigationView* nav, AdwNavigationPage* page) {
    GListModel* stack = adw_navigation_view_get_navigation_stack(nav);
    bool onStack = false;
    for (guint i = 0, n = g_list_model_get_n_items(stack); i < n && !onStack; ++i) {
        // The model returns a new reference for each item, released after the comparison; the
        // stack model itself is also owned here and released below.
        GObject* item = G_OBJECT(g_list_model_get_item(stack, i));
        onStack = item == G_OBJECT(page);
        g_object_unref(item);
    }
    g_object_unref(stack);
    if (onStack) {
        adw_navigation_view_pop_to_page(nav, page);
    } else {
        adw_navigation_view_push(nav, page);
    }
}

}  // namespace store::ui
