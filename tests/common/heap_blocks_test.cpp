// The private heap's blocks: size classes, payload alignment, best fit with the exact-fit
// shortcut, splitting, merging with both neighbours, free-list order, and releases that must
// change nothing.
#include <algorithm>
#include <vector>

#include "heap_fixture.h"

using privheap::BlockSizeFor;
using privheap::Heap;
using privheap::HeapReport;

namespace {

struct SizeCase {
  size_t request;
  size_t block;
};

// The tail free block of a fresh region after some allocations.
size_t FreeBlocksCount(const HeapReport &r) { return r.free_list.size(); }

}  // namespace

TEST_F(HeapTest, SizeClassesCarryTheRequestIn16ByteStepsWithRoomForTheLinks) {
  const SizeCase cases[] = {
      {0, 0},          {1, 32},         {8, 32},         {9, 32},
      {24, 32},        {25, 48},        {40, 48},        {41, 64},
      {65512, 65520},  {65520, 65536},  {65528, 65536},  {65529, 65552},
      {privheap::max_block - 8, privheap::max_block},
      {privheap::max_block - 7, 0},     {SIZE_MAX, 0},   {SIZE_MAX - 7, 0},
  };
  for (const SizeCase &c : cases) EXPECT_EQ(BlockSizeFor(c.request), c.block) << c.request;

  Heap heap;
  for (const SizeCase &c : cases) {
    if (c.block == 0 || c.block > 65536) continue;
    void *p = heap._malloc(c.request);
    ASSERT_NE(p, nullptr) << c.request;
    EXPECT_EQ(heap.BlockSize(p), c.block) << c.request;
  }
  Walk(heap);
}

TEST_F(HeapTest, ZeroAndOversizedRequestsGiveNullWithoutTouchingMemory) {
  Heap heap;
  EXPECT_EQ(heap._malloc(0), nullptr);
  EXPECT_EQ(heap._malloc(SIZE_MAX), nullptr);
  EXPECT_EQ(heap._malloc(SIZE_MAX - 16), nullptr);
  EXPECT_EQ(heap._malloc(privheap::max_block), nullptr);
  EXPECT_EQ(NewReservations(), 0);
  EXPECT_EQ(Walk(heap).regions.size(), 0u);
}

TEST_F(HeapTest, EveryPayloadIs16ByteAlignedAndFullyUsable) {
  Heap heap;
  std::vector<std::pair<void *, size_t>> live;
  for (size_t n = 1; n <= 700; n += 3) live.push_back({heap._malloc(n), n});
  for (size_t n : {4000u, 65000u, 70000u, 200000u, 1000u}) live.push_back({heap._malloc(n), n});
  // Free every third block so later requests come from split and merged blocks too.
  for (size_t i = 0; i < live.size(); i += 3) {
    heap._free(live[i].first);
    live[i].first = heap._malloc(live[i].second + 17);
    live[i].second += 17;
  }
  uint8_t seed = 1;
  for (auto &[p, n] : live) {
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Addr(p) % 16, 0u) << n;
    EXPECT_GE(heap.BlockSize(p), n + privheap::block_overhead);
    Fill(p, n, seed++);
  }
  Walk(heap);
  seed = 1;
  for (auto &[p, n] : live) EXPECT_TRUE(Holds(p, n, seed++)) << n;
}

TEST_F(HeapTest, ThreeAdjacentBlocksFreedInAnyOrderBecomeOneBlock) {
  int orders[][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  for (auto &order : orders) {
    Heap heap;
    void *b[3] = {heap._malloc(24), heap._malloc(40), heap._malloc(72)};  // 32, 48 and 80 bytes
    void *guard = heap._malloc(1);
    ASSERT_EQ(Addr(b[1]), Addr(b[0]) + 32);
    ASSERT_EQ(Addr(b[2]), Addr(b[1]) + 48);
    for (int i : order) heap._free(b[i]);
    HeapReport r = Walk(heap);
    ASSERT_EQ(FreeBlocksCount(r), 2u);  // the merged three and the rest of the region
    auto merged = std::find_if(r.free_list.begin(), r.free_list.end(),
                               [&](const HeapReport::Block &k) { return k.payload == Addr(b[0]); });
    ASSERT_NE(merged, r.free_list.end()) << order[0] << order[1] << order[2];
    EXPECT_EQ(merged->size, 160u);
    EXPECT_EQ(heap.BlockSize(guard), 32u);
  }
}

TEST_F(HeapTest, BlocksMergeAcrossTheTailOfTheRegion) {
  Heap heap;
  void *a = heap._malloc(100);
  void *b = heap._malloc(100);
  heap._free(b);  // merges with the free rest of the region
  heap._free(a);
  HeapReport r = Walk(heap);
  ASSERT_EQ(r.blocks.size(), 1u);
  EXPECT_FALSE(r.blocks[0].in_use);
  EXPECT_EQ(r.blocks[0].size, privheap::commit_step - 16);
}

TEST_F(HeapTest, FreedBlocksGoToTheFrontAndAMergeKeepsTheFrontBlocksPlace) {
  Heap heap;
  void *a = heap._malloc(40), *g1 = heap._malloc(40), *b = heap._malloc(40), *g2 = heap._malloc(40);
  void *c = heap._malloc(40), *g3 = heap._malloc(40);
  heap._free(a);
  heap._free(b);
  heap._free(c);
  HeapReport r = Walk(heap);
  ASSERT_EQ(r.free_list.size(), 4u);
  EXPECT_EQ(r.free_list[0].payload, Addr(c));
  EXPECT_EQ(r.free_list[1].payload, Addr(b));
  EXPECT_EQ(r.free_list[2].payload, Addr(a));

  // g1 merges into a (in front, listed) and takes b (behind) off the list.
  heap._free(g1);
  r = Walk(heap);
  ASSERT_EQ(r.free_list.size(), 3u);
  EXPECT_EQ(r.free_list[0].payload, Addr(c));
  EXPECT_EQ(r.free_list[1].payload, Addr(a));
  EXPECT_EQ(r.free_list[1].size, 3 * 48u);
  heap._free(g2);
  heap._free(g3);
  EXPECT_EQ(Walk(heap).blocks.size(), 1u);
}

TEST_F(HeapTest, ExactFitIsTakenOtherwiseTheSmallestLargerBlock) {
  Heap heap;
  // Free blocks of 96, 64, 48, 128 and 112 bytes, each held apart by an in-use guard.
  size_t sizes[] = {96, 64, 48, 128, 112};
  std::vector<void *> holes, guards;
  for (size_t s : sizes) {
    holes.push_back(heap._malloc(s - 8));
    guards.push_back(heap._malloc(1));
  }
  for (void *h : holes) heap._free(h);

  void *p = heap._malloc(56);  // 64: exact
  EXPECT_EQ(p, holes[1]);
  EXPECT_EQ(heap.BlockSize(p), 64u);
  p = heap._malloc(30);  // 48: exact
  EXPECT_EQ(p, holes[2]);
  p = heap._malloc(70);  // 80: best fit is 96, 16 over: taken whole
  EXPECT_EQ(p, holes[0]);
  EXPECT_EQ(heap.BlockSize(p), 96u);
  p = heap._malloc(72);  // 80 from 112: 32 over, split; the rest becomes the rover
  EXPECT_EQ(p, holes[4]);
  EXPECT_EQ(heap.BlockSize(p), 80u);
  HeapReport r = Walk(heap);
  EXPECT_EQ(r.rover, Addr(holes[4]) + 80);
  auto rest = std::find_if(r.blocks.begin(), r.blocks.end(),
                           [&](const HeapReport::Block &k) { return k.payload == r.rover; });
  ASSERT_NE(rest, r.blocks.end());
  EXPECT_FALSE(rest->in_use);
  EXPECT_EQ(rest->size, 32u);
}

TEST_F(HeapTest, SplitRemainderKeepsTheFoundBlocksPlaceInTheList) {
  Heap heap;
  void *a = heap._malloc(200), *g1 = heap._malloc(1), *b = heap._malloc(40), *g2 = heap._malloc(1);
  (void)g1;
  (void)g2;
  heap._free(a);  // listed behind b once b is freed
  heap._free(b);
  HeapReport before = Walk(heap);
  ASSERT_EQ(before.free_list[1].payload, Addr(a));
  void *p = heap._malloc(100);  // 112 from a's 208: a's place now holds the 96-byte rest
  EXPECT_EQ(p, a);
  HeapReport after = Walk(heap);
  ASSERT_EQ(after.free_list.size(), before.free_list.size());
  EXPECT_EQ(after.free_list[1].payload, Addr(a) + 112);
  EXPECT_EQ(after.free_list[1].size, 96u);
}

TEST_F(HeapTest, ReleasingNullAFreeBlockOrAStrayAddressChangesNothing) {
  Heap heap;
  void *a = heap._malloc(100);
  void *b = heap._malloc(300);
  void *c = heap._malloc(100);
  (void)c;
  heap._free(b);
  HeapReport before = Walk(heap);
  int local = 0;
  void *strays[] = {nullptr, b, static_cast<char *>(a) + 16, static_cast<char *>(a) + 1, &local,
                    reinterpret_cast<void *>(before.regions[0].base + 8)};
  for (void *s : strays) {
    heap._free(s);
    HeapReport after = Walk(heap);
    ASSERT_EQ(after.blocks.size(), before.blocks.size());
    for (size_t i = 0; i < after.blocks.size(); ++i) {
      EXPECT_EQ(after.blocks[i].payload, before.blocks[i].payload);
      EXPECT_EQ(after.blocks[i].size, before.blocks[i].size);
      EXPECT_EQ(after.blocks[i].in_use, before.blocks[i].in_use);
    }
    EXPECT_EQ(after.free_list.size(), before.free_list.size());
  }
  Heap empty;
  empty._free(a);  // never set up: ignored too
  EXPECT_EQ(heap.BlockSize(a), 112u);
}

TEST_F(HeapTest, ModuleHeapIsServedByTheNamespacesFunctions) {
  privheap::_init_heap();
  privheap::_init_heap();  // a second set-up is harmless
  void *p = privheap::_malloc(10);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(privheap::ModuleHeap().BlockSize(p), 32u);
  p = privheap::_realloc(p, 100);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(privheap::ModuleHeap().BlockSize(p), 112u);
  privheap::_free(p);
  EXPECT_EQ(privheap::ModuleHeap().BlockSize(p), 0u);
  privheap::_release_heap();
  EXPECT_EQ(NewReservations(), 0);
}
