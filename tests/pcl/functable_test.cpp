// The module's function table: which of the 62 slots are filled, the plain value in the last
// slot, and that GetFuncTable hands out that table.
#include <gtest/gtest.h>

#include <set>

#include "functable.h"
#include "lifecycle.h"
#include "module_frame.h"

TEST(FuncTable, FilledSlotsAreExactlyTheModulesHooks) {
  const MODULE_FUNCTION_TABLE *t = GetFuncTable(nullptr);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t, pdlModuleTable());
  std::set<int> filled;
  for (int i = 0; i <= 18; ++i) filled.insert(i);
  for (int i = 20; i <= 30; ++i) filled.insert(i);
  filled.insert({49, 52, 59});
  for (int slot = 0; slot < SLOT_VALUE; ++slot)
    EXPECT_EQ(t->apfn[slot] != nullptr, filled.count(slot) == 1) << "slot " << slot;
  EXPECT_EQ(t->lValue, 0);
  EXPECT_EQ(sizeof(MODULE_FUNCTION_TABLE), 62 * sizeof(void *));
}

TEST(FuncTable, TypedSlotsReachTheirFunctions) {
  const MODULE_FUNCTION_TABLE *t = GetFuncTable(nullptr);
  EXPECT_EQ(ModuleSlot<PFN_PDLENABLEPDEV>(t, SLOT_ENABLEPDEV), &pdlEnablePDEV);
  EXPECT_EQ(ModuleSlot<PFN_PDLISORDINARYJOB>(t, SLOT_ISORDINARYJOB), &pdlIsOrdinaryJob);
  EXPECT_EQ(ModuleSlot<PFN_DrvResetPDEV>(t, SLOT_RESETPDEV), &pdlResetPDEV);
  EXPECT_EQ(ModuleSlot<PFN_DrvTextOut>(t, SLOT_DRAWESCAPE), nullptr);
  EXPECT_EQ(ModuleSlot<PFN_DrvTextOut>(t, SLOT_VALUE), nullptr);  // not a function slot
  EXPECT_EQ(ModuleSlot<PFN_DrvTextOut>(nullptr, SLOT_TEXTOUT), nullptr);
  EXPECT_EQ(GetFuncTable(nullptr), t);  // a later call keeps the one table
}
