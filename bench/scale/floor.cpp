// The floor of the scale benchmark: what no interface can avoid paying for a
// list. The core's own merged queries against the running daemons (both
// asked at once, each reply decoded on its own thread, then merged and
// sorted), timed from the call to the moment a window would be handed the
// list, with no window at all. Also what a hit of the list costs while held:
// the bytes malloc holds in use for it as the core hands it over, and as the
// window keeps it for its cards (listedFrom). Prints one JSON object:
//
//   bench-scale-floor search TEXT [RUNS]     {"query": ..., "results": N, "ms": [...], "held": {...}}
//   bench-scale-floor category NAME [RUNS]
//   bench-scale-floor library [RUNS]         installed list and updates, asked at once as the library does
//
// The buses are those of the environment (DBUS_SESSION_BUS_ADDRESS,
// DBUS_SYSTEM_BUS_ADDRESS), as for the store.

#include <malloc.h>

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
#include "ui/rules/listing_rules.hpp"

namespace {

using namespace store;
using Clock = std::chrono::steady_clock;

// Counts what the controller hands over; the last showing is the whole list,
// kept until the next.
class CountingPresenter final : public NullPresenter {
public:
    void ShowSearchResults(std::vector<SearchResult> results) override {
        count = results.size();
        kept = std::move(results);
    }
    void ShowInstalled(std::vector<InstalledPackage> packages) override { count = packages.size(); }
    void ShowUpdates(std::vector<UpdateInfo> updates) override { updateCount = updates.size(); }
    std::size_t count = 0;
    std::size_t updateCount = 0;
    std::vector<SearchResult> kept;
};

std::size_t bytesInUse() {
    return mallinfo2().uordblks;
}

// Bytes in use per hit of the list held, as handed over and as kept for cards.
std::string heldCost(CountingPresenter& presenter, std::size_t before) {
    if (presenter.kept.empty()) return "null";
    double count = static_cast<double>(presenter.kept.size());
    double handed = static_cast<double>(bytesInUse() - before) / count;
    std::vector<ui::ListedHit> listed;
    listed.reserve(presenter.kept.size());
    for (const auto& hit : presenter.kept) listed.push_back(ui::listedFrom(hit));
    std::vector<SearchResult>().swap(presenter.kept);
    double kept = static_cast<double>(bytesInUse() - before) / count;
    return std::format("{{\"as_handed\": {:.0f}, \"kept_for_cards\": {:.0f}, \"record_size\": {}}}", handed, kept,
                       sizeof(ui::ListedHit));
}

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
    std::string held = "null";
    for (int run = 0; run < runs; ++run) {
        // The list of the run before goes first, so that only this run's is held.
        std::vector<SearchResult>().swap(presenter->kept);
        std::size_t before = bytesInUse();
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
        if (run == 0) held = heldCost(*presenter, before);
    }
    std::printf("{\"query\": %s, \"results\": %zu, \"updates\": %zu, \"ms\": [%s], \"held\": %s}\n",
                jsonText(library ? "library" : what).c_str(), presenter->count, presenter->updateCount, times.c_str(),
                held.c_str());
    return 0;
}
