/*
 * Answers the desktop shell's search calls over D-Bus. A call arrives in onCall on the main
 * thread; a search goes on to a one-at-a-time worker, where the Searcher asks its own core and
 * collects the hits, and the reply is sent once they are back. The hits handed out stay in
 * results_, which later calls for names and icons or for opening a result look up by identifier.
 * Each search holds the application until its reply is sent.
 */
#include "app/search_provider.hpp"

#include <chrono>
#include <mutex>
#include <utility>

#include "base/log.hpp"
#include "core/controller.hpp"
#include "core/daemon_clients.hpp"
#include "core/null_presenter.hpp"
#include "ui/fetch/icon_address.hpp"
#include "ui/rules/text_rules.hpp"

namespace store::app {

namespace {

constexpr const char* InterfaceXML = R"(<node>
  <interface name="org.gnome.Shell.SearchProvider2">
    <method name="GetInitialResultSet">
      <arg type="as" name="terms" direction="in"/>
      <arg type="as" name="results" direction="out"/>
    </method>
    <method name="GetSubsearchResultSet">
      <arg type="as" name="previous_results" direction="in"/>
      <arg type="as" name="terms" direction="in"/>
      <arg type="as" name="results" direction="out"/>
    </method>
    <method name="GetResultMetas">
      <arg type="as" name="identifiers" direction="in"/>
      <arg type="aa{sv}" name="metas" direction="out"/>
    </method>
    <method name="ActivateResult">
      <arg type="s" name="identifier" direction="in"/>
      <arg type="as" name="terms" direction="in"/>
      <arg type="u" name="timestamp" direction="in"/>
    </method>
    <method name="LaunchSearch">
      <arg type="as" name="terms" direction="in"/>
      <arg type="u" name="timestamp" direction="in"/>
    </method>
  </interface>
</node>)";

// Started by the desktop only to answer it, the store waits this long for
// the questions that follow (the results' names, the next keystroke).
constexpr guint LingerMs = 20000;
// Results are remembered for the questions about them; a long session of
// searches starts afresh past this many.
constexpr std::size_t MostRemembered = 2000;
// Bounds one search. Searches run one after another, so a slow one delays those queued behind it
// by up to this long.
constexpr auto SearchTimeout = std::chrono::seconds(20);

// Parsed once and kept for the life of the process, since the registration goes on using the
// description. The XML holds a single interface, hence index 0.
GDBusInterfaceInfo* interfaceInfo() {
    static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(InterfaceXML, nullptr);
    return node->interfaces[0];
}

// The terms as the desktop split them, as one search text.
std::string joinedTerms(GVariant* terms) {
    // The array is newly allocated but its strings still belong to terms, so g_free on the array
    // alone is right and g_strfreev would be wrong. The terms "text" and "editor" give "text
    // editor".
    const gchar** words = g_variant_get_strv(terms, nullptr);
    gchar* text = g_strjoinv(" ", const_cast<gchar**>(words));
    std::string out = text;
    g_free(text);
    g_free(words);
    return out;
}

// What identifies a hit: the core keeps one per backend and ID.
std::string identifierOf(const SearchResult& hit) {
    return hit.Backend + ":" + hit.ID;
}

// The icon the store has downloaded for the hit, when it has; a generic one else.
GIcon* iconOf(const SearchResult& hit) {
    // Looks only at the disk and never downloads, because this runs on the main thread while the
    // desktop waits for its reply. The caller owns the icon returned.
    constexpr int Size = 64;
    std::string address = ui::PickURL(hit.IconURLs, hit.IconURL, Size);
    if (!address.empty()) {
        std::string path = ui::iconFilePath(ui::iconCacheDir(), address);
        if (g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR)) {
            GFile* file = g_file_new_for_path(path.c_str());
            GIcon* icon = g_file_icon_new(file);
            g_object_unref(file);
            return icon;
        }
    }
    return g_themed_icon_new("application-x-executable");
}

// Keeps the latest answer of a search; the core pushes one for each daemon
// that has answered, the last one holding them all.
class Collector : public NullPresenter {
public:
    void ShowSearchResults(std::vector<SearchResult> results) override {
        std::lock_guard lock(mu_);
        latest_ = std::move(results);
    }
    std::vector<SearchResult> take() {
        std::lock_guard lock(mu_);
        // Leaves an empty list behind, so the hits of one search cannot turn up in the next.
        return std::exchange(latest_, {});
    }

private:
    std::mutex mu_;
    std::vector<SearchResult> latest_;
};

}  // namespace

// The provider's own core, made on the worker at the first search.
class SearchProvider::Searcher {
public:
    // Blocks until the search ends or times out, so it belongs on the worker. controller_ has no
    // lock: the queue runs one search at a time.
    std::vector<SearchResult> find(const std::string& text) {
        if (!controller_) {
            auto system = NewSystemClient();
            auto user = NewUserClient();
            // A client that could not be made is passed as null, so the core is still built with
            // the other one.
            controller_ = std::make_shared<Controller>(asStoreClient(system ? *system : nullptr),
                                                       asStoreClient(user ? *user : nullptr), nullptr, nullptr,
                                                       collector_, defaultLogger());
        }
        // Drops anything pushed since the previous search was read; otherwise a search that pushes
        // nothing would return old hits.
        collector_->take();
        controller_->Search(Context::background().withTimeout(SearchTimeout), SearchQuery{.Text = text});
        return collector_->take();
    }

private:
    std::shared_ptr<Collector> collector_ = std::make_shared<Collector>();
    std::shared_ptr<Controller> controller_;
};

std::unique_ptr<SearchProvider> SearchProvider::Export(GApplication* app, Opening opening) {
    // This reference to the bus passes to the provider, whose destructor gives it back, also when
    // registration fails and the provider is dropped just below.
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (bus == nullptr) return nullptr;
    std::unique_ptr<SearchProvider> provider(new SearchProvider(app, bus, std::move(opening)));
    if (provider->registration_ == 0) return nullptr;
    return provider;
}

SearchProvider::SearchProvider(GApplication* app, GDBusConnection* bus, Opening opening)
    : app_(app), bus_(bus), opening_(std::move(opening)), searcher_(std::make_shared<Searcher>()) {
    // The lambda captures nothing so that it converts to the plain function pointer GDBus wants;
    // the provider itself travels as the user data. One table therefore serves any instance.
    static const GDBusInterfaceVTable vtable = [] {
        GDBusInterfaceVTable table{};
        table.method_call = [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                               GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
            static_cast<SearchProvider*>(self)->onCall(method, parameters, invocation);
        };
        return table;
    }();
    GError* error = nullptr;
    registration_ =
        g_dbus_connection_register_object(bus_, ObjectPath, interfaceInfo(), &vtable, this, nullptr, &error);
    if (registration_ == 0) {
        defaultLogger()->warn("search provider unavailable", {{"error", error->message}});
        g_error_free(error);
    }
}

SearchProvider::~SearchProvider() {
    // Unregistered before the bus is released, as the registration holds a bare pointer to this
    // object. An ID of 0 means it never succeeded.
    if (registration_ != 0) g_dbus_connection_unregister_object(bus_, registration_);
    g_object_unref(bus_);
}

void SearchProvider::onCall(const std::string& method, GVariant* parameters, GDBusMethodInvocation* invocation) {
    if (method == "GetInitialResultSet" || method == "GetSubsearchResultSet") {
        // A narrower search is asked of the daemons again: they rank and match.
        GVariant* terms = g_variant_get_child_value(parameters, g_variant_n_children(parameters) - 1);
        answerWithSearch(joinedTerms(terms), invocation);
        g_variant_unref(terms);
    } else if (method == "GetResultMetas") {
        GVariant* identifiers = g_variant_get_child_value(parameters, 0);
        g_dbus_method_invocation_return_value(invocation, resultMetas(identifiers));
        g_variant_unref(identifiers);
    } else if (method == "ActivateResult") {
        const gchar* identifier = nullptr;
        GVariant* terms = nullptr;
        // "&s" borrows the identifier from parameters, "@as" gives a reference that must be
        // released below, and the timestamp is skipped by the null.
        g_variant_get(parameters, "(&s@asu)", &identifier, &terms, nullptr);
        // An identifier can be unknown here, for instance after results_ was cleared or when an
        // earlier process handed it out. The terms are then searched in the window instead.
        if (auto found = results_.find(identifier); found != results_.end()) {
            opening_.openApp(found->second);
        } else {
            opening_.search(joinedTerms(terms));
        }
        g_variant_unref(terms);
        g_dbus_method_invocation_return_value(invocation, nullptr);
    } else if (method == "LaunchSearch") {
        GVariant* terms = g_variant_get_child_value(parameters, 0);
        opening_.search(joinedTerms(terms));
        g_variant_unref(terms);
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }
}

void SearchProvider::answerWithSearch(const std::string& text, GDBusMethodInvocation* invocation) {
    // Taken before the work is queued and released after the reply, so the application cannot end
    // for inactivity in between.
    hold();
    // The worker gets its own share of the searcher and a copy of the text, never this object;
    // results_ is touched only in the second closure, on the main thread.
    searches_.run(
        alive_, [searcher = searcher_, text] { return searcher->find(text); },
        [this, invocation](std::vector<SearchResult> hits) {
            // Clearing comes before the new hits go in, so those about to be answered are all
            // kept. With 1990 remembered, 20 more make 2010 and clear the map; with 1980 they make
            // exactly 2000 and it stays.
            if (results_.size() + hits.size() > MostRemembered) results_.clear();
            GVariantBuilder identifiers;
            g_variant_builder_init(&identifiers, G_VARIANT_TYPE("as"));
            for (auto& hit : hits) {
                // Built before the hit is moved into the map, which would leave its strings
                // unspecified. A hit seen before is overwritten by the newer one.
                std::string identifier = identifierOf(hit);
                g_variant_builder_add(&identifiers, "s", identifier.c_str());
                results_[identifier] = std::move(hit);
            }
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(as)", &identifiers));
            g_application_release(app_);
        });
}

GVariant* SearchProvider::resultMetas(GVariant* identifiers) const {
    GVariantBuilder metas;
    g_variant_builder_init(&metas, G_VARIANT_TYPE("aa{sv}"));
    GVariantIter iter;
    g_variant_iter_init(&iter, identifiers);
    const gchar* identifier = nullptr;
    while (g_variant_iter_next(&iter, "&s", &identifier)) {
        auto found = results_.find(identifier);
        // Unknown identifiers are left out, so the answer may hold fewer entries than were asked
        // for.
        if (found == results_.end()) continue;
        const SearchResult& hit = found->second;
        GIcon* icon = iconOf(hit);
        // The text form of the icon, a path for a downloaded file or a name for the generic one,
        // is what "gicon" carries.
        gchar* iconText = g_icon_to_string(icon);
        GVariantBuilder meta;
        g_variant_builder_init(&meta, G_VARIANT_TYPE("a{sv}"));
        g_variant_builder_add(&meta, "{sv}", "id", g_variant_new_string(identifier));
        g_variant_builder_add(&meta, "{sv}", "name", g_variant_new_string(ui::rowHeading(hit).c_str()));
        g_variant_builder_add(&meta, "{sv}", "description", g_variant_new_string(ui::cardSummary(hit).c_str()));
        g_variant_builder_add(&meta, "{sv}", "gicon", g_variant_new_string(iconText));
        g_variant_builder_add_value(&metas, g_variant_builder_end(&meta));
        g_free(iconText);
        g_object_unref(icon);
    }
    return g_variant_new("(aa{sv})", &metas);
}

void SearchProvider::hold() {
    // The timeout counts from the release of the last hold, so each search gives a service another
    // 20 seconds after its answer. An application started normally keeps its own lifetime.
    if ((g_application_get_flags(app_) & G_APPLICATION_IS_SERVICE) != 0) {
        g_application_set_inactivity_timeout(app_, LingerMs);
    }
    g_application_hold(app_);
}

}  // namespace store::app
