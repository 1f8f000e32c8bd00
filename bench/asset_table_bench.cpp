// The embedded asset table and the asset protocol: what one lookup, one decode and one served
// request cost, and how many allocations each makes (the "allocations" counter, per call).

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/asset_protocol.hpp"
#include "src/context/embedded_assets.hpp"

namespace {

std::atomic<std::size_t> allocations{0};

template <class Body>
void run_counting_allocations(benchmark::State& state, Body body) {
    const std::size_t before = allocations.load();
    for (auto _ : state)
        body();
    state.counters["allocations"] = benchmark::Counter(
        static_cast<double>(allocations.load() - before), benchmark::Counter::kAvgIterations);
}

void lookup_hit(benchmark::State& state) {
    const veltrane::EmbeddedAssetTable table = veltrane::embedded_asset_table();
    run_counting_allocations(state,
                             [&] { benchmark::DoNotOptimize(table.assets.find("/index.html")); });
}
BENCHMARK(lookup_hit);

void lookup_miss(benchmark::State& state) {
    const veltrane::EmbeddedAssetTable table = veltrane::embedded_asset_table();
    run_counting_allocations(state,
                             [&] { benchmark::DoNotOptimize(table.assets.find("/app/settings")); });
}
BENCHMARK(lookup_miss);

void get_decodes_the_loading_page(benchmark::State& state) {
    const veltrane::EmbeddedAssetTable table = veltrane::embedded_asset_table();
    run_counting_allocations(state, [&] { benchmark::DoNotOptimize(table.get("/index.html")); });
}
BENCHMARK(get_decodes_the_loading_page);

void serve_unknown_path(benchmark::State& state) {
    const veltrane::EmbeddedAssetTable table = veltrane::embedded_asset_table();
    run_counting_allocations(state, [&] {
        benchmark::DoNotOptimize(veltrane::platform::serve_asset(
            table, "veltrane://localhost/app/settings/profile?tab=2#top"));
    });
}
BENCHMARK(serve_unknown_path);

}  // namespace

// Counting replacements of the plain forms; GCC takes the free() of a block from this
// operator new for a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
