// Resizing blocks of the private heap: shrinking in place, growing into the free block behind
// and at the end of the region by committing more of it, moving down into the free block in
// front, moving to a new block, and failures that leave the block as it was.
#include <algorithm>

#include "heap_fixture.h"

using privheap::commit_step;
using privheap::Heap;
using privheap::HeapReport;

namespace {

const HeapReport::Block *BlockAt(const HeapReport &r, uintptr_t payload) {
  auto it = std::find_if(r.blocks.begin(), r.blocks.end(), [&](const HeapReport::Block &b) { return b.payload == payload; });
  return it == r.blocks.end() ? nullptr : &*it;
}

}  // namespace

TEST_F(HeapTest, ReallocOfZeroFreesAndOfNullAllocates) {
  Heap heap;
  void *p = heap._realloc(nullptr, 50);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(heap.BlockSize(p), 64u);
  EXPECT_EQ(heap._realloc(p, 0), nullptr);
  EXPECT_EQ(heap.BlockSize(p), 0u);
  EXPECT_EQ(heap._realloc(nullptr, 0), nullptr);
  EXPECT_EQ(Walk(heap).blocks.size(), 1u);
}

TEST_F(HeapTest, ShrinkingStaysInPlaceAndFreesATailOf32BytesOrMore) {
  struct Case {
    size_t from, to;
    size_t block_after;
  } cases[] = {
      {1000, 100, 112},  // tail of 896 freed
      {100, 90, 112},    // same block size
      {100, 80, 112},    // 96 would leave a 16-byte tail: kept whole
      {100, 72, 80},     // 32-byte tail freed
      {100, 1, 32},
  };
  for (const Case &c : cases) {
    Heap heap;
    void *p = heap._malloc(c.from);
    void *guard = heap._malloc(1);
    Fill(p, c.to, 3);
    EXPECT_EQ(heap._realloc(p, c.to), p) << c.from << "->" << c.to;
    EXPECT_EQ(heap.BlockSize(p), c.block_after) << c.from << "->" << c.to;
    EXPECT_TRUE(Holds(p, c.to, 3));
    EXPECT_EQ(heap.BlockSize(guard), 32u);
    Walk(heap);
  }
}

TEST_F(HeapTest, ShrunkTailMergesWithAFreeBlockBehind) {
  Heap heap;
  void *p = heap._malloc(1000);
  void *q = heap._malloc(1000);
  void *guard = heap._malloc(1);
  (void)guard;
  heap._free(q);
  ASSERT_EQ(heap._resize(p, 100), p);
  HeapReport r = Walk(heap);
  const HeapReport::Block *tail = BlockAt(r, Addr(p) + 112);
  ASSERT_NE(tail, nullptr);
  EXPECT_FALSE(tail->in_use);
  EXPECT_EQ(tail->size, 1008u - 112 + 1008);
}

TEST_F(HeapTest, GrowingTakesTheFreeBlockBehindInPlace) {
  struct Case {
    size_t to;
    size_t block_after;
    bool rest;  // a free rest stays behind
  } cases[] = {
      {180, 192, true},   // 224 available: a 32-byte rest
      {200, 224, false},  // 208 would leave 16: absorbed
      {216, 224, false},
  };
  for (const Case &c : cases) {
    Heap heap;
    void *a = heap._malloc(100);  // 112
    void *b = heap._malloc(100);  // 112
    void *guard = heap._malloc(1);
    (void)guard;
    Fill(a, 100, 5);
    heap._free(b);
    EXPECT_EQ(heap._realloc(a, c.to), a) << c.to;
    EXPECT_EQ(heap.BlockSize(a), c.block_after) << c.to;
    EXPECT_TRUE(Holds(a, 100, 5));
    HeapReport r = Walk(heap);
    const HeapReport::Block *rest = BlockAt(r, Addr(a) + c.block_after);
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(!rest->in_use, c.rest) << c.to;
  }
}

TEST_F(HeapTest, GrowingAtTheRegionEndCommitsMoreOfTheRegion) {
  Heap heap;
  void *a = heap._malloc(60000);  // free rest of 5504 bytes ends the region
  Fill(a, 60000, 8);
  EXPECT_EQ(heap._resize(a, 200000), a);
  HeapReport r = Walk(heap);
  EXPECT_EQ(r.regions[0].committed, commit_step + 3 * commit_step);
  EXPECT_EQ(heap.BlockSize(a), 200016u);
  EXPECT_TRUE(Holds(a, 60000, 8));
  Fill(a, 200000, 9);

  // A block that itself ends the region grows the same way.
  Heap full;
  void *b = full._malloc(65512);  // fills the first 64 KB exactly
  ASSERT_EQ(Walk(full).free_list.size(), 0u);
  Fill(b, 65512, 4);
  EXPECT_EQ(full._realloc(b, 100000), b);
  EXPECT_EQ(Walk(full).regions[0].committed, 2 * commit_step);
  EXPECT_TRUE(Holds(b, 65512, 4));
}

TEST_F(HeapTest, GrowingPastTheReservationCannotHappenInPlace) {
  plattest::SetVirtualProvider(0, plattest::VirtualPlacement::Apart);
  Heap heap;
  void *a = heap._malloc(100);
  EXPECT_EQ(heap._resize(a, 9 * MB), nullptr);
  EXPECT_EQ(heap.BlockSize(a), 112u);
  void *b = heap._realloc(a, 9 * MB);  // moves to a region of its own
  ASSERT_NE(b, nullptr);
  EXPECT_NE(b, a);
  EXPECT_EQ(Walk(heap).regions.size(), 2u);
}

TEST_F(HeapTest, GrowingMovesDownIntoTheFreeBlockInFront) {
  Heap heap;
  void *a = heap._malloc(500);  // 512
  void *b = heap._malloc(100);  // 112
  void *guard = heap._malloc(1);
  Fill(b, 100, 6);
  heap._free(a);
  void *r = heap._realloc(b, 400);  // 416 of the 624 in front and in place
  EXPECT_EQ(r, a);
  EXPECT_EQ(heap.BlockSize(r), 416u);
  EXPECT_TRUE(Holds(r, 100, 6));
  HeapReport w = Walk(heap);
  const HeapReport::Block *rest = BlockAt(w, Addr(a) + 416);
  ASSERT_NE(rest, nullptr);
  EXPECT_FALSE(rest->in_use);
  EXPECT_EQ(rest->size, 624u - 416);
  EXPECT_EQ(heap.BlockSize(guard), 32u);
}

TEST_F(HeapTest, GrowingMovesToANewBlockWhenNeitherNeighbourHelps) {
  Heap heap;
  void *a = heap._malloc(100);
  void *b = heap._malloc(100);
  Fill(b, 100, 2);
  void *c = heap._malloc(100);
  EXPECT_EQ(heap._resize(b, 300), nullptr);  // both neighbours are in use
  EXPECT_EQ(heap.BlockSize(b), 112u);
  void *r = heap._realloc(b, 300);
  ASSERT_NE(r, nullptr);
  EXPECT_NE(r, b);
  EXPECT_EQ(Addr(r) % 16, 0u);
  EXPECT_TRUE(Holds(r, 100, 2));
  EXPECT_EQ(heap.BlockSize(b), 0u);  // the old block was freed
  EXPECT_EQ(heap.BlockSize(a), 112u);
  EXPECT_EQ(heap.BlockSize(c), 112u);
  Walk(heap);
}

TEST_F(HeapTest, FailedGrowthLeavesTheBlockUntouched) {
  Heap heap;
  void *a = heap._malloc(60000);
  Fill(a, 60000, 1);
  HeapReport before = Walk(heap);
  plattest::FailCall("VirtualAlloc.commit", 2, -1);
  EXPECT_EQ(heap._resize(a, 200000), nullptr);
  EXPECT_EQ(heap._realloc(a, 200000), nullptr);
  plattest::FailCall("VirtualAlloc.reserve", 0, -1);
  EXPECT_EQ(heap._realloc(a, 20 * MB), nullptr);
  plattest::ClearFailures();
  HeapReport after = Walk(heap);
  EXPECT_EQ(after.regions[0].committed, before.regions[0].committed);
  EXPECT_EQ(after.blocks.size(), before.blocks.size());
  EXPECT_EQ(heap.BlockSize(a), 60016u);
  EXPECT_TRUE(Holds(a, 60000, 1));
  EXPECT_EQ(heap._realloc(a, privheap::max_block), nullptr);  // too large ever
  EXPECT_EQ(heap.BlockSize(a), 60016u);
}

TEST_F(HeapTest, ResizingSomethingElseIsRefused) {
  Heap heap, other;
  void *a = heap._malloc(100);
  void *b = other._malloc(100);
  heap._free(a);
  EXPECT_EQ(heap._resize(a, 50), nullptr);   // already free
  EXPECT_EQ(heap._realloc(a, 50), nullptr);
  EXPECT_EQ(heap._realloc(b, 500), nullptr);  // another heap's
  EXPECT_EQ(heap._resize(nullptr, 10), nullptr);
  EXPECT_EQ(other.BlockSize(b), 112u);
  Walk(heap);
  Walk(other);
}
