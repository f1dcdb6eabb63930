// A long randomized run of allocations, releases and resizes on the private heap, checked
// against a model of what every live block must hold; the seed is fixed so a failure
// repeats. Runs once for each placement of new reservations.
#include <map>
#include <random>

#include "heap_fixture.h"

using privheap::Heap;
using privheap::HeapReport;

namespace {

struct Live {
  size_t n;
  uint8_t seed;
};

size_t PickSize(std::mt19937 &rng) {
  unsigned r = rng() % 1000;
  if (r < 700) return 1 + rng() % 256;
  if (r < 950) return 257 + rng() % 8000;
  if (r < 995) return 8000 + rng() % 140000;
  return 140000 + rng() % (3 * MB);
}

}  // namespace

class HeapModelTest : public HeapTest, public ::testing::WithParamInterface<plattest::VirtualPlacement> {};

TEST_P(HeapModelTest, ContentsSurviveEveryOperation) {
  plattest::SetVirtualProvider(0, GetParam());
  Heap heap;
  std::mt19937 rng(20240611);
  std::map<uintptr_t, Live> model;  // by payload address
  auto verify_all = [&] {
    for (auto &[addr, live] : model) {
      ASSERT_TRUE(Holds(reinterpret_cast<void *>(addr), live.n, live.seed)) << addr;
      ASSERT_GE(heap.BlockSize(reinterpret_cast<void *>(addr)), live.n + privheap::block_overhead);
    }
  };
  auto pick = [&]() {
    auto it = model.begin();
    std::advance(it, rng() % model.size());
    return it;
  };
  for (int op = 0; op < 30000; ++op) {
    unsigned what = rng() % 100;
    if (model.size() < 8 || (what < 40 && model.size() < 3000)) {
      size_t n = PickSize(rng);
      void *p = heap._malloc(n);
      ASSERT_NE(p, nullptr) << op;
      ASSERT_EQ(Addr(p) % 16, 0u);
      ASSERT_EQ(model.count(Addr(p)), 0u) << "handed out twice";
      uint8_t seed = uint8_t(rng());
      Fill(p, n, seed);
      model[Addr(p)] = {n, seed};
    } else if (what < 70) {
      auto it = pick();
      ASSERT_TRUE(Holds(reinterpret_cast<void *>(it->first), it->second.n, it->second.seed)) << op;
      heap._free(reinterpret_cast<void *>(it->first));
      model.erase(it);
    } else {
      auto it = pick();
      Live old = it->second;
      void *p = reinterpret_cast<void *>(it->first);
      size_t n = what < 85 ? PickSize(rng) : (old.n > 1 ? 1 + rng() % old.n : 1);
      bool in_place_only = what % 7 == 0;
      void *q = in_place_only ? heap._resize(p, n) : heap._realloc(p, n);
      if (in_place_only && !q) {
        ASSERT_TRUE(Holds(p, old.n, old.seed)) << op;  // refused: untouched
        continue;
      }
      ASSERT_NE(q, nullptr) << op;
      if (n < old.n) {
        ASSERT_EQ(q, p) << "shrinking moved the block";
      }
      ASSERT_TRUE(Holds(q, std::min(n, old.n), old.seed)) << op;
      model.erase(it);
      ASSERT_EQ(model.count(Addr(q)), 0u);
      uint8_t seed = uint8_t(rng());
      Fill(q, n, seed);
      model[Addr(q)] = {n, seed};
    }
    if (op % 2000 == 0) {
      HeapReport r;
      ASSERT_TRUE(heap.Check(&r)) << r.problem << " after op " << op;
      verify_all();
    }
  }
  HeapReport r;
  ASSERT_TRUE(heap.Check(&r)) << r.problem;
  size_t in_use = 0;
  for (const HeapReport::Block &b : r.blocks) in_use += b.in_use;
  EXPECT_EQ(in_use, model.size());
  verify_all();
  for (auto &[addr, live] : model) heap._free(reinterpret_cast<void *>(addr));
  r = Walk(heap);
  EXPECT_EQ(r.blocks.size(), r.regions.size());
}

INSTANTIATE_TEST_SUITE_P(Placements, HeapModelTest,
                         ::testing::Values(plattest::VirtualPlacement::System, plattest::VirtualPlacement::Adjacent,
                                           plattest::VirtualPlacement::Apart));
