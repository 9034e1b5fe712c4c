// The library's list: one list view over the sections' models, and the rows
// it makes, fills and empties as they come into sight and leave it.

#include <adwaita.h>
#include <glib/gi18n.h>

#include <array>
#include <functional>
#include <type_traits>
#include <utility>

#include "base/main_loop.hpp"
#include "base/signal.hpp"
#include "ui/library/library_page.hpp"
#include "ui/widgets/addon_list.hpp"
#include "ui/widgets/builders.hpp"

namespace store::ui {

namespace {

constexpr int ColumnWidth = 650;
constexpr int RowSides = 12;  // the column's margins
constexpr int CardGap = 10;   // below each card
constexpr int RowIconSize = 64;
constexpr int UpdateIconSize = 48;
constexpr int UpdateButtonWidth = 96;
constexpr const char* TrashIcon = "user-trash-symbolic";

gboolean onRevealTick(GtkWidget*, GdkFrameClock*, gpointer data) {
    return (*static_cast<std::function<bool()>*>(data))() ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

// What a row of the list view is filled as, kept on its child widget.
GQuark installedViewQuark() {
    static GQuark quark = g_quark_from_static_string("store-library-installed-view");
    return quark;
}
GQuark updateViewQuark() {
    static GQuark quark = g_quark_from_static_string("store-library-update-view");
    return quark;
}

// The view a list item's child was built as, or null before it has one.
template <typename View>
View* keptView(GtkListItem* listItem, GQuark quark) {
    GtkWidget* child = gtk_list_item_get_child(listItem);
    return child == nullptr ? nullptr : static_cast<View*>(g_object_get_qdata(G_OBJECT(child), quark));
}

// Makes view->root the list item's child, which owns the view from then on.
template <typename View>
View* keepView(GtkListItem* listItem, GQuark quark, View* view) {
    g_object_set_qdata_full(G_OBJECT(view->root), quark, view, [](gpointer data) { delete static_cast<View*>(data); });
    gtk_list_item_set_child(listItem, view->root);
    return view;
}

// A card of the list: the column's sides, the gap below, and inside it a
// row of widgets with its own margins.
GtkWidget* card(GtkWidget* content) {
    GtkWidget* root = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    setMargins(root, RowSides, RowSides, 0, CardGap);
    gtk_widget_add_css_class(root, "card");
    gtk_box_append(GTK_BOX(root), content);
    return root;
}

GtkWidget* textColumn(int spacing, GtkLabel*& name, GtkLabel*& meta) {
    GtkWidget* text = gtk_box_new(GTK_ORIENTATION_VERTICAL, spacing);
    gtk_widget_set_hexpand(text, TRUE);
    gtk_widget_set_valign(text, GTK_ALIGN_CENTER);
    name = GTK_LABEL(textLabel("", {.classes = {"heading"}, .ellipsize = true}));
    meta = GTK_LABEL(textLabel("", {.classes = {"dim-label", "caption"}, .ellipsize = true}));
    gtk_box_append(GTK_BOX(text), GTK_WIDGET(name));
    gtk_box_append(GTK_BOX(text), GTK_WIDGET(meta));
    return text;
}

GtkImage* rowIcon(int size) {
    GtkImage* icon = GTK_IMAGE(gtk_image_new());
    gtk_image_set_pixel_size(icon, size);
    gtk_widget_set_valign(GTK_WIDGET(icon), GTK_ALIGN_CENTER);
    gtk_widget_add_css_class(GTK_WIDGET(icon), "library-icon");
    return icon;
}

template <class Entry>
Entry* entryOf(gpointer item) {
    return std::get_if<Entry>(&libraryRow(item));
}

// Whether a changed entry keeps its item, and so its place, filled again where
// it is in sight: when nothing its section's filter or order reads changed.
// An update takes its name and icon from the installed apps, so all of them
// change when those arrive; an installed app's name and size order the list.
bool keepsItsItem(const UpdateEntry& shown, const UpdateEntry& next) {
    return shown.update == next.update;
}
bool keepsItsItem(const InstalledEntry&, const InstalledEntry&) {
    return false;
}

// A list model that owns its own reference to model.
GListModel* shared(gpointer model) {
    return G_LIST_MODEL(g_object_ref(model));
}

}  // namespace

void LibraryPage::buildModels() {
    installedStore_ = GObjectPtr<GListStore>::adopt(g_list_store_new(G_TYPE_OBJECT));
    updatesStore_ = GObjectPtr<GListStore>::adopt(g_list_store_new(G_TYPE_OBJECT));
    tasksStore_ = GObjectPtr<GListStore>::adopt(g_list_store_new(G_TYPE_OBJECT));

    // The filters and the order read the shared state, never the page.
    using State = std::shared_ptr<ListState>;
    auto hold = [this] { return new State(state_); };
    auto drop = +[](gpointer data) { delete static_cast<State*>(data); };
    installedFilter_ = GObjectPtr<GtkFilter>::adopt(GTK_FILTER(gtk_custom_filter_new(
        +[](gpointer item, gpointer data) -> gboolean {
            return matchInstalled((*static_cast<State*>(data))->filter, entryOf<InstalledEntry>(item)->filterText);
        },
        hold(), drop)));
    updatesFilter_ = GObjectPtr<GtkFilter>::adopt(GTK_FILTER(gtk_custom_filter_new(
        +[](gpointer item, gpointer data) -> gboolean {
            return matchUpdate((*static_cast<State*>(data))->filter, entryOf<UpdateEntry>(item)->update);
        },
        hold(), drop)));
    // Tasks are hidden while a filter is set.
    tasksFilter_ = GObjectPtr<GtkFilter>::adopt(GTK_FILTER(gtk_custom_filter_new(
        +[](gpointer, gpointer data) -> gboolean { return (*static_cast<State*>(data))->filter.empty(); }, hold(),
        drop)));
    installedSorter_ = GObjectPtr<GtkSorter>::adopt(GTK_SORTER(gtk_custom_sorter_new(
        +[](gconstpointer a, gconstpointer b, gpointer data) -> int {
            const auto& first = *entryOf<InstalledEntry>(const_cast<gpointer>(a));
            const auto& second = *entryOf<InstalledEntry>(const_cast<gpointer>(b));
            int order = compareInstalled(first.package, first.sortName, second.package, second.sortName,
                                         (*static_cast<State*>(data))->sort);
            // Ties keep the order the list was delivered in.
            if (order == 0) order = first.delivered < second.delivered ? -1 : first.delivered > second.delivered;
            return order < 0 ? GTK_ORDERING_SMALLER : order > 0 ? GTK_ORDERING_LARGER : GTK_ORDERING_EQUAL;
        },
        hold(), drop)));

    // Sorted first, then filtered: a keystroke filters a sorted list and sorts
    // nothing. The order runs in steps; the filters do not, as one pass over
    // 2,000 prepared texts takes about a millisecond, while filtering in
    // steps hands the list every row again at each keystroke, even one that
    // hides nothing, and the list view fills each row in sight anew
    // (bench/library_bench.cpp: 75 ms against 2 ms for such a keystroke).
    installedSorted_ = GObjectPtr<GtkSortListModel>::adopt(
        gtk_sort_list_model_new(shared(installedStore_.get()), GTK_SORTER(g_object_ref(installedSorter_.get()))));
    gtk_sort_list_model_set_incremental(installedSorted_.get(), TRUE);
    auto filtered = [](gpointer model, GtkFilter* filter) {
        return GObjectPtr<GListModel>::adopt(
            G_LIST_MODEL(gtk_filter_list_model_new(shared(model), GTK_FILTER(g_object_ref(filter)))));
    };
    installedShown_ = filtered(installedSorted_.get(), installedFilter_.get());
    updatesShown_ = filtered(updatesStore_.get(), updatesFilter_.get());
    tasksShown_ = filtered(tasksStore_.get(), tasksFilter_.get());

    auto whole = [](GListModel* model) {
        return GObjectPtr<GtkSliceListModel>::adopt(gtk_slice_list_model_new(shared(model), 0, G_MAXUINT));
    };
    installedSlice_ = whole(installedShown_.get());
    updatesSlice_ = whole(updatesShown_.get());

    auto slot = [] { return GObjectPtr<GListStore>::adopt(g_list_store_new(G_TYPE_OBJECT)); };
    updatesSlot_ = slot();
    tasksSlot_ = slot();
    clearSlot_ = slot();
    installedSlot_ = slot();
    updatesItem_ = newKeptItem(buildUpdatesHeader(), _("Pending Updates"));
    buildTaskRows();
    installedItem_ = newKeptItem(buildInstalledHeader(), _("Installed Apps"));
    showKept(installedSlot_.get(), installedItem_.get(), true);

    GListStore* sections = g_list_store_new(G_TYPE_LIST_MODEL);
    for (gpointer part :
         std::array<gpointer, 7>{updatesSlot_.get(), updatesSlice_.get(), tasksSlot_.get(), tasksShown_.get(),
                                 clearSlot_.get(), installedSlot_.get(), installedSlice_.get()}) {
        g_list_store_append(sections, part);
    }
    rows_ = GObjectPtr<GListModel>::adopt(G_LIST_MODEL(gtk_flatten_list_model_new(G_LIST_MODEL(sections))));
}

GtkWidget* LibraryPage::buildList() {
    GtkListItemFactory* factory = gtk_signal_list_item_factory_new();
    connectSignal(factory, "bind", alive_.guard([this](GtkSignalListItemFactory*, GObject* item) {
                      bind(GTK_LIST_ITEM(item));
                  }));
    connectSignal(factory, "unbind", alive_.guard([this](GtkSignalListItemFactory*, GObject* item) {
                      unbind(GTK_LIST_ITEM(item));
                  }));
    list_ = GTK_LIST_VIEW(
        gtk_list_view_new(GTK_SELECTION_MODEL(gtk_no_selection_new(shared(rows_.get()))), factory));
    // A click opens an installed app, as it does a card; Enter does too.
    gtk_list_view_set_single_click_activate(list_, TRUE);
    gtk_widget_add_css_class(GTK_WIDGET(list_), "library-list");
    connectSignal(list_, "activate", alive_.guard([this](GtkListView*, guint position) { onActivate(position); }));

    GtkWidget* scroller = scrolledList(GTK_WIDGET(list_), ColumnWidth);
    stylePass_ = std::make_unique<StylePass>(GTK_WIDGET(list_));

    // A list view keeps its first row in sight where it is when rows come
    // above it; a person at the top of the page (just opened, say) must see
    // the updates that arrive after the installed apps, so the top stays the
    // top: once the models are done changing, after the list followed them.
    GtkAdjustment* offset = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scroller));
    connectSignal(rows_.get(), "items-changed", alive_.guard([this, offset](GListModel*, guint, guint, guint) {
                      if (gtk_adjustment_get_value(offset) > 0 || std::exchange(toTopPosted_, true)) return;
                      postToMain(alive_.guard([this] {
                          toTopPosted_ = false;
                          if (g_list_model_get_n_items(rows_.get()) > 0) {
                              gtk_list_view_scroll_to(list_, 0, GTK_LIST_SCROLL_NONE, nullptr);
                          }
                      }));
                  }));
    return scroller;
}

void LibraryPage::showKept(GListStore* slot, GObject* item, bool shown) {
    gtk_widget_set_visible(std::get<KeptRow>(libraryRow(item)).widget.get(), shown);
    bool there = g_list_model_get_n_items(G_LIST_MODEL(slot)) > 0;
    if (shown && !there) g_list_store_append(slot, item);
    if (!shown && there) g_list_store_remove_all(slot);
}

bool LibraryPage::settled() const {
    return installedListsPlaced_ == installedListsGiven_ &&
           gtk_sort_list_model_get_pending(installedSorted_.get()) == 0 && revealTick_ == 0;
}

void LibraryPage::revealInSteps(guint kept, RevealFrom from) {
    // Nothing is drawn, and nothing filled, while the list is not on screen.
    if (!gtk_widget_get_mapped(GTK_WIDGET(list_))) return;
    // The sections come in from the top down, so that each step adds rows
    // below the rows already in: a row put in above others moves every row
    // after it, and the list restyles each row it keeps that moved. So the
    // installed apps wait while updates above them still come in, and go
    // first, so that none of their rows move up as updates go.
    bool updatesIn = from == RevealFrom::Installed && gtk_slice_list_model_get_size(updatesSlice_.get()) >=
                                                          g_list_model_get_n_items(updatesShown_.get());
    gtk_slice_list_model_set_size(installedSlice_.get(), updatesIn ? kept : 0);
    if (from == RevealFrom::Updates) gtk_slice_list_model_set_size(updatesSlice_.get(), kept);
    if (revealTick_ != 0) return;
    auto* more = new std::function<bool()>(alive_.guard([this] { return revealMore(); }));
    revealTick_ = gtk_widget_add_tick_callback(GTK_WIDGET(list_), onRevealTick, more,
                                               [](gpointer data) { delete static_cast<std::function<bool()>*>(data); });
}

template <class Entry>
void LibraryPage::placeRows(GListStore* store, LibraryItems& shown, std::vector<Entry> entries) {
    std::vector<GObjectPtr<GObject>> items;
    LibraryItems byKey;
    std::size_t fresh = 0;
    std::vector<std::string> refilled;
    for (Entry& entry : entries) {
        std::string key = entry.key;
        auto kept = shown.find(key);
        Entry* was = kept != shown.end() ? &std::get<Entry>(libraryRow(kept->second.get())) : nullptr;
        bool keep = was != nullptr && (*was == entry || keepsItsItem(*was, entry));
        if (keep && *was != entry) {
            *was = std::move(entry);
            refilled.push_back(key);
        }
        GObjectPtr<GObject> item = keep ? kept->second : newLibraryItem(std::move(entry));
        fresh += keep ? 0 : 1;
        items.push_back(item);
        byKey.emplace(std::move(key), std::move(item));
    }
    refillInSight(refilled);
    if (sameItems(byKey, shown) && g_list_model_get_n_items(G_LIST_MODEL(store)) == items.size()) return;
    // A few changed rows are only filled again, and the list stays where it is.
    if (fresh > RevealStep) {
        revealInSteps(RevealStep, std::is_same_v<Entry, InstalledEntry> ? RevealFrom::Installed : RevealFrom::Updates);
    }
    replaceItems(store, items);
    shown = std::move(byKey);
}

template void LibraryPage::placeRows(GListStore*, LibraryItems&, std::vector<InstalledEntry>);
template void LibraryPage::placeRows(GListStore*, LibraryItems&, std::vector<UpdateEntry>);

bool LibraryPage::revealMore() {
    // The new order first: each of its steps would refill every row the list has.
    if (gtk_sort_list_model_get_pending(installedSorted_.get()) > 0) return true;
    guint updates = gtk_slice_list_model_get_size(updatesSlice_.get());
    guint installed = gtk_slice_list_model_get_size(installedSlice_.get());
    bool updatesIn = updates >= g_list_model_get_n_items(updatesShown_.get());
    std::size_t filledBefore = rowsFilled_;
    if (updatesIn) {
        installed += RevealStep;
        gtk_slice_list_model_set_size(installedSlice_.get(), installed);
    } else {
        updates += RevealStep;
        gtk_slice_list_model_set_size(updatesSlice_.get(), updates);
    }
    // The list fills rows only near what is in sight: once a screenful more
    // fills none, the rest is past them and goes in at once.
    bool done = rowsFilled_ == filledBefore || (updates >= g_list_model_get_n_items(updatesShown_.get()) &&
                                                installed >= g_list_model_get_n_items(installedShown_.get()));
    if (!done) return true;
    gtk_slice_list_model_set_size(updatesSlice_.get(), G_MAXUINT);
    gtk_slice_list_model_set_size(installedSlice_.get(), G_MAXUINT);
    revealTick_ = 0;
    return false;
}

void LibraryPage::refillInSight(const std::vector<std::string>& updateKeys) {
    for (const std::string& key : updateKeys) {
        if (auto row = updatesInSight_.find(key); row != updatesInSight_.end()) bind(row->second->listItem);
    }
}

GtkWidget* LibraryPage::installedRowInSight(const std::string& key) const {
    auto it = installedInSight_.find(key);
    return it != installedInSight_.end() ? it->second->root : nullptr;
}

GtkWidget* LibraryPage::updateRowInSight(const std::string& key) const {
    auto it = updatesInSight_.find(key);
    return it != updatesInSight_.end() ? it->second->root : nullptr;
}

void LibraryPage::bind(GtkListItem* listItem) {
    gpointer item = gtk_list_item_get_item(listItem);
    bool installed = entryOf<InstalledEntry>(item) != nullptr;
    // Only an installed app's row opens something; the others hold buttons,
    // which take the focus themselves.
    gtk_list_item_set_activatable(listItem, installed);
    gtk_list_item_set_selectable(listItem, FALSE);
    gtk_list_item_set_focusable(listItem, installed);
    if (auto* entry = entryOf<InstalledEntry>(item)) {
        InstalledView* view = installedView(listItem);
        fillInstalled(*view, *entry);
        ++rowsFilled_;
        installedInSight_[entry->key] = view;
        gtk_list_item_set_accessible_label(listItem, displayName(entry->package).c_str());
    } else if (auto* entry = entryOf<UpdateEntry>(item)) {
        UpdateView* view = updateView(listItem);
        view->listItem = listItem;
        fillUpdate(*view, *entry);
        ++rowsFilled_;
        updatesInSight_[entry->key] = view;
        gtk_list_item_set_accessible_label(listItem, entry->name.c_str());
    } else {
        auto& kept = std::get<KeptRow>(libraryRow(item));
        if (kept.boundTo != nullptr && kept.boundTo != listItem) gtk_list_item_set_child(kept.boundTo, nullptr);
        gtk_list_item_set_child(listItem, kept.widget.get());
        kept.boundTo = listItem;
        gtk_list_item_set_accessible_label(listItem, kept.name.c_str());
    }
}

void LibraryPage::unbind(GtkListItem* listItem) {
    gpointer item = gtk_list_item_get_item(listItem);
    auto forget = [](auto& inSight, const std::string& key, auto* view) {
        if (auto it = inSight.find(key); it != inSight.end() && it->second == view) inSight.erase(it);
    };
    if (auto* entry = entryOf<InstalledEntry>(item)) {
        InstalledView* view = installedView(listItem);
        forget(installedInSight_, entry->key, view);
        rowIcons_.release(view->icon);
    } else if (auto* entry = entryOf<UpdateEntry>(item)) {
        UpdateView* view = updateView(listItem);
        forget(updatesInSight_, entry->key, view);
        rowIcons_.release(view->icon);
    } else if (auto& kept = std::get<KeptRow>(libraryRow(item)); kept.boundTo == listItem) {
        gtk_list_item_set_child(listItem, nullptr);
        kept.boundTo = nullptr;
    }
}

void LibraryPage::onActivate(guint position) {
    auto item = GObjectPtr<GObject>::adopt(static_cast<GObject*>(g_list_model_get_item(rows_.get(), position)));
    if (!item) return;
    if (auto* entry = entryOf<InstalledEntry>(item.get())) openAppPage(entry->package);
}

LibraryPage::InstalledView* LibraryPage::installedView(GtkListItem* listItem) {
    if (auto* view = keptView<InstalledView>(listItem, installedViewQuark())) return view;
    auto* view = new InstalledView;
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    setMargins(box, 10, 8, 10, 10);
    view->icon = rowIcon(RowIconSize);
    gtk_box_append(GTK_BOX(box), GTK_WIDGET(view->icon));
    gtk_box_append(GTK_BOX(box), textColumn(4, view->name, view->meta));

    GtkWidget* actions = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
    gtk_widget_set_valign(actions, GTK_ALIGN_CENTER);
    view->extras = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
    gtk_box_append(GTK_BOX(actions), view->extras);
    view->uninstall = flatIconButton(TrashIcon, _("Uninstall"));
    connectSignal(view->uninstall, "clicked", alive_.guard([this, view](GtkButton*) { onUninstallClicked(view->key); }));
    gtk_box_append(GTK_BOX(actions), view->uninstall);
    GtkWidget* next = gtk_image_new_from_icon_name("go-next-symbolic");
    gtk_image_set_pixel_size(GTK_IMAGE(next), 14);
    gtk_widget_add_css_class(next, "dim-label");
    setMargins(next, 4, 4, 0, 0);
    gtk_box_append(GTK_BOX(actions), next);
    gtk_box_append(GTK_BOX(box), actions);

    view->root = card(box);
    gtk_widget_add_css_class(view->root, "activatable");
    stylePass_->restyle(view->root);
    return keepView(listItem, installedViewQuark(), view);
}

void LibraryPage::fillInstalled(InstalledView& view, const InstalledEntry& entry) {
    const InstalledPackage& package = entry.package;
    view.key = entry.key;
    gtk_label_set_text(view.name, displayName(package).c_str());
    gtk_label_set_text(view.meta, entry.meta.c_str());
    rowIcons_.apply(view.icon, entry.iconURL, FallbackAppIcon);
    while (GtkWidget* extra = gtk_widget_get_first_child(view.extras)) gtk_box_remove(GTK_BOX(view.extras), extra);
    if (package.AppStream && !package.AppStream->DonationURL.empty()) {
        gtk_box_append(GTK_BOX(view.extras), donationButton(host_.gtkWindow(), package.AppStream->DonationURL));
    }
    if (package.AddonCount > 0) {
        // The add-ons of the installation this row is: listed in its scope.
        auto open = alive_.guard([this, package] { openAddonsDialog(host_, package.Scope, package); });
        gtk_box_append(GTK_BOX(view.extras), addonButton(static_cast<int>(package.AddonCount), open));
    }
    gtk_widget_set_visible(view.extras, gtk_widget_get_first_child(view.extras) != nullptr);
    // A removal still running keeps its busy button.
    lookBusy(view.uninstall, removing_.contains(entry.key));
}

LibraryPage::UpdateView* LibraryPage::updateView(GtkListItem* listItem) {
    if (auto* view = keptView<UpdateView>(listItem, updateViewQuark())) return view;
    auto* view = new UpdateView;
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    setMargins(box, 12, 12, 8, 8);
    view->icon = rowIcon(UpdateIconSize);
    gtk_box_append(GTK_BOX(box), GTK_WIDGET(view->icon));
    gtk_box_append(GTK_BOX(box), textColumn(2, view->name, view->meta));

    GtkWidget* inner = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_widget_set_halign(inner, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(inner, GTK_ALIGN_CENTER);
    view->spinner = GTK_SPINNER(gtk_spinner_new());
    gtk_widget_set_visible(GTK_WIDGET(view->spinner), FALSE);
    gtk_box_append(GTK_BOX(inner), GTK_WIDGET(view->spinner));
    view->label = GTK_LABEL(gtk_label_new(C_("verb", "Update")));
    gtk_box_append(GTK_BOX(inner), GTK_WIDGET(view->label));
    view->button = GTK_BUTTON(gtk_button_new());
    gtk_button_set_child(view->button, inner);
    gtk_widget_set_valign(GTK_WIDGET(view->button), GTK_ALIGN_CENTER);
    gtk_widget_set_size_request(GTK_WIDGET(view->button), UpdateButtonWidth, -1);
    // Named as it reads, also while the spinner stands in for the text.
    gtk_accessible_update_property(GTK_ACCESSIBLE(view->button), GTK_ACCESSIBLE_PROPERTY_LABEL, C_("verb", "Update"),
                                   -1);
    connectSignal(view->button, "clicked", alive_.guard([this, view](GtkButton*) { onSingleUpdate(view->key); }));
    gtk_box_append(GTK_BOX(box), GTK_WIDGET(view->button));

    view->root = card(box);
    stylePass_->restyle(view->root);
    return keepView(listItem, updateViewQuark(), view);
}

void LibraryPage::fillUpdate(UpdateView& view, const UpdateEntry& entry) {
    view.key = entry.key;
    gtk_label_set_text(view.name, entry.name.c_str());
    gtk_label_set_text(view.meta, updateMetaText(entry.update).c_str());
    rowIcons_.apply(view.icon, entry.iconURL, FallbackAppIcon);
    bool updating = updating_.contains(entry.key);
    gtk_widget_set_sensitive(GTK_WIDGET(view.button), !updating);
    gtk_widget_set_visible(GTK_WIDGET(view.label), !updating);
    gtk_widget_set_visible(GTK_WIDGET(view.spinner), updating);
    gtk_spinner_set_spinning(view.spinner, updating);
}

}  // namespace store::ui
