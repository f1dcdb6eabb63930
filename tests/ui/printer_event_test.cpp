// Printer events and driver upgrade: what each writes into the printer data (the spooler
// shim's name, the default printer-sticky part), the add-on's INI section removed, events that
// write nothing, the identity switch of a cache refresh, and the upgrade's carried-over part.
#include <winddiui.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "environment.h"
#include "exports.h"
#include "printerdata.h"
#include "ui_fixture.h"

namespace {

using uitest::UiTest;

bool Written(const char16_t *name) {
  const auto v = uitest::WrittenValues();
  return std::find(v.begin(), v.end(), std::u16string(name)) != v.end();
}

std::u16string ShimValue(HANDLE printer, DWORD *type) {
  WCHAR buffer[64] = {};
  DWORD needed = 0;
  std::u16string name = u"SPLUserModePrinterDriver";
  if (GetPrinterDataW(printer, name.data(), type, reinterpret_cast<LPBYTE>(buffer), sizeof(buffer), &needed) !=
      ERROR_SUCCESS)
    return u"(none)";
  EXPECT_EQ(needed, sizeof(u"VARKO5S.DLL")) << "the terminator is stored";
  return buffer;
}

TEST_F(UiTest, InitialiseWritesShimNameAndDefaultStickyData) {
  std::u16string name = uitest::kPrinter;
  ASSERT_TRUE(DrvPrinterEvent(name.data(), PRINTER_EVENT_INITIALIZE, 0, 0));
  HANDLE h = uitest::Open(name);
  ASSERT_NE(h, nullptr);
  DWORD type = 0;
  EXPECT_EQ(ShimValue(h, &type), u"VARKO5S.DLL");
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  std::vector<BYTE> part(2000, 0);
  DWORD size = static_cast<DWORD>(part.size());
  ASSERT_TRUE(GetPrinterDataFromRegistry(h, &size, part.data()));
  ASSERT_EQ(size, CDM_PRINTER_STICKY_SIZE);
  const BYTE *def = reinterpret_cast<const BYTE *>(mcb_->pDefaultDM) + mcb_->iOffsetPS;
  EXPECT_EQ(std::memcmp(part.data(), def, size), 0);
  ClosePrinter(h);
}

TEST_F(UiTest, EventsThatWriteNothing) {
  std::u16string name = uitest::kPrinter;
  for (INT event : {PRINTER_EVENT_DELETE_CONNECTION, PRINTER_EVENT_DELETE, PRINTER_EVENT_CACHE_DELETE,
                    PRINTER_EVENT_ATTRIBUTES_CHANGED, PRINTER_EVENT_CACHE_REFRESH}) {
    const size_t before = plattest::SpoolerCalls("SetPrinterDataW").size();
    EXPECT_TRUE(DrvPrinterEvent(name.data(), event, 0, 0)) << event;
    EXPECT_EQ(plattest::SpoolerCalls("SetPrinterDataW").size(), before) << event;
  }
}

TEST_F(UiTest, ConnectionAddedWritesOnlyTheShimName) {
  std::u16string name = uitest::kPrinter;
  ASSERT_TRUE(DrvPrinterEvent(name.data(), PRINTER_EVENT_ADD_CONNECTION, 0, 0));
  EXPECT_TRUE(Written(u"SPLUserModePrinterDriver"));
  EXPECT_FALSE(Written(u"PrinterDataSize"));
}

TEST_F(UiTest, CacheRefreshSwitchesIdentityAndBack) {
  std::u16string name = uitest::kPrinter;
  ASSERT_TRUE(DrvPrinterEvent(name.data(), PRINTER_EVENT_CACHE_REFRESH, 0, 0));
  const auto reverts = plattest::SpoolerCalls("RevertToPrinterSelf");
  const auto back = plattest::SpoolerCalls("ImpersonatePrinterClient");
  ASSERT_EQ(reverts.size(), 1u);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].result, 0u);
}

TEST_F(UiTest, EventsForUnknownPrinters) {
  std::u16string unknown = u"No Such Printer";
  EXPECT_FALSE(DrvPrinterEvent(unknown.data(), PRINTER_EVENT_INITIALIZE, 0, 0));
  EXPECT_FALSE(DrvPrinterEvent(nullptr, PRINTER_EVENT_INITIALIZE, 0, 0));
  EXPECT_TRUE(uitest::WrittenValues().empty());
}

TEST_F(UiTest, AddOnSectionRemovedOnlyWhenItHasKeys) {
  const std::u16string device = DeviceNameTable[0].szName;
  const WCHAR *file = u"Varko5.INI";
  ASSERT_TRUE(WritePrivateProfileStringW(device.c_str(), u"Mark", u"1", file));
  ASSERT_TRUE(WritePrivateProfileStringW(u"Other", u"Keep", u"1", file));
  std::u16string name = uitest::kPrinter;
  // a connection being removed leaves the section alone
  ASSERT_TRUE(DrvPrinterEvent(name.data(), PRINTER_EVENT_DELETE_CONNECTION, 0, 0));
  WCHAR value[8] = {};
  EXPECT_EQ(GetPrivateProfileStringW(device.c_str(), u"Mark", u"", value, 8, file), 1u);
  ASSERT_TRUE(DrvPrinterEvent(name.data(), PRINTER_EVENT_INITIALIZE, 0, 0));
  EXPECT_EQ(GetPrivateProfileStringW(device.c_str(), u"Mark", u"", value, 8, file), 0u);
  EXPECT_EQ(GetPrivateProfileStringW(u"Other", u"Keep", u"", value, 8, file), 1u);
}

// ---- upgrade ----

struct UpgradeCase {
  const char *what;
  DWORD storedSize;  // 0: nothing stored
};

class Upgrade : public UiTest, public ::testing::WithParamInterface<UpgradeCase> {};

TEST_P(Upgrade, StoredPartCarriedOver) {
  const UpgradeCase &c = GetParam();
  HANDLE h = uitest::Open(uitest::kPrinter);
  ASSERT_NE(h, nullptr);
  const BYTE *def = reinterpret_cast<const BYTE *>(mcb_->pDefaultDM) + mcb_->iOffsetPS;
  std::vector<BYTE> stored(def, def + CDM_PRINTER_STICKY_SIZE);
  stored.resize(std::max<DWORD>(c.storedSize, 1), 0);
  CDEVMODE_PS *ps = reinterpret_cast<CDEVMODE_PS *>(stored.data());
  if (c.storedSize >= sizeof(LONG)) ps->iDuplexUnit = !reinterpret_cast<const CDEVMODE_PS *>(def)->iDuplexUnit;
  if (c.storedSize) {
    ASSERT_TRUE(SavePrinterDataToRegistry(h, stored.data(), c.storedSize));
  }

  std::u16string name = uitest::kPrinter, old = u"C:\\old";
  DRIVER_UPGRADE_INFO_1 info{name.data(), old.data()};
  ASSERT_TRUE(DrvUpgradePrinter(1, reinterpret_cast<LPBYTE>(&info))) << c.what;

  std::vector<BYTE> after(4000, 0);
  DWORD size = static_cast<DWORD>(after.size());
  ASSERT_TRUE(GetPrinterDataFromRegistry(h, &size, after.data())) << c.what;
  EXPECT_EQ(size, CDM_PRINTER_STICKY_SIZE) << c.what << ": stored again in the current size";
  const LONG duplexUnit = reinterpret_cast<CDEVMODE_PS *>(after.data())->iDuplexUnit;
  const LONG defaultUnit = reinterpret_cast<const CDEVMODE_PS *>(def)->iDuplexUnit;
  EXPECT_EQ(duplexUnit, c.storedSize >= sizeof(LONG) ? !defaultUnit : defaultUnit) << c.what;
  // bytes the stored part did not reach keep the defaults
  if (c.storedSize && c.storedSize < CDM_PRINTER_STICKY_SIZE) {
    EXPECT_EQ(std::memcmp(after.data() + c.storedSize, def + c.storedSize, CDM_PRINTER_STICKY_SIZE - c.storedSize), 0)
        << c.what;
  }
  ClosePrinter(h);
}

INSTANTIATE_TEST_SUITE_P(Table, Upgrade,
                         ::testing::Values(UpgradeCase{"nothing stored", 0}, UpgradeCase{"same size", 748},
                                           UpgradeCase{"shorter", 500}, UpgradeCase{"longer", 1500}));

TEST_F(UiTest, UpgradeArguments) {
  std::u16string name = uitest::kPrinter, old = u"C:\\old";
  DRIVER_UPGRADE_INFO_1 info{name.data(), old.data()};
  EXPECT_FALSE(DrvUpgradePrinter(2, reinterpret_cast<LPBYTE>(&info)));
  EXPECT_TRUE(DrvUpgradePrinter(1, nullptr));
  std::u16string unknown = u"No Such Printer";
  DRIVER_UPGRADE_INFO_1 other{unknown.data(), old.data()};
  EXPECT_TRUE(DrvUpgradePrinter(1, reinterpret_cast<LPBYTE>(&other)));
  EXPECT_TRUE(uitest::WrittenValues().empty());
}

}  // namespace

namespace {

std::string ReadLog(const std::string &path) {
  std::string text;
  if (FILE *f = std::fopen(path.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, f)) text += buffer;
    std::fclose(f);
  }
  return text;
}

TEST_F(UiTest, ExtraFilesOfTheModuleTableAreLoadedAndRegistered) {
  // the module table of a model that names extra files: entry 19 loaded once, entry 21 the
  // base name of a library registered (and of a program, absent here), entry 22 a library
  // registered; a name with a folder is never loaded
  MODULES modules[NUM_MODULE_ENTRIES];
  std::memcpy(modules, ModelDataTable<MODULES>(mcb_->pModelData, MDT_MODULES), sizeof modules);
  modules[19].pszFileName = u"EXTRA19.DLL";
  modules[21].pszFileName = u"EXTRA";
  modules[22].pszFileName = u"EXTRA22.DLL";
  MODELDATA model = *mcb_->pModelData;
  model.pModules = modules;
  const MODELDATA *original = mcb_->pModelData;
  mcb_->pModelData = &model;

  WCHAR folder[261] = {};
  std::u16string name = uitest::kPrinter;
  ASSERT_TRUE(DrvGetPrinterDriverDir(name.c_str(), folder));
  for (const char *m : {"EXTRA19.DLL", "EXTRAP.DLL", "EXTRA22.DLL"}) {
    std::u16string target = folder;
    for (const char *c = m; *c; ++c) target += static_cast<char16_t>(*c);
    ASSERT_TRUE(CopyFileW(plattest::MapToWindows(std::string(EXTRA_MODULE_DIR) + "/" + m).c_str(), target.c_str(),
                          FALSE));
  }
  const std::string log = root() + "/extra.log";
  setenv("EXTRA_MODULE_LOG", log.c_str(), 1);
  EXPECT_TRUE(DrvPrinterEvent(name.data(), PRINTER_EVENT_INITIALIZE, 0, 0));
  EXPECT_EQ(ReadLog(log),
            "EXTRA19 attach\nEXTRA19 detach\n"
            "EXTRAP attach\nEXTRAP register\nEXTRAP detach\n"
            "EXTRA22 attach\nEXTRA22 register\nEXTRA22 detach\n");

  modules[19].pszFileName = u"..\\EXTRA19.DLL";
  modules[21].pszFileName = nullptr;
  modules[22].pszFileName = u"C:\\EXTRA22.DLL";
  // the named files are there: only the rule keeps them from loading
  ASSERT_TRUE(CopyFileW(plattest::MapToWindows(std::string(EXTRA_MODULE_DIR) + "/EXTRA22.DLL").c_str(),
                        u"C:\\EXTRA22.DLL", FALSE));
  std::remove(log.c_str());
  EXPECT_TRUE(DrvPrinterEvent(name.data(), PRINTER_EVENT_INITIALIZE, 0, 0));
  EXPECT_EQ(ReadLog(log), "");
  unsetenv("EXTRA_MODULE_LOG");
  mcb_->pModelData = original;
}

}  // namespace
