// The cost of a long description: insertDescription of 1 MiB and 2 MiB of
// text holding 10,000 (20,000) links and 1,000 (2,000) bold runs, against one
// plain insert of the same text. 2 MiB should take about twice 1 MiB.
//
//   build/default/bench/bench-description

#include <string>

#include "ui/widgets/description_view.hpp"
#include "ui_bench_main.hpp"

namespace store {
namespace {

// size MiB of words with a link every ~100 bytes and a bold run every ~1 KiB.
std::string description(int mebibytes) {
    std::string text;
    const std::size_t target = static_cast<std::size_t>(mebibytes) << 20;
    for (int i = 0; text.size() < target; ++i) {
        text += "Some words about the app, then a link https://example.org/page";
        text += std::to_string(i);
        text += " and more.";
        if (i % 10 == 0) text += " **bold words here**";
        text += "\n";
    }
    return text;
}

void Rendered(benchmark::State& state) {
    std::string text = description(static_cast<int>(state.range(0)));
    std::size_t links = 0;
    for (auto _ : state) {
        GtkTextBuffer* buffer = gtk_text_buffer_new(nullptr);
        ui::addDescriptionTags(buffer);
        links = ui::insertDescription(buffer, text).size();
        g_object_unref(buffer);
    }
    state.counters["links"] = static_cast<double>(links);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void PlainInsert(benchmark::State& state) {
    std::string text = description(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        GtkTextBuffer* buffer = gtk_text_buffer_new(nullptr);
        GtkTextIter end;
        gtk_text_buffer_get_end_iter(buffer, &end);
        gtk_text_buffer_insert(buffer, &end, text.data(), static_cast<int>(text.size()));
        g_object_unref(buffer);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

BENCHMARK(Rendered)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainInsert)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace store

STORE_UI_BENCHMARK_MAIN()
