// The printer's stored environment (printer-sticky data of the right size only, the spooler's
// stored DEVMODE only when it is this driver's, the printer handle), stored-DEVMODE
// validation, the driver directory, the print-ability query and the DEVMODE-only
// document-properties requests.
#include <winddiui.h>

#include "exports.h"
#include "printerdata.h"
#include "ui_fixture.h"

namespace {

using uitest::UiTest;

TEST_F(UiTest, EnvironmentTakesStickyDataOfTheRightSizeOnly) {
  HANDLE h = uitest::Open(uitest::kPrinter);
  ASSERT_NE(h, nullptr);
  const CDEVMODE_PS *def = CdmPrinterSticky(mcb_->pDefaultDM, mcb_->iOffsetPS);
  std::vector<BYTE> part(reinterpret_cast<const BYTE *>(def), reinterpret_cast<const BYTE *>(def) + 748);
  reinterpret_cast<CDEVMODE_PS *>(part.data())->iDrawerUnit = 2;
  for (DWORD size : {747u, 749u, 748u}) {
    std::vector<BYTE> stored = part;
    stored.resize(size, 0);
    ASSERT_TRUE(SavePrinterDataToRegistry(h, stored.data(), size));
    std::vector<BYTE> rec(mcb_->iFullSize, 0);
    ASSERT_TRUE(GetPrinterEnvironment(mcb_, h, Rec(rec)));
    EXPECT_EQ(CdmPrinterSticky(rec.data(), mcb_->iOffsetPS)->iDrawerUnit, size == 748 ? 2 : def->iDrawerUnit) << size;
    EXPECT_EQ(CdmRunTime(rec.data(), mcb_->iOffsetSS)->hPrinter, static_cast<LONG>(reinterpret_cast<LONG_PTR>(h)));
  }
  ClosePrinter(h);
}

TEST_F(UiTest, EnvironmentTakesOnlyThisDriversStoredDevmode) {
  HANDLE h = uitest::Open(uitest::kPrinter);
  ASSERT_NE(h, nullptr);
  struct Row {
    const char *what;
    bool own;
  } rows[] = {{"another driver's", false}, {"this driver's", true}};
  for (const Row &r : rows) {
    const std::vector<BYTE> def = Defaults();
    std::vector<BYTE> dm = r.own ? std::vector<BYTE>(def.begin(), def.begin() + mcb_->iOffsetPS) : Foreign();
    Dm(dm)->dmCopies = 9;
    Dm(dm)->dmFields |= DM_COPIES;
    BYTE *info = GetPrinterInfo(h, 2);
    ASSERT_NE(info, nullptr);
    PRINTER_INFO_2W *pi = reinterpret_cast<PRINTER_INFO_2W *>(info);
    pi->pDevMode = Dm(dm);
    pi->pSecurityDescriptor = nullptr;
    ASSERT_TRUE(SetPrinterW(h, 2, info, 0)) << GetLastError();
    GlobalFree(static_cast<HGLOBAL>(static_cast<void *>(info)));
    std::vector<BYTE> rec(mcb_->iFullSize, 0);
    ASSERT_TRUE(GetPrinterEnvironment(mcb_, h, Rec(rec)));
    EXPECT_EQ(Rec(rec)->dm.dmCopies, r.own ? 9 : mcb_->pDefaultDM->dm.dmCopies) << r.what;
  }
  ClosePrinter(h);
}

TEST_F(UiTest, ValidateDevmodeRules) {
  std::vector<BYTE> def = Defaults();
  struct Row {
    const char *what;
    void (*change)(CDEVMODE *);
    BOOL accepted;
  } rows[] = {
      {"the same", [](CDEVMODE *) {}, TRUE},
      {"device name in other case", [](CDEVMODE *r) { r->dm.dmDeviceName[0] ^= 0x20; }, TRUE},
      {"other device name, same private name", [](CDEVMODE *r) { r->dm.dmDeviceName[0] = u'#'; }, TRUE},
      {"both names other", [](CDEVMODE *r) { r->dm.dmDeviceName[0] = u'#'; r->szDeviceName[0] = u'#'; }, FALSE},
      {"private name in other case", [](CDEVMODE *r) { r->dm.dmDeviceName[0] = u'#'; r->szDeviceName[0] ^= 0x20; }, FALSE},
      {"spec version", [](CDEVMODE *r) { r->dm.dmSpecVersion++; }, FALSE},
      {"driver version", [](CDEVMODE *r) { r->dm.dmDriverVersion++; }, FALSE},
      {"size", [](CDEVMODE *r) { r->dm.dmSize = 100; }, FALSE},
      {"driver extra", [](CDEVMODE *r) { r->dm.dmDriverExtra++; }, FALSE},
  };
  for (const Row &r : rows) {
    std::vector<BYTE> stored = def;
    r.change(Rec(stored));
    EXPECT_EQ(ValidateDevmode(Dm(stored), Rec(def)), r.accepted) << r.what;
  }
}

TEST_F(UiTest, DriverDirectoryWithVersionFolder) {
  WCHAR dir[260];
  ASSERT_TRUE(DrvGetPrinterDriverDir(uitest::kPrinter.c_str(), dir));
  std::u16string d = dir;
  ASSERT_GE(d.size(), 3u);
  EXPECT_EQ(d.substr(d.size() - 3), u"\\3\\");
}

TEST_F(UiTest, DevQueryPrint) {
  HANDLE h = uitest::Open(uitest::kPrinter, PRINTER_ACCESS_USE);
  const std::vector<BYTE> def = Defaults();
  std::vector<BYTE> dm(def.begin(), def.begin() + mcb_->iOffsetPS);
  DEVQUERYPRINT_INFO info{};
  info.cbSize = sizeof(info);
  info.Level = 1;
  info.hPrinter = h;
  EXPECT_FALSE(DevQueryPrintEx(&info)) << "no DEVMODE";
  EXPECT_FALSE(DevQueryPrintEx(nullptr));
  info.pDevMode = Dm(dm);
  EXPECT_TRUE(DevQueryPrintEx(&info));
  info.hPrinter = nullptr;
  EXPECT_TRUE(DevQueryPrintEx(&info)) << "found by this driver's DEVMODE";
  std::vector<BYTE> foreign = Foreign();
  info.pDevMode = Dm(foreign);
  EXPECT_FALSE(DevQueryPrintEx(&info)) << "neither a handle nor a DEVMODE of ours";
  ClosePrinter(h);
}

struct PropsCase {
  const char *what;
  DWORD mode;
  bool input;
  LONG result;
  short copies;  // expected in the output (0: output untouched)
};

class DevmodeOnly : public UiTest, public ::testing::WithParamInterface<PropsCase> {};

TEST_P(DevmodeOnly, Modes) {
  const PropsCase &c = GetParam();
  std::vector<BYTE> in = Foreign();
  Dm(in)->dmFields = DM_COPIES;
  Dm(in)->dmCopies = 4;
  std::vector<BYTE> out(mcb_->iOffsetPS, 0);
  std::u16string name = uitest::kPrinter;
  DOCUMENTPROPERTYHEADER dph{};
  dph.cbSize = sizeof(dph);
  dph.pszPrinterName = name.data();
  dph.pdmIn = c.input ? Dm(in) : nullptr;
  dph.pdmOut = Dm(out);
  dph.cbOut = static_cast<DWORD>(out.size());
  dph.fMode = c.mode;
  EXPECT_EQ(DrvDocumentPropertySheets(nullptr, reinterpret_cast<LPARAM>(&dph)), c.result) << c.what;
  if (c.copies) {
    EXPECT_EQ(Rec(out)->dm.dmCopies, c.copies) << c.what;
    EXPECT_EQ(Rec(out)->dm.dmDriverExtra, 2632) << c.what;
    EXPECT_EQ(Rec(out)->iCopies, c.copies) << c.what;
  } else {
    EXPECT_EQ(Rec(out)->dm.dmSize, 0) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, DevmodeOnly,
    ::testing::Values(PropsCase{"size", 0, false, 2852, 0},
                      PropsCase{"copy the printer's settings", DM_OUT_BUFFER, false, 1, 1},
                      PropsCase{"merge and copy", DM_IN_BUFFER | DM_OUT_BUFFER, true, 1, 4},
                      PropsCase{"input without DM_IN_BUFFER", DM_OUT_BUFFER, true, 1, 1},
                      PropsCase{"prompt dropped", DM_IN_BUFFER | DM_OUT_BUFFER | DM_IN_PROMPT, true, 1, 4},
                      PropsCase{"merge, nothing out", DM_IN_BUFFER, true, 1, 0}));

TEST_F(UiTest, DevmodeOnlyRequestErrors) {
  std::u16string name = uitest::kPrinter;
  std::vector<BYTE> out(100, 0);
  DOCUMENTPROPERTYHEADER dph{};
  dph.cbSize = sizeof(dph);
  dph.pszPrinterName = name.data();
  dph.pdmOut = Dm(out);
  dph.cbOut = 100;
  dph.fMode = DM_OUT_BUFFER;
  EXPECT_EQ(DrvDocumentPropertySheets(nullptr, reinterpret_cast<LPARAM>(&dph)), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(out, std::vector<BYTE>(100, 0)) << "nothing written past a small buffer";
  EXPECT_EQ(DrvDocumentPropertySheets(nullptr, 0), 0);
  std::u16string unknown = u"No Such Printer";
  dph.pszPrinterName = unknown.data();
  EXPECT_EQ(DrvDocumentPropertySheets(nullptr, reinterpret_cast<LPARAM>(&dph)), 0);
  DEVICEPROPERTYHEADER dev{};
  dev.cbSize = sizeof(dev);
  dev.pszPrinterName = name.data();
  EXPECT_EQ(DrvDevicePropertySheets(nullptr, reinterpret_cast<LPARAM>(&dev)), -1);
}

}  // namespace
