// The engine's resource list and its map: colliding keys, handles equal in their low 32 bits,
// iteration, the resource list's add and remove with counting fakes, and Terminate by kind.
#include <gtest/gtest.h>
#include <machine_test.h>
#include <pointer_map.h>
#include <resource_list.h>

#include <map>
#include <set>

namespace {

std::map<void *, int> g_freed;  // what the fakes released, and how often
void CountHeap(void *p) { ++g_freed[p]; }
void CountGlobal(HGLOBAL h) { g_freed[h] += 100; }
void CountLibrary(HMODULE m) { g_freed[m] += 10000; }

class ResourceListTest : public plattest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    saved_ = ManagedObjectReleasers();
    ManagedObjectReleasers() = {CountHeap, CountGlobal, CountLibrary};
    g_freed.clear();
    InitResourceTracker();
  }
  void TearDown() override {
    GetResourceMap().RemoveAll();
    ManagedObjectReleasers() = saved_;
    MachineTest::TearDown();
  }
  ManagedObjectRelease saved_{};
};

HANDLE H(uintptr_t v) { return reinterpret_cast<HANDLE>(v); }

}  // namespace

TEST_F(ResourceListTest, MapKeepsCollidingAndLow32EqualKeysApart) {
  PointerToPointerMap map(3);  // small blocks: several association blocks are chained
  // 0x10001 and 0x1_0001_0000 ... fold to one bucket; the 64-bit pair differs only above bit 31.
  const UINT_PTR keys[] = {0x10001, 0x20002, 0x30003, 17, 34, 51, 0x12345678,
                           static_cast<UINT_PTR>(0x12345678) | (sizeof(UINT_PTR) > 4 ? (UINT_PTR(1) << 40) : 0)};
  EXPECT_EQ(PointerToPointerMap::HashKey(keys[6], 17), PointerToPointerMap::HashKey(keys[7], 17));
  EXPECT_EQ(PointerToPointerMap::HashKey(17, 17), PointerToPointerMap::HashKey(34, 17));
  for (size_t i = 0; i < std::size(keys); ++i) {
    ManagedObject *v = map.Find(keys[i], true);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->kind, 0) << "made zeroed";
    v->kind = static_cast<LONG>(i + 1);
  }
  const size_t distinct = sizeof(UINT_PTR) > 4 ? std::size(keys) : std::size(keys) - 1;
  EXPECT_EQ(map.GetCount(), static_cast<int>(distinct));
  for (size_t i = 0; i + 1 < distinct; ++i) {
    ManagedObject v;
    ASSERT_TRUE(map.Lookup(keys[i], v));
    EXPECT_EQ(v.kind, static_cast<LONG>(i + 1));
  }
  ManagedObject v;
  ASSERT_TRUE(map.Lookup(keys[7], v));
  EXPECT_EQ(v.kind, 8);
  EXPECT_FALSE(map.Lookup(68, v));
  EXPECT_TRUE(map.RemoveKey(34));
  EXPECT_FALSE(map.RemoveKey(34));
  EXPECT_TRUE(map.Lookup(17, v) && map.Lookup(51, v)) << "its chain neighbours stay";

  std::set<UINT_PTR> seen;
  MAPPOSITION pos = map.GetStartPosition();
  while (pos) {
    UINT_PTR key;
    map.GetNextAssociation(pos, key, v);
    EXPECT_TRUE(seen.insert(key).second);
  }
  EXPECT_EQ(seen.size(), distinct - 1);
  map.RemoveAll();
  EXPECT_EQ(map.GetCount(), 0);
  EXPECT_EQ(map.GetStartPosition(), nullptr);
}

TEST_F(ResourceListTest, AddRemoveAndTerminate) {
  EXPECT_TRUE(AddResourceToList(RL_GLOBAL_MEMORY, H(0x40)));
  EXPECT_FALSE(AddResourceToList(RL_GLOBAL_MEMORY, H(0x40))) << "a second add answers 0";
  EXPECT_FALSE(AddResourceToList(RL_LIBRARY, H(0x40)));
  EXPECT_TRUE(AddResourceToList(RL_LIBRARY, H(0x50)));
  EXPECT_TRUE(AddResourceToList(RL_GLOBAL_MEMORY, H(0x60)));
  EXPECT_TRUE(AddResourceToList(RL_LIBRARY, H(0x70)));
  EXPECT_EQ(ResourceCount(), 4);

  EXPECT_TRUE(RemoveResourceFromList(RL_GLOBAL_MEMORY, H(0x40), TRUE));
  EXPECT_FALSE(RemoveResourceFromList(RL_GLOBAL_MEMORY, H(0x40), TRUE)) << "no longer recorded";
  EXPECT_EQ(g_freed[H(0x40)], 100) << "freed exactly once, as global memory";
  EXPECT_TRUE(RemoveResourceFromList(RL_LIBRARY, H(0x50), FALSE));
  EXPECT_EQ(g_freed.count(H(0x50)), 0u) << "removal without release frees nothing";

  Terminate();
  EXPECT_EQ(g_freed[H(0x60)], 100);
  EXPECT_EQ(g_freed[H(0x70)], 10000);
  EXPECT_EQ(ResourceCount(), 0);
  Terminate();
  EXPECT_EQ(g_freed[H(0x60)], 100) << "a second Terminate releases nothing again";
}

TEST_F(ResourceListTest, TerminateReleasesRealObjects) {
  ManagedObjectReleasers() = saved_;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 64);
  ASSERT_NE(block, nullptr);
  ASSERT_NE(GlobalLock(block), nullptr);
  EXPECT_TRUE(AddResourceToList(RL_GLOBAL_MEMORY, block));
  Terminate();
  EXPECT_EQ(GlobalSize(block), 0u) << "unlocked and freed";
}
