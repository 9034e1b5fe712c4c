/*
 * Draws an app's page twice over: Show fills the widgets from the search result at once, and Apply
 * fills them again when the details reply comes in. The constructor builds the widget tree once,
 * with empty or hidden parts, and applyPackage then writes every part from a package. pending_
 * holds the result the page stands for and decides which replies and operations concern it, while
 * applied_ holds the package last drawn. Each request takes a token from details_, and a newer
 * token or a forget makes older replies stale. A finished operation changes pending_, redraws the
 * install control and, after an install, asks for the details again.
 */
#include "ui/app_page/app_page.hpp"

#include <glib/gi18n.h>

#include <algorithm>

#include "base/signal.hpp"
#include "ui/fetch/icon_address.hpp"
#include "ui/rules/app_page_rules.hpp"
#include "ui/rules/backend_traits.hpp"
#include "ui/rules/install_rules.hpp"
#include "ui/rules/text_rules.hpp"
#include "ui/widgets/builders.hpp"
#include "ui/widgets/icon_cache.hpp"
#include "ui/widgets/launcher.hpp"

namespace store::ui {

namespace {

// Header and body both take their outer box from here, so their margins stay equal; the distance
// between the two comes from the spacing of content_.
GtkWidget* sectionBox(int spacing) {
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, spacing);
    setMargins(box, 24, 24, 0, 0);
    return box;
}

// GtkBox leaves no spacing for a hidden child, so a part without data makes no gap in its parent.
// Whoever fills the box has to show it.
GtkBox* hiddenBox(GtkOrientation orientation, int spacing) {
    auto* box = GTK_BOX(gtk_box_new(orientation, spacing));
    gtk_widget_set_visible(GTK_WIDGET(box), FALSE);
    return box;
}

}  // namespace

// Replies are registered under details_, the same token source Show and OperationCompleted draw
// from, so a reply finds its way to showDetails. The watch ties the registration to the life of
// the page.
AppPage::AppPage(PageHost& host) : Page(host), installControl_(host), screenshots_(host), addons_(host) {
    host.replies().add(details_, *this, alive_.watch());
    build();
}

// The idle callback holds a bare pointer to the page, so a pending one must be removed before the
// page goes.
AppPage::~AppPage() {
    if (relayoutSource_ != 0) g_source_remove(relayoutSource_);
}

// buildHeader has to run before narrowHeader, because the breakpoint set there needs headerRow_.
// Header and body get the same pair of widths so their edges line up; the screenshots between them
// get a larger pair.
void AppPage::build() {
    content_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 18);
    setMargins(content_, 0, 0, 18, 24);
    gtk_box_append(GTK_BOX(content_), clamped(buildHeader(), 910, 576));
    gtk_box_append(GTK_BOX(content_), clamped(screenshots_.widget(), 1150, 700));
    gtk_box_append(GTK_BOX(content_), clamped(buildBody(), 910, 576));

    GtkWidget* scroller = gtk_scrolled_window_new();
    // With no horizontal scrolling the content must fit the window's width, which is why long
    // labels below wrap or end in an ellipsis.
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    gtk_widget_set_hexpand(scroller, TRUE);
    gtk_widget_set_vexpand(scroller, TRUE);
    gtk_scrolled_window_set_propagate_natural_width(GTK_SCROLLED_WINDOW(scroller), FALSE);
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scroller), content_);
    // Held for the page's life: the navigation view lets go of it on every Back.
    page_ = GObjectPtr<AdwNavigationPage>::ref(navigationPage(_("Details"), narrowHeader(scroller), &host_));
    // pageShown_ is true only between "shown" and "hidden". A reply that arrives before the page
    // is shown needs no layout pass of its own, since this handler asks for one anyway.
    connectSignal(page_.get(), "shown", alive_.guard([this](AdwNavigationPage*) {
                      pageShown_ = true;
                      relayout();
                  }));
    connectSignal(page_.get(), "hidden", alive_.guard([this](AdwNavigationPage*) { pageShown_ = false; }));
}

// Must run after buildHeader. At 500sp or less, say 400sp, the row turns vertical and the install
// control moves to the start; at 600sp the breakpoint no longer applies and libadwaita puts back
// the values set in buildHeader, horizontal and end-aligned.
GtkWidget* AppPage::narrowHeader(GtkWidget* child) {
    GtkWidget* bin = adw_breakpoint_bin_new();
    // AdwBreakpointBin needs a minimum size of its own once it has breakpoints, as it no longer
    // takes one from its child.
    gtk_widget_set_size_request(bin, 300, 200);
    adw_breakpoint_bin_set_child(ADW_BREAKPOINT_BIN(bin), child);
    AdwBreakpoint* narrow = adw_breakpoint_new(adw_breakpoint_condition_parse("max-width: 500sp"));
    adw_breakpoint_add_setters(narrow, G_OBJECT(headerRow_), "orientation", GTK_ORIENTATION_VERTICAL,
                               G_OBJECT(installControl_.widget()), "halign", GTK_ALIGN_START, nullptr);
    adw_breakpoint_bin_add_breakpoint(ADW_BREAKPOINT_BIN(bin), narrow);
    return bin;
}

// Creates the labels empty and the optional rows hidden, and keeps pointers to those the apply
// methods fill later. The order of the appends is the order on the page.
GtkWidget* AppPage::buildHeader() {
    GtkWidget* outer = sectionBox(18);
    // The icon and titles, then the install control: side by side, or on a
    // narrow window the control below them (see narrowHeader).
    headerRow_ = GTK_BOX(gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 18));
    GtkWidget* top = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 18);
    gtk_widget_set_hexpand(top, TRUE);
    gtk_box_append(headerRow_, top);

    icon_ = GTK_IMAGE(gtk_image_new());
    gtk_image_set_pixel_size(icon_, 96);
    gtk_widget_set_valign(GTK_WIDGET(icon_), GTK_ALIGN_START);
    gtk_box_append(GTK_BOX(top), GTK_WIDGET(icon_));

    GtkWidget* titles = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    gtk_widget_set_hexpand(titles, TRUE);
    heading_ = GTK_LABEL(textLabel("", {.classes = {"title-1"}, .wrap = true}));
    // Lets a single word wider than the line break inside, so that a long name cannot force a
    // minimum width on the page.
    gtk_label_set_wrap_mode(heading_, PANGO_WRAP_WORD_CHAR);
    gtk_box_append(GTK_BOX(titles), GTK_WIDGET(heading_));

    devRow_ = hiddenBox(GTK_ORIENTATION_HORIZONTAL, 4);
    developer_ = GTK_LABEL(textLabel("", {.classes = {"dim-label"}, .ellipsize = true}));
    gtk_box_append(devRow_, GTK_WIDGET(developer_));
    verifiedBtn_ = iconButton(GTK_TYPE_MENU_BUTTON, "emblem-ok-symbolic", _("Verified"));
    for (const char* css : {"flat", "circular", "success"}) gtk_widget_add_css_class(verifiedBtn_, css);
    gtk_widget_set_valign(verifiedBtn_, GTK_ALIGN_CENTER);
    gtk_menu_button_set_always_show_arrow(GTK_MENU_BUTTON(verifiedBtn_), FALSE);
    gtk_widget_set_visible(verifiedBtn_, FALSE);
    GtkWidget* popBox = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    setMargins(popBox, 12);
    gtk_box_append(GTK_BOX(popBox), textLabel(_("Verified"), {.classes = {"heading"}}));
    verifiedBody_ = GTK_LABEL(textLabel("", {.classes = {}, .wrap = true, .maxChars = 36}));
    gtk_box_append(GTK_BOX(popBox), GTK_WIDGET(verifiedBody_));
    GtkWidget* popover = gtk_popover_new();
    gtk_popover_set_child(GTK_POPOVER(popover), popBox);
    gtk_menu_button_set_popover(GTK_MENU_BUTTON(verifiedBtn_), popover);
    gtk_box_append(devRow_, verifiedBtn_);
    gtk_box_append(GTK_BOX(titles), GTK_WIDGET(devRow_));

    meta_ = GTK_LABEL(textLabel("", {.classes = {"dim-label", "caption"}, .wrap = true}));
    gtk_box_append(GTK_BOX(titles), GTK_WIDGET(meta_));
    nixAttr_ = GTK_LABEL(textLabel("", {.classes = {"dim-label", "caption", "monospace"}, .wrap = true}));
    gtk_label_set_selectable(nixAttr_, TRUE);
    gtk_label_set_wrap_mode(nixAttr_, PANGO_WRAP_WORD_CHAR);
    gtk_widget_set_visible(GTK_WIDGET(nixAttr_), FALSE);
    gtk_box_append(GTK_BOX(titles), GTK_WIDGET(nixAttr_));
    supportRow_ = hiddenBox(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_widget_set_halign(GTK_WIDGET(supportRow_), GTK_ALIGN_START);
    gtk_widget_set_margin_top(GTK_WIDGET(supportRow_), 8);
    gtk_box_append(GTK_BOX(titles), GTK_WIDGET(supportRow_));
    gtk_box_append(GTK_BOX(top), titles);

    GtkWidget* install = installControl_.widget();
    gtk_widget_set_valign(install, GTK_ALIGN_CENTER);
    // This is the wide-window alignment; the breakpoint in narrowHeader overrides it while the
    // window is narrow.
    gtk_widget_set_halign(install, GTK_ALIGN_END);
    gtk_box_append(headerRow_, install);
    gtk_box_append(GTK_BOX(outer), GTK_WIDGET(headerRow_));

    // A row of equal tiles that wraps on a narrow window instead of squeezing them.
    statsBox_ = GTK_FLOW_BOX(gtk_flow_box_new());
    gtk_flow_box_set_selection_mode(statsBox_, GTK_SELECTION_NONE);
    gtk_flow_box_set_homogeneous(statsBox_, TRUE);
    gtk_flow_box_set_min_children_per_line(statsBox_, 2);
    // applyStats adds at most five tiles, so all of them fit on one line when the width allows;
    // the minimum of two keeps a narrow window from stacking them singly.
    gtk_flow_box_set_max_children_per_line(statsBox_, 6);
    gtk_flow_box_set_column_spacing(statsBox_, 12);
    gtk_flow_box_set_row_spacing(statsBox_, 12);
    gtk_widget_set_hexpand(GTK_WIDGET(statsBox_), TRUE);
    gtk_widget_set_visible(GTK_WIDGET(statsBox_), FALSE);
    gtk_box_append(GTK_BOX(outer), GTK_WIDGET(statsBox_));
    return outer;
}

// Lays out the parts below the screenshots in reading order. All but desc_ and the add-ons section
// are hidden here by hand and shown when a package has something for them.
GtkWidget* AppPage::buildBody() {
    GtkWidget* body = sectionBox(18);
    summary_ = GTK_LABEL(textLabel("", {.classes = {"title-2"}, .wrap = true}));
    gtk_widget_set_visible(GTK_WIDGET(summary_), FALSE);
    gtk_box_append(GTK_BOX(body), GTK_WIDGET(summary_));
    desc_ = GTK_BOX(gtk_box_new(GTK_ORIENTATION_VERTICAL, 12));
    gtk_widget_set_hexpand(GTK_WIDGET(desc_), TRUE);
    gtk_box_append(GTK_BOX(body), GTK_WIDGET(desc_));
    releasesBox_ = hiddenBox(GTK_ORIENTATION_VERTICAL, 10);
    gtk_box_append(GTK_BOX(body), GTK_WIDGET(releasesBox_));
    gtk_box_append(GTK_BOX(body), addons_.widget());
    linksBox_ = hiddenBox(GTK_ORIENTATION_VERTICAL, 8);
    gtk_box_append(GTK_BOX(body), GTK_WIDGET(linksBox_));
    categories_ = GTK_FLOW_BOX(gtk_flow_box_new());
    gtk_flow_box_set_selection_mode(categories_, GTK_SELECTION_NONE);
    // GtkFlowBox stops at 7 children a line by default; 20 leaves it to the width where the pills
    // wrap.
    gtk_flow_box_set_max_children_per_line(categories_, 20);
    gtk_flow_box_set_column_spacing(categories_, 6);
    gtk_flow_box_set_row_spacing(categories_, 6);
    gtk_widget_set_visible(GTK_WIDGET(categories_), FALSE);
    gtk_box_append(GTK_BOX(body), GTK_WIDGET(categories_));
    return body;
}

// The new result is drawn before the page is pushed, so the previous app is not seen on the way
// in. Without a controller the page stays as the search result drew it. GetDetails gives nothing
// back here: its answer arrives through Apply, carrying the token that ReplyTag holds for the
// length of the call.
void AppPage::Show(const SearchResult& result) {
    pending_ = promoteInstalled(result);
    // A reply to the previous app's request must not land on this one.
    details_.forget();
    applyPackage(*pending_);
    installControl_.show(*pending_);
    if (navView_ != nullptr) pushOrReturn(navView_, page_.get());

    auto ctrl = host_.controller();
    if (!ctrl) return;
    auto [id, backend] = appPageTarget(*pending_);
    Scope scope = appPageScope(*pending_);
    auto token = details_.next();
    // The lambda takes copies of all it uses, as it may run after Show has returned and pending_
    // has changed.
    runInBackground(
        alive_,
        [ctrl, id, backend, scope, token] {
            ReplyTag tag(token);
            ctrl->GetDetails(Context::background(), id, backend, scope);
        },
        [] {});
}

// A reply must pass two checks: its token is the latest one, and its ID or AppID names the app in
// pending_. It redraws the facts but leaves the install control alone, which follows pending_ and
// operations instead.
void AppPage::Apply(RequestTokens::Token tag, const Package& package) {
    if (!pending_ || !details_.isCurrent(tag)) return;
    if (!matchesPending(package.ID) && !matchesPending(package.AppID)) return;
    applyPackage(package);
    if (pageShown_) relayout();
}

void AppPage::OperationProgress(const OperationView& op) {
    addons_.follow(op, false);
    installControl_.follow(op);
}

// The add-ons hear of every operation before the check below, because an operation on an add-on
// need not refer to the page's own app. The install control is then redrawn whatever the outcome,
// but releases and add-ons only when the operation completed.
void AppPage::OperationCompleted(const OperationView& op) {
    addons_.follow(op, true);
    if (!pending_) return;
    auto [result, refers] = resultAfterOp(*pending_, op);
    if (!refers) return;
    auto ctrl = host_.controller();
    if (op.State == "completed" && op.Type == "install" && ctrl) {
        // Taking a new token also makes any earlier details request stale. The request uses the
        // ID, backend and scope of the operation, which tell what was just installed, and op is
        // copied since it is only a reference here.
        auto token = details_.next();
        runInBackground(
            alive_,
            [ctrl, op, token] {
                ReplyTag tag(token);
                ctrl->GetDetails(Context::background(), op.PackageID, op.Backend, op.Scope);
            },
            [] {});
    }
    pending_ = std::move(result);
    installControl_.show(*pending_);
    if (op.State == "completed") {
        // The installed release is another one now, or none.
        applyReleases(applied_);
        // The parent's scope decides which add-ons are there: list them again.
        addons_.reload(*pending_, installedScope(*pending_));
    }
}

// An empty ID matches nothing; otherwise a reply without an AppID would match any shown app that
// lacks one too. A source's Ref counts as well, so a reply about another source of the same app is
// accepted.
bool AppPage::matchesPending(const std::string& id) const {
    if (!pending_ || id.empty()) return false;
    if (id == pending_->ID || id == pending_->AppID) return true;
    return std::ranges::any_of(pending_->Sources, [&id](const SearchSource& source) { return source.Ref == id; });
}

// Needs page_, so build must have run. Each part is set or hidden on every call, since the widgets
// still hold what the previous package left in them.
void AppPage::applyPackage(const Package& package) {
    applied_ = package;
    host_.icons().Apply(icon_, PickURL(package.IconURLs, package.IconURL, 128), FallbackAppIcon);
    std::string heading = rowHeading(package);
    adw_navigation_page_set_title(page_.get(), heading.c_str());
    gtk_label_set_text(heading_, heading.c_str());
    gtk_label_set_text(summary_, package.Summary.c_str());
    gtk_widget_set_visible(GTK_WIDGET(summary_), !package.Summary.empty());
    gtk_label_set_text(meta_, appPageMetaText(package).c_str());
    gtk_label_set_text(nixAttr_, package.ID.c_str());
    gtk_widget_set_visible(GTK_WIDGET(nixAttr_), backendTraits(package.Backend).packageSets && !package.ID.empty());
    renderDescription(package);
    applyDeveloper(package);
    applySupport(package);
    applyStats(package);
    applyCategories(package);
    applyReleases(package);
    applyLinks(package);
    screenshots_.show(package);
    // The scope is read from pending_, which Show sets before it calls this, and not from the
    // package of a details reply; the package itself serves only while there is no pending_.
    addons_.show(package, installedScope(pending_ ? *pending_ : SearchResult{package}));
}

// Without AppStream data the name is empty and the row is hidden. An unverified app returns early
// and leaves the old popover text, which cannot be opened while its button is hidden.
void AppPage::applyDeveloper(const Package& package) {
    std::string name = package.AppStream ? package.AppStream->Developer : "";
    // Translators: %s is the name of the app's developer.
    gtk_label_set_text(developer_, printfText(_("by %s"), name.c_str()).c_str());
    // The badge sits in the developer row: no name, no badge.
    gtk_widget_set_visible(GTK_WIDGET(devRow_), !name.empty());
    bool verified = package.AppStream && package.AppStream->Verified;
    gtk_widget_set_visible(verifiedBtn_, verified);
    if (!verified) return;
    const std::string& by = package.AppStream->VerifiedBy;
    if (by.empty()) {
        gtk_label_set_text(verifiedBody_, _("This app is published by a verified developer."));
        return;
    }
    // Translators: %s is the verified publisher of the app, a person or an organisation.
    gtk_label_set_text(verifiedBody_, printfText(_("Published by %s."), by.c_str()).c_str());
}

// The button is made anew each time because its click handler keeps a copy of the address.
// Removing it from the row may destroy it, so supportBtn_ is cleared before the early return; a
// later call would otherwise remove a widget that is gone.
void AppPage::applySupport(const Package& package) {
    if (supportBtn_ != nullptr) gtk_box_remove(supportRow_, supportBtn_);
    supportBtn_ = nullptr;
    std::string address = package.AppStream ? package.AppStream->DonationURL : "";
    gtk_widget_set_visible(GTK_WIDGET(supportRow_), !address.empty());
    if (address.empty()) return;
    GtkWidget* content = adw_button_content_new();
    adw_button_content_set_icon_name(ADW_BUTTON_CONTENT(content), "emblem-favorite-symbolic");
    adw_button_content_set_label(ADW_BUTTON_CONTENT(content), _("Support"));
    supportBtn_ = gtk_button_new();
    gtk_button_set_child(GTK_BUTTON(supportBtn_), content);
    for (const char* css : {"pill", "suggested-action", "support-pill"}) gtk_widget_add_css_class(supportBtn_, css);
    gtk_widget_set_tooltip_text(supportBtn_, _("Support This Application"));
    GtkWindow* window = host_.gtkWindow();
    // Captures the window and the address but not the page, so it needs no alive_ guard.
    connectSignal(supportBtn_, "clicked", [window, address](GtkButton*) { launchURL(window, address); });
    gtk_box_append(supportRow_, supportBtn_);
}

// Puts the resize off until the main loop is idle. Several calls before then, such as a reply and
// "shown" together, lead to one resize.
void AppPage::relayout() {
    if (relayoutSource_ != 0) return;
    relayoutSource_ = g_idle_add(
        [](gpointer self) -> gboolean {
            auto* page = static_cast<AppPage*>(self);
            // Cleared as the source ends, so that the next relayout can add a new one and the
            // destructor does not remove an ID that no longer exists.
            page->relayoutSource_ = 0;
            gtk_widget_queue_resize(page->content_);
            return G_SOURCE_REMOVE;
        },
        this);
}

}  // namespace store::ui
