#pragma once

// A list model of positions whose items are made only when asked for: a list
// view over tens of thousands of results asks for the few in sight, so no
// object per result exists. Main thread only.

#include <gio/gio.h>

#include <functional>

namespace store::ui {

G_DECLARE_FINAL_TYPE(LazyList, lazy_list, STORE, LAZY_LIST, GObject)

// make gives a new reference to the item at a position below the count.
LazyList* lazy_list_new(std::function<GObject*(guint)> make);
// Replaces removed items at position with added new ones, as a splice does.
void lazy_list_splice(LazyList* list, guint position, guint removed, guint added);

}  // namespace store::ui
