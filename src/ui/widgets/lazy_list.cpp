/*
 * Answers a list view from a bare count and a callback, storing no items. The view asks item() for
 * a position and the callback makes that object on the spot. lazy_list_splice changes the count
 * and signals it, and views may ask for items during that signal, so the callback's data must be
 * up to date before the splice.
 */
#include "ui/widgets/lazy_list.hpp"

#include <utility>

namespace store::ui {

struct _LazyList {
    GObject parent;
    guint count;
    // Held by pointer because GObject allocates this struct without running C++ constructors or
    // destructors; finalize deletes it.
    std::function<GObject*(guint)>* make;
};

namespace {

GType itemType(GListModel*) {
    return G_TYPE_OBJECT;
}

guint itemCount(GListModel* model) {
    return STORE_LAZY_LIST(model)->count;
}

gpointer item(GListModel* model, guint position) {
    LazyList* list = STORE_LAZY_LIST(model);
    return position < list->count ? (*list->make)(position) : nullptr;
}

void initListModel(GListModelInterface* iface) {
    iface->get_item_type = itemType;
    iface->get_n_items = itemCount;
    iface->get_item = item;
}

}  // namespace

G_DEFINE_FINAL_TYPE_WITH_CODE(LazyList, lazy_list, G_TYPE_OBJECT,
                              G_IMPLEMENT_INTERFACE(G_TYPE_LIST_MODEL, initListModel))

static void lazy_list_finalize(GObject* object) {
    delete STORE_LAZY_LIST(object)->make;
    G_OBJECT_CLASS(lazy_list_parent_class)->finalize(object);
}

static void lazy_list_class_init(LazyListClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = lazy_list_finalize;
}

static void lazy_list_init(LazyList* list) {
    list->count = 0;
    list->make = nullptr;
}

LazyList* lazy_list_new(std::function<GObject*(guint)> make) {
    auto* list = STORE_LAZY_LIST(g_object_new(lazy_list_get_type(), nullptr));
    list->make = new std::function<GObject*(guint)>(std::move(make));
    return list;
}

// The count changes before the signal, as listeners read it while handling it: 10 items with 3
// removed and 5 added report 12.
void lazy_list_splice(LazyList* list, guint position, guint removed, guint added) {
    g_return_if_fail(position + removed <= list->count);
    list->count = list->count - removed + added;
    g_list_model_items_changed(G_LIST_MODEL(list), position, removed, added);
}

}  // namespace store::ui
