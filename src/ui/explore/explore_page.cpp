/*
 * Runs two kinds of request, text searches and category listings, beside a browse view of category
 * tiles. A request takes a token from its own set, goes out in the background and is answered
 * through showResults(), which compares tokens to choose the list and to drop stale replies. Text
 * results replace the browse view inside stack_, while a category's apps go to a separate page
 * pushed on the navigation view. The tiles come from loadCategoriesOnce() and carry the names that
 * showCategory() asks for.
 */
#include "ui/explore/explore_page.hpp"

#include <glib/gi18n.h>

#include <chrono>

#include "base/signal.hpp"
#include "base/startup_marks.hpp"
#include "ui/rules/category_rules.hpp"
#include "ui/rules/text_rules.hpp"
#include "ui/widgets/builders.hpp"
#include "ui/widgets/window_capture.hpp"

namespace store::ui {

namespace {

// The widget name carries the raw category name through to the click, while the label and the
// accessible name use the display form; mixing them up would send display text as the request.
GtkWidget* buildCategoryTile(const CategoryCount& category) {
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 14);
    gtk_widget_add_css_class(box, "card");
    gtk_widget_add_css_class(box, "activatable");
    gtk_widget_set_size_request(box, 180, 88);
    gtk_widget_set_hexpand(box, TRUE);
    gtk_widget_set_vexpand(box, TRUE);

    GtkWidget* icon = gtk_image_new_from_icon_name(categoryIcon(category.Name).c_str());
    gtk_widget_add_css_class(icon, "category-tile-icon");
    gtk_widget_add_css_class(icon, "accent");
    gtk_widget_set_valign(icon, GTK_ALIGN_CENTER);
    gtk_widget_set_margin_start(icon, 16);
    gtk_box_append(GTK_BOX(box), icon);

    GtkWidget* text = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    gtk_widget_set_hexpand(text, TRUE);
    gtk_widget_set_valign(text, GTK_ALIGN_CENTER);
    setMargins(text, 0, 16, 14, 14);
    std::string name = categoryDisplayName(category.Name);
    gtk_box_append(GTK_BOX(text), textLabel(name, {.classes = {"heading"}, .ellipsize = true}));
    // The count picks the plural form: in English 1 gives "1 app" and 12 gives "12 apps".
    std::string count = printfText(ngettext("%d app", "%d apps", category.Count), static_cast<int>(category.Count));
    gtk_box_append(GTK_BOX(text), textLabel(count, {.classes = {"dim-label", "caption"}}));
    gtk_box_append(GTK_BOX(box), text);

    GtkWidget* child = gtk_flow_box_child_new();
    gtk_widget_set_name(child, category.Name.c_str());  // what the daemon is asked for
    gtk_accessible_update_property(GTK_ACCESSIBLE(child), GTK_ACCESSIBLE_PROPERTY_LABEL, name.c_str(), -1);
    gtk_flow_box_child_set_child(GTK_FLOW_BOX_CHILD(child), box);
    return child;
}

}  // namespace

// Members are initialised in the order of their declaration, and buildBrowse() uses browseGrid_,
// so browseGrid_ must stay declared before browse_.
ExplorePage::ExplorePage(PageHost& host)
    : SearchPage(host, _("Search packages...")),
      stack_(GTK_STACK(gtk_stack_new())),
      browseGrid_(GTK_FLOW_BOX(gtk_flow_box_new())),
      browse_(buildBrowse(), {.loading = _("Loading categories…"), .errorTitle = _("Could not load categories")},
              [this] { loadCategoriesOnce(); }),
      results_(host, [&host](const SearchResult& result) { host.openApp(result); }),
      categoryResults_(host, [&host](const SearchResult& result) { host.openApp(result); }) {
    // Two token sets, so a new search does not make a category reply stale, nor the other way
    // round.
    host.replies().add(searches_, *this, alive_.watch());
    host.replies().add(categorySearches_, *this, alive_.watch());
    GtkSearchEntry* entry = searchEntry();
    connectSignal(entry, "activate", alive_.guard([this](GtkSearchEntry*) { runSearch(); }));
    // Typing alone starts no search; that takes "activate". Only emptying the field is handled
    // here.
    connectSignal(entry, "search-changed", alive_.guard([this](GtkSearchEntry* changed) {
                      if (*gtk_editable_get_text(GTK_EDITABLE(changed)) != '\0') return;
                      // Back to browsing at once; an answer still on its way is no longer wanted.
                      searches_.forget();
                      gtk_stack_set_visible_child_name(stack_, "browse");
                  }));

    GtkWidget* browseScroll = gtk_scrolled_window_new();
    gtk_widget_set_hexpand(browseScroll, TRUE);
    gtk_widget_set_vexpand(browseScroll, TRUE);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(browseScroll), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    gtk_widget_set_vexpand(browse_.widget(), TRUE);
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(browseScroll), browse_.widget());

    GtkWidget* noResults = adw_status_page_new();
    adw_status_page_set_icon_name(ADW_STATUS_PAGE(noResults), "system-search-symbolic");
    adw_status_page_set_title(ADW_STATUS_PAGE(noResults), _("No matches"));
    adw_status_page_set_description(ADW_STATUS_PAGE(noResults), _("Try a different query."));

    gtk_stack_add_named(stack_, browseScroll, "browse");
    gtk_stack_add_named(stack_, results_.widget(), "results");
    gtk_stack_add_named(stack_, noResults, "no-results");
    gtk_stack_set_visible_child_name(stack_, "browse");
    setContent(GTK_WIDGET(stack_));
    buildCategoryPage();
}

// Gives back the reference taken in buildCategoryPage().
ExplorePage::~ExplorePage() {
    g_object_unref(categoryPage_);
}

View::Tab ExplorePage::tab() const {
    return {.name = "explore", .title = _("Explore"), .icon = "web-browser-symbolic"};
}

void ExplorePage::operationCompleted(const OperationView& view) {
    results_.applyOperation(view);
    categoryResults_.applyOperation(view);
}

GtkWidget* ExplorePage::buildBrowse() {
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    setMargins(box, 18, 18, 6, 24);

    GtkWidget* title = textLabel(_("Explore apps"), {.classes = {"title-1"}});
    gtk_widget_set_margin_top(title, 24);
    gtk_box_append(GTK_BOX(box), title);
    GtkWidget* hint =
        // Translators: Ctrl+F is the keyboard shortcut; name the keys as keyboards in your language do.
        textLabel(_("Press Ctrl+F to search, or pick a category."), {.classes = {"dim-label"}, .wrap = true});
    gtk_widget_set_margin_bottom(hint, 24);
    gtk_box_append(GTK_BOX(box), hint);
    GtkWidget* heading = textLabel(_("Browse Categories"), {.classes = {"title-3"}});
    gtk_widget_set_margin_bottom(heading, 12);
    gtk_box_append(GTK_BOX(box), heading);

    gtk_flow_box_set_selection_mode(browseGrid_, GTK_SELECTION_NONE);
    gtk_flow_box_set_max_children_per_line(browseGrid_, 4);
    // Two tiles of 180 pixels with their spacing and the margins need 408,
    // more than the narrowest window has: there a tile takes the whole line.
    gtk_flow_box_set_min_children_per_line(browseGrid_, 1);
    // Of the 408 pixels above, the tiles take 2 x 180 = 360, this spacing 12 and the side margins
    // of the box 2 x 18 = 36.
    gtk_flow_box_set_column_spacing(browseGrid_, 12);
    gtk_flow_box_set_row_spacing(browseGrid_, 12);
    gtk_flow_box_set_homogeneous(browseGrid_, TRUE);
    gtk_widget_set_halign(GTK_WIDGET(browseGrid_), GTK_ALIGN_FILL);
    gtk_widget_set_valign(GTK_WIDGET(browseGrid_), GTK_ALIGN_START);
    connectSignal(browseGrid_, "child-activated", alive_.guard([this](GtkFlowBox*, GtkFlowBoxChild* child) {
                      showCategory(gtk_widget_get_name(GTK_WIDGET(child)));
                  }));
    gtk_box_append(GTK_BOX(box), GTK_WIDGET(browseGrid_));

    GtkWidget* clamp = adw_clamp_new();
    adw_clamp_set_maximum_size(ADW_CLAMP(clamp), 960);
    adw_clamp_set_tightening_threshold(ADW_CLAMP(clamp), 720);
    adw_clamp_set_child(ADW_CLAMP(clamp), box);
    return clamp;
}

void ExplorePage::buildCategoryPage() {
    // The title is kept in two places, this header widget and the page itself, so showCategory()
    // sets both.
    categoryTitle_ = ADW_WINDOW_TITLE(adw_window_title_new(_("Category"), ""));
    categoryPage_ = navigationPage(_("Category"), categoryResults_.widget(), &host_, GTK_WIDGET(categoryTitle_));
    // Held for the page's life: the navigation view lets go of it on every Back.
    g_object_ref_sink(categoryPage_);
}

void ExplorePage::search(const std::string& text) {
    gtk_editable_set_text(GTK_EDITABLE(searchEntry()), text.c_str());
    runSearch();
}

// An empty text returns to browsing and forgets the pending search, so its late reply cannot cover
// the categories. Without a controller nothing happens.
void ExplorePage::runSearch() {
    auto ctrl = host_.controller();
    if (!ctrl) return;
    std::string text = gtk_editable_get_text(GTK_EDITABLE(searchEntry()));
    if (text.empty()) {
        searches_.forget();
        gtk_stack_set_visible_child_name(stack_, "browse");
        return;
    }
    // Each new token makes the one before it stale: search "photo", then "video", and a late
    // "photo" reply fails isCurrent() in showResults().
    auto token = searches_.next();
    // The tag is set up before the call so that it is in place while Search runs. The closing
    // lambda is empty because the results arrive through showResults().
    runInBackground(
        alive_,
        [ctrl, text, token] {
            ReplyTag tag(token);
            ctrl->Search(Context::background(), SearchQuery{.Text = text});
        },
        [] {});
}

void ExplorePage::showResults(RequestTokens::Token tag, std::vector<ListedHit> results) {
    // A category reply fills only its own list and leaves stack_ alone, as that list lives on the
    // pushed page.
    if (categorySearches_.isCurrent(tag)) {
        categoryResults_.show(std::move(results));
        return;
    }
    // A reply to an older search, or to none of this page's requests.
    if (!searches_.isCurrent(tag)) return;
    // Read before the move, after which results may be empty whatever came.
    bool none = results.empty();
    results_.show(std::move(results));
    gtk_stack_set_visible_child_name(stack_, none ? "no-results" : "results");
}

void ExplorePage::showCategory(const std::string& name) {
    auto ctrl = host_.controller();
    if (!ctrl || name.empty()) return;
    std::string title = categoryDisplayName(name);
    adw_window_title_set_title(categoryTitle_, title.c_str());
    adw_navigation_page_set_title(categoryPage_, title.c_str());
    // The old cards go and the titles change before the page is pushed, so it does not open on the
    // previous category's apps.
    categoryResults_.clear();
    pushOrReturn(host_.navigation(), categoryPage_);
    // From here a reply for the category opened before no longer counts.
    auto token = categorySearches_.next();
    runInBackground(
        alive_,
        [ctrl, name, token] {
            ReplyTag tag(token);
            ctrl->SearchByCategory(Context::background(), name);
        },
        [] {});
}

void ExplorePage::loadCategoriesOnce() {
    auto ctrl = host_.controller();
    // Repeated calls do nothing while a load is running or after one has succeeded. A failed or
    // empty answer leaves catLoaded_ false, so a later call tries again.
    if (catLoaded_ || catLoading_ || !ctrl) return;
    catLoading_ = true;
    browse_.showLoading();
    runInBackground(
        alive_, [ctrl] { return ctrl->ListCategories(Context::background().withTimeout(std::chrono::seconds(30))); },
        [this](Result<std::vector<CategoryCount>> categories) {
            // Cleared first, whatever the outcome; left set after an error, it would block every
            // later try.
            catLoading_ = false;
            if (!categories) {
                browse_.showError(categories.error().text());
            } else if (categories->empty()) {
                browse_.showError(_("The catalog came back empty."));
            } else {
                catLoaded_ = true;
                applyCategories(std::move(*categories));
            }
        });
}

// Tiles go in the order sortCategories() gives, and a category with fewer than MinTileApps apps
// gets none. The old tiles are removed first, so filling the grid again does not double them.
void ExplorePage::applyCategories(std::vector<CategoryCount> categories) {
    removeChildren(browseGrid_);
    for (const auto& category : sortCategories(std::move(categories))) {
        if (category.Count >= MinTileApps) gtk_flow_box_append(browseGrid_, buildCategoryTile(category));
    }
    // The content goes on view before whenDrawn() starts to wait for the grid's drawing.
    browse_.showContent();
    // The moment a person can start: what the start-up benchmark waits for.
    whenDrawn(GTK_WIDGET(browseGrid_), std::chrono::milliseconds(0), [] { markStartup("categories"); });
}

}  // namespace store::ui
