/*
 * Shows a package's screenshots in a carousel on the page and, on request, in a larger dialog.
 * Both use the same slide and overlay builders; the page asks for thumbnails first, the dialog for
 * full-size pictures. show stores the list and fills the page's carousel, while openViewer builds
 * a new carousel from that stored list each time. Changes of the carousel's position drive the
 * rest: the state of the page's arrows and the caption in the dialog.
 */
#include "ui/app_page/screenshot_carousel.hpp"

#include <glib/gi18n.h>

#include <algorithm>

#include "base/signal.hpp"
#include "ui/host/page_host.hpp"
#include "ui/widgets/builders.hpp"
#include "ui/widgets/icon_cache.hpp"

namespace store::ui {

namespace {

constexpr int ShotsHeight = 320;

// The page nearest the carousel's position.
int currentIndex(AdwCarousel* carousel) {
    // The position is fractional while the carousel moves, so adding a half before truncating
    // rounds it: 1.4 gives page 1 and 1.6 gives page 2.
    return static_cast<int>(adw_carousel_get_position(carousel) + 0.5);
}

// Moves by step pages and stops at the ends: on the last of three pages, 2 + 1 is clamped back to
// 2. The empty case must return first, because std::clamp needs its upper bound not to be below
// the lower one. A click during an animation counts from the nearest page, so at 0.3 "next" still
// aims at page 1.
void carouselScroll(AdwCarousel* carousel, int step) {
    int n = static_cast<int>(adw_carousel_get_n_pages(carousel));
    if (n == 0) return;
    int target = std::clamp(currentIndex(carousel) + step, 0, n - 1);
    adw_carousel_scroll_to(carousel, adw_carousel_get_nth_page(carousel, target), TRUE);
}

// A slide is a stack of three named children: "loading", "image" and "error". It starts on the
// spinner, and the picture callback switches it once to one of the other two.
GtkWidget* buildScreenshotSlide(IconCache& icons, const Screenshot& shot, bool fullSize) {
    GtkWidget* stack = gtk_stack_new();
    gtk_stack_set_transition_type(GTK_STACK(stack), GTK_STACK_TRANSITION_TYPE_CROSSFADE);
    gtk_widget_set_hexpand(stack, TRUE);
    gtk_widget_set_vexpand(stack, TRUE);

    GtkWidget* spinner = gtk_spinner_new();
    gtk_widget_set_size_request(spinner, 32, 32);
    gtk_widget_set_halign(spinner, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(spinner, GTK_ALIGN_CENTER);
    gtk_spinner_start(GTK_SPINNER(spinner));
    gtk_stack_add_named(GTK_STACK(stack), spinner, "loading");

    GtkWidget* picture = gtk_picture_new();
    // Shrinking lets a picture larger than the slide fit inside it, and "contain" keeps its
    // proportions without cropping.
    gtk_picture_set_can_shrink(GTK_PICTURE(picture), TRUE);
    gtk_picture_set_content_fit(GTK_PICTURE(picture), GTK_CONTENT_FIT_CONTAIN);
    gtk_widget_set_hexpand(picture, TRUE);
    gtk_widget_set_vexpand(picture, TRUE);
    gtk_stack_add_named(GTK_STACK(stack), picture, "image");

    GtkWidget* missing = gtk_image_new_from_icon_name("image-missing-symbolic");
    gtk_image_set_pixel_size(GTK_IMAGE(missing), 48);
    gtk_widget_add_css_class(missing, "dim-label");
    gtk_widget_set_halign(missing, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(missing, GTK_ALIGN_CENTER);
    gtk_stack_add_named(GTK_STACK(stack), missing, "error");
    gtk_stack_set_visible_child_name(GTK_STACK(stack), "loading");

    // The preferred address is tried first and the other is the fallback. If the preferred one is
    // empty, the other takes its place and no fallback is passed: a page slide without a thumbnail
    // loads the full URL directly.
    const std::string& first = fullSize ? shot.URL : shot.Thumbnail;
    const std::string& second = fullSize ? shot.Thumbnail : shot.URL;
    // The cache answers at once for a cached picture, else later: both end here.
    icons.ApplyPictureWithFallback(
        GTK_PICTURE(picture), first.empty() ? second : first, first.empty() ? "" : second,
        [stack, spinner](bool ok) {
            gtk_spinner_stop(GTK_SPINNER(spinner));
            gtk_stack_set_visible_child_name(GTK_STACK(stack), ok ? "image" : "error");
        },
        G_OBJECT(stack));
    return stack;
}

// Wraps the carousel with arrow buttons and returns them through prev and next. The page keeps
// them so that updateNav can hide or disable them; the viewer leaves them enabled and relies on
// the clamp in carouselScroll at either end.
GtkWidget* carouselOverlay(AdwCarousel* carousel, GtkWidget** prev, GtkWidget** next) {
    GtkWidget* overlay = gtk_overlay_new();
    gtk_overlay_set_child(GTK_OVERLAY(overlay), GTK_WIDGET(carousel));
    *prev = iconButton(GTK_TYPE_BUTTON, "go-previous-symbolic", _("Previous Screenshot"));
    *next = iconButton(GTK_TYPE_BUTTON, "go-next-symbolic", _("Next Screenshot"));
    gtk_widget_set_halign(*prev, GTK_ALIGN_START);
    gtk_widget_set_halign(*next, GTK_ALIGN_END);
    for (GtkWidget* button : {*prev, *next}) {
        for (const char* css : {"osd", "circular"}) gtk_widget_add_css_class(button, css);
        gtk_widget_set_valign(button, GTK_ALIGN_CENTER);
        setMargins(button, 6, 6, 0, 0);
    }
    connectSignal(*prev, "clicked", [carousel](GtkButton*) { carouselScroll(carousel, -1); }, G_OBJECT(carousel));
    connectSignal(*next, "clicked", [carousel](GtkButton*) { carouselScroll(carousel, 1); }, G_OBJECT(carousel));
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), *prev);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), *next);
    return overlay;
}

}  // namespace

ScreenshotCarousel::ScreenshotCarousel(PageHost& host) : host_(host) {
    box_ = GTK_BOX(gtk_box_new(GTK_ORIENTATION_VERTICAL, 6));
    // Hidden until show finds screenshots, so an empty section takes no room on the page.
    gtk_widget_set_visible(GTK_WIDGET(box_), FALSE);
    carousel_ = ADW_CAROUSEL(adw_carousel_new());
    gtk_widget_set_size_request(GTK_WIDGET(carousel_), -1, ShotsHeight);
    // With these off, wheel turns are left to the page around the carousel, the mouse clicks
    // instead of dragging, and one swipe moves by one page at most.
    adw_carousel_set_allow_scroll_wheel(carousel_, FALSE);
    adw_carousel_set_allow_mouse_drag(carousel_, FALSE);
    adw_carousel_set_allow_long_swipes(carousel_, FALSE);
    GtkWidget* overlay = carouselOverlay(carousel_, &prev_, &next_);

    GtkWidget* expand = iconButton(GTK_TYPE_BUTTON, "view-fullscreen-symbolic", _("View Screenshots"));
    gtk_widget_add_css_class(expand, "osd");
    gtk_widget_set_halign(expand, GTK_ALIGN_END);
    gtk_widget_set_valign(expand, GTK_ALIGN_END);
    setMargins(expand, 0, 8, 0, 8);
    // The index is read at the click, so the viewer opens on the page shown then.
    connectSignal(expand, "clicked", alive_.guard([this](GtkButton*) { openViewer(currentIndex(carousel_)); }));
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), expand);
    gtk_box_append(box_, overlay);

    GtkWidget* dots = adw_carousel_indicator_dots_new();
    adw_carousel_indicator_dots_set_carousel(ADW_CAROUSEL_INDICATOR_DOTS(dots), carousel_);
    gtk_box_append(box_, dots);

    // Removing the pages while the page is torn down moves the position too:
    // the guard keeps the handler off the buttons once this section is gone.
    connectSignal(carousel_, "notify::position", alive_.guard([this](AdwCarousel*, GParamSpec*) { updateNav(); }));
    GtkGesture* click = gtk_gesture_click_new();
    connectSignal(click, "released", alive_.guard([this](GtkGestureClick*, int, double, double) {
                      openViewer(currentIndex(carousel_));
                  }));
    // The widget takes ownership of the gesture, so it is not unreferenced here.
    gtk_widget_add_controller(GTK_WIDGET(carousel_), GTK_EVENT_CONTROLLER(click));
}

// An unchanged list returns early, but only if the page count matches it too. A first call without
// screenshots also ends there, and the section stays hidden.
void ScreenshotCarousel::show(const Package& package) {
    std::vector<Screenshot> wanted = package.AppStream ? package.AppStream->Screenshots : std::vector<Screenshot>{};
    // A details reply usually repeats the list the search gave: keep the
    // slides (and their loaded pictures) then.
    if (wanted == screenshots_ && adw_carousel_get_n_pages(carousel_) == wanted.size()) return;
    // Pages move up as one is removed, so removing index 0 until none is left reaches all of them.
    while (adw_carousel_get_n_pages(carousel_) > 0) {
        adw_carousel_remove(carousel_, adw_carousel_get_nth_page(carousel_, 0));
    }
    screenshots_ = std::move(wanted);
    gtk_widget_set_visible(GTK_WIDGET(box_), !screenshots_.empty());
    if (screenshots_.empty()) return;
    for (const Screenshot& shot : screenshots_) {
        adw_carousel_append(carousel_, buildScreenshotSlide(host_.icons(), shot, false));
    }
    // Adding pages need not change the position, so the notify handler cannot be relied on to
    // refresh the arrows here.
    updateNav();
}

// With one page or none both arrows are hidden. With three pages, index 0 disables "previous" and
// index 2 disables "next". This also runs during an animation, so the arrows switch as the
// carousel passes the halfway point between pages.
void ScreenshotCarousel::updateNav() {
    int n = static_cast<int>(adw_carousel_get_n_pages(carousel_));
    gtk_widget_set_visible(prev_, n > 1);
    gtk_widget_set_visible(next_, n > 1);
    if (n <= 1) return;
    int i = currentIndex(carousel_);
    gtk_widget_set_sensitive(prev_, i > 0);
    gtk_widget_set_sensitive(next_, i < n - 1);
}

// An index of 0 or one out of range opens at the first screenshot; with no screenshots no dialog
// opens.
void ScreenshotCarousel::openViewer(int index) {
    if (screenshots_.empty()) return;
    auto* carousel = ADW_CAROUSEL(adw_carousel_new());
    gtk_widget_set_hexpand(GTK_WIDGET(carousel), TRUE);
    gtk_widget_set_vexpand(GTK_WIDGET(carousel), TRUE);
    for (const Screenshot& shot : screenshots_) {
        adw_carousel_append(carousel, buildScreenshotSlide(host_.icons(), shot, true));
    }
    GtkWidget* prev = nullptr;
    GtkWidget* next = nullptr;
    GtkWidget* overlay = carouselOverlay(carousel, &prev, &next);
    gtk_widget_set_hexpand(overlay, TRUE);
    gtk_widget_set_vexpand(overlay, TRUE);

    GtkWidget* dots = adw_carousel_indicator_dots_new();
    adw_carousel_indicator_dots_set_carousel(ADW_CAROUSEL_INDICATOR_DOTS(dots), carousel);

    GtkWidget* caption = textLabel("", {.classes = {"dim-label"}, .xalign = 0.5, .wrap = true});
    gtk_label_set_justify(GTK_LABEL(caption), GTK_JUSTIFY_CENTER);
    // The captions are copied into the handler, so the open viewer keeps its own texts even if
    // show replaces screenshots_.
    auto showCaption = [caption, captions = screenshots_](AdwCarousel* c) {
        auto i = static_cast<std::size_t>(currentIndex(c));
        // The bound check keeps the old caption if the position ever lies outside the list.
        if (i < captions.size()) gtk_label_set_text(GTK_LABEL(caption), captions[i].Caption.c_str());
    };
    // The handler below runs only on a change of position, so the first caption has to be set by
    // hand.
    showCaption(carousel);
    connectSignal(
        carousel, "notify::position", [showCaption](AdwCarousel* c, GParamSpec*) { showCaption(c); },
        G_OBJECT(caption));

    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    gtk_widget_set_margin_bottom(box, 12);
    gtk_box_append(GTK_BOX(box), overlay);
    gtk_box_append(GTK_BOX(box), dots);
    gtk_box_append(GTK_BOX(box), caption);

    GtkWidget* toolbar = adw_toolbar_view_new();
    adw_toolbar_view_add_top_bar(ADW_TOOLBAR_VIEW(toolbar), adw_header_bar_new());
    adw_toolbar_view_set_content(ADW_TOOLBAR_VIEW(toolbar), box);
    AdwDialog* dialog = adw_dialog_new();
    adw_dialog_set_title(dialog, _("Screenshots"));
    adw_dialog_set_content_width(dialog, 1100);
    adw_dialog_set_content_height(dialog, 760);
    adw_dialog_set_child(dialog, toolbar);
    // Page 0 is where a new carousel starts, so it needs no scroll. The jump is not animated, and
    // it comes after the caption handler is connected so that the caption follows it.
    if (index > 0 && index < static_cast<int>(adw_carousel_get_n_pages(carousel))) {
        adw_carousel_scroll_to(carousel, adw_carousel_get_nth_page(carousel, static_cast<guint>(index)), FALSE);
    }
    adw_dialog_present(dialog, GTK_WIDGET(host_.gtkWindow()));
}

}  // namespace store::ui
