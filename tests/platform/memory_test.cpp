// Global and local blocks (fixed and movable), private heaps and the pointer probes.
#include <machine_test.h>
#include <windows.h>

#include <cstring>
#include <vector>

using plattest::MachineTest;

class MemoryTest : public MachineTest {};

TEST_F(MemoryTest, FixedBlockIsItsOwnAddress) {
  HGLOBAL h = GlobalAlloc(GMEM_FIXED, 100);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GlobalLock(h), h);
  EXPECT_TRUE(GlobalUnlock(h));
  EXPECT_EQ(GlobalSize(h), 100u);
  EXPECT_EQ(GlobalHandle(h), h);
  std::memset(h, 0x5A, 100);  // the handle is usable memory without a lock
  EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST_F(MemoryTest, ZeroInitZeroesFixedAndMovableBlocks) {
  for (UINT flags : {UINT(GPTR), UINT(GHND), UINT(GMEM_MOVEABLE | GMEM_SHARE | GMEM_ZEROINIT)}) {
    HGLOBAL h = GlobalAlloc(flags, 4096);
    ASSERT_NE(h, nullptr) << flags;
    auto *p = static_cast<unsigned char *>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    std::vector<unsigned char> zeros(4096, 0);
    EXPECT_EQ(std::memcmp(p, zeros.data(), zeros.size()), 0) << flags;
    GlobalUnlock(h);
    GlobalFree(h);
  }
}

TEST_F(MemoryTest, MovableHandleIsASmallTableNumberWithALockCount) {
  HGLOBAL h = GlobalAlloc(GHND, 64);
  ASSERT_NE(h, nullptr);
  uintptr_t v = reinterpret_cast<uintptr_t>(h);
  EXPECT_LT(v, uintptr_t(1) << 31);
  void *p = GlobalLock(h);
  ASSERT_NE(p, nullptr);
  EXPECT_NE(p, static_cast<void *>(h));
  EXPECT_EQ(GlobalLock(h), p);  // locked twice
  EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 2u);
  EXPECT_EQ(GlobalHandle(p), h);
  EXPECT_TRUE(GlobalUnlock(h));  // still locked once
  SetLastError(1234);
  EXPECT_FALSE(GlobalUnlock(h));  // now unlocked: FALSE with NO_ERROR
  EXPECT_EQ(GetLastError(), DWORD(NO_ERROR));
  EXPECT_FALSE(GlobalUnlock(h));  // not locked any more
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_LOCKED));
  EXPECT_EQ(GlobalSize(h), 64u);
  EXPECT_EQ(GlobalFree(h), nullptr);
  // The handle is gone.
  EXPECT_EQ(GlobalSize(h), 0u);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  EXPECT_EQ(GlobalLock(h), nullptr);
  EXPECT_EQ(GlobalFree(h), h);
}

TEST_F(MemoryTest, MovableHandlesSurviveTruncationTo32Bits) {
  HGLOBAL a = GlobalAlloc(GMEM_MOVEABLE, 8), b = GlobalAlloc(GMEM_MOVEABLE, 8);
  DWORD wa = DWORD(reinterpret_cast<uintptr_t>(a)), wb = DWORD(reinterpret_cast<uintptr_t>(b));
  EXPECT_NE(wa, wb);
  HGLOBAL back = reinterpret_cast<HGLOBAL>(uintptr_t(wa));
  EXPECT_EQ(GlobalSize(back), 8u);
  GlobalFree(a);
  GlobalFree(b);
}

TEST_F(MemoryTest, FreeAndQueriesTolerateNullAndBadHandles) {
  EXPECT_EQ(GlobalFree(nullptr), nullptr);
  EXPECT_EQ(LocalFree(nullptr), nullptr);
  HGLOBAL bogus = reinterpret_cast<HGLOBAL>(uintptr_t(0x7ffff000));
  EXPECT_EQ(GlobalFree(bogus), bogus);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  EXPECT_EQ(GlobalLock(nullptr), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  EXPECT_EQ(GlobalReAlloc(nullptr, 10, 0), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  // A movable block is released through GlobalFree, never CloseHandle.
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 4);
  EXPECT_FALSE(CloseHandle(h));
  EXPECT_EQ(GlobalSize(h), 4u);
  GlobalFree(h);
}

TEST_F(MemoryTest, ReAllocKeepsDataAndZeroesGrowth) {
  for (UINT kind : {UINT(GMEM_FIXED), UINT(GMEM_MOVEABLE)}) {
    HGLOBAL h = GlobalAlloc(kind, 16);
    ASSERT_NE(h, nullptr);
    auto *p = static_cast<unsigned char *>(GlobalLock(h));
    for (int i = 0; i < 16; ++i) p[i] = static_cast<unsigned char>(0xA0 + i);
    GlobalUnlock(h);
    // Growing far past the allocation: a fixed block may move only with GMEM_MOVEABLE.
    HGLOBAL g = GlobalReAlloc(h, 100000, GMEM_MOVEABLE | GMEM_ZEROINIT);
    ASSERT_NE(g, nullptr) << kind;
    if (kind == GMEM_MOVEABLE) {
      EXPECT_EQ(g, h);  // the handle of a movable block stays
    }
    EXPECT_EQ(GlobalSize(g), 100000u);
    p = static_cast<unsigned char *>(GlobalLock(g));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(p[i], 0xA0 + i);
    bool zero = true;
    for (size_t i = 16; i < 100000; ++i) zero = zero && p[i] == 0;
    EXPECT_TRUE(zero);
    GlobalUnlock(g);
    // Shrink, then grow again: the bytes that come back are zeroed too.
    ASSERT_EQ(GlobalReAlloc(g, 8, GMEM_MOVEABLE), g);
    g = GlobalReAlloc(g, 32, GMEM_MOVEABLE | GMEM_ZEROINIT);
    ASSERT_NE(g, nullptr);
    p = static_cast<unsigned char *>(GlobalLock(g));
    EXPECT_EQ(p[7], 0xA7);
    EXPECT_EQ(p[8], 0);
    EXPECT_EQ(p[15], 0);
    GlobalUnlock(g);
    GlobalFree(g);
  }
}

TEST_F(MemoryTest, LockedMovableBlockNeverMovesWithoutPermission) {
  HGLOBAL h = GlobalAlloc(GHND, 32);
  void *p = GlobalLock(h);
  ASSERT_NE(p, nullptr);
  std::memset(p, 0x11, 32);
  // Growing beyond what fits in place must fail and leave block and pointer intact.
  SetLastError(0);
  EXPECT_EQ(GlobalReAlloc(h, 1 << 20, 0), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_EQ(GlobalSize(h), 32u);
  // Shrinking happens in place.
  EXPECT_EQ(GlobalReAlloc(h, 16, 0), h);
  EXPECT_EQ(GlobalLock(h), p);
  EXPECT_EQ(static_cast<unsigned char *>(p)[15], 0x11);
  GlobalUnlock(h);
  GlobalUnlock(h);
  // Unlocked, it may grow anywhere behind its handle.
  EXPECT_EQ(GlobalReAlloc(h, 1 << 20, 0), h);
  EXPECT_EQ(GlobalSize(h), size_t(1) << 20);
  GlobalFree(h);
}

TEST_F(MemoryTest, FixedBlockGrowsOnlyInPlaceWithoutMoveable) {
  HGLOBAL h = GlobalAlloc(GMEM_FIXED, 24);
  EXPECT_EQ(GlobalReAlloc(h, 1 << 20, 0), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_EQ(GlobalSize(h), 24u);
  EXPECT_EQ(GlobalReAlloc(h, 4, 0), h);
  EXPECT_EQ(GlobalSize(h), 4u);
  GlobalFree(h);
}

TEST_F(MemoryTest, MovableBlockOfNoBytesIsDiscarded) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 0);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GlobalLock(h), nullptr);
  EXPECT_EQ(GlobalSize(h), 0u);
  EXPECT_TRUE(GlobalFlags(h) & GMEM_DISCARDED);
  // Reallocating brings it back.
  EXPECT_EQ(GlobalReAlloc(h, 10, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
  auto *p = static_cast<char *>(GlobalLock(h));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[9], 0);
  GlobalUnlock(h);
  // And discarding it again keeps the handle.
  EXPECT_EQ(GlobalReAlloc(h, 0, GMEM_MOVEABLE), h);
  EXPECT_EQ(GlobalLock(h), nullptr);
  EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST_F(MemoryTest, LocalBlocksUseTheSameRules) {
  HLOCAL f = LocalAlloc(LPTR, 12);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(LocalLock(f), f);
  EXPECT_EQ(LocalSize(f), 12u);
  EXPECT_EQ(static_cast<char *>(f)[11], 0);
  HLOCAL m = LocalAlloc(LHND, 12);
  void *p = LocalLock(m);
  ASSERT_NE(p, nullptr);
  EXPECT_NE(p, static_cast<void *>(m));
  EXPECT_FALSE(LocalUnlock(m));
  EXPECT_EQ(LocalReAlloc(m, 48, LMEM_MOVEABLE), m);
  EXPECT_EQ(LocalSize(m), 48u);
  EXPECT_EQ(LocalFree(f), nullptr);
  EXPECT_EQ(LocalFree(m), nullptr);
}

TEST_F(MemoryTest, AllocationsFailOnDemand) {
  struct Case {
    const char *point;
    HANDLE (*call)();
  } cases[] = {
      {"GlobalAlloc", [] { return static_cast<HANDLE>(GlobalAlloc(GPTR, 10)); }},
      {"GlobalAlloc", [] { return static_cast<HANDLE>(GlobalAlloc(GHND, 10)); }},
      {"LocalAlloc", [] { return static_cast<HANDLE>(LocalAlloc(LMEM_FIXED, 10)); }},
      {"HeapAlloc", [] { return static_cast<HANDLE>(HeapAlloc(GetProcessHeap(), 0, 10)); }},
  };
  for (auto &c : cases) {
    plattest::FailCall(c.point);
    SetLastError(0);
    EXPECT_EQ(c.call(), nullptr) << c.point;
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY)) << c.point;
    HANDLE ok = c.call();  // armed once only
    EXPECT_NE(ok, nullptr) << c.point;
    if (std::string(c.point) == "HeapAlloc") HeapFree(GetProcessHeap(), 0, ok);
    else GlobalFree(ok);
  }
  // A later call can be chosen: the first succeeds, the second fails.
  plattest::FailCall("GlobalAlloc", 1);
  HGLOBAL first = GlobalAlloc(GMEM_FIXED, 1);
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(GlobalAlloc(GMEM_FIXED, 1), nullptr);
  GlobalFree(first);
}

TEST_F(MemoryTest, HeapBlocksZeroResizeAndReportSize) {
  HANDLE heap = HeapCreate(0, 8192, 0);
  ASSERT_NE(heap, nullptr);
  EXPECT_LT(reinterpret_cast<uintptr_t>(heap), uintptr_t(1) << 31);
  auto *p = static_cast<unsigned char *>(HeapAlloc(heap, HEAP_ZERO_MEMORY, 100));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[99], 0);
  EXPECT_EQ(HeapSize(heap, 0, p), 100u);
  std::memset(p, 7, 100);
  p = static_cast<unsigned char *>(HeapReAlloc(heap, HEAP_ZERO_MEMORY, p, 5000));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[99], 7);
  EXPECT_EQ(p[100], 0);
  EXPECT_EQ(p[4999], 0);
  EXPECT_EQ(HeapSize(heap, 0, p), 5000u);
  EXPECT_EQ(HeapReAlloc(heap, HEAP_REALLOC_IN_PLACE_ONLY, p, 1 << 22), nullptr);
  EXPECT_TRUE(HeapFree(heap, 0, p));
  EXPECT_TRUE(HeapFree(heap, 0, nullptr));
  // A block the heap does not own is refused.
  int local = 0;
  EXPECT_FALSE(HeapFree(heap, 0, &local));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(HeapSize(heap, 0, &local), SIZE_T(-1));
  EXPECT_TRUE(HeapDestroy(heap));
}

TEST_F(MemoryTest, DestroyingAHeapFreesItsBlocksAndItsHandle) {
  HANDLE heap = HeapCreate(0, 8192, 0);
  for (int i = 0; i < 100; ++i) ASSERT_NE(HeapAlloc(heap, 0, 1000), nullptr);
  EXPECT_TRUE(HeapDestroy(heap));
  EXPECT_EQ(HeapAlloc(heap, 0, 10), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(HeapDestroy(heap));
  // The process heap stays.
  HANDLE process = GetProcessHeap();
  EXPECT_EQ(GetProcessHeap(), process);
  EXPECT_FALSE(HeapDestroy(process));
  void *p = HeapAlloc(process, 0, 10);
  EXPECT_NE(p, nullptr);
  HeapFree(process, 0, p);
}

TEST_F(MemoryTest, FixedSizeHeapRefusesBeyondItsMaximum) {
  HANDLE heap = HeapCreate(0, 4096, 65536);
  void *a = HeapAlloc(heap, 0, 40000);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(HeapAlloc(heap, 0, 40000), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY));
  HeapFree(heap, 0, a);
  EXPECT_NE(HeapAlloc(heap, 0, 40000), nullptr);
  HeapDestroy(heap);
}

TEST_F(MemoryTest, ReadProbeNeverFaults) {
  EXPECT_TRUE(IsBadReadPtr(nullptr, 1));
  EXPECT_TRUE(IsBadReadPtr(nullptr, 0));
  char buf[64] = {};
  EXPECT_FALSE(IsBadReadPtr(buf, sizeof buf));
  EXPECT_FALSE(IsBadWritePtr(buf, sizeof buf));
  EXPECT_TRUE(IsBadWritePtr(nullptr, 4));
  // Reserved but uncommitted memory, and a committed page followed by an uncommitted one.
  auto *region = static_cast<char *>(VirtualAlloc(nullptr, 65536, MEM_RESERVE, PAGE_NOACCESS));
  ASSERT_NE(region, nullptr);
  EXPECT_TRUE(IsBadReadPtr(region, 1));
  EXPECT_TRUE(IsBadWritePtr(region, 1));
  ASSERT_NE(VirtualAlloc(region, 4096, MEM_COMMIT, PAGE_READWRITE), nullptr);
  EXPECT_FALSE(IsBadReadPtr(region, 4096));
  EXPECT_FALSE(IsBadWritePtr(region, 4096));
  EXPECT_TRUE(IsBadReadPtr(region + 4000, 200));
  EXPECT_TRUE(IsBadWritePtr(region + 4000, 200));
  ASSERT_NE(VirtualAlloc(region + 4096, 4096, MEM_COMMIT, PAGE_READONLY), nullptr);
  EXPECT_FALSE(IsBadReadPtr(region + 4000, 200));
  EXPECT_TRUE(IsBadWritePtr(region + 4000, 200));
  // A range that wraps around the address space.
  EXPECT_TRUE(IsBadReadPtr(buf, ~UINT_PTR(0)));
  EXPECT_TRUE(VirtualFree(region, 0, MEM_RELEASE));
}
