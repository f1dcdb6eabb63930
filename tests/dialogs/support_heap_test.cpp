// The dialog engine's heap instance: the adapted size table, the near-fit search with its
// 32-byte slack, splitting and merging, the rover, growth in 4 MB reservations through the
// injectable address-space provider, the region limit and release.
#include <engine_heap.h>

#include <vector>

#include "../common/heap_fixture.h"

using privheap::Heap;
using privheap::HeapReport;

namespace {

Heap *NewEngineHeap() { return new Heap(privheap::HeapOptions{dlgheap::kReservationUnit, dlgheap::kNearFit}); }

bool RoverIsListed(const HeapReport &r) {
  if (r.rover == 0) return true;
  for (const auto &b : r.free_list)
    if (b.payload == r.rover) return true;
  return false;
}

}  // namespace

// Payloads are 16-byte aligned and a free block holds two 8-byte links: block = request + 8
// rounded up to 16, at least 32 (1 to 24 -> 32, 25 to 40 -> 48, 41 to 56 -> 64 ...).
TEST_F(HeapTest, EngineSizeTable) {
  std::unique_ptr<Heap> heap(NewEngineHeap());
  struct {
    size_t request, block;
  } cases[] = {{1, 32}, {8, 32}, {9, 32}, {12, 32}, {13, 32}, {24, 32}, {25, 48}, {40, 48}, {41, 64}, {100, 112}, {4096, 4112}};
  for (const auto &c : cases) {
    void *p = heap->_malloc(c.request);
    ASSERT_NE(p, nullptr) << c.request;
    EXPECT_EQ(heap->BlockSize(p), c.block) << c.request;
    EXPECT_EQ(Addr(p) % 16, 0u);
  }
  EXPECT_EQ(heap->_malloc(0), nullptr);
  EXPECT_EQ(heap->_malloc(SIZE_MAX), nullptr);
  EXPECT_EQ(heap->_malloc(SIZE_MAX - 7), nullptr);
  Walk(*heap);
}

TEST_F(HeapTest, EngineReservesIn4MBUnits) {
  void *p = dlgheap::_malloc(100);
  ASSERT_NE(p, nullptr);
  HeapReport r = Walk(dlgheap::EngineHeap());
  ASSERT_FALSE(r.reservations.empty());
  EXPECT_EQ(r.reservations[0].size, 4 * MB);
  EXPECT_EQ(r.reservations[0].committed, 64 * KB);
  dlgheap::_free(p);
  dlgheap::_release_heap();
  EXPECT_EQ(NewReservations(), 0);
}

// A free block less than 32 bytes larger than the request is taken whole; one 32 bytes
// larger is split. Block sizes are multiples of 16, so 16 is the largest slack below 32.
TEST_F(HeapTest, EngineSplitsAt32BytesOfSlackNotBelow) {
  for (size_t slack : {size_t(16), size_t(32), size_t(48)}) {
    std::unique_ptr<Heap> heap(NewEngineHeap());
    void *hole = heap->_malloc(200);  // block 208
    void *keep = heap->_malloc(10);
    ASSERT_TRUE(hole && keep);
    heap->_free(hole);
    void *p = heap->_malloc(208 - slack - 8);
    EXPECT_EQ(p, hole) << slack;
    EXPECT_EQ(heap->BlockSize(p), slack < 32 ? 208 : 208 - slack) << slack;
    HeapReport r = Walk(*heap);
    EXPECT_EQ(r.free_list.size(), slack < 32 ? 1u : 2u) << slack;
    EXPECT_TRUE(RoverIsListed(r));
    if (slack >= 32) {
      EXPECT_EQ(r.rover, Addr(p) + 208 - slack) << "the remainder becomes the rover";
    }
  }
}

// Near fit: the first block from the rover within the slack wins over a later exact fit; the
// common heap's exact-fit rule would take the later one.
TEST_F(HeapTest, EngineTakesTheFirstNearFit) {
  for (bool engine : {true, false}) {
    std::unique_ptr<Heap> heap(engine ? NewEngineHeap() : new Heap);
    void *exact = heap->_malloc(100);  // 112
    void *sep1 = heap->_malloc(10);
    void *near = heap->_malloc(116);   // 128
    void *sep2 = heap->_malloc(10);
    ASSERT_TRUE(exact && sep1 && near && sep2);
    heap->_free(exact);
    heap->_free(near);  // list: sentinel, near, exact, rest (the rover)
    void *p = heap->_malloc(100);
    EXPECT_EQ(p, engine ? near : exact);
    Walk(*heap);
  }
}

TEST_F(HeapTest, EngineMergesNeighboursInEitherOrder) {
  for (int order = 0; order < 2; ++order) {
    std::unique_ptr<Heap> heap(NewEngineHeap());
    void *a = heap->_malloc(100);
    void *b = heap->_malloc(100);
    void *c = heap->_malloc(100);
    void *guard = heap->_malloc(10);
    ASSERT_TRUE(a && b && c && guard);
    heap->_free(order ? c : a);
    heap->_free(b);
    heap->_free(order ? a : c);
    HeapReport r = Walk(*heap);
    ASSERT_EQ(r.free_list.size(), 2u) << order;  // a+b+c, and the region's rest
    bool merged = false;
    for (const auto &f : r.free_list) merged |= f.payload == Addr(a) && f.size == 3 * 112;
    EXPECT_TRUE(merged) << order;
    EXPECT_TRUE(RoverIsListed(r));
  }
}

TEST_F(HeapTest, EngineRoverLeavesABlockThatIsTakenOrMerged) {
  std::unique_ptr<Heap> heap(NewEngineHeap());
  void *a = heap->_malloc(100);
  ASSERT_NE(a, nullptr);
  HeapReport r = Walk(*heap);
  const uintptr_t rest = r.rover;
  EXPECT_EQ(rest, Addr(a) + 112);
  heap->_free(a);  // the rest merges into a's block in front of it and leaves the list
  r = Walk(*heap);
  EXPECT_NE(r.rover, rest);
  EXPECT_TRUE(RoverIsListed(r));
  void *all = heap->_malloc(r.free_list[0].size - 8 - 16);  // within the slack: taken whole
  ASSERT_NE(all, nullptr);
  r = Walk(*heap);
  EXPECT_TRUE(r.free_list.empty());
  EXPECT_EQ(r.rover, 0u);
}

TEST_F(HeapTest, EngineGrowthThroughTheProvider) {
  {  // an adjacent reservation extends the region
    plattest::SetVirtualProvider(0, plattest::VirtualPlacement::Adjacent);
    std::unique_ptr<Heap> heap(NewEngineHeap());
    ASSERT_NE(heap->_malloc(3 * MB), nullptr);
    ASSERT_NE(heap->_malloc(3 * MB), nullptr);
    HeapReport r = Walk(*heap);
    ASSERT_EQ(r.reservations.size(), 2u);
    EXPECT_EQ(r.reservations[0].size, 4 * MB);
    EXPECT_EQ(r.reservations[1].base, r.reservations[0].base + 4 * MB);
    EXPECT_EQ(r.regions.size(), 1u);
  }
  {  // a commit failing part-way rolls back
    plattest::SetVirtualProvider(0);
    std::unique_ptr<Heap> heap(NewEngineHeap());
    plattest::FailCall("VirtualAlloc.commit", 7);
    EXPECT_EQ(heap->_malloc(100), nullptr);
    EXPECT_EQ(NewReservations(), 0);
    plattest::ClearFailures();
    EXPECT_NE(heap->_malloc(100), nullptr);
  }
  EXPECT_EQ(NewReservations(), 0) << "release gives back every region";
  {  // a 65th region is refused
    plattest::SetVirtualProvider(0, plattest::VirtualPlacement::Apart);
    std::unique_ptr<Heap> heap(NewEngineHeap());
    for (int i = 0; i < privheap::max_regions; ++i) ASSERT_NE(heap->_malloc(3 * MB), nullptr) << i;
    EXPECT_EQ(heap->_malloc(3 * MB), nullptr);
    EXPECT_EQ(Walk(*heap).regions.size(), size_t(privheap::max_regions));
    EXPECT_EQ(NewReservations(), privheap::max_regions);
    heap->_release_heap();
    EXPECT_EQ(NewReservations(), 0);
  }
}
