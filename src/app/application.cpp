#include "app/application.hpp"

#include <adwaita.h>
#include <glib/gi18n.h>
#include <malloc.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.hpp"
#include "app/data_dirs.hpp"
#include "app/desktop_presenter.hpp"
#include "app/heap_report.hpp"
#include "app/loop_probe.hpp"
#include "app/search_provider.hpp"
#include "app/work_session.hpp"
#include "base/log.hpp"
#include "base/main_loop.hpp"
#include "base/signal.hpp"
#include "base/startup_marks.hpp"
#include "config.hpp"
#include "core/controller.hpp"
#include "core/daemon_clients.hpp"
#include "ui/shell/window.hpp"
#include "ui/widgets/window_capture.hpp"

namespace store::app {

namespace {

// A store run from its build tree (the tests, the demo) has no installed
// catalogues: STORE_LOCALEDIR names the folder the build compiled them into.
const char* localeDir() {
    const char* dir = std::getenv("STORE_LOCALEDIR");
    return dir != nullptr && *dir != '\0' ? dir : STORE_LOCALEDIR;
}

void setUpTranslations() {
    std::setlocale(LC_ALL, "");
    bindtextdomain(STORE_GETTEXT_PACKAGE, localeDir());
    bind_textdomain_codeset(STORE_GETTEXT_PACKAGE, "UTF-8");
    textdomain(STORE_GETTEXT_PACKAGE);
}

// Pictures are decoded into buffers of a few hundred KiB on worker threads
// and freed when their page closes, and a long list's reply is decoded into
// blocks of megabytes. After the first such block is freed, glibc would raise
// its threshold for mapping large blocks on their own, and its threshold for
// trimming freed memory to twice that, so each thread's arena would keep up to
// that much freed memory at its top (malloc_trim leaves a worker's top alone):
// 10 MiB more resident at start, 18 MiB more after a search of 30,000 results.
// A fixed threshold keeps large blocks mapped, so freeing one gives its pages
// back to the system. The price is paid by the cairo renderer, whose large
// buffers of every frame (the X11 backend's picture of what changed, its copy
// of each screenshot drawn) are mapped and unmapped again in each frame.
void keepLargeBuffersMapped() {
    constexpr int Threshold = 128 * 1024;
    mallopt(M_MMAP_THRESHOLD, Threshold);
}

// A client whose bus cannot be reached is left out, with a warning.
template <class Client>
std::shared_ptr<Client> clientOrNone(Result<std::shared_ptr<Client>> made, const char* warning) {
    if (made) return *made;
    defaultLogger()->warn(warning, {{"error", made.error()}});
    return nullptr;
}

// With STORE_SCREENSHOT set to a path, the window is saved there once drawn
// and the program quits: how a headless machine shows what the store looks like.
void captureAndQuitIfAsked(GtkWindow* window, GApplication* app) {
    const char* path = std::getenv("STORE_SCREENSHOT");
    if (path == nullptr || *path == '\0') return;
    ui::whenDrawn(GTK_WIDGET(window), std::chrono::milliseconds(1500), [window, app, out = std::string(path)] {
        if (auto saved = ui::saveCapture(GTK_WIDGET(window), out); !saved) {
            defaultLogger()->error("screenshot failed", {{"error", saved.error()}});
        } else {
            defaultLogger()->info("screenshot saved", {{"path", out}});
        }
        g_application_quit(app);
    });
}

// The system, built once by the first activation.
struct Store {
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<WorkSession> work;
    std::shared_ptr<DesktopPresenter> presenter;
    std::shared_ptr<Controller> controller;
};

// What a notification leads to: an app's page, or a view of the window.
void addNoticeActions(Store& store, AdwApplication* app) {
    GSimpleAction* openApp = g_simple_action_new("open-app", G_VARIANT_TYPE("(sss)"));
    connectSignal(openApp, "activate", [&store, app](GSimpleAction*, GVariant* target) {
        const char *id, *backend, *scope;
        g_variant_get(target, "(&s&s&s)", &id, &backend, &scope);
        g_application_activate(G_APPLICATION(app));
        store.window->OpenApp(id, backend, scope);
    });
    GSimpleAction* openView = g_simple_action_new("open-view", G_VARIANT_TYPE_STRING);
    connectSignal(openView, "activate", [&store, app](GSimpleAction*, GVariant* target) {
        g_application_activate(G_APPLICATION(app));
        // Back from any page to the views.
        while (adw_navigation_view_pop(store.window->navigation())) continue;
        store.window->showView(g_variant_get_string(target, nullptr));
    });
    for (GSimpleAction* action : {openApp, openView}) {
        g_action_map_add_action(G_ACTION_MAP(app), G_ACTION(action));
        g_object_unref(action);
    }
}

void activate(Store& store, AdwApplication* app) {
    if (store.window) {
        gtk_window_present(store.window->gtkWindow());
        return;
    }
    store.window = ui::Window::NewWindow(app);
    store.work = std::make_shared<WorkSession>(GTK_APPLICATION(app));
    store.work->watch(store.window->gtkWindow());
    store.presenter = std::make_shared<DesktopPresenter>(store.window->presenter(), store.work);
    auto system = clientOrNone(NewSystemClient(), "system daemon unavailable");
    auto user = clientOrNone(NewUserClient(), "user daemon unavailable");
    auto os = clientOrNone(NewSystemOSClient(), "os interface unavailable");
    auto login = clientOrNone(NewLoginManagerClient(), "login manager unavailable");
    store.controller = std::make_shared<Controller>(asStoreClient(system), asStoreClient(user), asOSClient(os),
                                                    asLoginManager(login), store.presenter, defaultLogger());
    store.window->SetController(store.controller);
    store.work->setController(store.controller);
    // The pings wait for the daemons; the window does not. The banner follows
    // when they have answered or run out of time.
    runInBackground([controller = store.controller] { controller->Start(); });
    captureAndQuitIfAsked(store.window->gtkWindow(), G_APPLICATION(app));
    connectSignal(store.window->gtkWindow(), "map", [](GtkWidget*) { markStartup("mapped"); });
    probeMainLoopIfAsked(store.window->gtkWindow());
    gtk_window_present(store.window->gtkWindow());
}

int commandLine(Store& store, GApplication* app, GApplicationCommandLine* invocation) {
    int argc = 0;
    gchar** argv = g_application_command_line_get_arguments(invocation, &argc);
    std::vector<std::string> args(argv, argv + argc);
    g_strfreev(argv);

    auto target = parseTarget(args);
    std::string source = parseFlatpakrefSource(args);
    g_application_activate(app);
    if (target) {
        defaultLogger()->debug("open app",
                               {{"id", target->appID}, {"backend", target->backend}, {"scope", target->scope}});
        store.window->OpenApp(target->appID, target->backend, target->scope);
    }
    if (!source.empty()) store.window->OpenFlatpakref(source);
    return 0;
}

// A result picked in the desktop's search opens in the window, which the
// first activation makes.
SearchProvider::Opening searchOpening(Store& store, GApplication* app) {
    return {
        .openApp =
            [&store, app](const SearchResult& result) {
                g_application_activate(app);
                store.window->openApp(result);
            },
        .search =
            [&store, app](const std::string& text) {
                g_application_activate(app);
                store.window->ShowSearch(text);
            },
    };
}

// Help and the version are answered here, by the process that was started:
// a running instance never hears of them.
std::optional<int> answerLocally(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    LocalRequest request = localRequest(args);
    if (request == LocalRequest::None) return std::nullopt;
    gchar* name = g_path_get_basename(argc > 0 ? argv[0] : "marrowdale-store");
    std::string text = request == LocalRequest::Help ? helpText(name) : versionText(name);
    g_free(name);
    std::fputs(text.c_str(), stdout);
    return 0;
}

}  // namespace

int run(int argc, char** argv) {
    keepLargeBuffersMapped();
    setUpTranslations();
    if (auto answered = answerLocally(argc, argv)) return *answered;
    setDefaultLogger(std::make_shared<Logger>(levelFromEnv()));
    routeGLibLogs();
    defaultLogger()->info("starting marrowdale-store", {{"version", STORE_VERSION}});
    addBackendDataDirs();
    answerHeapReportIfAsked();

    AdwApplication* app = adw_application_new(STORE_APP_ID, G_APPLICATION_HANDLES_COMMAND_LINE);
    Store store;
    connectSignal(app, "activate", [&store](AdwApplication* a) { activate(store, a); });
    connectSignal(app, "command-line", [&store](GApplication* a, GApplicationCommandLine* invocation) -> int {
        return commandLine(store, a, invocation);
    });
    addNoticeActions(store, app);

    auto searchProvider = SearchProvider::Export(G_APPLICATION(app), searchOpening(store, G_APPLICATION(app)));

    int status = g_application_run(G_APPLICATION(app), argc, argv);
    searchProvider.reset();
    store = {};
    g_object_unref(app);
    return status > 0 ? status : 0;
}

}  // namespace store::app
