/*
 * Renders a widget to a PNG file and, separately, delays a callback until a widget has been
 * painted. saveCapture does its work before it returns: the widget becomes a render node, the
 * renderer of its window turns the node into a texture, and the texture is written out. whenDrawn
 * chains one-shot steps instead: map if needed, then after-paint, then a timeout.
 */
#include "ui/widgets/window_capture.hpp"

#include <filesystem>
#include <memory>

#include "base/gobject_ptr.hpp"
#include "base/signal.hpp"

namespace store::ui {

Status saveCapture(GtkWidget* widget, const std::string& path) {
    int width = gtk_widget_get_width(widget);
    int height = gtk_widget_get_height(widget);
    GtkNative* native = gtk_widget_get_native(widget);
    GskRenderer* renderer = native ? gtk_native_get_renderer(native) : nullptr;
    if (width <= 0 || height <= 0 || renderer == nullptr) return fail("capture: widget is not shown");

    auto paintable = GObjectPtr<GdkPaintable>::adopt(gtk_widget_paintable_new(widget));
    GtkSnapshot* snapshot = gtk_snapshot_new();
    gdk_paintable_snapshot(paintable.get(), snapshot, width, height);
    // Frees the snapshot too, so the early return on a null node leaks nothing.
    GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
    if (node == nullptr) return fail("capture: nothing drawn");
    graphene_rect_t viewport = GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width), static_cast<float>(height));
    auto texture = GObjectPtr<GdkTexture>::adopt(gsk_renderer_render_texture(renderer, node, &viewport));
    gsk_render_node_unref(node);

    // A directory that could not be created shows up as a failed save below, so the error is not
    // looked at here.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    if (!gdk_texture_save_to_png(texture.get(), path.c_str())) return fail("capture: cannot write " + path);
    return {};
}

void whenDrawn(GtkWidget* widget, std::chrono::milliseconds settle, std::function<void()> done) {
    struct Pending {
        std::function<void()> done;
        std::chrono::milliseconds settle;
        gulong handler = 0;
    };
    auto pending = std::make_shared<Pending>(Pending{std::move(done), settle});

    auto watchPaint = [pending](GtkWidget* w) {
        GdkFrameClock* clock = gtk_widget_get_frame_clock(w);
        pending->handler = connectSignal(clock, "after-paint", [pending, clock](GdkFrameClock*) {
            // after-paint fires for every frame; without this, done would be scheduled again each
            // time.
            g_signal_handler_disconnect(clock, pending->handler);
            // This heap copy keeps Pending alive until GLib drops the timeout and runs the destroy
            // notify.
            auto* copy = new std::shared_ptr<Pending>(pending);
            g_timeout_add_full(
                G_PRIORITY_DEFAULT, static_cast<guint>(pending->settle.count()),
                [](gpointer data) -> gboolean {
                    (*static_cast<std::shared_ptr<Pending>*>(data))->done();
                    return G_SOURCE_REMOVE;
                },
                copy, [](gpointer data) { delete static_cast<std::shared_ptr<Pending>*>(data); });
        });
        // A widget already on screen may have no frame due, and after-paint would then not come.
        gtk_widget_queue_draw(w);
    };
    if (gtk_widget_get_mapped(widget)) {
        watchPaint(widget);
    } else {
        auto once = std::make_shared<gulong>(0);
        *once = connectSignal(widget, "map", [watchPaint, once](GtkWidget* w) {
            g_signal_handler_disconnect(w, *once);
            watchPaint(w);
        });
    }
}

}  // namespace store::ui
