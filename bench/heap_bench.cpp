// Allocation throughput of the private heap: small fixed-size churn, a mixed workload with
// resizes, and growth of a fresh heap, against the same patterns on the C library's malloc.
#include <benchmark/benchmark.h>
#include <heap.h>

#include <cstdlib>
#include <random>
#include <vector>

namespace {

void BM_HeapSmallChurn(benchmark::State &state) {
  privheap::Heap heap;
  const size_t n = size_t(state.range(0));
  std::vector<void *> live(1024, nullptr);
  size_t i = 0;
  for (auto _ : state) {
    void *&slot = live[i++ % live.size()];
    heap._free(slot);
    slot = heap._malloc(n);
    benchmark::DoNotOptimize(slot);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HeapSmallChurn)->Arg(16)->Arg(64)->Arg(256)->Arg(4096);

void BM_LibcSmallChurn(benchmark::State &state) {
  const size_t n = size_t(state.range(0));
  std::vector<void *> live(1024, nullptr);
  size_t i = 0;
  for (auto _ : state) {
    void *&slot = live[i++ % live.size()];
    std::free(slot);
    slot = std::malloc(n);
    benchmark::DoNotOptimize(slot);
  }
  for (void *p : live) std::free(p);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LibcSmallChurn)->Arg(16)->Arg(64)->Arg(256)->Arg(4096);

// Random sizes, frees and reallocations over a working set of `range(0)` blocks.
void BM_HeapMixed(benchmark::State &state) {
  privheap::Heap heap;
  std::mt19937 rng(7);
  std::vector<void *> live(size_t(state.range(0)), nullptr);
  for (auto _ : state) {
    void *&slot = live[rng() % live.size()];
    size_t n = 1 + rng() % (rng() % 32 == 0 ? 20000 : 400);
    switch (rng() % 3) {
      case 0: heap._free(slot); slot = heap._malloc(n); break;
      case 1: slot = heap._realloc(slot, n); break;
      default: heap._free(slot); slot = nullptr; break;
    }
    benchmark::DoNotOptimize(slot);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HeapMixed)->Arg(256)->Arg(8192);

// A fresh heap filled with `range(0)` blocks of 200 bytes: growth by 64 KB commits.
void BM_HeapGrowth(benchmark::State &state) {
  for (auto _ : state) {
    privheap::Heap heap;
    for (int64_t i = 0; i < state.range(0); ++i) benchmark::DoNotOptimize(heap._malloc(200));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HeapGrowth)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
