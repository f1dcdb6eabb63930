// The property sheets through the real stack: the build's VARKO5U.DLL installed as a printer's
// configuration file, beside a stand-in dialog engine under the engine's file name. The
// spooler's DocumentPropertiesW answers the DEVMODE-only requests; the sheet requests go to the
// DLL loaded by file name, which binds the stand-in engine and patches its table.
#include <platform_test.h>
#include <winddiui.h>
#include <compstui.h>

#include "ui_fixture.h"
#include "uiconfig.h"

namespace {

typedef void (*PFN_SetAnswer)(LONG);
typedef const MDLCONFIG *(*PFN_LastTable)();
typedef LONG (*PFN_Sheets)();

std::u16string EngineDir(const char *file) {
  return plattest::MapToWindows(std::string(UI_ENGINE_DIR) + "/" + file);
}

class EngineE2E : public plattest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    const std::u16string ui = EngineDir("VARKO5U.DLL");
    ASSERT_TRUE(uitest::Exists(ui));
    ASSERT_TRUE(uitest::Install(uitest::kPrinter, 0, ui, ui, ui,
                                {EngineDir("VARKO5L.DLL"), EngineDir("VARKO5C.DLL")}))
        << GetLastError();
    ui_ = LoadLibraryW(ui.c_str());
    ASSERT_NE(ui_, nullptr);
    engine_ = LoadLibraryW(EngineDir("VARKO5C.DLL").c_str());
    ASSERT_NE(engine_, nullptr);
    setAnswer_ = reinterpret_cast<PFN_SetAnswer>(reinterpret_cast<void *>(GetProcAddress(engine_, "TestEngineSetAnswer")));
    lastTable_ = reinterpret_cast<PFN_LastTable>(reinterpret_cast<void *>(GetProcAddress(engine_, "TestEngineLastTable")));
    sheets_ = reinterpret_cast<PFN_Sheets>(reinterpret_cast<void *>(GetProcAddress(engine_, "TestEngineSheets")));
    auto get = reinterpret_cast<UIFUNCTABLE *(*)()>(reinterpret_cast<void *>(GetProcAddress(engine_, "GetUIFuncTable")));
    ASSERT_TRUE(setAnswer_ && lastTable_ && sheets_ && get);
    table_ = get();
    docSheets_ = reinterpret_cast<PFN_DrvDocumentPropertySheets>(
        reinterpret_cast<void *>(GetProcAddress(ui_, "DrvDocumentPropertySheets")));
    devSheets_ = reinterpret_cast<PFN_DrvDevicePropertySheets>(
        reinterpret_cast<void *>(GetProcAddress(ui_, "DrvDevicePropertySheets")));
    ASSERT_TRUE(docSheets_ && devSheets_);
    printer_ = uitest::Open(uitest::kPrinter);
    ASSERT_NE(printer_, nullptr);
    setAnswer_(1);
  }
  void TearDown() override {
    if (printer_) ClosePrinter(printer_);
    if (ui_) FreeLibrary(ui_);
    if (engine_) FreeLibrary(engine_);
    MachineTest::TearDown();
  }
  LONG Preferences(DWORD mode, DEVMODEW *out) {
    DOCUMENTPROPERTYHEADER h{};
    h.cbSize = sizeof(h);
    h.hPrinter = printer_;
    h.pszPrinterName = const_cast<LPWSTR>(uitest::kPrinter.c_str());
    h.pdmOut = out;
    h.cbOut = out ? 2852 : 0;
    h.fMode = mode;
    PROPSHEETUI_INFO info{};
    info.cbSize = sizeof(info);
    info.lParamInit = reinterpret_cast<LPARAM>(&h);
    return docSheets_(&info, 0);
  }
  LONG PrinterProperties() {
    DEVICEPROPERTYHEADER h{sizeof(DEVICEPROPERTYHEADER), 0, printer_, const_cast<LPWSTR>(uitest::kPrinter.c_str())};
    PROPSHEETUI_INFO info{};
    info.cbSize = sizeof(info);
    info.lParamInit = reinterpret_cast<LPARAM>(&h);
    return devSheets_(&info, 0);
  }
  DWORD StoredSize() {
    DWORD size = 0, type = 0, needed = 0;
    std::u16string name = u"PrinterDataSize";
    if (GetPrinterDataW(printer_, name.data(), &type, reinterpret_cast<LPBYTE>(&size), sizeof(size), &needed) !=
        ERROR_SUCCESS)
      return 0;
    return size;
  }
  std::vector<BYTE> Stored() {
    std::vector<BYTE> b(748);
    DWORD type = 0, needed = 0;
    std::u16string name = u"PrinterData";
    if (GetPrinterDataW(printer_, name.data(), &type, b.data(), DWORD(b.size()), &needed) != ERROR_SUCCESS) b.clear();
    return b;
  }
  HMODULE ui_ = nullptr, engine_ = nullptr;
  PFN_SetAnswer setAnswer_ = nullptr;
  PFN_LastTable lastTable_ = nullptr;
  PFN_Sheets sheets_ = nullptr;
  UIFUNCTABLE *table_ = nullptr;
  PFN_DrvDocumentPropertySheets docSheets_ = nullptr;
  PFN_DrvDevicePropertySheets devSheets_ = nullptr;
  HANDLE printer_ = nullptr;
};

TEST_F(EngineE2E, DevmodeOnlyRequestsThroughTheSpooler) {
  std::u16string name = uitest::kPrinter;
  std::vector<BYTE> out(2852, 0xEE), in(2852);
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer_, name.data(), nullptr, nullptr, 0), 2852);
  ASSERT_EQ(DocumentPropertiesW(nullptr, printer_, name.data(), reinterpret_cast<DEVMODEW *>(in.data()), nullptr,
                                DM_OUT_BUFFER), 1);
  auto *mine = reinterpret_cast<CDEVMODE *>(in.data());
  mine->dm.dmCopies = 9;
  mine->dm.dmFields |= DM_COPIES;
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer_, name.data(), reinterpret_cast<DEVMODEW *>(out.data()),
                                &mine->dm, DM_IN_BUFFER | DM_OUT_BUFFER), 1);
  EXPECT_EQ(reinterpret_cast<CDEVMODE *>(out.data())->dm.dmCopies, 9);
  EXPECT_EQ(reinterpret_cast<CDEVMODE *>(out.data())->iCopies, 9);
  EXPECT_EQ(sheets_(), 0) << "no sheet for a request without DM_PROMPT";
}

TEST_F(EngineE2E, EveryBuildPatchesTheEngineWithThisDllsFunctions) {
  std::vector<BYTE> out(2852, 0);
  ASSERT_EQ(Preferences(DM_PROMPT | DM_COPY, reinterpret_cast<DEVMODEW *>(out.data())), 1);
  const MDLCONFIG *mine = lastTable_();
  ASSERT_NE(mine, nullptr);
  void *const *slots = reinterpret_cast<void *const *>(mine);
  void *const *entries = reinterpret_cast<void *const *>(table_);
  for (int i = 0; i < UIFUNCTABLE_DRIVER_ENTRIES; ++i) EXPECT_EQ(entries[i], slots[i]) << i;
  EXPECT_EQ(reinterpret_cast<void *>(table_->infUpdateDevmode), reinterpret_cast<void *>(mine->MdlUpdateDevmode));
  // A second printer builds a second block: the same values again.
  const std::u16string ui = EngineDir("VARKO5U.DLL");
  ASSERT_TRUE(uitest::Install(u"Second", 3, ui, ui, ui, {EngineDir("VARKO5L.DLL"), EngineDir("VARKO5C.DLL")}));
  HANDLE second = uitest::Open(u"Second");
  ASSERT_NE(second, nullptr);
  std::u16string name = u"Second";
  EXPECT_EQ(DocumentPropertiesW(nullptr, second, name.data(), nullptr, nullptr, 0), 2852);
  ClosePrinter(second);
  for (int i = 0; i < UIFUNCTABLE_DRIVER_ENTRIES; ++i) EXPECT_EQ(entries[i], slots[i]) << i;
}

TEST_F(EngineE2E, PreferencesOkCarriesTheChangeAndCancelChangesNothing) {
  std::vector<BYTE> out(2852, 0);
  const size_t writes = plattest::SpoolerCalls("SetPrinterDataW").size();
  EXPECT_EQ(Preferences(DM_PROMPT | DM_COPY, reinterpret_cast<DEVMODEW *>(out.data())), 1);
  EXPECT_EQ(reinterpret_cast<CDEVMODE *>(out.data())->iMultiImage, 1);
  setAnswer_(0);
  std::vector<BYTE> untouched(2852, 0xEE);
  EXPECT_EQ(Preferences(DM_PROMPT | DM_COPY, reinterpret_cast<DEVMODEW *>(untouched.data())), 2);
  EXPECT_EQ(untouched, std::vector<BYTE>(2852, 0xEE));
  EXPECT_EQ(plattest::SpoolerCalls("SetPrinterDataW").size(), writes) << "printing preferences write no printer data";
}

TEST_F(EngineE2E, PrinterPropertiesStoreTheStickyPartAndTellTheSpooler) {
  const size_t before = plattest::SpoolerCalls("SetPrinterW").size();
  EXPECT_EQ(PrinterProperties(), 1);
  EXPECT_EQ(StoredSize(), 748u);
  EXPECT_EQ(Stored().size(), 748u);
  auto calls = plattest::SpoolerCalls("SetPrinterW");
  ASSERT_EQ(calls.size(), before + 1);
  EXPECT_EQ(calls.back().detail, u"level=7;command=0;action=2");
  // Cancel writes nothing.
  setAnswer_(0);
  const size_t writes = plattest::SpoolerCalls("SetPrinterDataW").size();
  EXPECT_EQ(PrinterProperties(), 2);
  EXPECT_EQ(plattest::SpoolerCalls("SetPrinterDataW").size(), writes);
}

TEST_F(EngineE2E, ARefusedWriteIsReportedAndTheStoredDataStays) {
  const std::vector<BYTE> before = Stored();
  WCHAR user[64] = {};
  DWORD n = 64;
  ASSERT_TRUE(GetUserNameW(user, &n));
  plattest::DenyPrinterAdminister(uitest::kPrinter, user);
  ClosePrinter(printer_);
  printer_ = uitest::Open(uitest::kPrinter, PRINTER_ACCESS_USE);
  ASSERT_NE(printer_, nullptr);
  EXPECT_EQ(PrinterProperties(), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  plattest::DenyPrinterAdminister(uitest::kPrinter, user, false);
  EXPECT_EQ(Stored(), before);
}

}  // namespace
