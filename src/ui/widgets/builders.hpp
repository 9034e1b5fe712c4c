#pragma once

// The small widgets every page builds the same way: labels, icon buttons,
// a scrolled column, a navigation page, and emptying a container. Main
// thread only, as every widget.

#include <adwaita.h>

#include <functional>
#include <string>
#include <vector>

namespace store::ui {

class PageHost;

// How a label is laid out. Its text is never parsed as markup: names,
// summaries and errors come from daemons.
struct LabelLook {
    std::vector<const char*> classes;
    // Where the text sits in the label's width: 0 at the start, 1 at the end.
    float xalign = 0;
    // Cut at the end with "…" when the label is narrower than its text.
    bool ellipsize = false;
    bool wrap = false;
    // The least and the most width the label asks for, in characters; -1
    // for the width of its text.
    int widthChars = -1;
    int maxChars = -1;
};

// textLabel(_("Tasks"), {.classes = {"heading"}}) is a heading at the start of its line.
GtkWidget* textLabel(const std::string& text, const LabelLook& look = {});

// Sets the tooltip and the same accessible name: an icon-only control is
// read out as its tooltip says. setTooltipAndName(button, _("Refresh")).
void setTooltipAndName(GtkWidget* widget, const char* tooltip);

// An icon-only button of type (GtkButton, GtkToggleButton, GtkMenuButton)
// named by its tooltip: iconButton(GTK_TYPE_TOGGLE_BUTTON, "system-search-symbolic", _("Search")).
GtkWidget* iconButton(GType type, const char* icon, const std::string& tooltip);

// A flat icon button centred in its row, named by its tooltip:
// flatIconButton("edit-copy-symbolic", _("Copy Link")).
GtkWidget* flatIconButton(const char* icon, const std::string& tooltip);

// A flat round button that opens the donation address: donationButton(window, "https://example.org/give").
GtkWidget* donationButton(GtkWindow* window, const std::string& address);
// The same button, calling onClick instead: a recycled card opens its current hit's address.
GtkWidget* donationButton(std::function<void()> onClick);

// Opens the add-ons of a package; without onClick the button is insensitive:
// addonButton(3, open) reads "Manage Add-Ons (3)".
GtkWidget* addonButton(int count, std::function<void()> onClick);
// Names an add-on button by another count, as a recycled card does.
void setAddonCount(GtkWidget* button, int count);

// The icon of a package that has none of its own.
inline constexpr const char* FallbackAppIcon = "application-x-executable-symbolic";

// setMargins(box, 12, 12, 8, 8) sets the start, end, top and bottom margins;
// setMargins(list, 12) sets all four alike.
void setMargins(GtkWidget* widget, int start, int end, int top, int bottom);
void setMargins(GtkWidget* widget, int all);

// Removes every child (every row of a list, every child of a flow box):
// removeChildren(list) before the rows are built again.
void removeChildren(GtkBox* box);
void removeChildren(GtkListBox* list);
void removeChildren(GtkFlowBox* flow);

// child at most maximumWidth wide and centred; from tighteningThreshold on it
// narrows slowly, and -1 keeps libadwaita's threshold: clamped(header, 910, 576).
GtkWidget* clamped(GtkWidget* child, int maximumWidth, int tighteningThreshold = -1);

// A column at most maximumWidth wide, centred, scrolling vertically and
// filling the space it is given: scrolledColumn(box, 650).
GtkWidget* scrolledColumn(GtkWidget* column, int maximumWidth);
// The same for a list or grid view, which scrolls itself so that it can make
// rows only for what is in sight: scrolledList(GTK_WIDGET(list), 650).
GtkWidget* scrolledList(GtkWidget* list, int maximumWidth, int tighteningThreshold = -1);

// A page of the navigation view: content under a header bar. A host adapts
// the header bar to the desktop (a page inside a dialog passes none); a
// titleWidget stands in the header bar for the title:
// navigationPage(_("Category"), results, &host, GTK_WIDGET(windowTitle)).
AdwNavigationPage* navigationPage(const std::string& title, GtkWidget* content, PageHost* host,
                                  GtkWidget* titleWidget = nullptr);

// Shows page on the navigation view: pops back to it when it is already on
// the stack (a page can be pushed only once), else pushes it:
// pushOrReturn(host.navigation(), categoryPage).
void pushOrReturn(AdwNavigationView* nav, AdwNavigationPage* page);

}  // namespace store::ui
