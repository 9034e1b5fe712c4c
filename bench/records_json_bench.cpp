// Reading the two largest daemon replies: a search of 2,000 hits with catalogue
// data and a list of 500 installed packages. Each typed decode is measured
// against nlohmann's plain parse of the same text in the same run, and the
// ratio is printed at the end.

#include <benchmark/benchmark.h>

#include <format>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>
#include <vector>

#include "storeapi/records_json.hpp"

namespace {

using namespace std::chrono;

// Both builders index this with i % 6, so the list and that modulus must change together: a
// shorter list would be read past its end. Item 7 gets "apt".
const char* const Backends[] = {"flatpak", "apt", "dnf", "snap", "nix", "brew"};

// Everything in a hit follows from i alone, so each run encodes the same text and timings can be
// compared between runs.
store::SearchResult searchHit(int i) {
    store::SearchResult hit;
    hit.ID = std::format("org.example.Application{}", i);
    hit.Name = std::format("Application {}", i);
    hit.Summary = "Edit, organise and share your photos with a fast and simple tool";
    hit.Description = std::format(
        "<p>Application {} lets you browse the pictures on your computer, sort them into albums and share them "
        "with friends.</p><p>Features:</p><ul><li>Non-destructive editing</li><li>Face detection</li>"
        "<li>Import from cameras and phones</li></ul>",
        i);
    // The three moduli vary the parts independently: hit 15 becomes "1.2.0".
    hit.Version = std::format("{}.{}.{}", i % 7, i % 13, i % 3);
    hit.Backend = Backends[i % 6];
    hit.AppID = hit.ID;
    hit.IconURL = std::format("https://example.org/icons/128/{}.png", hit.ID);
    for (int size : {64, 128, 256}) hit.IconURLs[size] = std::format("https://example.org/icons/{}/{}.png", size, hit.ID);
    hit.Homepage = "https://example.org/app";
    hit.License = "GPL-3.0-or-later";
    hit.Size = 10'000'000 + i;
    hit.RecentDownloads = 1000 * i;

    store::AppStream a;
    a.Developer = "Example Developers";
    a.Categories = {"Graphics", "Photography"};
    a.Keywords = {"photo", "picture", "album", "camera"};
    for (int s = 1; s <= 3; ++s) {
        a.Screenshots.push_back({.URL = std::format("https://example.org/shots/{}-{}.png", hit.ID, s),
                                 .Thumbnail = std::format("https://example.org/shots/{}-{}-small.png", hit.ID, s),
                                 .Caption = "The main window"});
        // The month's leading zero is literal, so s must stay a single digit; s = 3 gives
        // "2024-03-15".
        a.Releases.push_back({.Version = std::format("{}.{}", i % 7, s),
                              .Date = std::format("2024-0{}-15", s),
                              .Notes = "<p>Faster thumbnails and many bug fixes</p>"});
    }
    a.ContentRating = "oars-1.1";
    a.Translations = {"de", "es", "fr", "it", "ja", "nl", "pl", "pt_BR", "ru", "zh_CN"};
    a.OriginRemote = "flathub";
    a.Paragraphs = {"Browse the pictures on your computer.", "Sort them into albums and share them."};
    a.DonationURL = "https://example.org/donate";
    a.BugtrackerURL = "https://example.org/issues";
    a.Verified = i % 2 == 0;
    hit.AppStream = std::move(a);

    // Copies the backend, id and version set above, so it has to come after them. When i % 6 is 1
    // both sources name apt and differ in their refs.
    hit.Sources = {{.Backend = hit.Backend, .Ref = "app/" + hit.ID + "/x86_64/stable", .Version = hit.Version,
                    .Source = "flathub", .Scope = "system"},
                   {.Backend = "apt", .Ref = std::format("application{}", i), .Version = "1.0"}};
    hit.Source = "flathub";
    hit.Installed = i % 10 == 0;
    return hit;
}

store::InstalledPackage installedPackage(int i) {
    store::InstalledPackage p;
    p.ID = std::format("org.example.Installed{}", i);
    p.Name = std::format("Installed {}", i);
    p.Summary = "A tool that is installed";
    p.Version = "2.4.1";
    p.Backend = Backends[i % 6];
    p.IconURL = "application-x-executable";
    p.InstalledSize = 50'000'000 + i;
    p.DesktopIDs = {p.ID + ".desktop"};
    // Installations lie one hour apart from 1 June 2024: package 25 falls on 2 June at 01:00, plus
    // the 250 ms fraction.
    p.InstalledAt = {.Seconds = sys_days{2024y / 6 / 1} + seconds{i * 3600}, .Fraction = 250ms, .Offset = 120min};
    p.AutoUpdates = i % 3 == 0;
    p.Scope = i % 2 ? "user" : "system";
    return p;
}

// The first call builds and encodes the hits; later calls return the same string. The benchmarks
// call it while passing arguments, before the timed loop starts, so building the text is not
// measured.
const std::string& searchReply() {
    static const std::string text = [] {
        std::vector<store::SearchResult> hits;
        for (int i = 0; i < 2000; ++i) hits.push_back(searchHit(i));
        return store::EncodeJSON(hits);
    }();
    return text;
}

const std::string& installedReply() {
    static const std::string text = [] {
        std::vector<store::InstalledPackage> packages;
        for (int i = 0; i < 500; ++i) packages.push_back(installedPackage(i));
        return store::EncodeJSON(packages);
    }();
    return text;
}

// The baseline of each ratio. DoNotOptimize keeps the compiler from dropping a parse whose result
// is unused, and freeing the parsed tree counts towards the time.
void plainParse(benchmark::State& state, const std::string& text) {
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// Takes the same text as plainParse and also frees its result inside the loop, so the two times
// cover comparable work.
template <class T>
void typedDecode(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        auto value = store::DecodeJSON<T>(text);
        // A failed decode marks the run as skipped; ReportRuns then stores no time for it and its
        // ratio is not printed.
        if (!value) state.SkipWithError(value.error().text());
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void searchParse(benchmark::State& state) { plainParse(state, searchReply()); }
void searchDecode(benchmark::State& state) { typedDecode<std::vector<store::SearchResult>>(state, searchReply()); }
void installedParse(benchmark::State& state) { plainParse(state, installedReply()); }
void installedDecode(benchmark::State& state) {
    typedDecode<std::vector<store::InstalledPackage>>(state, installedReply());
}

// Each benchmark is registered under its function's name, which Finalize repeats as a string:
// renaming one alone makes its ratio vanish silently. The two halves of a pair also need the same
// unit, since the stored times are expressed in it.
BENCHMARK(searchParse)->Unit(benchmark::kMillisecond);
BENCHMARK(searchDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(installedParse)->Unit(benchmark::kMillisecond);
BENCHMARK(installedDecode)->Unit(benchmark::kMillisecond);

// Prints, after the usual table, each decode's time over its plain parse's.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    using ConsoleReporter::ConsoleReporter;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // A later run with the same name replaces the earlier time.
            if (!run.skipped) cpuTime_[run.benchmark_name()] = run.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Runs once the benchmarks are done, so both times of a pair are known whatever order they ran
    // in. Asking for the sizes builds a reply here if a filter left out its benchmarks.
    void Finalize() override {
        ConsoleReporter::Finalize();
        ratio("search reply, 2,000 hits", searchReply().size(), "searchDecode", "searchParse");
        ratio("installed list, 500 packages", installedReply().size(), "installedDecode", "installedParse");
    }

private:
    void ratio(const char* what, std::size_t bytes, const char* decode, const char* parse) {
        // With a filter one half of a pair may be missing; returning here also keeps operator[]
        // below from inserting a zero and dividing by it.
        if (!cpuTime_.contains(decode) || !cpuTime_.contains(parse)) return;
        // Sizes are in decimal megabytes, and 30 ms against 20 ms prints as 1.50.
        std::cout << std::format("{} ({:.2f} MB): typed decode / plain parse = {:.2f}\n", what, bytes / 1e6,
                                 cpuTime_[decode] / cpuTime_[parse]);
    }

    // CPU time per iteration by benchmark name, in the unit the benchmark was registered with.
    std::map<std::string, double> cpuTime_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the flags it knows from argv, so anything left is a mistake and ends
    // the program before a benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Colour codes are used only on a terminal, which keeps piped or saved output plain.
    RatioReporter reporter(isatty(STDOUT_FILENO) ? RatioReporter::OO_ColorTabular : RatioReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
