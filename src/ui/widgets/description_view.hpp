#pragma once

// An app's description in a text view: bold runs and clickable web addresses,
// with the text inserted as characters (nothing is parsed as markup).

#include <gtk/gtk.h>

#include <string>
#include <string_view>
#include <vector>

namespace store::ui {

// One link in the buffer: [start, end) in characters, and its address.
struct DescLink {
    int start = 0;
    int end = 0;
    std::string url;
};

// Appends text to buffer (which has the "emphasis" and "link" tags) and
// returns its links in order. Linear in the length of the text.
std::vector<DescLink> insertDescription(GtkTextBuffer* buffer, std::string_view text);

// Adds the "emphasis" (bold) and "link" (underlined, blue) tags to the buffer's table.
void addDescriptionTags(GtkTextBuffer* buffer);

// A read-only, empty text view for a description; a click on a link opens it
// in the browser. A page keeps one for its life and refills it: a text view
// new to the page lays its text out before it knows its width, and the
// sections below it would keep the place of that first height, off the page.
GtkWidget* descriptionView(GtkWindow* window);

// Puts the paragraphs, one empty line apart, in place of the view's text.
void setDescription(GtkTextView* view, const std::vector<std::string>& paragraphs);

}  // namespace store::ui
