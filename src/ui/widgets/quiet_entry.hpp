#pragma once

// Puts a list's new row in without restyling the rows after it. GTK marks a
// part newly given a parent with every change a parent can bring, and hands
// that on to each shown part after it; a grid view makes a row whenever the
// rows it keeps around the focus and those in sight grow by one, which they
// do by turns while a wheel turns the grid back up from its end, so each
// such frame restyled every card below the new one and all their parts (some
// 1,300 styles, 15 ms). A row hidden while it is put in, then styled and
// shown at once, hands on only that it moved, which no card's style reads.

#include <gtk/gtk.h>

namespace store::ui {

// child: what a list item factory's setup gives the list item; the row GTK
// makes around it is the one put in quietly.
void enterQuietly(GtkWidget* child);

}  // namespace store::ui
