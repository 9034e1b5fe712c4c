/*
 * Supplies a complete main() as a macro, so a benchmark source registers its benchmarks and
 * invokes it once, outside any namespace. Without a screen the program reports the error and exits
 * with 1 before running anything.
 */
#pragma once

// The entry of the UI benchmarks: an Xvfb screen and libadwaita, then the
// benchmarks, with the renderer the UI tests use.

#include <adwaita.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "support/virtual_display.hpp"

// The order matters: GTK picks up the renderer and accessibility variables as it starts, and
// adw_init needs a display to connect to, so both come first. The display is a local of main and
// therefore outlives the benchmarks.
#define STORE_UI_BENCHMARK_MAIN()                                                           \
    int main(int argc, char** argv) {                                                       \
        setenv("GSK_RENDERER", "cairo", 1);                                                 \
        setenv("GTK_A11Y", "none", 1);                                                      \
        auto display = store::testing::VirtualDisplay::start();                             \
        if (!display) {                                                                     \
            std::fprintf(stderr, "no screen: %s\n", display.error().text().c_str());        \
            return 1;                                                                       \
        }                                                                                   \
        adw_init();                                                                         \
        benchmark::Initialize(&argc, argv);                                                 \
        benchmark::RunSpecifiedBenchmarks();                                                \
        benchmark::Shutdown();                                                              \
        return 0;                                                                           \
    }
