// The dialog engine's heap against the system allocator on the allocation pattern of a
// sheet: many small strings (tooltip and caption texts, replacement texts), private control
// copies of a page (about 40 controls of a native Control each), tree nodes, all released when
// the sheet ends, then the next sheet.
#include <benchmark/benchmark.h>
#include <engine_heap.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "heap.h"
#include "uitables.h"

namespace {

struct Pattern {
  std::vector<size_t> sizes;
};

Pattern SheetPattern() {
  std::mt19937 rng(3);
  Pattern p;
  for (int page = 0; page < 5; ++page) {
    p.sizes.push_back(40 * sizeof(Control) + 32);  // a private control array
    for (int i = 0; i < 60; ++i) p.sizes.push_back(8 + rng() % 120);  // texts
    for (int i = 0; i < 20; ++i) p.sizes.push_back(48 + 32);          // tree nodes
    for (int i = 0; i < 10; ++i) p.sizes.push_back(4096);             // constraint lists
  }
  return p;
}

template <typename Alloc, typename Free>
void RunSheets(benchmark::State &state, Alloc alloc, Free release) {
  const Pattern p = SheetPattern();
  std::vector<void *> live(p.sizes.size());
  for (auto _ : state) {
    for (size_t i = 0; i < p.sizes.size(); ++i) {
      live[i] = alloc(p.sizes[i]);
      std::memset(live[i], 1, 8);
    }
    // Half of the texts go early (slots reused), the rest with the sheet.
    for (size_t i = 1; i < live.size(); i += 2) release(live[i]);
    for (size_t i = 1; i < live.size(); i += 2) live[i] = alloc(p.sizes[i]);
    for (void *q : live) release(q);
    benchmark::DoNotOptimize(live.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(p.sizes.size() * 3 / 2));
}

void BM_SheetOnEngineHeap(benchmark::State &state) {
  RunSheets(state, [](size_t n) { return dlgheap::_malloc(n); }, [](void *q) { dlgheap::_free(q); });
}
BENCHMARK(BM_SheetOnEngineHeap);

void BM_SheetOnSystemAllocator(benchmark::State &state) {
  RunSheets(state, [](size_t n) { return std::malloc(n); }, [](void *q) { std::free(q); });
}
BENCHMARK(BM_SheetOnSystemAllocator);

}  // namespace
