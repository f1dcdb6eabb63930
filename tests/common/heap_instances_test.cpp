// Several heaps and several threads: two heap instances, as two modules hold them, never
// take each other's blocks; many threads allocating from one heap at once keep it sound,
// also when their first calls race the heap's set-up.
#include <atomic>
#include <random>
#include <thread>
#include <vector>

#include "heap_fixture.h"

using privheap::Heap;
using privheap::HeapReport;

TEST_F(HeapTest, TwoHeapsNeverMixTheirBlocks) {
  Heap first, second;
  std::vector<void *> a, b;
  for (int i = 0; i < 200; ++i) {
    a.push_back(first._malloc(16 + i * 8));
    b.push_back(second._malloc(16 + i * 8));
  }
  HeapReport ra = Walk(first), rb = Walk(second);
  ASSERT_EQ(ra.regions.size(), 1u);
  ASSERT_EQ(rb.regions.size(), 1u);
  EXPECT_NE(ra.regions[0].base, rb.regions[0].base);

  // Each refuses the other's blocks; the owner still holds them.
  for (int i = 0; i < 200; ++i) {
    second._free(a[i]);
    first._free(b[i]);
    EXPECT_EQ(second._realloc(a[i], 10), nullptr);
    EXPECT_EQ(second.BlockSize(a[i]), 0u);
    // A block may carry up to 16 bytes more than asked: a rest too small to split off.
    size_t want = privheap::BlockSizeFor(16 + i * 8);
    EXPECT_GE(first.BlockSize(a[i]), want);
    EXPECT_LT(first.BlockSize(a[i]), want + privheap::min_block);
    EXPECT_GE(second.BlockSize(b[i]), want);
    EXPECT_LT(second.BlockSize(b[i]), want + privheap::min_block);
  }
  // The module's own heap is a third one.
  privheap::_free(a[0]);
  EXPECT_NE(first.BlockSize(a[0]), 0u);
  EXPECT_EQ(Walk(first).free_list.size(), ra.free_list.size());
  EXPECT_EQ(Walk(second).free_list.size(), rb.free_list.size());

  // Released separately: one heap's teardown leaves the other's memory in place.
  Fill(b[5], 56, 4);
  first._release_heap();
  EXPECT_EQ(NewReservations(), 1);
  EXPECT_TRUE(Holds(b[5], 56, 4));
  Walk(second);
}

namespace {

struct Owned {
  void *p;
  size_t n;
  uint8_t seed;
};

}  // namespace

TEST_F(HeapTest, ManyThreadsAllocatingAtOnceKeepTheHeapSound) {
  Heap heap;  // not set up: the threads' first calls race to do it
  constexpr int kThreads = 8, kOps = 6000;
  std::atomic<int> ready{0};
  std::atomic<int> bad{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      std::mt19937 rng(1234 + t);
      std::vector<Owned> mine;
      ready.fetch_add(1);
      while (ready.load() < kThreads) {
      }
      for (int op = 0; op < kOps; ++op) {
        unsigned what = rng() % 10;
        if (mine.empty() || what < 5) {
          size_t n = 1 + rng() % (rng() % 16 == 0 ? 40000 : 300);
          void *p = heap._malloc(n);
          if (!p || reinterpret_cast<uintptr_t>(p) % 16) {
            bad.fetch_add(1);
            continue;
          }
          uint8_t seed = uint8_t(rng());
          Fill(p, n, seed);
          mine.push_back({p, n, seed});
        } else {
          size_t i = rng() % mine.size();
          Owned &o = mine[i];
          if (!Holds(o.p, o.n, o.seed)) bad.fetch_add(1);
          if (what < 8) {
            heap._free(o.p);
            o = mine.back();
            mine.pop_back();
          } else {
            size_t n = 1 + rng() % 2000;
            void *q = heap._realloc(o.p, n);
            if (!q || !Holds(q, std::min(n, o.n), o.seed)) {
              bad.fetch_add(1);
              continue;
            }
            o.p = q;
            o.n = n;
            o.seed = uint8_t(rng());
            Fill(q, n, o.seed);
          }
        }
      }
      for (Owned &o : mine) {
        if (!Holds(o.p, o.n, o.seed)) bad.fetch_add(1);
        heap._free(o.p);
      }
    });
  }
  for (std::thread &t : threads) t.join();
  EXPECT_EQ(bad.load(), 0);
  HeapReport r = Walk(heap);
  // Everything was freed: each region is one free block again.
  EXPECT_EQ(r.blocks.size(), r.regions.size());
  EXPECT_EQ(r.used_bytes, 0u);
}
