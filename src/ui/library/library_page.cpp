#include "ui/library/library_page.hpp"

#include <glib/gi18n.h>

#include <memory>

#include "base/alive.hpp"
#include "base/signal.hpp"
#include "ui/fetch/icon_address.hpp"
#include "ui/rules/text_rules.hpp"
#include "ui/widgets/addon_list.hpp"
#include "ui/widgets/alerts.hpp"
#include "ui/widgets/builders.hpp"

namespace store::ui {

namespace {

constexpr const char* TrashIcon = "user-trash-symbolic";
constexpr const char* BusyIcon = "content-loading-symbolic";
constexpr int ColumnWidth = 650;
constexpr int RowIconSize = 64;
constexpr int RowIconTarget = 128;

void nameAccessible(GtkWidget* widget, const std::string& name) {
    gtk_accessible_update_property(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_PROPERTY_LABEL, name.c_str(), -1);
}

}  // namespace

LibraryPage::LibraryPage(PageHost& host) : SearchPage(host, _("Search your library...")) {
    column_ = buildColumn();
    content_.emplace(scrolledColumn(column_, ColumnWidth),
                     StatusStack::Texts{.emptyIcon = "applications-system-symbolic",
                                        .emptyTitle = _("Nothing installed yet"),
                                        .emptyDescription = _("Use Explore to browse and install apps.")});
    installedReveal_.emplace(GTK_WIDGET(installedList_));
    updatesReveal_.emplace(GTK_WIDGET(updatesList_));
    inSight_.emplace(gtk_widget_get_ancestor(column_, GTK_TYPE_SCROLLED_WINDOW),
                     std::vector<GtkWidget*>{GTK_WIDGET(updatesList_), GTK_WIDGET(installedList_)});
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

GtkWidget* LibraryPage::buildColumn() {
    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
    setMargins(column, 12, 12, 12, 18);
    gtk_box_append(GTK_BOX(column), buildUpdatesSection());
    gtk_box_append(GTK_BOX(column), buildTasksSection());
    gtk_box_append(GTK_BOX(column), buildInstalledSection());
    return column;
}

GtkWidget* LibraryPage::buildInstalledSection() {
    GtkWidget* section = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
    GtkWidget* header = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    setMargins(header, 4, 4, 4, 0);
    installedTitle_ = GTK_LABEL(textLabel(_("Installed Apps"), {.classes = {"heading"}, .wrap = true}));
    gtk_widget_set_hexpand(GTK_WIDGET(installedTitle_), TRUE);
    gtk_box_append(GTK_BOX(header), GTK_WIDGET(installedTitle_));
    gtk_box_append(GTK_BOX(header), buildSortButton());
    gtk_box_append(GTK_BOX(section), header);

    installedList_ = GTK_LIST_BOX(gtk_list_box_new());
    gtk_list_box_set_selection_mode(installedList_, GTK_SELECTION_NONE);
    gtk_widget_add_css_class(GTK_WIDGET(installedList_), "cards-list");
    connectSignal(installedList_, "row-activated", alive_.guard([this](GtkListBox*, GtkListBoxRow* row) {
                      auto it = installedRows_.find(gtk_widget_get_name(GTK_WIDGET(row)));
                      if (it != installedRows_.end()) openAppPage(it->second.package);
                  }));
    gtk_box_append(GTK_BOX(section), GTK_WIDGET(installedList_));
    return section;
}

GtkWidget* LibraryPage::buildSortButton() {
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    setMargins(box, 12, 12, 8, 8);
    gtk_box_append(GTK_BOX(box), textLabel(_("Sort By"), {.classes = {"heading", "dim-label"}, .ellipsize = true}));
    GtkWidget* byName = gtk_check_button_new_with_label(_("Name"));
    GtkWidget* bySize = gtk_check_button_new_with_label(_("Size"));
    gtk_check_button_set_group(GTK_CHECK_BUTTON(bySize), GTK_CHECK_BUTTON(byName));
    gtk_check_button_set_active(GTK_CHECK_BUTTON(sortBy_ == LibrarySort::Name ? byName : bySize), TRUE);
    for (auto [button, sort] : {std::pair{byName, LibrarySort::Name}, std::pair{bySize, LibrarySort::Size}}) {
        connectSignal(button, "toggled", alive_.guard([this, sort](GtkCheckButton* check) {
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
    if (sort == sortBy_) return;
    sortBy_ = sort;
    rebuildInstalled();
}

void LibraryPage::onSearchChanged() {
    searchFilter_ = normalizeFilter(gtk_editable_get_text(GTK_EDITABLE(searchEntry())));
    filterUpdates();
    filterInstalled();
    refreshTasksVisibility();
}

void LibraryPage::refreshEmptyState() {
    if (installed_.empty() && updates_.empty() && tasks_.empty()) {
        content_->showEmpty();
        gtk_label_set_text(installedTitle_, _("Installed Apps"));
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
    loaded_ = true;
    host_.beginRefreshSpin();
    // The spinner stops when both lists have been pushed: each done runs
    // after its call's push, on the main loop.
    auto pending = std::make_shared<int>(2);
    auto finished = [this, pending] {
        if (--*pending == 0) host_.endRefreshSpin();
    };
    runInBackground(
        alive_,
        [ctrl, token = installedRequests_.next()] {
            ReplyTag tag(token);
            ctrl->ListInstalled(Context::background(), "");
        },
        finished);
    runInBackground(
        alive_,
        [ctrl, token = updateRequests_.next()] {
            ReplyTag tag(token);
            ctrl->CheckUpdates(Context::background(), "");
        },
        finished);
}

void LibraryPage::showEntryDuplicates(RequestTokens::Token tag, const std::vector<EntryDuplicate>& duplicates) {
    if (tag != RequestTokens::None && !installedRequests_.isCurrent(tag)) return;
    duplicatesChanged_ = duplicatesChanged_ || duplicates != duplicates_;
    duplicates_ = duplicates;
}

void LibraryPage::showInstalled(RequestTokens::Token tag, const std::vector<InstalledPackage>& packages) {
    if (tag != RequestTokens::None && !installedRequests_.isCurrent(tag)) return;
    installed_ = packages;
    installedNames_ = sortNames(installed_);
    rebuildInstalled();
    refreshUpdateRows();
}

void LibraryPage::openAppPage(const InstalledPackage& package) {
    SearchResult result;
    static_cast<Package&>(result) = package;
    result.Installed = true;
    result.Sources = {{.Backend = package.Backend,
                       .Ref = package.ID,
                       .Version = package.Version,
                       .Installed = true,
                       .Scope = package.Scope}};
    host_.openApp(result);
}

void LibraryPage::rebuildInstalled() {
    // Rows of unchanged packages are kept and only put in the new order, so a
    // refresh or a sort does not build (and decode the icons of) every row again.
    auto previous = std::move(installedRows_);
    installedRows_.clear();
    for (auto& [key, row] : previous) {
        g_object_ref(row.row);
        gtk_list_box_remove(installedList_, row.row);
    }
    refreshEmptyState();
    if (!showsEmpty()) {
        for (std::size_t index : installedOrder(installed_, installedNames_, sortBy_)) {
            const InstalledPackage& package = installed_[index];
            std::string key = installedRowKey(package.Backend, package.Scope, package.ID);
            if (installedRows_.contains(key)) continue;
            auto kept = previous.find(key);
            bool reuse = kept != previous.end() && kept->second.package == package && !duplicatesChanged_;
            InstalledRow row = reuse ? kept->second : buildInstalledRow(package, key);
            // A removal still running keeps its busy button.
            setUninstallBusy(row.uninstall, removing_.contains(key));
            gtk_widget_set_visible(row.row, matchInstalled(searchFilter_, row.filterText));
            gtk_list_box_append(installedList_, row.row);
            installedRows_.emplace(std::move(key), std::move(row));
        }
        refreshInstalledTitle();
    }
    duplicatesChanged_ = false;
    for (auto& [key, row] : previous) g_object_unref(row.row);
}

void LibraryPage::filterInstalled() {
    std::vector<std::pair<GtkWidget*, bool>> rows;
    rows.reserve(installedRows_.size());
    for (GtkWidget* row = gtk_widget_get_first_child(GTK_WIDGET(installedList_)); row != nullptr;
         row = gtk_widget_get_next_sibling(row)) {
        auto it = installedRows_.find(gtk_widget_get_name(row));
        if (it != installedRows_.end()) rows.emplace_back(row, matchInstalled(searchFilter_, it->second.filterText));
    }
    installedReveal_->apply(rows);
    refreshInstalledTitle();
}

void LibraryPage::refreshInstalledTitle() {
    if (showsEmpty()) return;
    std::size_t shown = 0;
    for (const auto& [key, row] : installedRows_) shown += matchInstalled(searchFilter_, row.filterText) ? 1 : 0;
    gtk_label_set_text(installedTitle_, installedTitle(shown, installed_.size(), !searchFilter_.empty()).c_str());
}

LibraryPage::InstalledRow LibraryPage::buildInstalledRow(const InstalledPackage& package, const std::string& key) {
    InstalledRow out{.package = package, .filterText = filterText(package)};
    std::string name = displayName(package);

    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    setMargins(box, 10, 8, 10, 10);

    GtkWidget* icon = gtk_image_new();
    gtk_image_set_pixel_size(GTK_IMAGE(icon), RowIconSize);
    gtk_widget_set_valign(icon, GTK_ALIGN_CENTER);
    gtk_widget_add_css_class(icon, "library-icon");
    rowIcons_.apply(GTK_IMAGE(icon), PickURL(package.IconURLs, package.IconURL, RowIconTarget), FallbackAppIcon);
    gtk_box_append(GTK_BOX(box), icon);

    GtkWidget* text = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    gtk_widget_set_hexpand(text, TRUE);
    gtk_widget_set_valign(text, GTK_ALIGN_CENTER);
    gtk_box_append(GTK_BOX(text), textLabel(name, {.classes = {"heading"}, .ellipsize = true}));
    std::string meta = installedMetaText(package);
    if (std::string note = duplicateNote(package, duplicates_); !note.empty()) meta = factLine(meta, note);
    gtk_box_append(GTK_BOX(text), textLabel(meta, {.classes = {"dim-label", "caption"}, .ellipsize = true}));
    gtk_box_append(GTK_BOX(box), text);

    GtkWidget* actions = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
    gtk_widget_set_valign(actions, GTK_ALIGN_CENTER);
    if (package.AppStream && !package.AppStream->DonationURL.empty()) {
        gtk_box_append(GTK_BOX(actions), donationButton(host_.gtkWindow(), package.AppStream->DonationURL));
    }
    if (package.AddonCount > 0) {
        // The add-ons of the installation this row is: listed in its scope.
        auto open = alive_.guard([this, package] { openAddonsDialog(host_, package.Scope, package); });
        gtk_box_append(GTK_BOX(actions), addonButton(static_cast<int>(package.AddonCount), open));
    }
    out.uninstall = flatIconButton(TrashIcon, _("Uninstall"));
    connectSignal(out.uninstall, "clicked", alive_.guard([this, key](GtkButton*) { onUninstallClicked(key); }));
    gtk_box_append(GTK_BOX(actions), out.uninstall);
    GtkWidget* next = gtk_image_new_from_icon_name("go-next-symbolic");
    gtk_image_set_pixel_size(GTK_IMAGE(next), 14);
    gtk_widget_add_css_class(next, "dim-label");
    setMargins(next, 4, 4, 0, 0);
    gtk_box_append(GTK_BOX(actions), next);
    gtk_box_append(GTK_BOX(box), actions);

    out.row = gtk_list_box_row_new();
    gtk_widget_set_name(out.row, key.c_str());
    gtk_list_box_row_set_activatable(GTK_LIST_BOX_ROW(out.row), TRUE);
    gtk_widget_add_css_class(out.row, "card");
    gtk_widget_add_css_class(out.row, "activatable");
    nameAccessible(out.row, name);
    gtk_list_box_row_set_child(GTK_LIST_BOX_ROW(out.row), box);
    return out;
}

void LibraryPage::setUninstallBusy(GtkWidget* button, bool busy) {
    gtk_widget_set_sensitive(button, !busy);
    gtk_button_set_icon_name(GTK_BUTTON(button), busy ? BusyIcon : TrashIcon);
}

void LibraryPage::onUninstallClicked(const std::string& key) {
    auto it = installedRows_.find(key);
    if (it == installedRows_.end()) return;
    const InstalledPackage& package = it->second.package;
    confirmUninstall(GTK_WIDGET(host_.gtkWindow()), displayName(package), static_cast<int>(package.AddonCount),
                     alive_.guard([this, key] { doUninstall(key); }));
}

void LibraryPage::doUninstall(const std::string& key) {
    auto ctrl = host_.controller();
    auto it = installedRows_.find(key);
    if (!ctrl || it == installedRows_.end()) return;
    const InstalledPackage& package = it->second.package;
    removing_.insert(key);
    setUninstallBusy(it->second.uninstall, true);
    runInBackground(
        alive_,
        [ctrl, id = package.ID, backend = package.Backend, scope = package.Scope] {
            return ctrl->Uninstall(Context::background(), id, backend, scope);
        },
        [this, key](Result<std::string> started) {
            // The controller reports a request that failed to start; the button comes back at once.
            if (started) return;
            removing_.erase(key);
            if (auto row = installedRows_.find(key); row != installedRows_.end()) {
                setUninstallBusy(row->second.uninstall, false);
            }
        });
}

void LibraryPage::removeInstalled(const std::string& key) {
    if (auto it = installedRows_.find(key); it != installedRows_.end()) {
        gtk_list_box_remove(installedList_, it->second.row);
        installedRows_.erase(it);
    }
    std::erase_if(installed_, [&key](const InstalledPackage& package) {
        return installedRowKey(package.Backend, package.Scope, package.ID) == key;
    });
    installedNames_ = sortNames(installed_);
    refreshEmptyState();
    refreshInstalledTitle();
}

}  // namespace store::ui
