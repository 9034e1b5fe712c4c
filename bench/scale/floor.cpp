// The floor of the scale benchmark: what no interface can avoid paying for a
// list. The core's own merged queries against the running daemons (both
// asked at once, each reply decoded on its own thread, then merged and
// sorted), timed from the call to the moment a window would be handed the
// list, with no window at all. Prints one JSON object per line:
//
//   bench-scale-floor search TEXT [RUNS]     {"query": ..., "results": N, "ms": [...]}
//   bench-scale-floor category NAME [RUNS]
//   bench-scale-floor library [RUNS]         installed list and updates, asked at once as the library does
//
// The buses are those of the environment (DBUS_SESSION_BUS_ADDRESS,
// DBUS_SYSTEM_BUS_ADDRESS), as for the store.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <format>
#include <future>
#include <string>
#include <string_view>
#include <vector>

#include "core/controller.hpp"
#include "core/daemon_clients.hpp"
#include "core/null_presenter.hpp"

namespace {

using namespace store;
using Clock = std::chrono::steady_clock;

// Counts what the controller hands over; the last showing is the whole list.
class CountingPresenter final : public NullPresenter {
public:
    void ShowSearchResults(std::vector<SearchResult> results) override { count = results.size(); }
    void ShowInstalled(std::vector<InstalledPackage> packages) override { count = packages.size(); }
    void ShowUpdates(std::vector<UpdateInfo> updates) override { updateCount = updates.size(); }
    std::size_t count = 0;
    std::size_t updateCount = 0;
};

std::string jsonText(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    bool library = mode == "library";
    if ((mode != "search" && mode != "category" && !library) || (!library && argc < 3)) {
        std::fprintf(stderr, "usage: %s search TEXT [RUNS] | category NAME [RUNS] | library [RUNS]\n", argv[0]);
        return 2;
    }
    std::string what = library ? "" : argv[2];
    int runs = std::atoi(argc > (library ? 2 : 3) ? argv[library ? 2 : 3] : "5");
    auto system = NewSystemClient();
    auto user = NewUserClient();
    if (!system || !user) {
        std::fprintf(stderr, "the daemons cannot be reached\n");
        return 1;
    }
    auto presenter = std::make_shared<CountingPresenter>();
    Controller controller(asStoreClient(*system), asStoreClient(*user), nullptr, nullptr, presenter,
                          std::make_shared<Logger>(LogLevel::Error));

    std::string times;
    for (int run = 0; run < runs; ++run) {
        auto began = Clock::now();
        if (mode == "search") {
            controller.Search(Context::background(), SearchQuery{.Text = what});
        } else if (mode == "category") {
            controller.SearchByCategory(Context::background(), what);
        } else {
            auto updates = std::async(std::launch::async, [&] { controller.CheckUpdates(Context::background(), ""); });
            controller.ListInstalled(Context::background(), "");
            updates.get();
        }
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - began).count();
        times += std::format("{}{:.1f}", times.empty() ? "" : ", ", ms);
    }
    std::printf("{\"query\": %s, \"results\": %zu, \"updates\": %zu, \"ms\": [%s]}\n",
                jsonText(library ? "library" : what).c_str(), presenter->count, presenter->updateCount, times.c_str());
    return 0;
}
