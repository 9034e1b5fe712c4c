/*
 * Wraps each library row, a C++ variant, in a GObject so that a GListStore can hold it. The item
 * owns its row from newLibraryItem until finalize, and libraryRow hands out a reference into it,
 * so that reference lasts no longer than the item.
 */
#include "ui/library/library_item.hpp"

#include <algorithm>
#include <utility>

struct _StoreLibraryItem {
    GObject parent;
    store::ui::LibraryRow* row;
};

G_DECLARE_FINAL_TYPE(StoreLibraryItem, store_library_item, STORE, LIBRARY_ITEM, GObject)
G_DEFINE_FINAL_TYPE(StoreLibraryItem, store_library_item, G_TYPE_OBJECT)

static void store_library_item_finalize(GObject* object) {
    // An item whose row was never set holds null, which delete accepts. The parent's finalize
    // comes last, as it ends the object itself.
    delete STORE_LIBRARY_ITEM(object)->row;
    G_OBJECT_CLASS(store_library_item_parent_class)->finalize(object);
}

static void store_library_item_class_init(StoreLibraryItemClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = store_library_item_finalize;
}

static void store_library_item_init(StoreLibraryItem* self) {
    self->row = nullptr;
}

namespace store::ui {

GObjectPtr<GObject> newLibraryItem(LibraryRow row) {
    auto* item = STORE_LIBRARY_ITEM(g_object_new(store_library_item_get_type(), nullptr));
    item->row = new LibraryRow(std::move(row));
    return GObjectPtr<GObject>::adopt(G_OBJECT(item));
}

GObjectPtr<GObject> newKeptItem(GtkWidget* widget, std::string name) {
    return newLibraryItem(KeptRow{.widget = GObjectPtr<GtkWidget>::ref(widget), .name = std::move(name)});
}

LibraryRow& libraryRow(gpointer item) {
    return *STORE_LIBRARY_ITEM(item)->row;
}

void renameKeptRow(gpointer item, const std::string& name) {
    // std::get throws std::bad_variant_access when the item holds an app or an update instead of a
    // kept row.
    auto& kept = std::get<KeptRow>(libraryRow(item));
    kept.name = name;
    if (kept.boundTo != nullptr) gtk_list_item_set_accessible_label(kept.boundTo, name.c_str());
}

bool sameItems(const LibraryItems& a, const LibraryItems& b) {
    return std::ranges::equal(a, b, [](const auto& x, const auto& y) {
        // Compares item addresses, not contents: two items with equal rows still count as
        // different.
        return x.first == y.first && x.second.get() == y.second.get();
    });
}

void replaceItems(GListStore* store, const std::vector<GObjectPtr<GObject>>& items) {
    std::vector<gpointer> raw;
    raw.reserve(items.size());
    for (const auto& item : items) raw.push_back(item.get());
    // One splice swaps the whole content, so the models above see a single change rather than one
    // per row.
    g_list_store_splice(store, 0, g_list_model_get_n_items(G_LIST_MODEL(store)), raw.data(),
                        static_cast<guint>(raw.size()));
}

}  // namespace store::ui
