// The cost of merging two daemons' search answers: two answers of 10,000 hits
// with half their keys shared, de-duplicated and sorted by the Controller,
// against a plain stable sort of the same 20,000 hits.
//
//   build/default/bench/bench-controller-merge
//
// "items_per_second" counts input hits; compare Search with StableSortOnly,
// measured in the same run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <format>

#include "core/controller.hpp"
#include "core/null_presenter.hpp"

namespace store {
namespace {

// Both answers together span n from 0 to 14,999. Raising this stretches the products in hit(): n *
// 7919 must stay within int, which holds up to roughly 180,000 hits per daemon.
constexpr int hitsPerDaemon = 10000;

SearchResult hit(int n, const char* backend) {
    SearchResult r;
    // 7919 shares no factor with 20,000, so different n below 20,000 get different IDs, in
    // scattered order: n = 1, 2, 3 give 07919, 15838, 03757. The sort therefore never starts from
    // ordered input.
    r.ID = std::format("org.example.App{:05}", (n * 7919) % (2 * hitsPerDaemon));
    r.Backend = backend;
    r.Name = "App " + r.ID;
    r.Summary = "A program that does one thing well";
    r.Sources = {{.Backend = backend, .Ref = "app/" + r.ID + "/x86_64/stable"}};
    return r;
}

// Half of the second answer repeats keys of the first.
std::vector<SearchResult> answer(bool second) {
    std::vector<SearchResult> hits;
    for (int i = 0; i < hitsPerDaemon; ++i) {
        // The first answer covers n 0 to 9,999 and the second 5,000 to 14,999, so 5,000 to 9,999
        // occur in both: 20,000 hits, 15,000 distinct keys.
        int n = second ? i + hitsPerDaemon / 2 : i;
        // The backend follows from n, not from i or the answer, so a repeated hit agrees in
        // backend as well as ID. n = 5000 is App15000 from flatpak in both answers.
        hits.push_back(hit(n, n % 3 == 0 ? "apt" : "flatpak"));
    }
    return hits;
}

// Stands in for a daemon without any transport: both search methods ignore their arguments and
// return a copy of the stored hits, and the other methods give fixed replies just to satisfy the
// interface.
class FixedDaemon final : public StoreClient {
public:
    explicit FixedDaemon(std::vector<SearchResult> hits) : hits_(std::move(hits)) {}
    // hits_ is copied, not moved, so each iteration gets the same full answer.
    Result<std::vector<SearchResult>> Search(const Context&, const std::string&) override { return hits_; }

    store::Status AcceptNixLicense(const Context&, const std::vector<std::string>&) override { return {}; }
    Result<bool> AddRepository(const Context&, const Backend&, const std::string&, const std::string&) override {
        return false;
    }
    Result<std::string> ApplyAllUpdates(const Context&) override { return ""; }
    Result<std::string> ApplyUpdate(const Context&, const std::string&, const Backend&) override { return ""; }
    Result<std::vector<UpdateInfo>> CheckUpdates(const Context&) override { return {}; }
    store::Status Clean(const Context&) override { return {}; }
    store::Status Close() override { return {}; }
    Result<DaemonSettings> GetDaemonSettings(const Context&) override { return {}; }
    Result<Package> GetDetails(const Context&, const std::string&, const Backend&) override { return {}; }
    Result<EffectivePriority> GetPriority(const Context&) override { return {}; }
    Result<std::string> Install(const Context&, const std::string&, const Backend&) override { return ""; }
    Result<std::string> InstallFlatpakref(const Context&, const std::string&) override { return ""; }
    bool IsAvailable() override { return true; }
    Result<std::vector<AddonSummary>> ListAddons(const Context&, const std::string&, const Backend&) override {
        return {};
    }
    Result<std::vector<BackendInfo>> ListBackends(const Context&) override { return {}; }
    Result<std::vector<CategoryCount>> ListCategories(const Context&) override { return {}; }
    Result<std::vector<EntryDuplicate>> ListEntryDuplicates(const Context&) override { return {}; }
    Result<std::vector<InstalledPackage>> ListInstalled(const Context&) override { return {}; }
    Result<std::vector<Repository>> ListRepositories(const Context&, const Backend&) override { return {}; }
    Result<bool> RemoveRepository(const Context&, const Backend&, const std::string&) override { return false; }
    Result<std::vector<SearchResult>> SearchByCategory(const Context&, const Category&) override { return hits_; }
    store::Status SetAppImageGitHubToken(const Context&, const std::string&) override { return {}; }
    store::Status SetDaemonSettings(const Context&, const DaemonSettings&) override { return {}; }
    store::Status SetPriority(const Context&, const Priority&) override { return {}; }
    store::Status SubscribeOperations(OperationProgressHandler, OperationCompletedHandler, UpdatesAvailableHandler,
                                      LicenseRequiredHandler, NameOwnerHandler) override {
        return {};
    }
    Result<std::string> Uninstall(const Context&, const std::string&, const Backend&) override { return ""; }

private:
    std::vector<SearchResult> hits_;
};

class DiscardingPresenter final : public NullPresenter {
public:
    // Letting the data pointer escape keeps the compiler from dropping the merge as unused work.
    void ShowSearchResults(std::vector<SearchResult> results) override { benchmark::DoNotOptimize(results.data()); }
};

void countHits(benchmark::State& state) {
    // Called after the timing loop, when the iteration count is final. Each iteration counts
    // 20,000 input hits, duplicates included.
    state.SetItemsProcessed(state.iterations() * 2 * hitsPerDaemon);
}

// Includes copying both answers out of the fake daemons, as real answers are
// handed over by value too.
void Search(benchmark::State& state) {
    auto presenter = std::make_shared<DiscardingPresenter>();
    // Both answers are built here, before the loop, so generating the strings is not timed.
    Controller controller(std::make_shared<FixedDaemon>(answer(false)), std::make_shared<FixedDaemon>(answer(true)),
                          nullptr, nullptr, presenter, std::make_shared<Logger>(LogLevel::Error));
    auto ctx = Context::background();
    for (auto _ : state) controller.Search(ctx, {.Text = "app"});
    countHits(state);
}

void StableSortOnly(benchmark::State& state) {
    auto first = answer(false), second = answer(true);
    for (auto _ : state) {
        // A fresh copy each time, since the sort works in place and a second pass would otherwise
        // meet sorted input. The copying is timed, as it is in Search.
        std::vector<SearchResult> hits = first;
        hits.insert(hits.end(), second.begin(), second.end());
        std::ranges::stable_sort(hits, [](const SearchResult& a, const SearchResult& b) {
            // Ties references, so no strings are copied per comparison. Equal keys end up
            // adjacent, the first answer's hit ahead of the second's; none are removed.
            return std::tie(a.ID, a.Backend) < std::tie(b.ID, b.Backend);
        });
        benchmark::DoNotOptimize(hits.data());
    }
    countHits(state);
}

// Wall-clock time also sets the items_per_second rate, so both benchmarks need the same setting to
// stay comparable.
BENCHMARK(Search)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(StableSortOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace store

BENCHMARK_MAIN();
