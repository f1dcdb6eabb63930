// The add-on path with real modules: a loaded add-on's table is bound through its export, its
// blocks are laid out in the settings record, its defaults land in the default record and its
// callbacks are reached; a module without the export leaves the slot empty.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "addon.h"
#include "default_dm.h"
#include "machine_test.h"
#include "tables.h"

namespace {

class AddOnModule : public plattest::MachineTest {
 protected:
  HMODULE Load(const char *file) {
    return LoadLibraryW(plattest::MapToWindows(std::string(MODEL_ADDON_DIR) + "/" + file).c_str());
  }
};

TEST_F(AddOnModule, TableBlocksDefaultsAndCallbacks) {
  HMODULE module = Load("TESTADDON.DLL");
  ASSERT_NE(module, nullptr) << GetLastError();
  ADDONENTRY entry{};
  entry.dwTag = ADDONENTRY_TAG;
  entry.dwSize = sizeof(ADDONENTRY);
  entry.hModule = module;
  entry.pTable = LoadAddOnTable(module);
  ASSERT_NE(entry.pTable, nullptr);
  EXPECT_EQ(entry.pTable->iModuleId, ADDON_ID_WATERMARK);

  DWORD ps = 2852, ss = 3600, full = 4524;
  ASSERT_TRUE(LayoutAddOnBlocks(&entry, 1, &ps, &ss, &full));
  EXPECT_EQ(entry.dwDocumentOffset, 2852u);
  EXPECT_EQ(entry.dwPrinterStickyOffset, 3608u);
  EXPECT_EQ(entry.dwRunTimeOffset, 4536u);
  EXPECT_EQ(full, 4548u);

  std::vector<BYTE> record(full, 0);
  const DEFAULTDM_LAYOUT layout{&ModelData0, &DeviceNameTable[0], 0, ps, ss, full,
                                WINVER_WORD_W2K, &entry, 1};
  ASSERT_TRUE(CreateDefaultDM(record.data(), full, layout));
  const BYTE doc[8] = {0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8};
  const BYTE sticky[4] = {0x51, 0x52, 0x53, 0x54};
  EXPECT_EQ(std::memcmp(record.data() + 2852, doc, sizeof(doc)), 0);
  EXPECT_EQ(std::memcmp(record.data() + 3608, sticky, sizeof(sticky)), 0);
  const CDEVMODE &r = *reinterpret_cast<const CDEVMODE *>(record.data());
  EXPECT_EQ(r.dm.dmDriverExtra, 2640);
  EXPECT_EQ(r.iOffsetPS, 2860);
  EXPECT_EQ(CdmPrinterSticky(record.data(), ps)->iSetStatusLCT, 99);

  const ADDONENTRY *found = FindAddOnById(&entry, 1, ADDON_ID_WATERMARK);
  ASSERT_EQ(found, &entry);
  ASSERT_NE(found->pTable->pfnDocEvent, nullptr);
  EXPECT_EQ(found->pTable->pfnAddPage, nullptr);  // an empty callback is skipped by callers
  EXPECT_EQ(found->pTable->pfnDocEvent(nullptr, nullptr, nullptr, 7, 0, nullptr, 0, nullptr), 7);
  auto count = reinterpret_cast<int (*)()>(reinterpret_cast<void (*)()>(GetProcAddress(module, "DocEventCount")));
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count(), 1);
  EXPECT_TRUE(FreeLibrary(module));
}

TEST_F(AddOnModule, ModuleWithoutTheExportOrAbsentGivesNoTable) {
  HMODULE module = Load("NOTABLE.DLL");
  ASSERT_NE(module, nullptr) << GetLastError();
  EXPECT_EQ(LoadAddOnTable(module), nullptr);
  FreeLibrary(module);
  EXPECT_EQ(Load("VARKO5WU.DLL"), nullptr);  // the watermark add-on is not shipped

  ADDONENTRY entry{};  // slot of an absent module: no space, no defaults
  DWORD ps = 2852, ss = 3600, full = 4524;
  ASSERT_TRUE(LayoutAddOnBlocks(&entry, 1, &ps, &ss, &full));
  EXPECT_EQ(full, 4524u);
  std::vector<BYTE> record(full, 0);
  const DEFAULTDM_LAYOUT layout{&ModelData0, &DeviceNameTable[0], 0, ps, ss, full,
                                WINVER_WORD_W2K, &entry, 1};
  ASSERT_TRUE(CreateDefaultDM(record.data(), full, layout));
  EXPECT_EQ(reinterpret_cast<const CDEVMODE *>(record.data())->dm.dmDriverExtra, 2632);
}

}  // namespace
