// The add-on module interface: slots of the module table, layout of the add-on blocks in the
// settings record, default copying and look-up by module id; binding a table needs a module.
#include <gtest/gtest.h>

#include <cstring>

#include "addon.h"
#include "tables.h"

namespace {

TEST(AddOnTable, FieldOrderOfTheInterface) {
  // The fields the driver reads keep their order: id, three sizes, three defaults, then the
  // callbacks, with the unread words between them.
  EXPECT_EQ(offsetof(ADDONTABLE, iModuleId), 12u);
  EXPECT_EQ(offsetof(ADDONTABLE, cbDocument), 16u);
  EXPECT_EQ(offsetof(ADDONTABLE, cbRunTime), 24u);
  EXPECT_LT(offsetof(ADDONTABLE, pRunTimeDefaults), offsetof(ADDONTABLE, pfnAddPage));
  EXPECT_LT(offsetof(ADDONTABLE, pfnAddPage), offsetof(ADDONTABLE, pfnApply));
  EXPECT_LT(offsetof(ADDONTABLE, pfnApply), offsetof(ADDONTABLE, pfnScript));
  EXPECT_LT(offsetof(ADDONTABLE, pfnScript), offsetof(ADDONTABLE, pfnDocEvent));
  if (sizeof(void *) == 4) {
    EXPECT_EQ(offsetof(ADDONTABLE, pfnAddPage), 56u);
    EXPECT_EQ(offsetof(ADDONTABLE, pfnDocEvent), 76u);
  }
}

TEST(AddOnSlots, ModuleEntryPerSide) {
  EXPECT_EQ(AddOnModuleEntry(&ModelData0, 0, AddOnSide::GraphicsDriver), 30);
  EXPECT_EQ(AddOnModuleEntry(&ModelData0, 0, AddOnSide::PrinterInterface), 31);
  EXPECT_EQ(AddOnModuleEntry(&ModelData0, 1, AddOnSide::PrinterInterface), -1);
  EXPECT_EQ(AddOnModuleEntry(&ModelData0, -1, AddOnSide::PrinterInterface), -1);
  EXPECT_EQ(AddOnModuleEntry(nullptr, 0, AddOnSide::PrinterInterface), -1);
}

TEST(AddOnSlots, MissingModuleGivesNoTable) { EXPECT_EQ(LoadAddOnTable(nullptr), nullptr); }

ADDONTABLE MakeTable(LONG id, DWORD doc, DWORD sticky, DWORD run) {
  ADDONTABLE t{};
  t.iModuleId = id;
  t.cbDocument = doc;
  t.cbPrinterSticky = sticky;
  t.cbRunTime = run;
  return t;
}

TEST(AddOnLayout, BlocksGoToTheEndsOfTheirPartsInSlotOrder) {
  ADDONTABLE a = MakeTable(6969, 16, 8, 4), b = MakeTable(7000, 4, 12, 20);
  ADDONENTRY entries[3] = {};
  entries[0].pTable = &a;
  entries[1].pTable = nullptr;  // an absent add-on takes no space
  entries[2].pTable = &b;
  DWORD ps = 2852, ss = 3600, full = 4524;
  ASSERT_TRUE(LayoutAddOnBlocks(entries, 3, &ps, &ss, &full));
  EXPECT_EQ(entries[0].dwDocumentOffset, 2852u);
  EXPECT_EQ(entries[2].dwDocumentOffset, 2868u);
  EXPECT_EQ(ps, 2872u);
  EXPECT_EQ(entries[0].dwPrinterStickyOffset, 3620u);  // 3600 moved by both document blocks
  EXPECT_EQ(entries[2].dwPrinterStickyOffset, 3628u);
  EXPECT_EQ(ss, 3640u);
  EXPECT_EQ(entries[0].dwRunTimeOffset, 4564u);  // 4524 moved by 20 document and 20 sticky bytes
  EXPECT_EQ(entries[2].dwRunTimeOffset, 4568u);
  EXPECT_EQ(full, 4588u);
  EXPECT_EQ(entries[1].dwDocumentOffset, 0u);

  EXPECT_EQ(FindAddOnById(entries, 3, 7000), &entries[2]);
  EXPECT_EQ(FindAddOnById(entries, 3, ADDON_ID_WATERMARK), &entries[0]);
  EXPECT_EQ(FindAddOnById(entries, 3, 1), nullptr);
  EXPECT_EQ(FindAddOnById(nullptr, 3, 6969), nullptr);
}

TEST(AddOnLayout, NoAddOnKeepsTheModelSizes) {
  ADDONENTRY entry{};
  DWORD ps = 2852, ss = 3600, full = 4524;
  ASSERT_TRUE(LayoutAddOnBlocks(&entry, 1, &ps, &ss, &full));
  EXPECT_EQ(ps, 2852u);
  EXPECT_EQ(ss, 3600u);
  EXPECT_EQ(full, 4524u);
  ASSERT_TRUE(LayoutAddOnBlocks(nullptr, 0, &ps, &ss, &full));
  EXPECT_EQ(full, 4524u);
}

TEST(AddOnLayout, RefusesBlocksBeyondWhatReferencesReach) {
  ADDONTABLE huge = MakeTable(6969, 0x10000, 0, 0), sticky = MakeTable(6969, 0, 0xFFFFFFF0u, 0);
  for (ADDONTABLE *t : {&huge, &sticky}) {
    ADDONENTRY entry{};
    entry.pTable = t;
    DWORD ps = 2852, ss = 3600, full = 4524;
    EXPECT_FALSE(LayoutAddOnBlocks(&entry, 1, &ps, &ss, &full));
    EXPECT_EQ(ps, 2852u);
    EXPECT_EQ(ss, 3600u);
    EXPECT_EQ(full, 4524u);
    EXPECT_EQ(entry.dwDocumentOffset, 0u);
  }
}

TEST(AddOnDefaults, CopiesOnlyBlocksWithSizeAndDefaultsThatFit) {
  static const BYTE doc[4] = {1, 2, 3, 4}, run[4] = {5, 6, 7, 8};
  ADDONTABLE t = MakeTable(6969, 4, 4, 4);
  t.pDocumentDefaults = doc;
  t.pRunTimeDefaults = run;  // printer-sticky block has no defaults
  ADDONENTRY e{};
  e.pTable = &t;
  e.dwDocumentOffset = 10;
  e.dwPrinterStickyOffset = 20;
  e.dwRunTimeOffset = 30;
  BYTE record[40] = {};
  CopyAddOnDefaults(&e, 1, record, sizeof(record));
  EXPECT_EQ(std::memcmp(record + 10, doc, 4), 0);
  EXPECT_EQ(std::memcmp(record + 30, run, 4), 0);
  for (int k = 20; k < 24; ++k) EXPECT_EQ(record[k], 0);
  BYTE small[32] = {};
  CopyAddOnDefaults(&e, 1, small, sizeof(small));  // run-time block would end at 34
  EXPECT_EQ(std::memcmp(small + 10, doc, 4), 0);
  for (int k = 28; k < 32; ++k) EXPECT_EQ(small[k], 0);
}

}  // namespace
