// The private heap's regions: reservations of 8 MB multiples committed in 64 KB steps page by
// page, requests near 64 KB multiples, growth into a reservation that does or does not
// follow the previous one, failing commits and reservations, the region limit and release.
#include <vector>

#include "heap_fixture.h"

using privheap::commit_step;
using privheap::heap_size;
using privheap::Heap;
using privheap::HeapReport;

TEST_F(HeapTest, FirstAllocationReservesOneRegionAndCommits64KB) {
  Heap heap;
  void *p = heap._malloc(100);
  ASSERT_NE(p, nullptr);
  HeapReport r = Walk(heap);
  ASSERT_EQ(r.reservations.size(), 1u);
  EXPECT_EQ(r.reservations[0].size, heap_size);
  EXPECT_EQ(r.reservations[0].committed, commit_step);
  ASSERT_EQ(r.regions.size(), 1u);
  EXPECT_EQ(r.regions[0].base, r.reservations[0].base);
  EXPECT_EQ(r.regions[0].committed, commit_step);
  EXPECT_EQ(r.heap_brk, r.regions[0].base + commit_step);
  EXPECT_EQ(r.heap_top, r.regions[0].base + heap_size);
  EXPECT_EQ(Addr(p), r.regions[0].base + 16);  // behind the region's start word
  EXPECT_EQ(r.used_bytes + r.free_bytes, commit_step - 16);
  EXPECT_EQ(NewReservations(), 1);
}

TEST_F(HeapTest, CommitsGoPageByPage) {
  Heap heap;
  plattest::FailCall("VirtualAlloc.commit", 16);  // the 17th page fails
  ASSERT_NE(heap._malloc(100), nullptr);         // 64 KB: 16 pages
  EXPECT_EQ(heap._malloc(70000), nullptr);        // needs more: its first page fails
  HeapReport r = Walk(heap);
  EXPECT_EQ(r.regions[0].committed, commit_step);
  EXPECT_EQ(r.reservations[0].committed, commit_step);
  EXPECT_EQ(r.heap_brk, r.regions[0].base + commit_step);
}

TEST_F(HeapTest, GrowthCommitsTheNextStepsOfTheSameRegion) {
  Heap heap;
  std::vector<void *> blocks;
  for (int i = 0; i < 6000; ++i) {
    void *p = heap._malloc(1000);
    ASSERT_NE(p, nullptr);
    Fill(p, 1000, uint8_t(i));
    blocks.push_back(p);
  }
  HeapReport r = Walk(heap);
  ASSERT_EQ(r.regions.size(), 1u);
  ASSERT_EQ(r.reservations.size(), 1u);
  EXPECT_EQ(r.regions[0].committed % commit_step, 0u);
  EXPECT_GE(r.regions[0].committed, 6000u * 1008);
  EXPECT_LT(r.regions[0].committed, 6000u * 1008 + commit_step + 16);
  for (int i = 0; i < 6000; ++i) ASSERT_TRUE(Holds(blocks[i], 1000, uint8_t(i))) << i;
  for (void *p : blocks) heap._free(p);
  EXPECT_EQ(Walk(heap).blocks.size(), 1u);  // one free block across every committed step
}

struct NearMultiple {
  size_t request;
  size_t committed;  // of the fresh heap's region
  size_t reserved;
};

TEST_F(HeapTest, RequestsNear64KBMultiplesFitOnAFreshHeap) {
  const NearMultiple cases[] = {
      {65512, 64 * KB, 8 * MB},           // block 65520: the whole first step exactly
      {65520, 128 * KB, 8 * MB},          // block 65536 needs the region's edges too
      {65528, 128 * KB, 8 * MB},
      {65536, 128 * KB, 8 * MB},
      {131064, 192 * KB, 8 * MB},
      {8 * MB - 24, 8 * MB, 8 * MB},      // block 8 MB - 16: the whole region exactly
      {8 * MB - 8, 8 * MB + 64 * KB, 16 * MB},
      {8 * MB + 1, 8 * MB + 64 * KB, 16 * MB},
      {9 * MB, 9 * MB + 64 * KB, 16 * MB},
  };
  for (const NearMultiple &c : cases) {
    Heap heap;
    void *p = heap._malloc(c.request);
    ASSERT_NE(p, nullptr) << c.request;
    static_cast<char *>(p)[0] = 1;
    static_cast<char *>(p)[c.request - 1] = 2;
    HeapReport r = Walk(heap);
    ASSERT_EQ(r.regions.size(), 1u) << c.request;
    EXPECT_EQ(r.regions[0].committed, c.committed) << c.request;
    EXPECT_EQ(r.reservations[0].size, c.reserved) << c.request;
  }
  EXPECT_EQ(NewReservations(), 0);
}

TEST_F(HeapTest, ExtensionMergesWithTheFreeEndOfTheRegion) {
  Heap heap;
  void *a = heap._malloc(1000);
  ASSERT_NE(a, nullptr);
  void *b = heap._malloc(100000);  // more than the free rest: the region grows under it
  ASSERT_NE(b, nullptr);
  HeapReport r = Walk(heap);
  ASSERT_EQ(r.regions.size(), 1u);
  EXPECT_EQ(Addr(b), Addr(a) + 1008);  // starts in the old free rest, runs on into the new steps
  EXPECT_EQ(r.regions[0].committed, 64 * KB + 128 * KB);
  Fill(b, 100000, 7);
  EXPECT_TRUE(Holds(b, 100000, 7));
}

TEST_F(HeapTest, AdjacentReservationContinuesTheRegion) {
  plattest::SetVirtualProvider(0, plattest::VirtualPlacement::Adjacent);
  Heap heap;
  void *a = heap._malloc(5 * MB);
  void *b = heap._malloc(5 * MB);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  HeapReport r = Walk(heap);
  ASSERT_EQ(r.reservations.size(), 2u);
  EXPECT_EQ(r.reservations[1].base, r.reservations[0].base + heap_size);
  ASSERT_EQ(r.regions.size(), 1u);
  EXPECT_EQ(r.regions[0].committed, r.reservations[0].committed + r.reservations[1].committed);
  EXPECT_EQ(r.reservations[0].committed, heap_size);  // the first was committed to its end
  // b begins in the first reservation and runs into the second.
  EXPECT_LT(Addr(b), r.reservations[1].base);
  EXPECT_GT(Addr(b) + 5 * MB, r.reservations[1].base);
  EXPECT_EQ(Addr(b) % 16, 0u);
  Fill(a, 5 * MB, 1);
  Fill(b, 5 * MB, 2);
  EXPECT_TRUE(Holds(a, 5 * MB, 1));
  EXPECT_TRUE(Holds(b, 5 * MB, 2));
  heap._free(a);
  heap._free(b);
  r = Walk(heap);
  ASSERT_EQ(r.blocks.size(), 1u);
  EXPECT_EQ(r.blocks[0].size, r.regions[0].committed - 16);
}

TEST_F(HeapTest, ReservationElsewhereStartsANewRegion) {
  plattest::SetVirtualProvider(0, plattest::VirtualPlacement::Apart);
  Heap heap;
  void *a = heap._malloc(5 * MB);
  void *b = heap._malloc(5 * MB);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  HeapReport r = Walk(heap);
  ASSERT_EQ(r.regions.size(), 2u);
  ASSERT_EQ(r.reservations.size(), 2u);
  EXPECT_NE(r.reservations[1].base, r.reservations[0].base + heap_size);
  // What was left of the first region was committed and is free for smaller requests.
  EXPECT_EQ(r.reservations[0].committed, heap_size);
  EXPECT_EQ(Addr(b), r.regions[1].base + 16);
  void *c = heap._malloc(2 * MB);
  ASSERT_NE(c, nullptr);
  EXPECT_GT(Addr(c), r.regions[0].base);
  EXPECT_LT(Addr(c), r.regions[0].base + heap_size);
  Fill(a, 5 * MB, 1);
  Fill(b, 5 * MB, 2);
  Fill(c, 2 * MB, 3);
  EXPECT_TRUE(Holds(a, 5 * MB, 1) && Holds(b, 5 * MB, 2) && Holds(c, 2 * MB, 3));
  Walk(heap);
}

TEST_F(HeapTest, CommitFailingPartWayInANewRegionReleasesItAndFailsCleanly) {
  Heap heap;
  plattest::FailCall("VirtualAlloc.commit", 5);
  EXPECT_EQ(heap._malloc(100), nullptr);
  EXPECT_EQ(NewReservations(), 0);
  HeapReport r = Walk(heap);
  EXPECT_TRUE(r.regions.empty());
  EXPECT_TRUE(r.reservations.empty());
  plattest::ClearFailures();
  EXPECT_NE(heap._malloc(100), nullptr);
  EXPECT_EQ(NewReservations(), 1);
}

TEST_F(HeapTest, CommitFailingPartWayWhileGrowingKeepsTheHeapAsItWas) {
  plattest::SetVirtualProvider(0, plattest::VirtualPlacement::Apart);
  Heap heap;
  void *a = heap._malloc(5 * MB);
  ASSERT_NE(a, nullptr);
  Fill(a, 5 * MB, 9);
  HeapReport before = Walk(heap);

  // The rest of the first reservation fails on its fourth page.
  plattest::FailCall("VirtualAlloc.commit", 3);
  EXPECT_EQ(heap._malloc(5 * MB), nullptr);
  HeapReport r = Walk(heap);
  EXPECT_EQ(r.regions[0].committed, before.regions[0].committed);
  EXPECT_EQ(r.heap_brk, before.heap_brk);
  EXPECT_EQ(r.blocks.size(), before.blocks.size());
  EXPECT_EQ(NewReservations(), 1);

  // The rest of the first reservation is committed; the new region fails on its 11th page.
  size_t rest_pages = (heap_size - before.regions[0].committed) / privheap::page_size;
  plattest::FailCall("VirtualAlloc.commit", int(rest_pages) + 10);
  EXPECT_EQ(heap._malloc(5 * MB), nullptr);
  r = Walk(heap);
  EXPECT_EQ(NewReservations(), 1);
  ASSERT_EQ(r.regions.size(), 1u);
  EXPECT_EQ(r.regions[0].committed, heap_size);  // kept, as free memory
  EXPECT_TRUE(Holds(a, 5 * MB, 9));

  plattest::ClearFailures();
  void *b = heap._malloc(5 * MB);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(Walk(heap).regions.size(), 2u);
  EXPECT_TRUE(Holds(a, 5 * MB, 9));
}

TEST_F(HeapTest, FailingReservationGivesNull) {
  Heap heap;
  plattest::FailCall("VirtualAlloc.reserve");
  EXPECT_EQ(heap._malloc(100), nullptr);
  EXPECT_EQ(NewReservations(), 0);
  EXPECT_NE(heap._malloc(100), nullptr);
}

TEST_F(HeapTest, ReservationLimitOfTheSystemEndsGrowthButNotTheHeap) {
  plattest::SetVirtualProvider(plattest::LiveReservations() + 2, plattest::VirtualPlacement::Apart);
  Heap heap;
  void *a = heap._malloc(5 * MB);
  void *b = heap._malloc(5 * MB);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(heap._malloc(5 * MB), nullptr);
  EXPECT_NE(heap._malloc(1 * MB), nullptr);  // from what the two regions still hold
  Walk(heap);
  heap._free(a);
  EXPECT_NE(heap._malloc(5 * MB), nullptr);  // a's place
  EXPECT_EQ(NewReservations(), 2);
}

TEST_F(HeapTest, The65thRegionCannotBeAdded) {
  plattest::SetVirtualProvider(0, plattest::VirtualPlacement::Apart);
  Heap heap;
  std::vector<void *> blocks;
  for (int i = 0; i < privheap::max_regions; ++i) {
    void *p = heap._malloc(5 * MB);  // each needs a region of its own
    ASSERT_NE(p, nullptr) << i;
    static_cast<char *>(p)[0] = char(i);
    blocks.push_back(p);
  }
  EXPECT_EQ(Walk(heap).regions.size(), size_t(privheap::max_regions));
  EXPECT_EQ(heap._malloc(5 * MB), nullptr);
  EXPECT_EQ(NewReservations(), privheap::max_regions);  // the 65th reservation went back
  HeapReport r = Walk(heap);
  EXPECT_EQ(r.regions.size(), size_t(privheap::max_regions));
  for (int i = 0; i < privheap::max_regions; ++i) EXPECT_EQ(static_cast<char *>(blocks[i])[0], char(i));
  // Memory already held still serves.
  EXPECT_NE(heap._malloc(2 * MB), nullptr);
  heap._free(blocks[10]);
  EXPECT_EQ(heap._malloc(5 * MB), blocks[10]);
}

TEST_F(HeapTest, ReleaseGivesBackEveryReservationAndTheHeapStartsAgain) {
  plattest::SetVirtualProvider(0, plattest::VirtualPlacement::Adjacent);
  {
    Heap heap;
    for (int i = 0; i < 5; ++i) ASSERT_NE(heap._malloc(3 * MB), nullptr);
    EXPECT_GE(NewReservations(), 2);
    heap._release_heap();
    EXPECT_EQ(NewReservations(), 0);
    HeapReport r = Walk(heap);
    EXPECT_TRUE(r.regions.empty());
    heap._release_heap();  // twice is harmless
    void *p = heap._malloc(100);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(heap.BlockSize(p), 112u);
    EXPECT_EQ(NewReservations(), 1);
  }
  EXPECT_EQ(NewReservations(), 0);  // the destructor released it
}

TEST_F(HeapTest, CommittedMemoryAddedByTheCallerServesAllocations) {
  char *mem = static_cast<char *>(VirtualAlloc(nullptr, 64 * KB, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  ASSERT_NE(mem, nullptr);
  Heap heap;
  EXPECT_EQ(heap._mheapadd(mem, 16), -1);           // too small for a block
  EXPECT_EQ(heap._mheapadd(mem + 4, 4096), -1);     // a region must start 16-aligned
  EXPECT_EQ(heap._mheapadd(nullptr, 4096), -1);
  ASSERT_EQ(heap._mheapadd(mem, 32 * KB), 0);
  ASSERT_EQ(heap._mheapadd(mem + 32 * KB, 32 * KB), 0);  // continues it: one block
  HeapReport r = Walk(heap);
  ASSERT_EQ(r.regions.size(), 1u);
  ASSERT_EQ(r.blocks.size(), 1u);
  EXPECT_EQ(r.blocks[0].size, 64 * KB - 16);
  void *p = heap._malloc(64 * KB - 24);
  EXPECT_EQ(Addr(p), Addr(mem) + 16);
  EXPECT_EQ(NewReservations(), 1);  // only the caller's
  heap._release_heap();
  EXPECT_TRUE(VirtualFree(mem, 0, MEM_RELEASE));  // the heap left the caller's memory alone
}
