// The driver-configuration table, the binding to the dialog engine's table, the property-sheet
// runs with a test engine table standing in for the dialog engine, and the settings accessors.
#include <gtest/gtest.h>
#include <platform_test.h>
#include <winddiui.h>
#include <compstui.h>

#include <cstring>
#include <functional>
#include <vector>

#include "accessors.h"
#include "evaluator.h"
#include "exports.h"
#include "mdlconfig.h"
#include "printerdata.h"
#include "sheet_record.h"
#include "ui_fixture.h"

namespace {

using uitest::kPrinter;
using uitest::UiTest;

// ---- the test engine ---------------------------------------------------------------------------
struct EngineLog {
  LONG answer = 1;          // the sheet's answer: 1 OK, 0 Cancel
  LONG multiImage = 2;      // what the "user" chooses
  int sheets = 0;
  const MDLCONFIG *table = nullptr;
  void *pageCallback = reinterpret_cast<void *>(1), *first = reinterpret_cast<void *>(1),
       *second = reinterpret_cast<void *>(1);
} g_log;

LONG TestDoPropertySheets(const MDLCONFIG *table, DO_UI_DATA *record) {
  ++g_log.sheets;
  g_log.table = table;
  CDEVMODE *working = table->DoUIGetUICB(record);
  working->iMultiImage = g_log.multiImage;
  return g_log.answer;
}

LONG TestAddPropertyPages(const MDLCONFIG *table, DO_UI_DATA *, const tabList *, LONG, HMODULE, HMODULE,
                          void *, void *pageCallback, CDEVMODE *a, CDEVMODE *b) {
  g_log.table = table;
  g_log.pageCallback = pageCallback;
  g_log.first = a;
  g_log.second = b;
  return 1;
}

UIFUNCTABLE MakeEngine() {
  UIFUNCTABLE t{};
  t.infDoPropertySheets = TestDoPropertySheets;
  t.infAddPropertyPages = TestAddPropertyPages;
  return t;
}

class SheetTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    g_log = EngineLog();
    engine_ = MakeEngine();
    mcb_->apfnUIConfig = reinterpret_cast<void **>(&engine_);
    printer_ = uitest::Open(kPrinter);
    ASSERT_NE(printer_, nullptr);
  }
  void TearDown() override {
    if (printer_) ClosePrinter(printer_);
    UiTest::TearDown();
  }
  DOCUMENTPROPERTYHEADER Header(DWORD mode, DEVMODEW *out, const DEVMODEW *in) {
    DOCUMENTPROPERTYHEADER h{};
    h.cbSize = sizeof(h);
    h.hPrinter = printer_;
    h.pszPrinterName = const_cast<LPWSTR>(kPrinter.c_str());
    h.pdmOut = out;
    h.pdmIn = const_cast<DEVMODEW *>(in);
    h.cbOut = out ? mcb_->iOffsetPS : 0;
    h.fMode = mode;
    return h;
  }
  UIFUNCTABLE engine_{};
  HANDLE printer_ = nullptr;
};

TEST(DrvConfig, SlotsInEveryBandAreTheirFunctions) {
  const MDLCONFIG *t = GetDrvFuncTable();
  void *const *slots = reinterpret_cast<void *const *>(t);
  struct Case { int slot; void *fn; } cases[] = {
      {1, reinterpret_cast<void *>(MdlEvaluateDependencies)}, {3, reinterpret_cast<void *>(MdlEnableDuplex)},
      {8, reinterpret_cast<void *>(MdlUpdateDevmode)}, {13, reinterpret_cast<void *>(MdlGetNumModules)},
      {24, reinterpret_cast<void *>(MdlIsPaperSizeValid)}, {40, reinterpret_cast<void *>(MdlGetPaperMarginRight)},
      {49, reinterpret_cast<void *>(MdlSetApplicationInt)}, {50, reinterpret_cast<void *>(MdlAddPropertyPages)},
      {58, reinterpret_cast<void *>(DoUIPropSheet)}, {81, reinterpret_cast<void *>(DoUIGetUICB)},
      {96, reinterpret_cast<void *>(DoUIUseFontDownLoader)},
      {110, reinterpret_cast<void *>(MdlCustomControlSupportGetCurrentUICB)},
  };
  for (auto &c : cases) EXPECT_EQ(slots[c.slot], c.fn) << c.slot;
}

TEST(DrvConfig, EveryBuildPatchesTheEngineEntries) {
  UIFUNCTABLE engine{};
  MCB mcb{};
  mcb.apfnUIConfig = reinterpret_cast<void **>(&engine);
  mcb.apfnDrvConfig = reinterpret_cast<void *const *>(GetDrvFuncTable());
  for (int build = 0; build < 2; ++build) {
    EXPECT_EQ(PatchVARKO5CDispatchTable(&mcb), 1);
    void *const *e = reinterpret_cast<void *const *>(&engine);
    for (int i = 0; i < UIFUNCTABLE_DRIVER_ENTRIES; ++i) EXPECT_EQ(e[i], mcb.apfnDrvConfig[i]) << i;
    EXPECT_EQ(e[9], nullptr);
  }
  EXPECT_EQ(reinterpret_cast<void *>(engine.infUpdateDevmode), reinterpret_cast<void *>(MdlUpdateDevmode));
  mcb.apfnUIConfig = nullptr;
  EXPECT_EQ(PatchVARKO5CDispatchTable(&mcb), 0);
}

TEST_F(SheetTest, AddPropertyPagesPassesNoCallbackAndNoRecords) {
  CDEVMODE *a = mcb_->pDefaultDM;
  EXPECT_EQ(MdlAddPropertyPages(mcb_, nullptr, nullptr, 5, nullptr, nullptr, nullptr,
                                reinterpret_cast<void *>(&MakeEngine), a, a), 1);
  EXPECT_EQ(g_log.table, GetDrvFuncTable());
  EXPECT_EQ(g_log.pageCallback, nullptr);
  EXPECT_EQ(g_log.first, nullptr);
  EXPECT_EQ(g_log.second, nullptr);
}

TEST_F(SheetTest, DevmodeOnlyModes) {
  std::vector<BYTE> out(mcb_->iOffsetPS, 0xEE);
  std::vector<BYTE> mine(mcb_->iOffsetPS);
  std::memcpy(mine.data(), mcb_->pDefaultDM, mine.size());
  Rec(mine)->dm.dmCopies = 7;
  std::vector<BYTE> foreign = Foreign();
  Dm(foreign)->dmFields = DM_COPIES;
  Dm(foreign)->dmCopies = 3;
  std::vector<BYTE> defaults = Defaults();
  const SHORT defaultCopies = Rec(defaults)->dm.dmCopies;
  struct Case { const char *what; DWORD mode; const DEVMODEW *in; LONG result; SHORT copies; } cases[] = {
      {"mode 0", 0, nullptr, LONG(mcb_->iOffsetPS), -1},
      {"DM_COPY", DM_COPY, nullptr, 1, defaultCopies},
      {"DM_UPDATE", DM_UPDATE, nullptr, 1, defaultCopies},
      {"DM_MODIFY with this driver's", DM_COPY | DM_MODIFY, Dm(mine), 1, 7},
      {"DM_MODIFY with a foreign one", DM_COPY | DM_MODIFY, Dm(foreign), 1, 3},
  };
  for (auto &c : cases) {
    std::fill(out.begin(), out.end(), 0xEE);
    DOCUMENTPROPERTYHEADER h = Header(c.mode, Dm(out), c.in);
    EXPECT_EQ(DrvDocumentPropertySheets(nullptr, reinterpret_cast<LPARAM>(&h)), c.result) << c.what;
    if (c.copies >= 0) {
      EXPECT_EQ(Dm(out)->dmCopies, c.copies) << c.what;
    }
  }
  EXPECT_EQ(g_log.sheets, 0);
  DOCUMENTPROPERTYHEADER shortBuffer = Header(DM_COPY, Dm(out), nullptr);
  shortBuffer.cbOut = 100;
  EXPECT_EQ(DrvDocumentPropertySheets(nullptr, reinterpret_cast<LPARAM>(&shortBuffer)), -1);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  DOCUMENTPROPERTYHEADER bad = Header(DM_COPY, Dm(out), nullptr);
  bad.cbSize = 4;
  EXPECT_EQ(DrvDocumentPropertySheets(nullptr, reinterpret_cast<LPARAM>(&bad)), -1);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(SheetTest, PreferencesOkCarriesTheEnginesChangeAndCancelLeavesAllAlone) {
  for (LONG answer : {1, 0}) {
    g_log.answer = answer;
    std::vector<BYTE> out(mcb_->iOffsetPS, 0xEE);
    DOCUMENTPROPERTYHEADER h = Header(DM_PROMPT | DM_COPY, Dm(out), nullptr);
    PROPSHEETUI_INFO info{};
    info.cbSize = sizeof(info);
    info.Reason = PROPSHEETUI_REASON_INIT;
    info.lParamInit = reinterpret_cast<LPARAM>(&h);
    const size_t writesBefore = plattest::SpoolerCalls("SetPrinterDataW").size();
    EXPECT_EQ(DrvDocumentPropertySheets(&info, 0), answer ? 1 : 2);
    if (answer) {
      EXPECT_EQ(Rec(out)->iMultiImage, 2);
    } else {
      EXPECT_EQ(out[0], 0xEE);
    }
    EXPECT_EQ(plattest::SpoolerCalls("SetPrinterDataW").size(), writesBefore) << "preferences write no printer data";
    EXPECT_EQ(LiveSheetRecords(), 0);
  }
  EXPECT_EQ(g_log.table, GetDrvFuncTable());
}

TEST_F(SheetTest, PrinterPropertiesStoreThePrinterStickyPartOnce) {
  g_log.multiImage = 1;
  DEVICEPROPERTYHEADER h{sizeof(DEVICEPROPERTYHEADER), 0, printer_, const_cast<LPWSTR>(kPrinter.c_str())};
  PROPSHEETUI_INFO info{};
  info.cbSize = sizeof(info);
  info.lParamInit = reinterpret_cast<LPARAM>(&h);
  const size_t before = plattest::SpoolerCalls("SetPrinterW").size();
  EXPECT_EQ(DrvDevicePropertySheets(&info, 0), 1);
  DWORD size = 0;
  EXPECT_TRUE(GetPrinterDataFromRegistry(printer_, &size, nullptr));
  EXPECT_EQ(size, 748u);
  std::vector<BYTE> stored(748);
  EXPECT_TRUE(GetPrinterDataFromRegistry(printer_, &size, stored.data()));
  EXPECT_EQ(0, std::memcmp(stored.data(), reinterpret_cast<const BYTE *>(mcb_->pDefaultDM) + mcb_->iOffsetPS, 748));
  auto calls = plattest::SpoolerCalls("SetPrinterW");
  ASSERT_EQ(calls.size(), before + 1);
  EXPECT_NE(calls.back().detail.find(u"level=7"), std::u16string::npos);
  EXPECT_NE(calls.back().detail.find(u"action=2"), std::u16string::npos);
  EXPECT_EQ(LiveSheetRecords(), 0);
}

TEST_F(SheetTest, RefusedPrinterDataWriteIsReported) {
  HANDLE user = uitest::Open(kPrinter, PRINTER_ACCESS_USE);
  ASSERT_NE(user, nullptr);
  DEVICEPROPERTYHEADER h{sizeof(DEVICEPROPERTYHEADER), 0, user, const_cast<LPWSTR>(kPrinter.c_str())};
  PROPSHEETUI_INFO info{};
  info.lParamInit = reinterpret_cast<LPARAM>(&h);
  EXPECT_EQ(DrvDevicePropertySheets(&info, 0), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  DWORD size = 0;
  EXPECT_FALSE(GetPrinterDataFromRegistry(printer_, &size, nullptr));
  ClosePrinter(user);
}

TEST_F(SheetTest, WithoutTheEngineNothingIsShownOrWritten) {
  mcb_->apfnUIConfig = nullptr;
  std::vector<BYTE> out(mcb_->iOffsetPS, 0xEE);
  DOCUMENTPROPERTYHEADER h = Header(DM_PROMPT | DM_COPY, Dm(out), nullptr);
  PROPSHEETUI_INFO info{};
  info.lParamInit = reinterpret_cast<LPARAM>(&h);
  EXPECT_EQ(DrvDocumentPropertySheets(&info, 0), -1);
  // The engine module loads but exports no table yet; without the module the error names it.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(mcb_->hDialogs ? ERROR_PROC_NOT_FOUND : ERROR_MOD_NOT_FOUND));
  EXPECT_EQ(out[0], 0xEE);
  EXPECT_EQ(LiveSheetRecords(), 0);
  EXPECT_NE(plattest::TakeDebugOutput().find("VARKO5C.DLL"), std::string::npos) << "the debug line names the engine";
}

TEST_F(SheetTest, OutOfMemoryGivesMinusFive) {
  std::vector<BYTE> out(mcb_->iOffsetPS, 0xEE);
  DOCUMENTPROPERTYHEADER h = Header(DM_PROMPT | DM_COPY, Dm(out), nullptr);
  PROPSHEETUI_INFO info{};
  info.lParamInit = reinterpret_cast<LPARAM>(&h);
  plattest::FailCall("GlobalAlloc");  // the sheet record's block
  EXPECT_EQ(MdlDocumentPropertySheets(mcb_, &info, &h, 0), -5);
  plattest::ClearFailures();
  EXPECT_EQ(out[0], 0xEE);
  EXPECT_EQ(g_log.sheets, 0);
}

LONG_PTR CALLBACK RecordingHost(HANDLE, UINT, LPARAM, LPARAM) { return 1; }

TEST_F(SheetTest, HostReasons) {
  DOCUMENTPROPERTYHEADER h = Header(DM_PROMPT | DM_COPY, nullptr, nullptr);
  PROPSHEETUI_INFO_HEADER header{};
  SETRESULT_INFO result{sizeof(SETRESULT_INFO), 0, nullptr, 77};
  struct Case { WORD reason; LPARAM param; LONG expected; } cases[] = {
      {PROPSHEETUI_REASON_GET_INFO_HEADER, reinterpret_cast<LPARAM>(&header), 1},
      {PROPSHEETUI_REASON_DESTROY, 0, 1},
      {PROPSHEETUI_REASON_SET_RESULT, reinterpret_cast<LPARAM>(&result), 1},
      {9, 0, -1},
  };
  for (auto &c : cases) {
    PROPSHEETUI_INFO info{};
    info.Reason = c.reason;
    info.pfnComPropSheet = RecordingHost;
    info.lParamInit = reinterpret_cast<LPARAM>(&h);
    EXPECT_EQ(DrvDocumentPropertySheets(&info, c.param), c.expected) << c.reason;
    if (c.reason == PROPSHEETUI_REASON_SET_RESULT) {
      EXPECT_EQ(info.Result, 77u);
    }
  }
  EXPECT_EQ(header.Flags, PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE);
  EXPECT_EQ(header.IconID, static_cast<ULONG_PTR>(DO_UI_ICON));
  EXPECT_EQ(std::u16string(header.pTitle), kPrinter);
  // Reason 0 with a host: the record lives until the host's final DoUIPropSheet.
  DO_UI_DATA *kept = nullptr;
  ENTERDEVMODE call{};
  call.printer = printer_;
  call.deviceName = kPrinter.c_str();
  call.mode = DM_PROMPT;
  call.hostFunction = RecordingHost;
  EXPECT_EQ(EnterDevMode(mcb_, call, &kept), 1);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(LiveSheetRecords(), 1);
  EXPECT_TRUE(DoUIUseFontDownLoader(kept));
  EXPECT_TRUE(DoUIIsAddPageValid(kept));
  EXPECT_EQ(DoUIAddPage(kept, CPSFUNC_ADD_PROPSHEETPAGEW, 0, 0), 1);
  EXPECT_EQ(DoUIAdjustDIReference(kept, 1), 1);
  EXPECT_TRUE(DoUIIsDIReferenced(kept));
  EXPECT_EQ(std::u16string(DoUIGetApplicationTitle(kept)), kPrinter);
  EXPECT_EQ(std::u16string(DoUIGetApplicationCaption(kept)), kPrinter);
  EXPECT_EQ(std::u16string(DoUIGetAboutCaption(kept)), u"About: " + kPrinter);
  EXPECT_FALSE(DoUIAreAllDisabled(kept));
  EXPECT_TRUE(DoUIIsDocumentSticky(kept));
  EXPECT_EQ(DoUIGetTabList(kept), &TabList);
  EXPECT_EQ(DoUIGetDialogList(kept), &ModelDialogList);
  EXPECT_EQ(DoUIGetUICB(kept), kept->pWorking);
  EXPECT_EQ(reinterpret_cast<UINT_PTR>(kept->pWorking) % 8, 0u);
  EXPECT_EQ(DoUIPropSheet(kept, nullptr, 1), 1);
  EXPECT_EQ(LiveSheetRecords(), 0);
  // A device sheet without permission: every control disabled, no font downloader.
  call.deviceSheet = TRUE;
  call.noPermission = TRUE;
  EXPECT_EQ(EnterDevMode(mcb_, call, &kept), 1);
  ASSERT_NE(kept, nullptr);
  EXPECT_TRUE(DoUIAreAllDisabled(kept));
  EXPECT_FALSE(DoUIUseFontDownLoader(kept));
  EXPECT_TRUE(DoUIIsPrinterSticky(kept));
  g_log.answer = 0;
  kept->fOK = FALSE;
  EXPECT_EQ(DoUIPropSheet(kept, nullptr, 1), 2);
  EXPECT_EQ(LiveSheetRecords(), 0);
  DEVICEPROPERTYHEADER dh{sizeof(DEVICEPROPERTYHEADER), 0, printer_, const_cast<LPWSTR>(kPrinter.c_str())};
  EXPECT_EQ(DrvDevicePropertySheets(nullptr, reinterpret_cast<LPARAM>(&dh)), -1);
}

// ---- forwarders --------------------------------------------------------------------------------------
struct ForwardLog {
  const void *first = nullptr;
  int entry = -1;
} g_forward;

void *const kInstance = reinterpret_cast<void *>(0x1234);

TEST(DrvConfig, ForwardersPassTheTableOrTheInstance) {
  UIFUNCTABLE engine{};
  engine.infAddonSupportCreateInstanceData = [](const MDLCONFIG *t, HWND, LONG, HMODULE, HMODULE) -> void * {
    g_forward = {t, 31};
    return nullptr;
  };
  engine.infAddonSupportCreateDialogInstanceData = [](const MDLCONFIG *t, HWND, LONG, HMODULE, HMODULE) -> void * {
    g_forward = {t, 32};
    return nullptr;
  };
  engine.infAddonSupportDialogBox = [](const MDLCONFIG *t, HMODULE, LPCWSTR, HWND, void *, const DialogList *) -> LONG_PTR {
    g_forward = {t, 39};
    return 0;
  };
  engine.infAddonSupportDestroyInstanceData = [](void *i) -> LONG_PTR { g_forward = {i, 33}; return 0; };
  engine.infAddonSupportGetDoUIData = [](void *i) -> LONG_PTR { g_forward = {i, 34}; return 0; };
  engine.infAddonSupportIsMainUIRunning = [](void *i) -> LONG_PTR { g_forward = {i, 35}; return 0; };
  engine.infAddonSupportGetCurrentUICB = [](void *i) -> LONG_PTR { g_forward = {i, 36}; return 0; };
  engine.infAddonSupportHideTooltip = [](void *i) -> LONG_PTR { g_forward = {i, 37}; return 0; };
  engine.infAddonSupportSetTooltipWnd = [](void *i, HWND, LONG) -> LONG_PTR { g_forward = {i, 38}; return 0; };
  engine.infAddonSupportGetTabInfo = [](void *i) -> void * { g_forward = {i, 40}; return nullptr; };
  engine.infAddCustomControl = [](MessageDispatch *d, HMODULE, const WCHAR *) -> LONG { g_forward = {d, 41}; return 0; };
  engine.infRemoveCustomControl = [](MessageDispatch *d, HMODULE, const WCHAR *) -> LONG { g_forward = {d, 42}; return 0; };
  engine.infCustomControlSupportGetOldUICB = [](DI *d) -> CDEVMODE * { g_forward = {d, 43}; return nullptr; };
  engine.infCustomControlSupportGetCurrentUICB = [](DI *d) -> CDEVMODE * { g_forward = {d, 44}; return nullptr; };
  MCB mcb{};
  mcb.apfnUIConfig = reinterpret_cast<void **>(&engine);
  auto *dispatch = static_cast<MessageDispatch *>(kInstance);
  auto *di = static_cast<DI *>(kInstance);
  struct Case { int entry; bool tableFirst; std::function<void()> call; } cases[] = {
      {31, true, [&] { MdlAddonSupportCreateInstanceData(&mcb, nullptr, 1, nullptr, nullptr); }},
      {32, true, [&] { MdlAddonSupportCreateDialogInstanceData(&mcb, nullptr, 1, nullptr, nullptr); }},
      {39, true, [&] { MdlAddonSupportDialogBox(&mcb, nullptr, nullptr, nullptr, nullptr, nullptr); }},
      {33, false, [&] { MdlAddonSupportDestroyInstanceData(&mcb, kInstance); }},
      {34, false, [&] { MdlAddonSupportGetDoUIData(&mcb, kInstance); }},
      {35, false, [&] { MdlAddonSupportIsMainUIRunning(&mcb, kInstance); }},
      {36, false, [&] { MdlAddonSupportGetCurrentUICB(&mcb, kInstance); }},
      {37, false, [&] { MdlAddonSupportHideTooltip(&mcb, kInstance); }},
      {38, false, [&] { MdlAddonSupportSetTooltipWnd(&mcb, kInstance, nullptr, 0); }},
      {40, false, [&] { MdlAddonSupportGetTabInfo(&mcb, kInstance); }},
      {41, false, [&] { MdlAddCustomControl(&mcb, dispatch, nullptr, u"X"); }},
      {42, false, [&] { MdlRemoveCustomControl(&mcb, dispatch, nullptr, u"X"); }},
      {43, false, [&] { MdlCustomControlSupportGetOldUICB(&mcb, di); }},
      {44, false, [&] { MdlCustomControlSupportGetCurrentUICB(&mcb, di); }},
  };
  for (auto &c : cases) {
    g_forward = ForwardLog();
    c.call();
    EXPECT_EQ(g_forward.entry, c.entry);
    EXPECT_EQ(g_forward.first, c.tableFirst ? static_cast<const void *>(GetDrvFuncTable()) : kInstance) << c.entry;
  }
  // Without the engine's table every forwarder answers nothing.
  mcb.apfnUIConfig = nullptr;
  EXPECT_EQ(MdlAddonSupportGetDoUIData(&mcb, kInstance), 0);
  EXPECT_EQ(MdlAddPropertyPages(&mcb, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
}

// ---- accessors ---------------------------------------------------------------------------------------
TEST_F(UiTest, AccessorsAnswerFromTheTables) {
  struct ListCase { LONG kind; int id; } lists[] = {{0, MDT_SCRIPT_STARTDOC}, {1, MDT_SCRIPT_ENDDOC},
      {2, MDT_SCRIPT_STARTPAGE}, {3, MDT_SCRIPT_ENDPAGE}, {4, MDT_SCRIPT_ABORTDOC}};
  for (auto &c : lists) EXPECT_EQ(MdlGetActionList(mcb_, c.kind), ModelDataPointer(mcb_->pModelData, c.id)) << c.kind;
  EXPECT_EQ(MdlGetActionList(mcb_, 5), nullptr);

  std::vector<BYTE> rec = Defaults();
  CDEVMODE *r = Rec(rec);
  r->ps.iDuplexUnit = 1;
  struct DuplexCase { LONG value; SHORT duplex; } duplex[] = {{0, 1}, {1, 2}, {2, 3}, {7, 1}};
  for (auto &c : duplex) {
    EXPECT_EQ(MdlEnableDuplex(mcb_, r, &c.value), 1);
    EXPECT_EQ(r->dm.dmDuplex, c.duplex) << c.value;
  }
  r->ps.iDuplexUnit = 0;
  r->dm.dmDuplex = 2;
  const LONG one = 1;
  EXPECT_EQ(MdlEnableDuplex(mcb_, r, &one), 0);
  EXPECT_EQ(r->dm.dmDuplex, 2);

  struct CopyCase { bool given; LONG value; LONG expected; } copies[] = {{true, 5000, 999}, {true, 0, 1}, {true, -3, 1}, {false, 0, 12}};
  for (auto &c : copies) {
    r->dm.dmCopies = 12;
    LONG out = 0;
    EXPECT_EQ(MdlSetCopyCount(mcb_, r, c.given ? &c.value : nullptr, &out), 1);
    EXPECT_EQ(out, c.expected);
    EXPECT_EQ(r->dm.dmCopies, c.expected);
  }

  // A4 portrait, landscape and the custom paper.
  rec = Defaults();
  r = Rec(rec);
  r->iPaperSize = 1;
  r->iOrientation = 0;
  EXPECT_EQ(MdlGetPaperMarginRight(mcb_, r), 71);
  EXPECT_EQ(MdlGetPaperMarginBottom(mcb_, r), 50);
  EXPECT_EQ(MdlGetPaperWidth(mcb_, r), 2480);
  r->iOrientation = 1;
  EXPECT_EQ(MdlGetPaperWidth(mcb_, r), 3507);
  r->iPaperSize = 19;
  r->iPaperWidth = 1000;
  r->iPaperHeight = 2000;
  EXPECT_EQ(MdlGetPaperWidth(mcb_, r), 2000);
  r->iOrientation = 0;
  EXPECT_EQ(MdlGetPaperWidth(mcb_, r), 1000);
  EXPECT_EQ(MdlGetPaperSizeCount(mcb_, r), 20);
  EXPECT_EQ(MdlGetOrientationCount(mcb_, r), 2);
  EXPECT_EQ(MdlIsModuleKernelMode(mcb_, 5), 1);
  EXPECT_EQ(MdlIsModuleKernelMode(mcb_, 3), 0);
}

TEST_F(UiTest, ModulesForTheAboutBox) {
  EXPECT_EQ(MdlGetNumModules(mcb_), 8);
  const LONG entries[] = {1, 2, 3, 5, 8, 13, 14, 31, -1};
  for (LONG position = 0; position < 9; ++position)
    EXPECT_EQ(MdlGetModuleOffset(mcb_, position), entries[position]) << position;
  EXPECT_EQ(MdlGetModuleName(mcb_, 4), nullptr);
  EXPECT_NE(MdlGetModuleName(mcb_, 1), nullptr);
  struct Kind { LONG type, kernel; } kinds[] = {{2, 1}, {5, 1}, {8, 1}, {12, 1}, {1, 0}, {3, 0}};
  for (auto &k : kinds) EXPECT_EQ(MdlIsModuleKernelMode(mcb_, k.type), k.kernel) << k.type;
}

TEST_F(UiTest, PaperBinsAndOrientation) {
  std::vector<BYTE> rec = Defaults();
  CDEVMODE *r = Rec(rec);
  r->ps.fBypassUnit = 1;
  r->ps.iDrawerUnit = 2;
  // At most `count` bins, the names behind the count slots.
  const LONG two = 2;
  std::vector<BYTE> out(two * 4 + two * 24 * 2 + 16, 0xCC);
  EXPECT_EQ(MdlEnumPaperBins(mcb_, r, &two, out.data()), 1);
  const LONG *numbers = reinterpret_cast<const LONG *>(out.data());
  EXPECT_EQ(numbers[0], 7);
  EXPECT_EQ(numbers[1], 256);
  EXPECT_EQ(std::u16string(reinterpret_cast<const WCHAR *>(out.data() + 8)), u"Auto Select");
  for (size_t i = out.size() - 16; i < out.size(); ++i) EXPECT_EQ(out[i], 0xCC) << "past the caller's count";
  const LONG zero = 0;
  EXPECT_EQ(MdlEnumPaperBins(mcb_, r, &zero, out.data()), 0);

  r->dm.dmDefaultSource = 7;
  LONG info[2] = {};
  const LONG same = 7;
  EXPECT_EQ(MdlGetSetPaperBins(mcb_, r, &same, info), 1);
  EXPECT_GT(info[1], 0);
  const LONG quiet = 0x8000 | 1;
  EXPECT_EQ(MdlGetSetPaperBins(mcb_, r, &quiet, nullptr), 0);
  EXPECT_EQ(r->dm.dmDefaultSource, 1);

  r->dm.dmOrientation = DMORIENT_PORTRAIT;
  const LONG landscape = DMORIENT_LANDSCAPE;
  EXPECT_EQ(MdlGetSetPrintOrient(mcb_, r, &landscape), DMORIENT_PORTRAIT);
  EXPECT_EQ(r->dm.dmOrientation, DMORIENT_PORTRAIT) << "the set is announced, then the old value put back";
  r->dm.dmOrientation = 0;
  EXPECT_EQ(MdlGetSetPrintOrient(mcb_, r, nullptr), -1);
}

TEST_F(UiTest, ApplicationIntegers) {
  EXPECT_TRUE(MdlSetApplicationInt(kPrinter.c_str(), u"Value", 123));
  EXPECT_EQ(MdlGetApplicationInt(kPrinter.c_str(), u"Value", 9), 123);
  EXPECT_TRUE(MdlSetApplicationInt(kPrinter.c_str(), u"Value", -5));
  EXPECT_EQ(MdlGetApplicationInt(kPrinter.c_str(), u"Value", 9), -5);
  EXPECT_EQ(MdlGetApplicationInt(kPrinter.c_str(), u"Missing", 9), 9);
  EXPECT_EQ(GetUInt(u"1 23"), 1);
  EXPECT_TRUE(MdlSetApplicationInt(u"\\\\srv\\p", u"V", 4));
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                          u"System\\CurrentControlSet\\control\\Print\\Printers\\,,srv,p\\PrinterDriverData", 0,
                          KEY_READ, &key),
            ERROR_SUCCESS);
  if (key) RegCloseKey(key);
}

}  // namespace
