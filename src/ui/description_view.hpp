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

// A read-only text view of the paragraphs, one empty line apart; a click on a
// link opens it in the browser.
GtkWidget* descriptionView(GtkWindow* window, const std::vector<std::string>& paragraphs);

}  // namespace store::ui
