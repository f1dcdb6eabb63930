// The model control block: identification by DEVMODE, printer handle and printer name, the
// header and default record it carries, the cache under concurrent first use, and
// LibLoadImage's folder and length rules.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "machine_test.h"
#include "mcb.h"
#include "printer_setup.h"
#include "tables.h"

namespace {

class Mcb : public plattest::MachineTest {
 protected:
  void SetUp() override {
    plattest::MachineTest::SetUp();
    ModelFreeControlBlocks();
  }
  void TearDown() override {
    ModelFreeControlBlocks();
    plattest::MachineTest::TearDown();
  }
};

std::vector<BYTE> DevmodeOf(int index, WORD driverExtra, const char16_t *name) {
  std::vector<BYTE> b(sizeof(CDEVMODE), 0);
  CDEVMODE *r = reinterpret_cast<CDEVMODE *>(b.data());
  r->dm.dmSize = 220;
  r->dm.dmDriverExtra = driverExtra;
  r->iPrinterIndex = index;
  if (name) std::memcpy(r->szDeviceName, name, std::char_traits<char16_t>::length(name) * 2);
  return b;
}

TEST_F(Mcb, IdentificationByDevmode) {
  const char16_t *k820 = u"ZORVA VT-K820 PCL5e";
  const char16_t *m3500 = u"ZORVA VT-M3500 PCL5e";
  const struct {
    const char *what;
    int index;
    WORD extra;
    const char16_t *name;
    int want;
  } cases[] = {
      {"555 bytes", 0, 335, k820, -1},
      {"556 bytes", 0, 336, k820, 0},
      {"full record", 2, 2632, m3500, 2},
      {"index 19", 19, 336, k820, -1},
      {"index -1", -1, 336, k820, -1},
      {"name of another entry", 0, 336, m3500, -1},
      {"one character differs", 0, 336, u"ZORVA VT-K820 PCL5f", -1},
      {"case differs", 0, 336, u"zorva VT-K820 PCL5e", -1},
      {"no name", 0, 336, nullptr, -1},
  };
  for (const auto &c : cases) {
    std::vector<BYTE> b = DevmodeOf(c.index, c.extra, c.name);
    const DEVMODEW *dm = reinterpret_cast<const DEVMODEW *>(b.data());
    EXPECT_EQ(ModelPrinterIndexOfDevmode(dm), c.want) << c.what;
    MCB *mcb = GetModelDataControlBlock(nullptr, dm, nullptr);
    EXPECT_EQ(mcb != nullptr, c.want >= 0) << c.what;
    if (mcb) {
      EXPECT_EQ(mcb->iPrinterIndex, c.want);
    }
  }
  // A name field without a terminator inside its 32 units never matches (and is not read past).
  std::vector<BYTE> b = DevmodeOf(0, 336, nullptr);
  CDEVMODE *r = reinterpret_cast<CDEVMODE *>(b.data());
  for (auto &c : r->szDeviceName) c = u'Z';
  EXPECT_EQ(ModelPrinterIndexOfDevmode(&r->dm), -1);
  // Only a DEVMODE with this driver's public size has the header at those offsets.
  b = DevmodeOf(0, 400, k820);
  reinterpret_cast<CDEVMODE *>(b.data())->dm.dmSize = 156;
  EXPECT_EQ(ModelPrinterIndexOfDevmode(reinterpret_cast<DEVMODEW *>(b.data())), -1);
  EXPECT_EQ(GetModelDataControlBlock(nullptr, nullptr, nullptr), nullptr);
}

TEST_F(Mcb, IdentificationByHandleAndName) {
  ASSERT_TRUE(modeltest::InstallPrinter(u"Office", u"ZORVA VT-M3500 PCL5e"));
  ASSERT_TRUE(modeltest::InstallPrinter(u"Other", u"Some Other Driver"));
  HANDLE office = modeltest::OpenForAdmin(u"Office");
  HANDLE other = modeltest::OpenForAdmin(u"Other");
  ASSERT_TRUE(office && other);
  EXPECT_EQ(ModelPrinterIndexOf(nullptr, nullptr, office), 2);
  EXPECT_EQ(ModelPrinterIndexOf(nullptr, nullptr, other), -1);
  MCB *byHandle = GetModelDataControlBlock(nullptr, nullptr, office);
  ASSERT_NE(byHandle, nullptr);
  EXPECT_EQ(byHandle->iPrinterIndex, 2);
  EXPECT_EQ(GetModelDataControlBlock(nullptr, nullptr, other), nullptr);

  const size_t open = plattest::OpenPrinterHandles();
  EXPECT_EQ(GetModelDataControlBlock(u"Office", nullptr, nullptr), byHandle);
  EXPECT_EQ(GetModelDataControlBlock(u"Other", nullptr, nullptr), nullptr);
  EXPECT_EQ(GetModelDataControlBlock(u"No Such Printer", nullptr, nullptr), nullptr);
  EXPECT_EQ(plattest::OpenPrinterHandles(), open);  // every look-up by name closes its handle

  // The handle decides before the name and the DEVMODE.
  std::vector<BYTE> b = DevmodeOf(0, 336, u"ZORVA VT-K820 PCL5e");
  EXPECT_EQ(GetModelDataControlBlock(u"Other", reinterpret_cast<DEVMODEW *>(b.data()), office), byHandle);
  EXPECT_EQ(GetModelDataControlBlock(u"Other", reinterpret_cast<DEVMODEW *>(b.data()), nullptr), nullptr);
  ClosePrinter(office);
  ClosePrinter(other);
}

TEST_F(Mcb, HeaderAndDefaultRecord) {
  MCB *mcb = CreateModelControlBlock(0);
  ASSERT_NE(mcb, nullptr);
  EXPECT_EQ(mcb->dwTag, 105u);
  EXPECT_EQ(mcb->dwHeaderSize, sizeof(MCB));
  EXPECT_EQ(mcb->iPrinterIndex, 0);
  EXPECT_EQ(mcb->iPrinterClass, ModelDataValue(ModelRootOfDevice(0), MDT_PRINTER_CLASS));
  EXPECT_EQ(mcb->iOffsetPS, 2852u);
  EXPECT_EQ(mcb->iOffsetSS, 3600u);
  EXPECT_EQ(mcb->iFullSize, 4524u);
  EXPECT_EQ(mcb->pModelData, ModelRootOfDevice(0));
  EXPECT_EQ(mcb->pDevice, &DeviceNameTable[0]);
  EXPECT_EQ(std::u16string(mcb->pszDriverFile), u"VARKO5K.DLL");
  EXPECT_EQ(mcb->iWinVersion, 0x500);
  ASSERT_EQ(mcb->iNumAddOns, 1);
  const ADDONENTRY &e = McbAddOns(mcb)[0];
  EXPECT_EQ(e.dwTag, 104u);
  EXPECT_EQ(e.dwSize, sizeof(ADDONENTRY));
  EXPECT_EQ(e.hModule, nullptr);  // the watermark add-on is not shipped
  EXPECT_EQ(e.pTable, nullptr);
  EXPECT_EQ(e.pDependency, DepWatermark);
  EXPECT_EQ(e.iDescriptionId, 10100);
  EXPECT_EQ(reinterpret_cast<const BYTE *>(mcb->pDefaultDM), reinterpret_cast<const BYTE *>(&e + 1));
  // No dialog engine next to this program: the block is built without a user-interface table.
  EXPECT_EQ(mcb->hDialogs, nullptr);
  EXPECT_EQ(mcb->apfnUIConfig, nullptr);
  EXPECT_EQ(mcb->pfnGetModelDataTable, GetModelDataTable);
  EXPECT_EQ(mcb->pfnGetOffsetUICB, ModelGetOffsetUICB);
  EXPECT_NE(mcb->pfnGenericCallBack, nullptr);
  EXPECT_NE(mcb->pfnSavePrinterData, nullptr);
  EXPECT_EQ(mcb->pfnQuery, nullptr);
  EXPECT_EQ(mcb->pfnEvaluator, nullptr);
  const CDEVMODE &d = *mcb->pDefaultDM;
  EXPECT_EQ(d.dm.dmSize, 220);
  EXPECT_EQ(d.dm.dmDriverExtra, 2632);
  EXPECT_EQ(d.iOffsetPS, 2852);
  EXPECT_EQ(d.iOffsetSS, 3600);
  EXPECT_EQ(std::u16string(d.szDeviceName), u"ZORVA VT-K820 PCL5e");
  EXPECT_EQ(CdmRunTime(mcb->pDefaultDM, mcb->iOffsetSS)->iWinVersion, 0x500);
  // The default record identifies its own printer.
  EXPECT_EQ(ModelPrinterIndexOfDevmode(&d.dm), 0);
  GlobalFree(static_cast<HGLOBAL>(static_cast<void *>(mcb)));
}

TEST_F(Mcb, VersionWordFollowsTheSystem) {
  plattest::SetVersion(4, 0);
  MCB *mcb = CreateModelControlBlock(5);
  ASSERT_NE(mcb, nullptr);
  EXPECT_EQ(mcb->iWinVersion, 0x400);
  EXPECT_EQ(CdmRunTime(mcb->pDefaultDM, mcb->iOffsetSS)->iWinVersion, 0x400);
  GlobalFree(static_cast<HGLOBAL>(static_cast<void *>(mcb)));
}

TEST_F(Mcb, AllocationFailureBuildsNothing) {
  const LONG built = ModelControlBlocksBuilt();
  plattest::FailCall("GlobalAlloc", 1);  // the final block
  std::vector<BYTE> b = DevmodeOf(3, 336, DeviceNameTable[3].szName);
  EXPECT_EQ(GetModelDataControlBlock(nullptr, reinterpret_cast<DEVMODEW *>(b.data()), nullptr), nullptr);
  plattest::ClearFailures();
  EXPECT_EQ(ModelControlBlocksBuilt(), built);
  // Nothing half-built was cached: the next look-up builds it.
  EXPECT_NE(GetModelDataControlBlock(nullptr, reinterpret_cast<DEVMODEW *>(b.data()), nullptr), nullptr);
  EXPECT_EQ(ModelControlBlocksBuilt(), built + 1);
}

TEST_F(Mcb, CacheFromManyThreads) {
  const LONG built = ModelControlBlocksBuilt();
  std::vector<BYTE> b = DevmodeOf(7, 336, DeviceNameTable[7].szName);
  const DEVMODEW *dm = reinterpret_cast<const DEVMODEW *>(b.data());
  MCB *seen[8] = {};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) threads.emplace_back([&, i] { seen[i] = GetModelDataControlBlock(nullptr, dm, nullptr); });
  for (auto &t : threads) t.join();
  ASSERT_NE(seen[0], nullptr);
  for (MCB *m : seen) EXPECT_EQ(m, seen[0]);
  EXPECT_EQ(ModelControlBlocksBuilt(), built + 1);
  // Another device gets its own block.
  std::vector<BYTE> c = DevmodeOf(8, 336, DeviceNameTable[8].szName);
  MCB *other = GetModelDataControlBlock(nullptr, reinterpret_cast<DEVMODEW *>(c.data()), nullptr);
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other, seen[0]);
}

TEST_F(Mcb, LibLoadImageRules) {
  WCHAR own[MAX_PATH];
  const DWORD n = GetModuleFileNameW(ModelDriverModule(), own, MAX_PATH);
  ASSERT_GT(n, 0u);
  SetLastError(0);
  EXPECT_EQ(LibLoadImage(nullptr), nullptr);
  EXPECT_EQ(LibLoadImage(u""), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // Length of the module path plus the name: 258 is tried, 259 refused.
  ASSERT_LT(n, 250u);
  const std::u16string ok(258 - n, u'A'), tooLong(259 - n, u'A');
  EXPECT_EQ(LibLoadImage(tooLong.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
  EXPECT_EQ(LibLoadImage(ok.c_str()), nullptr);
  EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
  // A name that reaches into another folder is refused.
  EXPECT_EQ(LibLoadImage(u"..\\VARKO5C.DLL"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
}

}  // namespace
