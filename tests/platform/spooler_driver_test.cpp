// What the spooler calls in a printer's interface DLL, checked through the test DLL's log:
// printer events, DEVMODE conversion at store and fetch, the print-ability query before a
// job, driver upgrade, and DeviceCapabilitiesW / DocumentPropertiesW routed to the DLL.
#include <gtest/gtest.h>
#include <platform_ui.h>
#include <commctrl.h>

#include <winddiui.h>

#include <cstring>

#include "spooler_fixture.h"

using spltest::SpoolerTest;

namespace {

class SpoolerDriver : public SpoolerTest {
 protected:
  void SetUp() override {
    SpoolerTest::SetUp();
    InstallTestDriver();
  }
  static constexpr DWORD kDriverSize = sizeof(DEVMODEW) + 16;  // the test DLL's DEVMODE
};

TEST_F(SpoolerDriver, AddPrinterRaisesInitializeAndTheDriverWritesItsData) {
  HANDLE h = AddPrinter(u"Drv", u"Test Driver");
  ASSERT_NE(h, nullptr);
  auto events = LogOf("DrvPrinterEvent");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0], "DrvPrinterEvent|Drv|3|1|0");
  // The driver opened the printer from inside the event and wrote through the spooler.
  DWORD v = 0, needed = 0, type = 0;
  EXPECT_EQ(GetPrinterDataW(h, const_cast<LPWSTR>(u"SpoolDrvInit"), &type, reinterpret_cast<LPBYTE>(&v), 4, &needed),
            0u);
  EXPECT_EQ(v, 1u);
  EXPECT_TRUE(DeletePrinter(h));
  ClosePrinter(h);
  events = LogOf("DrvPrinterEvent");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1], "DrvPrinterEvent|Drv|4|1|0");
}

TEST_F(SpoolerDriver, DevmodeConversionsAtFetchAndStore) {
  HANDLE h = AddPrinter(u"Drv", u"Test Driver");
  ClearLog();
  // Nothing stored: the driver's default, asked size first.
  DWORD needed = 0;
  EXPECT_FALSE(GetPrinterW(h, 2, nullptr, 0, &needed));
  std::vector<BYTE> buf(needed);
  ASSERT_TRUE(GetPrinterW(h, 2, buf.data(), needed, &needed));
  auto *pi = reinterpret_cast<PRINTER_INFO_2W *>(buf.data());
  ASSERT_NE(pi->pDevMode, nullptr);
  EXPECT_EQ(pi->pDevMode->dmSize, sizeof(DEVMODEW));
  EXPECT_EQ(pi->pDevMode->dmDriverExtra, 16);
  EXPECT_EQ(pi->pDevMode->dmPaperSize, DMPAPER_A4);
  EXPECT_EQ(std::memcmp(reinterpret_cast<BYTE *>(pi->pDevMode) + sizeof(DEVMODEW), "SPDV", 4), 0);
  auto conv = LogOf("DrvConvertDevMode");
  ASSERT_EQ(conv.size(), 4u);  // size query and default, for each of the two calls
  EXPECT_EQ(conv[0], "DrvConvertDevMode|Drv|4|none|0|noout");
  EXPECT_EQ(conv[1], "DrvConvertDevMode|Drv|4|none|" + std::to_string(kDriverSize) + "|out");

  // Storing a public-only DEVMODE: converted by the driver into its own form.
  ClearLog();
  DEVMODEW dm{};
  dm.dmSize = sizeof(DEVMODEW);
  dm.dmFields = DM_COPIES | DM_PAPERSIZE;
  dm.dmCopies = 3;
  dm.dmPaperSize = DMPAPER_LETTER;
  PRINTER_INFO_8W p8{&dm};
  ASSERT_TRUE(SetPrinterW(h, 8, reinterpret_cast<LPBYTE>(&p8), 0));
  conv = LogOf("DrvConvertDevMode");
  ASSERT_EQ(conv.size(), 3u);
  EXPECT_EQ(conv[2], "DrvConvertDevMode|Drv|1|220+0:copies=3:paper=1|" + std::to_string(kDriverSize) + "|out");
  ClearLog();
  EXPECT_FALSE(GetPrinterW(h, 8, nullptr, 0, &needed));
  buf.assign(needed, 0);
  ASSERT_TRUE(GetPrinterW(h, 8, buf.data(), needed, &needed));
  DEVMODEW *got = reinterpret_cast<PRINTER_INFO_8W *>(buf.data())->pDevMode;
  EXPECT_EQ(got->dmDriverExtra, 16);
  EXPECT_EQ(got->dmCopies, 3);
  EXPECT_EQ(got->dmPaperSize, DMPAPER_LETTER);
  conv = LogOf("DrvConvertDevMode");
  ASSERT_FALSE(conv.empty());
  EXPECT_EQ(conv.back(), "DrvConvertDevMode|Drv|1|220+16:copies=3:paper=1|" + std::to_string(kDriverSize) + "|out");
  ClosePrinter(h);
}

TEST_F(SpoolerDriver, DevQueryPrintExBeforeEachJob) {
  HANDLE h = AddPrinter(u"Drv", u"Test Driver");
  ClearLog();
  DWORD job = Print(h, "ok");
  EXPECT_NE(job, 0u);
  auto q = LogOf("DevQueryPrintEx");
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0], "DevQueryPrintEx|" + std::to_string(sizeof(DEVQUERYPRINT_INFO)) +
                      "|1|handle|220+16:copies=1:paper=9|512");
  // The driver refuses: no job prints, and its reason is kept with the job.
  DEVMODEW dm{};
  dm.dmSize = sizeof(DEVMODEW);
  dm.dmFields = DM_COPIES;
  dm.dmCopies = 99;
  PRINTER_INFO_8W p8{&dm};
  ASSERT_TRUE(SetPrinterW(h, 8, reinterpret_cast<LPBYTE>(&p8), 0));
  std::u16string doc = u"refused";
  DOC_INFO_1W di{doc.data(), nullptr, nullptr};
  EXPECT_EQ(StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&di)), 0u);
  EXPECT_NE(GetLastError(), 0u);
  auto rec = plattest::SpoolerCalls("DevQueryPrintEx");
  ASSERT_EQ(rec.size(), 1u);
  EXPECT_EQ(rec[0].detail, u"copies refused");
  DWORD needed = 0, count = 0;
  EnumJobsW(h, 0, 10, 1, nullptr, 0, &needed, &count);
  std::vector<BYTE> buf(needed);
  ASSERT_TRUE(EnumJobsW(h, 0, 10, 1, buf.data(), needed, &needed, &count));
  ASSERT_EQ(count, 1u);
  auto *j = reinterpret_cast<JOB_INFO_1W *>(buf.data());
  EXPECT_TRUE(j->Status & JOB_STATUS_ERROR);
  EXPECT_EQ(std::u16string(j->pStatus), u"copies refused");
  EXPECT_EQ(spltest::Bytes(spltest::ReadFile(kPort)), "ok");
  ClosePrinter(h);
}

TEST_F(SpoolerDriver, ReplacingTheDriverUpgradesItsPrinters) {
  ClosePrinter(AddPrinter(u"One", u"Test Driver"));
  ClosePrinter(AddPrinter(u"Two", u"test driver"));
  ClearLog();
  InstallTestDriver(u"TEST DRIVER");
  auto up = LogOf("DrvUpgradePrinter");
  ASSERT_EQ(up.size(), 2u);
  EXPECT_EQ(up[0], "DrvUpgradePrinter|1|One|C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3");
  EXPECT_EQ(up[1], "DrvUpgradePrinter|1|Two|C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3");
}

TEST_F(SpoolerDriver, DeviceCapabilitiesReachTheDriver) {
  ClosePrinter(AddPrinter(u"Drv", u"Test Driver"));
  ClearLog();
  EXPECT_EQ(DeviceCapabilitiesW(u"drv", nullptr, DC_PAPERS, nullptr, nullptr), 3);
  WORD papers[3] = {};
  EXPECT_EQ(DeviceCapabilitiesW(u"Drv", kPort, DC_PAPERS, reinterpret_cast<LPWSTR>(papers), nullptr), 3);
  EXPECT_EQ(papers[1], DMPAPER_A4);
  EXPECT_EQ(DeviceCapabilitiesW(u"Drv", nullptr, DC_EXTRA, nullptr, nullptr), 16);
  EXPECT_EQ(DeviceCapabilitiesW(u"Drv", nullptr, DC_STAPLE, nullptr, nullptr), -1);
  auto caps = LogOf("DrvDeviceCapabilities");
  ASSERT_EQ(caps.size(), 4u);
  EXPECT_EQ(caps[0], "DrvDeviceCapabilities|handle|drv|2|noout|none");
  EXPECT_EQ(caps[1], "DrvDeviceCapabilities|handle|Drv|2|out|none");
  EXPECT_EQ(DeviceCapabilitiesW(u"Nobody", nullptr, DC_PAPERS, nullptr, nullptr), -1);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PRINTER_NAME));
  EXPECT_EQ(plattest::OpenPrinterHandles(), 0u);
}

TEST_F(SpoolerDriver, DocumentPropertiesReachTheDriver) {
  HANDLE h = AddPrinter(u"Drv", u"Test Driver");
  ClearLog();
  EXPECT_EQ(DocumentPropertiesW(nullptr, h, const_cast<LPWSTR>(u"Drv"), nullptr, nullptr, 0), LONG(kDriverSize));
  std::vector<BYTE> out(kDriverSize);
  DEVMODEW in{};
  in.dmSize = sizeof(DEVMODEW);
  in.dmFields = DM_COPIES;
  in.dmCopies = 4;
  EXPECT_EQ(DocumentPropertiesW(nullptr, h, const_cast<LPWSTR>(u"Drv"), reinterpret_cast<PDEVMODEW>(out.data()), &in,
                                DM_IN_BUFFER | DM_OUT_BUFFER),
            1);
  auto *dm = reinterpret_cast<DEVMODEW *>(out.data());
  EXPECT_EQ(dm->dmCopies, 4);
  EXPECT_EQ(dm->dmDriverExtra, 16);
  auto dps = LogOf("DrvDocumentPropertySheets");
  ASSERT_EQ(dps.size(), 3u);  // the size, then (size again and) the request
  EXPECT_EQ(dps[0], "DrvDocumentPropertySheets|" + std::to_string(sizeof(DOCUMENTPROPERTYHEADER)) +
                        "|Drv|0|0|none|noout|handle");
  EXPECT_EQ(dps[2], "DrvDocumentPropertySheets|" + std::to_string(sizeof(DOCUMENTPROPERTYHEADER)) + "|Drv|10|" +
                        std::to_string(kDriverSize) + "|220+0:copies=4:paper=0|out|handle");
  EXPECT_EQ(DocumentPropertiesW(nullptr, h, nullptr, nullptr, nullptr, DM_OUT_BUFFER), -1);
  // Without a handle the device name opens the printer for the call.
  EXPECT_EQ(DocumentPropertiesW(nullptr, nullptr, const_cast<LPWSTR>(u"Drv"), nullptr, nullptr, 0), LONG(kDriverSize));
  ClosePrinter(h);
  EXPECT_EQ(plattest::OpenPrinterHandles(), 0u);
}

TEST_F(SpoolerDriver, PromptedRequestsRunTheSheetsThroughTheHost) {
  HANDLE h = AddPrinter(u"Drv", u"Test Driver");
  ASSERT_NE(h, nullptr);
  DEVMODEW in{};
  in.dmSize = sizeof(DEVMODEW);
  in.dmFields = DM_COPIES;
  in.dmCopies = 4;
  auto reasons = [&](const std::string &call) {
    std::vector<std::string> v;
    for (auto &l : LogOf(call))
      if (l.find("|reason|") != std::string::npos) v.push_back(l.substr(l.rfind('|') + 1));
    return v;
  };
  const std::vector<std::string> order = {"0", "1", "3", "2"};
  for (int button : {PSBTN_OK, PSBTN_CANCEL}) {
    SCOPED_TRACE(button);
    ClearLog();
    std::vector<BYTE> out(kDriverSize, 0);
    platui::OnModalIdle(platui::ByCaption(u"Properties for Drv"),
                        [button](HWND s) { EXPECT_TRUE(platui::PressSheetButton(s, button)); });
    EXPECT_EQ(DocumentPropertiesW(nullptr, h, const_cast<LPWSTR>(u"Drv"), reinterpret_cast<PDEVMODEW>(out.data()),
                                  &in, DM_IN_BUFFER | DM_OUT_BUFFER | DM_IN_PROMPT),
              button == PSBTN_OK ? IDOK : IDCANCEL);
    auto *dm = reinterpret_cast<DEVMODEW *>(out.data());
    // OK gives the DEVMODE the page set; Cancel leaves the output as it was.
    EXPECT_EQ(dm->dmCopies, button == PSBTN_OK ? 7 : 0);
    EXPECT_EQ(reasons("DrvDocumentPropertySheets"), order);
    EXPECT_EQ(platui::PendingIdleActions(), 0u);
  }
  // Printer properties: the header says whether the user may change the printer.
  for (bool denied : {false, true}) {
    SCOPED_TRACE(denied);
    ClearLog();
    if (denied) plattest::DenyPrinterAdminister(u"Drv", u"");
    HANDLE p = nullptr;
    PRINTER_DEFAULTSW pd{nullptr, nullptr, DWORD(denied ? PRINTER_ACCESS_USE : PRINTER_ALL_ACCESS)};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Drv"), &p, &pd));
    platui::OnModalIdle(platui::ByCaption(u"Properties for Drv"),
                        [](HWND s) { EXPECT_TRUE(platui::PressSheetButton(s, PSBTN_CANCEL)); });
    EXPECT_TRUE(PrinterProperties(nullptr, p));
    auto flags = LogOf("DrvDevicePropertySheets|flags");
    ASSERT_EQ(flags.size(), 1u);
    EXPECT_EQ(flags[0], denied ? "DrvDevicePropertySheets|flags|1" : "DrvDevicePropertySheets|flags|0");
    EXPECT_EQ(reasons("DrvDevicePropertySheets"), order);
    ClosePrinter(p);
  }
  plattest::DenyPrinterAdminister(u"Drv", u"", false);
  ClosePrinter(h);
  EXPECT_EQ(plattest::OpenPrinterHandles(), 0u);
}

TEST_F(SpoolerDriver, SpoolssTokensAreRecorded) {
  HMODULE m = LoadLibraryW(u"spoolss.dll");
  ASSERT_NE(m, nullptr);
  auto revert = reinterpret_cast<HANDLE(WINAPI *)()>(reinterpret_cast<void *>(GetProcAddress(m, "RevertToPrinterSelf")));
  auto back = reinterpret_cast<BOOL(WINAPI *)(HANDLE)>(
      reinterpret_cast<void *>(GetProcAddress(m, "ImpersonatePrinterClient")));
  ASSERT_NE(revert, nullptr);
  ASSERT_NE(back, nullptr);
  HANDLE token = revert();
  ASSERT_NE(token, nullptr);
  EXPECT_LT(reinterpret_cast<uintptr_t>(token), uintptr_t(1) << 31);
  EXPECT_TRUE(back(token));
  EXPECT_FALSE(back(token));  // a token is taken back once
  auto calls = plattest::SpoolerCalls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].call, "RevertToPrinterSelf");
  EXPECT_EQ(calls[1].call, "ImpersonatePrinterClient");
  EXPECT_EQ(calls[1].result, 0u);
  EXPECT_NE(calls[2].result, 0u);
  FreeLibrary(m);
}

}  // namespace
