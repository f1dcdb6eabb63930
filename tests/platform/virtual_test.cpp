// The address space: reserve, commit, decommit and release, their errors, failure on demand
// and the test provider's placement and reservation limit.
#include <machine_test.h>
#include <windows.h>

#include <cstring>
#include <vector>

using plattest::MachineTest;

class VirtualTest : public MachineTest {
 protected:
  void TearDown() override {
    plattest::SetVirtualProvider(0);
    MachineTest::TearDown();
  }
};

TEST_F(VirtualTest, ReserveCommitDecommitRelease) {
  const SIZE_T region = 8 << 20;
  auto *base = static_cast<unsigned char *>(VirtualAlloc(nullptr, region, MEM_RESERVE, PAGE_NOACCESS));
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(base) % 65536, 0u);  // allocation granularity
  EXPECT_TRUE(IsBadReadPtr(base, 1));
  // Commit 64 KB in the middle, page by page contiguous with the next step.
  unsigned char *step = base + 65536;
  EXPECT_EQ(VirtualAlloc(step, 65536, MEM_COMMIT, PAGE_READWRITE), step);
  EXPECT_EQ(VirtualAlloc(step + 65536, 4096, MEM_COMMIT, PAGE_READWRITE), step + 65536);
  bool zero = true;
  for (size_t i = 0; i < 65536 + 4096; ++i) zero = zero && step[i] == 0;
  EXPECT_TRUE(zero);
  std::memset(step, 0xCC, 65536 + 4096);
  // Committing again keeps the contents.
  EXPECT_EQ(VirtualAlloc(step, 100, MEM_COMMIT, PAGE_READWRITE), step);
  EXPECT_EQ(step[99], 0xCC);
  // An address inside a page commits the whole page and answers its start.
  EXPECT_EQ(VirtualAlloc(base + 5000, 10, MEM_COMMIT, PAGE_READWRITE), base + 4096);
  // Decommitted pages read as zeros when committed again.
  EXPECT_TRUE(VirtualFree(step, 65536, MEM_DECOMMIT));
  EXPECT_TRUE(IsBadReadPtr(step, 1));
  EXPECT_FALSE(IsBadReadPtr(step + 65536, 4096));
  EXPECT_EQ(VirtualAlloc(step, 65536, MEM_COMMIT, PAGE_READWRITE), step);
  EXPECT_EQ(step[0], 0);
  EXPECT_EQ(step[65535], 0);
  EXPECT_EQ(step[65536], 0xCC);
  EXPECT_TRUE(VirtualFree(base, 0, MEM_RELEASE));
}

TEST_F(VirtualTest, ReserveAndCommitInOneCall) {
  for (DWORD type : {DWORD(MEM_RESERVE | MEM_COMMIT), DWORD(MEM_COMMIT)}) {
    auto *p = static_cast<unsigned char *>(VirtualAlloc(nullptr, 10000, type, PAGE_READWRITE));
    ASSERT_NE(p, nullptr) << type;
    EXPECT_EQ(p[9999], 0);
    p[12287] = 1;  // the size was rounded up to whole pages
    EXPECT_TRUE(VirtualFree(p, 0, MEM_RELEASE));
  }
}

TEST_F(VirtualTest, DecommitOfWholeRegionWithNoSize) {
  auto *p = static_cast<unsigned char *>(VirtualAlloc(nullptr, 65536, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  ASSERT_NE(p, nullptr);
  p[0] = 1;
  EXPECT_TRUE(VirtualFree(p, 0, MEM_DECOMMIT));
  EXPECT_TRUE(IsBadReadPtr(p + 65535, 1));
  EXPECT_TRUE(VirtualFree(p, 0, MEM_RELEASE));
}

TEST_F(VirtualTest, ErrorsFollowTheDocumentedRules) {
  static unsigned char *base;
  base = static_cast<unsigned char *>(VirtualAlloc(nullptr, 1 << 20, MEM_RESERVE, PAGE_NOACCESS));
  ASSERT_NE(base, nullptr);
  struct Case {
    const char *what;
    bool (*call)();  // true when the call succeeded
    DWORD error;
  } cases[] = {
      {"no size", [] { return VirtualAlloc(nullptr, 0, MEM_RESERVE, PAGE_READWRITE) != nullptr; },
       ERROR_INVALID_PARAMETER},
      {"no type", [] { return VirtualAlloc(nullptr, 4096, 0, PAGE_READWRITE) != nullptr; }, ERROR_INVALID_PARAMETER},
      {"bad protection", [] { return VirtualAlloc(nullptr, 4096, MEM_COMMIT, 0x3) != nullptr; },
       ERROR_INVALID_PARAMETER},
      {"commit past the reservation",
       [] { return VirtualAlloc(base + (1 << 20) - 4096, 8192, MEM_COMMIT, PAGE_READWRITE) != nullptr; },
       ERROR_INVALID_ADDRESS},
      {"commit outside any reservation",
       [] { return VirtualAlloc(base + (1 << 20) + (1 << 24), 4096, MEM_COMMIT, PAGE_READWRITE) != nullptr; },
       ERROR_INVALID_ADDRESS},
      {"reserve over a reservation", [] { return VirtualAlloc(base, 4096, MEM_RESERVE, PAGE_READWRITE) != nullptr; },
       ERROR_INVALID_ADDRESS},
      {"release with a size", [] { return VirtualFree(base, 4096, MEM_RELEASE) != FALSE; }, ERROR_INVALID_PARAMETER},
      {"release inside", [] { return VirtualFree(base + 65536, 0, MEM_RELEASE) != FALSE; }, ERROR_INVALID_ADDRESS},
      {"both free types", [] { return VirtualFree(base, 0, MEM_RELEASE | MEM_DECOMMIT) != FALSE; },
       ERROR_INVALID_PARAMETER},
      {"decommit past the end", [] { return VirtualFree(base, 2 << 20, MEM_DECOMMIT) != FALSE; },
       ERROR_INVALID_ADDRESS},
      {"decommit outside", [] { return VirtualFree(base + (1 << 24), 4096, MEM_DECOMMIT) != FALSE; },
       ERROR_INVALID_ADDRESS},
  };
  for (auto &c : cases) {
    SetLastError(0);
    EXPECT_FALSE(c.call()) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
  EXPECT_TRUE(VirtualFree(base, 0, MEM_RELEASE));
  // Released: nothing of it is known any more.
  EXPECT_FALSE(VirtualFree(base, 0, MEM_RELEASE));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_ADDRESS));
  EXPECT_EQ(VirtualAlloc(base, 4096, MEM_COMMIT, PAGE_READWRITE), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_ADDRESS));
}

TEST_F(VirtualTest, CommitAndReserveFailOnDemand) {
  auto *base = static_cast<unsigned char *>(VirtualAlloc(nullptr, 1 << 20, MEM_RESERVE, PAGE_NOACCESS));
  ASSERT_NE(base, nullptr);
  ASSERT_NE(VirtualAlloc(base, 65536, MEM_COMMIT, PAGE_READWRITE), nullptr);
  plattest::FailCall("VirtualAlloc.commit");
  SetLastError(0);
  EXPECT_EQ(VirtualAlloc(base + 65536, 65536, MEM_COMMIT, PAGE_READWRITE), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_TRUE(IsBadReadPtr(base + 65536, 1));  // nothing was committed
  EXPECT_FALSE(IsBadReadPtr(base, 65536));     // what was committed before stays
  EXPECT_EQ(VirtualAlloc(base + 65536, 65536, MEM_COMMIT, PAGE_READWRITE), base + 65536);

  int live = plattest::LiveReservations();
  plattest::FailCall("VirtualAlloc.commit");
  EXPECT_EQ(VirtualAlloc(nullptr, 65536, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE), nullptr);
  EXPECT_EQ(plattest::LiveReservations(), live);  // a failed commit gives its reservation back
  plattest::FailCall("VirtualAlloc.reserve");
  EXPECT_EQ(VirtualAlloc(nullptr, 65536, MEM_RESERVE, PAGE_NOACCESS), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_TRUE(VirtualFree(base, 0, MEM_RELEASE));
}

TEST_F(VirtualTest, ProviderLimitsLiveReservations) {
  plattest::SetVirtualProvider(64);
  int before = plattest::LiveReservations();
  std::vector<void *> regions;
  for (;;) {
    void *p = VirtualAlloc(nullptr, 65536, MEM_RESERVE, PAGE_NOACCESS);
    if (!p) break;
    regions.push_back(p);
    ASSERT_LE(regions.size(), 64u);
  }
  EXPECT_EQ(int(regions.size()) + before, 64);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_TRUE(VirtualFree(regions.back(), 0, MEM_RELEASE));
  regions.back() = VirtualAlloc(nullptr, 65536, MEM_RESERVE, PAGE_NOACCESS);
  EXPECT_NE(regions.back(), nullptr);  // room again after a release
  for (void *p : regions) EXPECT_TRUE(VirtualFree(p, 0, MEM_RELEASE));
}

TEST_F(VirtualTest, ProviderPlacesReservationsAdjacentOrApart) {
  const SIZE_T size = 4 << 20;
  std::vector<char *> live;
  plattest::SetVirtualProvider(0, plattest::VirtualPlacement::Adjacent);
  auto *a = static_cast<char *>(VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS));
  auto *b = static_cast<char *>(VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b, a + size);
  // Adjacent reservations are still separate: a commit cannot run from one into the next.
  EXPECT_EQ(VirtualAlloc(a + size - 4096, 4096, MEM_COMMIT, PAGE_READWRITE), a + size - 4096);
  EXPECT_EQ(VirtualAlloc(a + size - 4096, 8192, MEM_COMMIT, PAGE_READWRITE), nullptr);
  EXPECT_TRUE(VirtualFree(b, 0, MEM_RELEASE));
  live.push_back(a);
  plattest::SetVirtualProvider(0, plattest::VirtualPlacement::Apart);
  for (int i = 0; i < 8; ++i) {
    auto *c = static_cast<char *>(VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS));
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, live.back() + size);
    live.push_back(c);
  }
  for (char *p : live) EXPECT_TRUE(VirtualFree(p, 0, MEM_RELEASE));
}
