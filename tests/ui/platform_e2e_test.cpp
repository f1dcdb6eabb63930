// The printer interface DLL under the platform's spooler: the build's VARKO5U.DLL installed as
// the configuration file of a printer with the spooler API. Adding the printer raises the
// initialisation event, the spooler's stored and default DEVMODEs come from the driver's
// conversions, and DeviceCapabilitiesW and DocumentPropertiesW answer as applications expect.
#include "devcaps.h"
#include "ui_fixture.h"

namespace {

constexpr LONG kIdOk = 1;  // the answer of a request finished as if OK were pressed

class PlatformE2E : public plattest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    for (const char *f : {"VARKO5U.DLL", "VARKO5L.DLL"})
      ASSERT_TRUE(uitest::Exists(uitest::DriverFile(f))) << f << " is not in the driver directory";
    const std::u16string ui = uitest::DriverFile("VARKO5U.DLL");
    // the graphics driver is not loaded by these calls; the interface DLL stands in for it
    ASSERT_TRUE(uitest::Install(uitest::kPrinter, 0, ui, ui, ui, {uitest::DriverFile("VARKO5L.DLL")}))
        << GetLastError();
  }
  std::u16string name_ = uitest::kPrinter;
};

TEST_F(PlatformE2E, AddingThePrinterWritesItsPrinterData) {
  HANDLE h = uitest::Open(name_);
  ASSERT_NE(h, nullptr);
  WCHAR shim[32] = {};
  DWORD type = 0, needed = 0;
  std::u16string value = u"SPLUserModePrinterDriver";
  ASSERT_EQ(GetPrinterDataW(h, value.data(), &type, reinterpret_cast<LPBYTE>(shim), sizeof(shim), &needed),
            static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(std::u16string(shim), u"VARKO5S.DLL");
  DWORD size = 0;
  value = u"PrinterDataSize";
  ASSERT_EQ(GetPrinterDataW(h, value.data(), &type, reinterpret_cast<LPBYTE>(&size), sizeof(size), &needed),
            static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(size, CDM_PRINTER_STICKY_SIZE);
  ClosePrinter(h);
}

TEST_F(PlatformE2E, SpoolerDevmodeIsTheDriversDefault) {
  HANDLE h = uitest::Open(name_);
  ASSERT_NE(h, nullptr);
  DWORD needed = 0;
  GetPrinterW(h, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed);
  ASSERT_TRUE(GetPrinterW(h, 2, info.data(), needed, &needed)) << GetLastError();
  const DEVMODEW *dm = reinterpret_cast<PRINTER_INFO_2W *>(info.data())->pDevMode;
  ASSERT_NE(dm, nullptr);
  EXPECT_EQ(dm->dmSize, 220);
  EXPECT_EQ(dm->dmDriverExtra, 2632);
  EXPECT_EQ(reinterpret_cast<const CDEVMODE *>(dm)->iDevModeCheck, CDM_DEVMODE_CHECK);

  // a printer default set by an application comes back through the driver's conversion
  std::vector<BYTE> mine(reinterpret_cast<const BYTE *>(dm), reinterpret_cast<const BYTE *>(dm) + 2852);
  CDEVMODE *r = reinterpret_cast<CDEVMODE *>(mine.data());
  r->dm.dmCopies = 12;
  r->dm.dmFields |= DM_COPIES;
  PRINTER_INFO_2W *pi = reinterpret_cast<PRINTER_INFO_2W *>(info.data());
  pi->pDevMode = &r->dm;
  pi->pSecurityDescriptor = nullptr;
  ASSERT_TRUE(SetPrinterW(h, 2, info.data(), 0)) << GetLastError();
  GetPrinterW(h, 2, nullptr, 0, &needed);
  std::vector<BYTE> again(needed);
  ASSERT_TRUE(GetPrinterW(h, 2, again.data(), needed, &needed));
  const CDEVMODE *back = reinterpret_cast<const CDEVMODE *>(reinterpret_cast<PRINTER_INFO_2W *>(again.data())->pDevMode);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->dm.dmCopies, 12);
  EXPECT_EQ(back->iCopies, 12);
  ClosePrinter(h);
}

TEST_F(PlatformE2E, DeviceCapabilitiesAsApplicationsAskThem) {
  const int n = DeviceCapabilitiesW(name_.c_str(), nullptr, DC_PAPERS, nullptr, nullptr);
  ASSERT_EQ(n, 18);
  std::vector<WORD> papers(n);
  EXPECT_EQ(DeviceCapabilitiesW(name_.c_str(), nullptr, DC_PAPERS, reinterpret_cast<LPWSTR>(papers.data()), nullptr), n);
  EXPECT_EQ(papers[1], DMPAPER_A4);
  std::vector<WCHAR> names(64 * n);
  EXPECT_EQ(DeviceCapabilitiesW(name_.c_str(), nullptr, DC_PAPERNAMES, names.data(), nullptr), n);
  EXPECT_NE(names[64], 0) << "A4 has its name from the language module";
  EXPECT_EQ(DeviceCapabilitiesW(name_.c_str(), nullptr, DC_COPIES, nullptr, nullptr), 999);
  EXPECT_EQ(DeviceCapabilitiesW(name_.c_str(), nullptr, DC_MINEXTENT, nullptr, nullptr), 1480 * 65536 + 984);
  EXPECT_EQ(DeviceCapabilitiesW(name_.c_str(), nullptr, DC_MANUFACTURER, nullptr, nullptr), -1);
  const int bins = DeviceCapabilitiesW(name_.c_str(), nullptr, DC_BINS, nullptr, nullptr);
  EXPECT_GE(bins, 2);
  std::vector<WCHAR> binNames(24 * bins);
  EXPECT_EQ(DeviceCapabilitiesW(name_.c_str(), nullptr, DC_BINNAMES, binNames.data(), nullptr), bins);
  EXPECT_NE(binNames[0], 0);
}

TEST_F(PlatformE2E, DocumentPropertiesWithoutSheets) {
  const LONG size = DocumentPropertiesW(nullptr, nullptr, name_.data(), nullptr, nullptr, 0);
  ASSERT_EQ(size, 2852);
  std::vector<BYTE> out(size, 0);
  ASSERT_EQ(DocumentPropertiesW(nullptr, nullptr, name_.data(), reinterpret_cast<DEVMODEW *>(out.data()), nullptr,
                                DM_OUT_BUFFER),
            kIdOk);
  CDEVMODE *r = reinterpret_cast<CDEVMODE *>(out.data());
  EXPECT_EQ(r->dm.dmSize, 220);
  EXPECT_EQ(r->iDevModeCheck, CDM_DEVMODE_CHECK);
  // the application changes copies and orientation and has them merged
  r->dm.dmCopies = 3;
  r->dm.dmOrientation = DMORIENT_LANDSCAPE;
  r->dm.dmFields |= DM_COPIES | DM_ORIENTATION;
  std::vector<BYTE> merged(size, 0);
  ASSERT_EQ(DocumentPropertiesW(nullptr, nullptr, name_.data(), reinterpret_cast<DEVMODEW *>(merged.data()),
                                reinterpret_cast<DEVMODEW *>(out.data()), DM_IN_BUFFER | DM_OUT_BUFFER),
            kIdOk);
  const CDEVMODE *m = reinterpret_cast<const CDEVMODE *>(merged.data());
  EXPECT_EQ(m->dm.dmCopies, 3);
  EXPECT_EQ(m->dm.dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(m->iCopies, 3);
  // and with prompting asked for, the request goes through the property-sheet host: while the
  // DLL builds no pages it fails, and the output is not written
  std::vector<BYTE> prompted(size, 0);
  EXPECT_EQ(DocumentPropertiesW(nullptr, nullptr, name_.data(), reinterpret_cast<DEVMODEW *>(prompted.data()),
                                reinterpret_cast<DEVMODEW *>(out.data()), DM_IN_BUFFER | DM_OUT_BUFFER | DM_IN_PROMPT),
            -1);
}

TEST_F(PlatformE2E, StartDocAsksTheDriver) {
  HANDLE h = uitest::Open(name_, PRINTER_ACCESS_USE);
  ASSERT_NE(h, nullptr);
  std::u16string doc = u"doc";
  DOC_INFO_1W di{doc.data(), nullptr, nullptr};
  const DWORD job = StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&di));
  EXPECT_NE(job, 0u) << GetLastError();
  EXPECT_TRUE(plattest::SpoolerCalls("DevQueryPrintEx").empty()) << "no refusal recorded";
  if (job) {
    EXPECT_TRUE(EndDocPrinter(h));
  }
  ClosePrinter(h);
}

}  // namespace
