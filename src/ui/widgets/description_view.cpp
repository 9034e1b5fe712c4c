/*
 * Turns description text into styled runs in a text buffer plus a list of link ranges, and maps
 * clicks back to addresses through that list. setDescription joins the paragraphs, has
 * insertDescription fill the buffer, and hangs the returned ranges on the view, where the click
 * handler made in descriptionView looks them up. The ranges are character offsets into the whole
 * buffer, so text and ranges have to be replaced together. The tags must be in the buffer before
 * text goes in, because runs refer to them by name.
 */
#include "ui/widgets/description_view.hpp"

#include <algorithm>

#include "base/signal.hpp"
#include "ui/rules/description_rules.hpp"
#include "ui/widgets/launcher.hpp"

namespace store::ui {

// A tag name can be used once per tag table, so this is called once for a buffer; emptying the
// text later leaves the tags in place.
void addDescriptionTags(GtkTextBuffer* buffer) {
    gtk_text_buffer_create_tag(buffer, "emphasis", "weight", 700, nullptr);
    gtk_text_buffer_create_tag(buffer, "link", "underline", PANGO_UNDERLINE_SINGLE, "foreground", "#3584e4", nullptr);
}

std::vector<DescLink> insertDescription(GtkTextBuffer* buffer, std::string_view text) {
    std::vector<DescLink> links;
    GtkTextIter end;
    gtk_text_buffer_get_end_iter(buffer, &end);
    // Counted as the runs go in: asking the buffer would walk it each time.
    int offset = gtk_text_iter_get_offset(&end);
    for (const auto& run : splitDescription(text)) {
        // Inserting takes bytes but iterators count characters. A run "é " is 3 bytes and 2
        // characters, so a link following it in an empty buffer starts at 2, not 3.
        auto length = static_cast<int>(g_utf8_strlen(run.text.data(), static_cast<gssize>(run.text.size())));
        const char* tag = run.kind == DescriptionRun::Kind::Bold   ? "emphasis"
                          : run.kind == DescriptionRun::Kind::Link ? "link"
                                                                   : nullptr;
        if (tag == nullptr) {
            // Inserting moves end past the new text, so the next run lands right behind this one.
            gtk_text_buffer_insert(buffer, &end, run.text.data(), static_cast<int>(run.text.size()));
        } else {
            gtk_text_buffer_insert_with_tags_by_name(buffer, &end, run.text.data(), static_cast<int>(run.text.size()),
                                                     tag, nullptr);
        }
        // The run's text serves as both the visible text and the address. A 10-character link at
        // offset 5 is stored as [5, 15).
        if (run.kind == DescriptionRun::Kind::Link) links.push_back({offset, offset + length, run.text});
        offset += length;
    }
    return links;
}

namespace {

constexpr const char* LinksKey = "store-description-links";

// Null until setDescription has run on this view.
const std::vector<DescLink>* linksOf(GtkTextView* view) {
    return static_cast<const std::vector<DescLink>*>(g_object_get_data(G_OBJECT(view), LinksKey));
}

}  // namespace

GtkWidget* descriptionView(GtkWindow* window) {
    GtkWidget* view = gtk_text_view_new();
    GtkTextView* text = GTK_TEXT_VIEW(view);
    gtk_text_view_set_editable(text, FALSE);
    gtk_text_view_set_cursor_visible(text, FALSE);
    gtk_text_view_set_wrap_mode(text, GTK_WRAP_WORD_CHAR);
    gtk_widget_set_hexpand(view, TRUE);
    gtk_text_view_set_left_margin(text, 0);
    gtk_text_view_set_right_margin(text, 0);
    gtk_text_view_set_top_margin(text, 0);
    gtk_text_view_set_bottom_margin(text, 0);
    gtk_widget_add_css_class(view, "description-text");
    addDescriptionTags(gtk_text_view_get_buffer(text));

    GtkGesture* click = gtk_gesture_click_new();
    // The view owns the gesture, so text is valid whenever this runs; window is a bare pointer and
    // has to outlive the view.
    connectSignal(click, "released", [window, text](GtkGestureClick*, int, double x, double y) {
        const auto* links = linksOf(text);
        if (links == nullptr || links->empty()) return;
        int bx = 0;
        int by = 0;
        gtk_text_view_window_to_buffer_coords(text, GTK_TEXT_WINDOW_WIDGET, static_cast<int>(x), static_cast<int>(y),
                                              &bx, &by);
        GtkTextIter at;
        // Fails when the point is not over text, so a click on blank space opens nothing.
        if (!gtk_text_view_get_iter_at_location(text, &at, bx, by)) return;
        int offset = gtk_text_iter_get_offset(&at);
        // Links are in order and do not overlap.
        auto found = std::ranges::upper_bound(*links, offset, {}, &DescLink::start);
        // upper_bound finds the first link starting after the click, so the candidate is the one
        // before it. With links [5, 15) and [20, 30), offset 3 has no candidate, 12 opens the
        // first, and 17 steps back to the first but fails the end check.
        if (found == links->begin()) return;
        --found;
        if (offset < found->end) launchURL(window, found->url);
    });
    // The view takes over the gesture's reference, so it is not released here.
    gtk_widget_add_controller(view, GTK_EVENT_CONTROLLER(click));
    return view;
}

void setDescription(GtkTextView* view, const std::vector<std::string>& paragraphs) {
    std::string joined;
    for (const auto& paragraph : paragraphs) {
        // Leading empty paragraphs add no separator, as nothing is joined yet; an empty one
        // further on does, which widens the gap.
        if (!joined.empty()) joined += "\n\n";
        joined += paragraph;
    }
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(view);
    // Clearing first makes the new offsets count from 0.
    gtk_text_buffer_set_text(buffer, "", 0);
    auto* links = new std::vector<DescLink>(insertDescription(buffer, joined));
    // Setting the key again deletes the previous list, and the last one goes with the view.
    g_object_set_data_full(G_OBJECT(view), LinksKey, links,
                           [](gpointer data) { delete static_cast<std::vector<DescLink>*>(data); });
}

}  // namespace store::ui
