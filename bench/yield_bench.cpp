// Cost of the yield hook in an inner loop, with and without a host procedure.
#include <benchmark/benchmark.h>

#include "runtime/identity/myKpSmall.h"

namespace {

// The host procedure under test: each call adds one to the int64_t its data points at.
void CountCalls(void* data) { ++*static_cast<int64_t*>(data); }

void BM_YieldUnregistered(benchmark::State& state) {
    // Empty the hook so each yield below runs with no host procedure.
    cv::AYieldProcessProc = {};
    int64_t sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            cv::MyYieldProcess();
            sum += i;
        }
        benchmark::DoNotOptimize(sum);
    }
    // Each iteration makes 1000 yields, so the reported rate is per yield.
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_YieldUnregistered);

void BM_YieldRegistered(benchmark::State& state) {
    int64_t calls = 0;
    cv::AYieldProcessProc = {&CountCalls, &calls};
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) cv::MyYieldProcess();
        benchmark::DoNotOptimize(calls);
    }
    // Clear the hook before returning, because it holds the address of the local calls.
    cv::AYieldProcessProc = {};
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_YieldRegistered);

}  // namespace
