#include "app/application.hpp"

#include <adwaita.h>
#include <glib/gi18n.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/log.hpp"
#include "base/signal.hpp"
#include "config.hpp"
#include "ui/screenshot.hpp"

namespace store::app {

namespace {

void setUpTranslations() {
    std::setlocale(LC_ALL, "");
    bindtextdomain(STORE_GETTEXT_PACKAGE, STORE_LOCALEDIR);
    bind_textdomain_codeset(STORE_GETTEXT_PACKAGE, "UTF-8");
    textdomain(STORE_GETTEXT_PACKAGE);
}

GtkWindow* newWindow(AdwApplication* app) {
    GtkWidget* window = adw_application_window_new(GTK_APPLICATION(app));
    gtk_window_set_title(GTK_WINDOW(window), _("Store"));
    gtk_window_set_default_size(GTK_WINDOW(window), 1000, 700);
    GtkWidget* toolbar = adw_toolbar_view_new();
    adw_toolbar_view_add_top_bar(ADW_TOOLBAR_VIEW(toolbar), adw_header_bar_new());
    adw_application_window_set_content(ADW_APPLICATION_WINDOW(window), toolbar);
    return GTK_WINDOW(window);
}

// With STORE_SCREENSHOT set to a path, the window is saved there once drawn
// and the program quits: how a headless machine shows what the store looks like.
void screenshotAndQuitIfAsked(GtkWindow* window, GApplication* app) {
    const char* path = std::getenv("STORE_SCREENSHOT");
    if (path == nullptr || *path == '\0') return;
    ui::whenDrawn(GTK_WIDGET(window), std::chrono::milliseconds(1000), [window, app, out = std::string(path)] {
        if (auto saved = ui::saveScreenshot(GTK_WIDGET(window), out); !saved) {
            defaultLogger()->error("screenshot failed", {{"error", saved.error()}});
        } else {
            defaultLogger()->info("screenshot saved", {{"path", out}});
        }
        g_application_quit(app);
    });
}

}  // namespace

int run(int argc, char** argv) {
    setUpTranslations();
    setDefaultLogger(std::make_shared<Logger>(levelFromEnv()));
    routeGLibLogs();
    defaultLogger()->info("starting marrowdale-store", {{"version", STORE_VERSION}});

    AdwApplication* app = adw_application_new(STORE_APP_ID, G_APPLICATION_HANDLES_COMMAND_LINE);
    GtkWindow* window = nullptr;

    connectSignal(app, "activate", [&window](GApplication* application) {
        if (window != nullptr) {
            gtk_window_present(window);
            return;
        }
        window = newWindow(ADW_APPLICATION(application));
        screenshotAndQuitIfAsked(window, application);
        gtk_window_present(window);
    });
    connectSignal(app, "command-line", [](GApplication* application, GApplicationCommandLine*) -> int {
        g_application_activate(application);
        return 0;
    });

    int status = g_application_run(G_APPLICATION(app), argc, argv);
    g_object_unref(app);
    return status > 0 ? status : 0;
}

}  // namespace store::app
