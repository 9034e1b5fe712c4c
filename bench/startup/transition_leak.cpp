// Whether the toolkit keeps pictures drawn under a navigation view's
// animated page transitions: a root page shows a picture, a second page is
// pushed over it and popped again, and each round the root page shows a new
// picture. Prints how many of those pictures are still alive once the window
// is gone, with transitions animated and without: there should be none. None
// of the store's code is involved, so any left are kept by the toolkit.
//
//   scripts/in-env bench/startup/run --transition-leak

#include <adwaita.h>

#include <cstdio>
#include <vector>

namespace {

constexpr int Rounds = 30;
constexpr guint StepMs = 400;  // longer than a page transition

int liveTextures = 0;

GdkTexture* newTexture(int seed) {
    constexpr int Side = 96;
    std::vector<guchar> pixels(Side * Side * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<guchar>(seed + i);
    GBytes* bytes = g_bytes_new(pixels.data(), pixels.size());
    GdkTexture* texture = gdk_memory_texture_new(Side, Side, GDK_MEMORY_R8G8B8A8, bytes, Side * 4);
    g_bytes_unref(bytes);
    ++liveTextures;
    g_object_weak_ref(G_OBJECT(texture), [](gpointer, GObject*) { --liveTextures; }, nullptr);
    return texture;
}

struct Run {
    int step = 0;
    GtkWindow* window = nullptr;
    AdwNavigationView* nav = nullptr;
    GtkPicture* rootPicture = nullptr;
    AdwNavigationPage* second = nullptr;
    GMainLoop* loop = nullptr;
};

gboolean nextStep(gpointer data) {
    auto* run = static_cast<Run*>(data);
    if (run->step == Rounds * 2) {
        g_main_loop_quit(run->loop);
        return G_SOURCE_REMOVE;
    }
    if (run->step % 2 == 0) {
        GdkTexture* texture = newTexture(run->step);
        gtk_picture_set_paintable(run->rootPicture, GDK_PAINTABLE(texture));
        g_object_unref(texture);
        adw_navigation_view_push(run->nav, run->second);
    } else {
        adw_navigation_view_pop(run->nav);
    }
    ++run->step;
    return G_SOURCE_CONTINUE;
}

// Runs the rounds in a window of its own and gives the pictures left alive
// once the window is gone.
int picturesLeft(bool animated) {
    liveTextures = 0;
    Run run;
    run.loop = g_main_loop_new(nullptr, FALSE);
    run.window = GTK_WINDOW(adw_window_new());
    gtk_window_set_default_size(run.window, 800, 600);
    run.nav = ADW_NAVIGATION_VIEW(adw_navigation_view_new());
    adw_navigation_view_set_animate_transitions(run.nav, animated);
    run.rootPicture = GTK_PICTURE(gtk_picture_new());
    adw_navigation_view_add(run.nav, adw_navigation_page_new(GTK_WIDGET(run.rootPicture), "Root"));
    run.second = ADW_NAVIGATION_PAGE(g_object_ref_sink(adw_navigation_page_new(gtk_label_new("Second"), "Second")));
    adw_window_set_content(ADW_WINDOW(run.window), GTK_WIDGET(run.nav));
    gtk_window_present(run.window);

    g_timeout_add(StepMs, nextStep, &run);
    g_main_loop_run(run.loop);
    gtk_window_destroy(run.window);
    g_object_unref(run.second);
    // Let the destruction and the last frame settle.
    for (int i = 0; i < 50; ++i) g_main_context_iteration(nullptr, FALSE);
    g_main_loop_unref(run.loop);
    return liveTextures;
}

}  // namespace

int main() {
    gtk_init();
    adw_init();
    int animated = picturesLeft(true);
    int still = picturesLeft(false);
    std::printf("pictures shown under %d page transitions and still alive after the window is gone:\n", Rounds * 2);
    std::printf("  animated transitions: %d\n  without animation:    %d\n", animated, still);
    return 0;
}
