/*
 * Builds the library page, loads installed apps and updates, and keeps the installed list in step
 * with sorting, filtering and removals. A refresh asks the controller on workers; the installed
 * apps come in through showInstalled, become sorted entries with one row per key, and
 * placeInstalled puts these into the store. The filter and the sort order sit in state_, which the
 * models share, so they have to be told after each change of it. Request tokens drop outdated
 * answers, and a pair of counters drops a prepared list that a later one has overtaken.
 */
#include "ui/library/library_page.hpp"

#include <glib/gi18n.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <utility>

#include "base/alive.hpp"
#include "base/freed_memory.hpp"
#include "base/signal.hpp"
#include "base/startup_marks.hpp"
#include "ui/fetch/icon_address.hpp"
#include "ui/rules/text_rules.hpp"
#include "ui/widgets/alerts.hpp"
#include "ui/widgets/builders.hpp"
#include "ui/widgets/window_capture.hpp"

namespace store::ui {

namespace {

constexpr const char* TrashIcon = "user-trash-symbolic";
constexpr const char* BusyIcon = "content-loading-symbolic";
constexpr int RowIconTarget = 128;
// Longer lists have their rows made on a worker: the texts, sort names and
// copies of 2,000 apps take longer than a frame.
constexpr std::size_t PreparedInBackground = 500;

InstalledEntry installedEntry(const InstalledPackage& package, std::size_t delivered,
                              const std::vector<EntryDuplicate>& duplicates) {
    InstalledEntry entry{.package = package,
                         .key = installedRowKey(package.Backend, package.Scope, package.ID),
                         .filterText = filterText(package),
                         .sortName = lowered(displayName(package)),
                         .meta = installedMetaText(package),
                         .iconURL = PickURL(package.IconURLs, package.IconURL, RowIconTarget),
                         .delivered = delivered};
    // The note joins the meta text here, so a row's text changes with its duplicates and the entry
    // then compares unequal to the earlier one.
    if (std::string note = duplicateNote(package, duplicates); !note.empty()) entry.meta = factLine(entry.meta, note);
    return entry;
}

// One row per key, the first the order gives; the store takes them in that
// order, so the sorter finds them sorted.
std::vector<InstalledEntry> installedEntries(const std::vector<InstalledPackage>& packages,
                                             const std::vector<EntryDuplicate>& duplicates, LibrarySort sort) {
    auto names = sortNames(packages);
    std::vector<InstalledEntry> entries;
    entries.reserve(packages.size());
    std::unordered_set<std::string> keys;
    // index is the place in packages, not in the sorted order: with an order of 2, 0, 1 the first
    // row gets delivered = 2.
    for (std::size_t index : installedOrder(packages, names, sort)) {
        InstalledEntry entry = installedEntry(packages[index], index, duplicates);
        // insert copies the key before the entry is moved away; its second is false for a key
        // already seen, and that later entry is dropped.
        if (keys.insert(entry.key).second) entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace

LibraryPage::LibraryPage(PageHost& host) : SearchPage(host, _("Search your library...")) {
    buildModels();
    // content_ is an empty optional until here, while showsEmpty and refreshEmptyState dereference
    // it, so it has to be filled before anything calls them.
    content_.emplace(buildList(),
                     StatusStack::Texts{.emptyIcon = "applications-system-symbolic",
                                        .emptyTitle = _("Nothing installed yet"),
                                        .emptyDescription = _("Use Explore to browse and install apps.")});
    content_->showEmpty();
    setContent(content_->widget());
    host.replies().add(installedRequests_, *this, alive_.watch());
    host.replies().add(updateRequests_, *this, alive_.watch());
    connectSignal(searchEntry(), "search-changed", alive_.guard([this](GtkSearchEntry*) { onSearchChanged(); }));
}

View::Tab LibraryPage::tab() const {
    return {.name = "library", .title = _("Library"), .icon = "view-grid-symbolic"};
}

std::string LibraryPage::refreshTooltip() const {
    return _("Refresh");
}

GtkWidget* LibraryPage::buildInstalledHeader() {
    GtkWidget* header = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    // The column's sides, as the other headings and the cards have, and a
    // gap above a little more than a section's.
    setMargins(header, 12, 12, 16, 8);
    installedTitle_ = GTK_LABEL(textLabel(_("Installed Apps"), {.classes = {"heading"}, .wrap = true}));
    gtk_widget_set_hexpand(GTK_WIDGET(installedTitle_), TRUE);
    gtk_box_append(GTK_BOX(header), GTK_WIDGET(installedTitle_));
    gtk_box_append(GTK_BOX(header), buildSortButton());
    return header;
}

GtkWidget* LibraryPage::buildSortButton() {
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    setMargins(box, 12, 12, 8, 8);
    gtk_box_append(GTK_BOX(box), textLabel(_("Sort By"), {.classes = {"heading", "dim-label"}, .ellipsize = true}));
    GtkWidget* byName = gtk_check_button_new_with_label(_("Name"));
    GtkWidget* bySize = gtk_check_button_new_with_label(_("Size"));
    // Grouping turns the two check buttons into radio buttons: choosing one switches the other
    // off.
    gtk_check_button_set_group(GTK_CHECK_BUTTON(bySize), GTK_CHECK_BUTTON(byName));
    // Set before the handlers are connected, so showing the current order doesn't call setSort.
    gtk_check_button_set_active(GTK_CHECK_BUTTON(state_->sort == LibrarySort::Name ? byName : bySize), TRUE);
    for (auto [button, sort] : {std::pair{byName, LibrarySort::Name}, std::pair{bySize, LibrarySort::Size}}) {
        connectSignal(button, "toggled", alive_.guard([this, sort](GtkCheckButton* check) {
                          // A switch toggles both buttons, the one going off as well as the one
                          // coming on; only the latter names the new order.
                          if (gtk_check_button_get_active(check)) setSort(sort);
                      }));
        gtk_box_append(GTK_BOX(box), button);
    }
    GtkWidget* popover = gtk_popover_new();
    gtk_popover_set_child(GTK_POPOVER(popover), box);

    GtkWidget* menu = iconButton(GTK_TYPE_MENU_BUTTON, "view-sort-descending-symbolic", _("Sort"));
    gtk_menu_button_set_popover(GTK_MENU_BUTTON(menu), popover);
    gtk_widget_add_css_class(menu, "flat");
    return menu;
}

void LibraryPage::setSort(LibrarySort sort) {
    if (sort == state_->sort) return;
    state_->sort = sort;
    // The rows in sight stay while the new order is made.
    revealInSteps(RevealStep, RevealFrom::Installed);
    // Writing state_->sort alone moves no row: the sorter has to announce the change, and by then
    // the new order must be stored, as comparing reads it.
    gtk_sorter_changed(installedSorter_.get(), GTK_SORTER_CHANGE_DIFFERENT);
}

void LibraryPage::onSearchChanged() {
    std::string filter = normalizeFilter(gtk_editable_get_text(GTK_EDITABLE(searchEntry())));
    if (filter == state_->filter) return;
    // A longer filter only hides rows, a shorter one only shows more: the
    // models then look only at those.
    GtkFilterChange change = GTK_FILTER_CHANGE_DIFFERENT;
    // From "fire" to "firef" is stricter, back again is looser, and from "fire" to "wire" is
    // different. An empty filter is contained in every text, so the first letter typed counts as
    // stricter and clearing the field as looser.
    if (filter.contains(state_->filter)) {
        change = GTK_FILTER_CHANGE_MORE_STRICT;
    } else if (state_->filter.contains(filter)) {
        change = GTK_FILTER_CHANGE_LESS_STRICT;
    }
    // Both counts read state_->filter, so they are taken before the new text replaces it.
    // Comparing counts is enough for a stricter or looser filter, since one set of rows then
    // contains the other: 40 before and 40 after means the same 40. A different filter may keep 40
    // other rows, so it skips the comparison.
    std::size_t installedBefore = installedMatching();
    std::size_t updatesBefore = updatesMatching();
    state_->filter = std::move(filter);
    // A stricter or looser filter that keeps every row changes nothing in sight.
    if (change == GTK_FILTER_CHANGE_DIFFERENT || installedMatching() != installedBefore ||
        updatesMatching() != updatesBefore) {
        // The rows the filter keeps are filled with the next frame, before it is drawn.
        revealInSteps(0, RevealFrom::Updates);
    }
    // The models filter by state_->filter, so they are told only once it holds the new text and
    // the reveal in steps is set up.
    gtk_filter_changed(updatesFilter_.get(), change);
    gtk_filter_changed(installedFilter_.get(), change);
    gtk_filter_changed(tasksFilter_.get(), GTK_FILTER_CHANGE_DIFFERENT);
    filterUpdates();
    refreshInstalledTitle();
    refreshTasksVisibility();
}

void LibraryPage::refreshEmptyState() {
    if (installed_.empty() && updates_.empty() && tasks_.empty()) {
        content_->showEmpty();
        // refreshInstalledTitle leaves the heading alone while the page is empty, so the plain
        // title is put back here, both as shown and as read out.
        gtk_label_set_text(installedTitle_, _("Installed Apps"));
        renameKeptRow(installedItem_.get(), _("Installed Apps"));
    } else {
        content_->showContent();
    }
}

void LibraryPage::loadOnce() {
    if (!loaded_) refresh();
}

void LibraryPage::refresh() {
    auto ctrl = host_.controller();
    if (!ctrl) return;
    // Set only once there is a controller, so a loadOnce that came too early leaves the next one
    // free to try again.
    loaded_ = true;
    host_.beginRefreshSpin();
    // The spinner stops when both lists have been pushed: each done runs
    // after its call's push, on the main loop.
    auto pending = std::make_shared<int>(2);
    // The copies of finished share one count through the pointer, which goes from 2 to 1 to 0; a
    // plain int would be copied, and neither copy would reach 0.
    auto finished = [this, pending] {
        if (--*pending == 0) host_.endRefreshSpin();
    };
    // next() runs while the closure is made, on the calling thread, so the worker never touches
    // installedRequests_. showInstalled drops a list whose token is no longer current, which lets
    // a later refresh win over a slower earlier one.
    runInBackground(
        alive_,
        [ctrl, token = installedRequests_.next()] {
            ReplyTag tag(token);
            ctrl->ListInstalled(Context::background(), "");
        },
        finished);
    askForUpdates(finished);
}

void LibraryPage::updatesAnnounced() {
    // No spinner was started for this request, so there is nothing to do when it ends.
    if (loaded_) askForUpdates([] {});
}

void LibraryPage::askForUpdates(std::function<void()> done) {
    auto ctrl = host_.controller();
    // done runs even without a controller, as refresh counts on both of its calls to stop the
    // spinner.
    if (!ctrl) return done();
    runInBackground(
        alive_,
        [ctrl, token = updateRequests_.next()] {
            ReplyTag tag(token);
            ctrl->CheckUpdates(Context::background(), "");
        },
        std::move(done));
}

void LibraryPage::showEntryDuplicates(RequestTokens::Token tag, const std::vector<EntryDuplicate>& duplicates) {
    // A reply tagged None belongs to no request and is always taken; others must carry the current
    // token.
    if (tag != RequestTokens::None && !installedRequests_.isCurrent(tag)) return;
    // Only stored here: the notes reach the rows when showInstalled next builds entries, so the
    // duplicates have to arrive before the list they belong to.
    duplicates_ = duplicates;
}

void LibraryPage::showInstalled(RequestTokens::Token tag, std::vector<InstalledPackage> packages) {
    if (tag != RequestTokens::None && !installedRequests_.isCurrent(tag)) return;
    // Counted for short lists too, so a short list placed at once also outdates a long one still
    // on a worker: if list 3 is being prepared when list 4 arrives, placeInstalled finds 3 != 4
    // and drops it.
    std::uint64_t list = ++installedListsGiven_;
    if (packages.size() <= PreparedInBackground) {
        auto entries = installedEntries(packages, duplicates_, state_->sort);
        placeInstalled(list, std::move(packages), std::move(entries));
        return;
    }
    using Prepared = std::pair<std::vector<InstalledPackage>, std::vector<InstalledEntry>>;
    // The worker gets its own packages, duplicates and sort order, so it reads nothing of the page
    // while the main thread goes on changing it. The closure is mutable so that the packages can
    // be moved on into the result instead of copied.
    runInBackground(
        alive_,
        [packages = std::move(packages), duplicates = duplicates_, sort = state_->sort]() mutable {
            auto entries = installedEntries(packages, duplicates, sort);
            return Prepared{std::move(packages), std::move(entries)};
        },
        [this, list](Prepared prepared) {
            placeInstalled(list, std::move(prepared.first), std::move(prepared.second));
        });
}

void LibraryPage::openAppPage(const InstalledPackage& package) {
    SearchResult result;
    // Assigns just the Package part the two types share; the fields SearchResult adds are set by
    // hand, with the installed package as the one source.
    static_cast<Package&>(result) = package;
    result.Installed = true;
    result.Sources = {{.Backend = package.Backend,
                       .Ref = package.ID,
                       .Version = package.Version,
                       .Installed = true,
                       .Scope = package.Scope}};
    host_.openApp(result);
}

void LibraryPage::placeInstalled(std::uint64_t list, std::vector<InstalledPackage> packages,
                                 std::vector<InstalledEntry> entries) {
    // A list given since is the one to show.
    if (list != installedListsGiven_) return;
    // Equal counters mean that no list is being prepared; removeInstalled relies on this to know
    // whether a removal must be remembered.
    installedListsPlaced_ = list;
    // The apps removed while it was prepared stay removed.
    if (!removedWhilePrepared_.empty()) {
        // Rows come from entries and the title's total from packages, so a removed app has to
        // leave both.
        std::erase_if(entries, [this](const InstalledEntry& entry) { return removedWhilePrepared_.contains(entry.key); });
        std::erase_if(packages, [this](const InstalledPackage& package) {
            return removedWhilePrepared_.contains(installedRowKey(package.Backend, package.Scope, package.ID));
        });
        // Cleared once applied, or an app installed again later would be missing from the next
        // list.
        removedWhilePrepared_.clear();
    }
    // installed_ has the new list before refreshEmptyState reads it. An old list of more than 500
    // packages is handed off, so that freeing it doesn't hold up a frame.
    if (auto old = std::exchange(installed_, std::move(packages)); old.size() > PreparedInBackground) {
        freeInBackground(std::move(old));
    }
    // The order matters: refreshInstalledTitle does nothing while the page still shows as empty,
    // and it counts the matches in installedItems_, which placeRows has to bring up to date first.
    refreshEmptyState();
    placeRows(installedStore_.get(), installedItems_, std::move(entries));
    refreshInstalledTitle();
    refreshUpdateRows();
    // What the scale benchmark waits for: a long list is drawn once its rows are made.
    if (marksWanted()) whenDrawn(GTK_WIDGET(list_), std::chrono::milliseconds(0), [] { markMoment("installed-drawn"); });
}

std::size_t LibraryPage::installedMatching() const {
    // Goes over the items rather than the shown model, so the count is right at once, also while
    // rows are still coming back in steps. std::get requires that installedItems_ holds nothing
    // but InstalledEntry rows.
    return std::ranges::count_if(installedItems_, [this](const auto& entry) {
        return matchInstalled(state_->filter, std::get<InstalledEntry>(libraryRow(entry.second.get())).filterText);
    });
}

void LibraryPage::refreshInstalledTitle() {
    if (showsEmpty()) return;
    std::string title = installedTitle(installedMatching(), installed_.size(), !state_->filter.empty());
    gtk_label_set_text(installedTitle_, title.c_str());
    renameKeptRow(installedItem_.get(), title);
}

void LibraryPage::setUninstallBusy(const std::string& key, bool busy) {
    if (busy) {
        // The key is kept whether or not the row is in sight; the button below is changed only if
        // a widget shows that row now.
        removing_.insert(key);
    } else {
        removing_.erase(key);
    }
    if (auto row = installedInSight_.find(key); row != installedInSight_.end()) lookBusy(row->second->uninstall, busy);
}

void LibraryPage::lookBusy(GtkWidget* uninstall, bool busy) {
    gtk_widget_set_sensitive(uninstall, !busy);
    gtk_button_set_icon_name(GTK_BUTTON(uninstall), busy ? BusyIcon : TrashIcon);
}

void LibraryPage::onUninstallClicked(const std::string& key) {
    auto it = installedItems_.find(key);
    if (it == installedItems_.end()) return;
    const InstalledPackage& package = std::get<InstalledEntry>(libraryRow(it->second.get())).package;
    // The dialog's answer comes later, when the item may be gone, so the callback carries the key
    // and doUninstall looks it up again.
    confirmUninstall(GTK_WIDGET(host_.gtkWindow()), displayName(package), static_cast<int>(package.AddonCount),
                     alive_.guard([this, key] { doUninstall(key); }));
}

void LibraryPage::doUninstall(const std::string& key) {
    auto ctrl = host_.controller();
    auto it = installedItems_.find(key);
    if (!ctrl || it == installedItems_.end()) return;
    const InstalledPackage& package = std::get<InstalledEntry>(libraryRow(it->second.get())).package;
    setUninstallBusy(key, true);
    // package refers into the item, which may be removed before the worker runs, so the closure
    // takes copies of its ID, backend and scope.
    runInBackground(
        alive_,
        [ctrl, id = package.ID, backend = package.Backend, scope = package.Scope] {
            return ctrl->Uninstall(Context::background(), id, backend, scope);
        },
        [this, key](Result<std::string> started) {
            // The controller reports a request that failed to start; the button comes back at once.
            if (!started) setUninstallBusy(key, false);
        });
}

void LibraryPage::removeInstalled(const std::string& key) {
    // With 5 lists given and 4 placed, the fifth is still being prepared and may contain this app;
    // placeInstalled takes the key out of it.
    if (installedListsPlaced_ != installedListsGiven_) removedWhilePrepared_.insert(key);
    if (auto it = installedItems_.find(key); it != installedItems_.end()) {
        guint position = 0;
        // The position is the one in the store, which may differ from the row's place in the
        // sorted and filtered list. The lookup goes by the item's address, so the map entry is
        // erased only afterwards.
        if (g_list_store_find(installedStore_.get(), it->second.get(), &position)) {
            g_list_store_remove(installedStore_.get(), position);
        }
        installedItems_.erase(it);
    }
    // Packages sharing a key have a single row, so all of them go with it; one left behind would
    // keep the page from showing as empty.
    std::erase_if(installed_, [&key](const InstalledPackage& package) {
        return installedRowKey(package.Backend, package.Scope, package.ID) == key;
    });
    refreshEmptyState();
    refreshInstalledTitle();
}

}  // namespace store::ui
