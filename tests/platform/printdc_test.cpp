// The printer-driver host behind a printer DC: the order of document events and DDI calls for
// creation, documents, pages, bands, resets, escapes and deletion, the DEVMODE the driver gets,
// the host's own escape answers and GetDeviceCaps, and the job bytes that reach the port or the
// replaced output file. A logging test driver pair (tests/platform/printdrv) is installed
// through the spooler for each test.
#include <gtest/gtest.h>
#include <machine_test.h>
#include <platform_dialogs.h>
#include <platform_test.h>
#include <windows.h>
#include <winddi.h>
#include <winspool.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "test_printer.h"

namespace {

const char16_t kPrinter[] = u"TestPrinter";
const char16_t kDriverName[] = u"Test Logging Driver";

struct PrivatePart {
  char marker[8];
  DWORD value;
  DWORD reserved;
};

// A DEVMODE of the test driver: 220 bytes and its private part.
struct TestDevmode {
  DEVMODEW dm;
  PrivatePart priv;
};

TestDevmode MakeDevmode(short copies, DWORD value) {
  TestDevmode t{};
  std::memcpy(t.dm.dmDeviceName, kPrinter, sizeof kPrinter);
  t.dm.dmSpecVersion = DM_SPECVERSION;
  t.dm.dmSize = sizeof(DEVMODEW);
  t.dm.dmDriverExtra = sizeof(PrivatePart);
  t.dm.dmFields = DM_COPIES | DM_ORIENTATION | DM_PAPERSIZE;
  t.dm.dmOrientation = DMORIENT_PORTRAIT;
  t.dm.dmPaperSize = DMPAPER_LETTER;
  t.dm.dmCopies = copies;
  std::memcpy(t.priv.marker, "TPRNPRIV", 8);
  t.priv.value = value;
  return t;
}

std::string Narrow(const std::u16string &s) { return std::string(s.begin(), s.end()); }

class PrintDcTest : public plattest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    log_ = root() + "/calls.log";
    port_ = root() + "/port.prn";
    setenv("PRINTDRV_LOG", log_.c_str(), 1);
    unsetenv("PRINTDRV_CONTROL");
    Install();
    std::remove(log_.c_str());
  }
  void TearDown() override {
    unsetenv("PRINTDRV_CONTROL");
    unsetenv("PRINTDRV_LOG");
    MachineTest::TearDown();
  }

  void Install() {
    std::string dir = std::string(VARKO_TEST_BIN_DIR) + "/printdrv/";
    ASSERT_TRUE(plattest::InstallTestPrinter(kDriverName, dir + "TPRNGDI.DLL", dir + "TPRNUI.DLL", kPrinter, port_));
  }

  static void Control(const std::string &c) { setenv("PRINTDRV_CONTROL", c.c_str(), 1); }

  std::vector<std::string> Log() const {
    std::vector<std::string> lines;
    std::ifstream in(log_);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  void ClearLog() const { std::remove(log_.c_str()); }

  static std::string ReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::string Port() const { return ReadFile(port_); }

  // The log lines that start with one of the prefixes, in order.
  std::vector<std::string> Only(const std::vector<std::string> &prefixes) const {
    std::vector<std::string> out;
    for (auto &l : Log())
      for (auto &p : prefixes)
        if (l.compare(0, p.size(), p) == 0) {
          out.push_back(l);
          break;
        }
    return out;
  }

  static int StartReport(HDC dc, const char16_t *output = nullptr) {
    DOCINFOW di{};
    di.cbSize = sizeof di;
    di.lpszDocName = u"Report";
    di.lpszOutput = output;
    return StartDocW(dc, &di);
  }

  HDC Create() {
    HDC dc = CreateDCW(nullptr, kPrinter, nullptr, nullptr);
    EXPECT_NE(dc, nullptr) << GetLastError();
    return dc;
  }

  std::string EnablePdevLine(const std::string &devmode) const {
    return "gdi DrvEnablePDEV cPat=6 cjCaps=" + std::to_string(sizeof(GDIINFO)) +
           " cjDevInfo=" + std::to_string(sizeof(DEVINFO)) + " device=TestPrinter hdev=1 printer=1 " + devmode;
  }

  std::string log_, port_;
};

TEST_F(PrintDcTest, CreateAndDeleteRaiseEventsAroundTheDriverLifeCycle) {
  HDC dc = Create();
  ASSERT_NE(dc, nullptr);
  ASSERT_TRUE(DeleteDC(dc));
  std::vector<std::string> expected = {
      "ui CREATEDCPRE hdc=0 device=TestPrinter dm=0 ic=0",
      "gdi DrvQueryDriverInfo mode=1",
      "gdi DrvEnableDriver ver=131072 cj=" + std::to_string(sizeof(DRVENABLEDATA)),
      EnablePdevLine("dm=220+16 copies=1 priv=ok value=0"),
      "gdi DrvCompletePDEV same=1",
      "gdi DrvEnableSurface bands=0",
      "ui CREATEDCPOST hdc=1",
      "ui DELETEDC hdc=1",
      "gdi DrvDisableSurface valid=1",
      "gdi DrvDisablePDEV valid=1",
      "gdi DrvDisableDriver",
  };
  EXPECT_EQ(Log(), expected);
  // The handle is gone with the DC.
  EXPECT_FALSE(DeleteDC(dc));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(PrintDcTest, DriverGetsAWritableCopyOfTheWholeCallerDevmode) {
  TestDevmode t = MakeDevmode(3, 5);
  HDC dc = CreateDCW(u"winspool", kPrinter, nullptr, &t.dm);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(Only({"ui CREATEDCPRE", "gdi DrvEnablePDEV"}),
            (std::vector<std::string>{"ui CREATEDCPRE hdc=0 device=TestPrinter dm=1 ic=0",
                                      EnablePdevLine("dm=220+16 copies=3 priv=ok value=5")}));
  // The driver changed its copy, not the caller's DEVMODE.
  EXPECT_EQ(t.priv.value, 5u);
  EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(PrintDcTest, DevmodeWrittenAtCreateDcPreWinsOverTheCallers) {
  Control("dm_copies=9");
  TestDevmode t = MakeDevmode(3, 5);
  HDC dc = CreateDCW(nullptr, kPrinter, nullptr, &t.dm);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(Only({"gdi DrvEnablePDEV"}),
            (std::vector<std::string>{EnablePdevLine("dm=220+16 copies=9 priv=ok value=0")}));
  EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(PrintDcTest, TwoPageDocumentInOrderAndBytesInThePortAtEndDoc) {
  Control("check_file=" + port_);
  HDC dc = Create();
  ASSERT_NE(dc, nullptr);
  ClearLog();
  ASSERT_GT(StartReport(dc), 0);
  for (int page = 0; page < 2; ++page) {
    ASSERT_GT(StartPage(dc), 0);
    ASSERT_GT(EndPage(dc), 0);
  }
  ASSERT_GT(EndDoc(dc), 0);
  EXPECT_EQ(Port(), "DOC Report\nPAGE 1\nPAGE 2\nEND\n");
  std::vector<std::string> expected = {
      "ui STARTDOC hdc=1 doc=Report out=",
      "gdi DrvStartDoc doc=Report job=1 valid=1",
      "ui STARTDOCPOST hdc=1",
      "ui STARTPAGE hdc=1",
      "gdi DrvStartPage",
      "ui ENDPAGE hdc=1",
      "gdi DrvSendPage",
      "ui STARTPAGE hdc=1",
      "gdi DrvStartPage",
      "ui ENDPAGE hdc=1",
      "gdi DrvSendPage",
      "ui ENDDOC hdc=1",
      "gdi DrvEndDoc fl=0",
      "ui ENDDOCPOST hdc=1",
      // The whole job was in the port before the end-document-post event.
      "ui output bytes=29",
  };
  EXPECT_EQ(Log(), expected);
  EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(PrintDcTest, AbortedDocumentEndsTheDriverDocumentAndTheJob) {
  HDC dc = Create();
  ASSERT_NE(dc, nullptr);
  ASSERT_GT(StartReport(dc), 0);
  ASSERT_GT(StartPage(dc), 0);
  ClearLog();
  ASSERT_GT(AbortDoc(dc), 0);
  EXPECT_EQ(Log(), (std::vector<std::string>{"ui ABORTDOC hdc=1", "gdi DrvEndDoc fl=1"}));
  // Nothing of the aborted job is printed, and the document is over.
  EXPECT_EQ(Port().find("END"), std::string::npos);
  EXPECT_LE(EndDoc(dc), 0);
  EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(PrintDcTest, DeletingADcWithAnOpenDocumentAbortsItFirst) {
  HDC dc = Create();
  ASSERT_NE(dc, nullptr);
  ASSERT_GT(StartReport(dc), 0);
  ClearLog();
  ASSERT_TRUE(DeleteDC(dc));
  EXPECT_EQ(Only({"ui", "gdi DrvEndDoc"}),
            (std::vector<std::string>{"ui ABORTDOC hdc=1", "gdi DrvEndDoc fl=1", "ui DELETEDC hdc=1"}));
}

TEST_F(PrintDcTest, ResetBetweenPagesSwapsThePdevWhileBothExist) {
  HDC dc = Create();
  ASSERT_NE(dc, nullptr);
  ASSERT_GT(StartReport(dc), 0);
  ASSERT_GT(StartPage(dc), 0);
  TestDevmode t = MakeDevmode(2, 0);
  // Not inside a page.
  EXPECT_EQ(ResetDCW(dc, &t.dm), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  ASSERT_GT(EndPage(dc), 0);
  ClearLog();
  ASSERT_EQ(ResetDCW(dc, &t.dm), dc);
  std::vector<std::string> expected = {
      "ui RESETDCPRE hdc=1 copies=2",
      EnablePdevLine("dm=220+16 copies=2 priv=ok value=0"),
      "gdi DrvCompletePDEV same=1",
      "gdi DrvResetPDEV valid=1",
      "gdi DrvDisableSurface valid=1",
      "gdi DrvDisablePDEV valid=1",
      "gdi DrvEnableSurface bands=0",
      "gdi DrvStartDoc doc=Report job=1 valid=1",
      "ui RESETDCPOST hdc=1",
  };
  EXPECT_EQ(Log(), expected);
  ASSERT_GT(StartPage(dc), 0);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  // The new PDEV continued the page count of the old one.
  EXPECT_EQ(Port(), "DOC Report\nPAGE 1\nDOC Report\nPAGE 2\nEND\n");
  EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(PrintDcTest, EscapesReachTheDllFirstAndTheDriverAnswerComesBackUnchanged) {
  HDC dc = Create();
  ASSERT_NE(dc, nullptr);
  struct Case {
    int escape;
    int answer;
  } cases[] = {{15001, 8}, {15231, 238}, {15100, -1}, {15101, 0}, {4111, 0}};
  for (const Case &c : cases) {
    ClearLog();
    DWORD in = 7, out = 0;
    EXPECT_EQ(ExtEscape(dc, c.escape, sizeof in, reinterpret_cast<LPCSTR>(&in), sizeof out,
                        reinterpret_cast<LPSTR>(&out)),
              c.answer)
        << c.escape;
    std::string n = std::to_string(c.escape);
    EXPECT_EQ(Log(), (std::vector<std::string>{"ui ESCAPE hdc=1 esc=" + n + " in=4 out=4",
                                               "gdi DrvEscape esc=" + n + " in=4 out=4 valid=1"}));
    if (c.escape >= 15000) {
      EXPECT_EQ(out, 0xC0FFEEu);
    }
  }
  // Bad sizes never reach anyone.
  ClearLog();
  EXPECT_LT(ExtEscape(dc, 15001, -1, nullptr, 0, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_LT(ExtEscape(dc, 15001, 4, nullptr, 0, nullptr), 0);
  EXPECT_TRUE(Log().empty());
  EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(PrintDcTest, EscapeFromInsideAnEventReachesTheDriverWithoutANestedEvent) {
  Control("escape_in=STARTDOC");
  HDC dc = Create();
  ASSERT_NE(dc, nullptr);
  ClearLog();
  ASSERT_GT(StartReport(dc), 0);
  std::vector<std::string> expected = {
      "ui STARTDOC hdc=1 doc=Report out=",
      "gdi DrvEscape esc=15007 in=0 out=0 valid=1",
      "ui nested escape 15007 -> 14",
      "gdi DrvStartDoc doc=Report job=1 valid=1",
      "ui STARTDOCPOST hdc=1",
  };
  EXPECT_EQ(Log(), expected);
  ASSERT_GT(EndDoc(dc), 0);
  EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(PrintDcTest, EscapeFromCreateDcPostFindsTheSurface) {
  Control("escape_in=CREATEDCPOST");
  HDC dc = Create();
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(Only({"ui CREATEDCPOST", "ui nested", "gdi DrvEscape"}),
            (std::vector<std::string>{"ui CREATEDCPOST hdc=1", "gdi DrvEscape esc=15007 in=0 out=0 valid=1",
                                      "ui nested escape 15007 -> 14"}));
  EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(PrintDcTest, QueryEscSupportIsAnsweredByHostDriverOrFontManagement) {
  HDC dc = Create();
  ASSERT_NE(dc, nullptr);
  struct Case {
    DWORD queried;
    int answer;
    const char *driver_line;  // nullptr: the host answers alone
  } cases[] = {
      {GETPHYSPAGESIZE, 1, nullptr},
      {GETPRINTINGOFFSET, 1, nullptr},
      {15001, 1, "gdi DrvEscape esc=8 in=4 out=0 valid=1"},
      {4000, 0, "gdi DrvEscape esc=8 in=4 out=0 valid=1"},
      {256, 1, "gdi DrvFontManagement mode=8 in=4 fo=1"},
      {514, 0, "gdi DrvFontManagement mode=8 in=4 fo=1"},
  };
  for (const Case &c : cases) {
    ClearLog();
    EXPECT_EQ(ExtEscape(dc, QUERYESCSUPPORT, sizeof c.queried, reinterpret_cast<LPCSTR>(&c.queried), 0, nullptr),
              c.answer)
        << c.queried;
    std::vector<std::string> expected = {"ui ESCAPE hdc=1 esc=8 in=4 out=0"};
    if (c.driver_line) expected.push_back(c.driver_line);
    EXPECT_EQ(Log(), expected) << c.queried;
  }
  // A font-management escape itself: the FONTOBJ is the DC's default font realised.
  ClearLog();
  BYTE buf[52] = {};
  EXPECT_EQ(ExtEscape(dc, GETEXTENDEDTEXTMETRICS, 0, nullptr, sizeof buf, reinterpret_cast<LPSTR>(buf)), 52);
  EXPECT_EQ(Only({"gdi"}), (std::vector<std::string>{"gdi DrvFontManagement mode=256 in=0 fo=1"}));
  EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(PrintDcTest, PageSizeEscapesAndDeviceCapsComeFromTheGdiInfo) {
  HDC dc = Create();
  ASSERT_NE(dc, nullptr);
  ClearLog();
  POINT p{};
  ASSERT_EQ(ExtEscape(dc, GETPHYSPAGESIZE, 0, nullptr, sizeof p, reinterpret_cast<LPSTR>(&p)), 1);
  EXPECT_EQ(p.x, 2550);
  EXPECT_EQ(p.y, 3300);
  ASSERT_EQ(ExtEscape(dc, GETPRINTINGOFFSET, 0, nullptr, sizeof p, reinterpret_cast<LPSTR>(&p)), 1);
  EXPECT_EQ(p.x, 50);
  EXPECT_EQ(p.y, 60);
  // The old form knows the POINT output too.
  ASSERT_EQ(Escape(dc, GETPHYSPAGESIZE, 0, nullptr, &p), 1);
  EXPECT_EQ(p.x, 2550);
  EXPECT_EQ(Only({"gdi"}), std::vector<std::string>{});
  // An output buffer too small for a POINT is refused.
  EXPECT_LT(ExtEscape(dc, GETPHYSPAGESIZE, 0, nullptr, 4, reinterpret_cast<LPSTR>(&p)), 0);

  struct Cap {
    int index;
    int value;
  } caps[] = {
      {DRIVERVERSION, 0x500}, {TECHNOLOGY, DT_RASPRINTER}, {HORZSIZE, 207},       {VERTSIZE, 269},
      {HORZRES, 2450},        {VERTRES, 3180},             {BITSPIXEL, 1},        {PLANES, 1},
      {NUMCOLORS, 2},         {LOGPIXELSX, 300},           {LOGPIXELSY, 300},     {PHYSICALWIDTH, 2550},
      {PHYSICALHEIGHT, 3300}, {PHYSICALOFFSETX, 50},       {PHYSICALOFFSETY, 60}, {TEXTCAPS, 0x5803},
      {SCALINGFACTORX, 0},    {SCALINGFACTORY, 0},         {ASPECTX, 300},        {ASPECTY, 300},
      {ASPECTXY, 424},
  };
  for (const Cap &c : caps) EXPECT_EQ(GetDeviceCaps(dc, c.index), c.value) << c.index;
  int raster = GetDeviceCaps(dc, RASTERCAPS);
  EXPECT_EQ(raster & (RC_BITBLT | RC_STRETCHBLT | RC_DI_BITMAP), RC_BITBLT | RC_STRETCHBLT | RC_DI_BITMAP);
  EXPECT_EQ(raster & RC_BANDING, 0);
  EXPECT_TRUE(DeleteDC(dc));
  // No DC, no capabilities.
  EXPECT_EQ(GetDeviceCaps(nullptr, HORZRES), 0);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 0);
}

TEST_F(PrintDcTest, StartDocCancelledByTheEventNeverReachesTheDriver) {
  Control("cancel=STARTDOC");
  HDC dc = Create();
  ASSERT_NE(dc, nullptr);
  ClearLog();
  SetLastError(0);
  EXPECT_LE(StartReport(dc), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
  EXPECT_EQ(Log(), (std::vector<std::string>{"ui STARTDOC hdc=1 doc=Report out="}));
  // No document: pages and the end fail, and deleting raises no abort.
  EXPECT_LE(StartPage(dc), 0);
  EXPECT_LE(EndDoc(dc), 0);
  ClearLog();
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_EQ(Only({"ui"}), (std::vector<std::string>{"ui DELETEDC hdc=1"}));
  EXPECT_EQ(Port(), "");
}

TEST_F(PrintDcTest, OutputNameReplacedByTheEventReceivesTheJob) {
  std::string out = root() + "/redirected.prn";
  Control("output=" + Narrow(plattest::MapToWindows(out)));
  HDC dc = Create();
  ASSERT_NE(dc, nullptr);
  ASSERT_GT(StartReport(dc), 0);
  ASSERT_GT(StartPage(dc), 0);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  EXPECT_EQ(ReadFile(out), "DOC Report\nPAGE 1\nEND\n");
  EXPECT_EQ(Port(), "");
  EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(PrintDcTest, BandedSurfaceRunsTheBandLoopInsteadOfStartAndSendPage) {
  Control("bands=3");
  HDC dc = Create();
  ASSERT_NE(dc, nullptr);
  EXPECT_NE(GetDeviceCaps(dc, RASTERCAPS) & RC_BANDING, 0);
  ASSERT_GT(StartReport(dc), 0);
  ClearLog();
  ASSERT_GT(StartPage(dc), 0);
  ASSERT_GT(EndPage(dc), 0);
  std::vector<std::string> expected = {
      "ui STARTPAGE hdc=1",         "ui ENDPAGE hdc=1",           "gdi DrvStartBanding y=0",
      "gdi DrvNextBand y=1060",     "gdi DrvNextBand y=2120",     "gdi DrvNextBand y=-1",
  };
  EXPECT_EQ(Log(), expected);
  ASSERT_GT(EndDoc(dc), 0);
  EXPECT_EQ(Port(), "DOC Report\nPAGE 1\nEND\n");
  EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(PrintDcTest, DriverBelowTheFirstDdiVersionIsRefused) {
  Control("old_version");
  SetLastError(0);
  EXPECT_EQ(CreateDCW(nullptr, kPrinter, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_DRIVER_LEVEL));
  std::vector<std::string> expected = {
      "ui CREATEDCPRE hdc=0 device=TestPrinter dm=0 ic=0",
      "gdi DrvQueryDriverInfo mode=1",
      "gdi DrvEnableDriver ver=131072 cj=" + std::to_string(sizeof(DRVENABLEDATA)),
      "gdi DrvDisableDriver",
      "ui CREATEDCPOST hdc=0",
  };
  EXPECT_EQ(Log(), expected);
}

TEST_F(PrintDcTest, DcDeletedOnAnotherThreadThanItsCreator) {
  HDC dc = Create();
  ASSERT_NE(dc, nullptr);
  ASSERT_GT(StartReport(dc), 0);
  ASSERT_GT(StartPage(dc), 0);
  BOOL deleted = FALSE;
  int ended = 0;
  std::thread t([&] {
    ended = EndPage(dc) > 0 && EndDoc(dc) > 0;
    deleted = DeleteDC(dc);
  });
  t.join();
  EXPECT_TRUE(ended);
  EXPECT_TRUE(deleted);
  EXPECT_EQ(Port(), "DOC Report\nPAGE 1\nEND\n");
  auto log = Log();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()),
            (std::vector<std::string>{"gdi DrvDisableSurface valid=1", "gdi DrvDisablePDEV valid=1",
                                      "gdi DrvDisableDriver"}));
}

TEST_F(PrintDcTest, DriverIsEnabledOncePerLoadAndDisabledWithTheLastDc) {
  Control("selfload");
  HDC first = Create(), second = Create();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_TRUE(DeleteDC(first));
  EXPECT_EQ(Only({"gdi DrvEnableDriver", "gdi DrvDisableDriver"}).size(), 1u);
  // The interface DLL freed its own load at DELETEDC; GDI's reference kept it for the rest.
  ASSERT_TRUE(DeleteDC(second));
  EXPECT_EQ(Only({"gdi DrvEnableDriver", "gdi DrvDisableDriver"}),
            (std::vector<std::string>{"gdi DrvEnableDriver ver=131072 cj=" + std::to_string(sizeof(DRVENABLEDATA)),
                                      "gdi DrvDisableDriver"}));
  // A new DC loads and enables the driver again.
  HDC third = Create();
  ASSERT_NE(third, nullptr);
  EXPECT_TRUE(DeleteDC(third));
  EXPECT_EQ(Only({"gdi DrvEnableDriver"}).size(), 2u);
}

TEST_F(PrintDcTest, DocumentWithoutPagesStillTakesEscapesAndEnds) {
  HDC dc = Create();
  ASSERT_NE(dc, nullptr);
  ASSERT_GT(StartReport(dc), 0);
  EXPECT_EQ(ExtEscape(dc, 15001, 0, nullptr, 0, nullptr), 8);
  ASSERT_GT(EndDoc(dc), 0);
  EXPECT_EQ(Port(), "DOC Report\nEND\n");
  EXPECT_TRUE(Only({"ui STARTPAGE", "gdi DrvStartPage", "gdi DrvSendPage"}).empty());
  EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(PrintDcTest, HookMissingFromTheListIsNotCalled) {
  Control("no_startpage");
  HDC dc = Create();
  ASSERT_NE(dc, nullptr);
  ASSERT_GT(StartReport(dc), 0);
  ClearLog();
  ASSERT_GT(StartPage(dc), 0);
  ASSERT_GT(EndPage(dc), 0);
  EXPECT_EQ(Log(), (std::vector<std::string>{"ui STARTPAGE hdc=1", "ui ENDPAGE hdc=1", "gdi DrvSendPage"}));
  ASSERT_GT(EndDoc(dc), 0);
  EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(PrintDcTest, InformationContextAnswersWithoutAJob) {
  HDC ic = CreateICW(nullptr, kPrinter, nullptr, nullptr);
  ASSERT_NE(ic, nullptr);
  EXPECT_EQ(Only({"ui CREATEDCPRE"}),
            (std::vector<std::string>{"ui CREATEDCPRE hdc=0 device=TestPrinter dm=0 ic=1"}));
  EXPECT_EQ(GetDeviceCaps(ic, PHYSICALWIDTH), 2550);
  EXPECT_EQ(ExtEscape(ic, 15001, 0, nullptr, 0, nullptr), 8);
  EXPECT_LE(StartReport(ic), 0);
  EXPECT_TRUE(DeleteDC(ic));
}

int CALLBACK StopAtFirstPage(HDC dc, int code) {
  static_cast<void>(dc);
  return code == 0 ? FALSE : TRUE;
}

TEST_F(PrintDcTest, AbortProcedureAnsweringFalseAbortsTheJob) {
  HDC dc = Create();
  ASSERT_NE(dc, nullptr);
  ASSERT_GT(SetAbortProc(dc, StopAtFirstPage), 0);
  ASSERT_GT(StartReport(dc), 0);
  ASSERT_GT(StartPage(dc), 0);
  ClearLog();
  EXPECT_LE(EndPage(dc), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
  EXPECT_EQ(Only({"ui ABORTDOC", "gdi DrvEndDoc"}),
            (std::vector<std::string>{"ui ABORTDOC hdc=1", "gdi DrvEndDoc fl=1"}));
  EXPECT_LE(EndDoc(dc), 0);
  EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(PrintDcTest, OldEscapeFormDrivesTheDocument) {
  HDC dc = Create();
  ASSERT_NE(dc, nullptr);
  ASSERT_GT(Escape(dc, STARTDOC, 6, "Legacy", nullptr), 0);
  ASSERT_GT(Escape(dc, NEWFRAME, 0, nullptr, nullptr), 0);
  ASSERT_GT(Escape(dc, ENDDOC, 0, nullptr, nullptr), 0);
  EXPECT_EQ(Port(), "DOC Legacy\nPAGE 1\nEND\n");
  EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(PrintDcTest, ADialogInsideStartDocReturnsAndTheJobCompletes) {
  Control("dialog");
  int pressed = 0;
  platui::OnModalIdle(platui::ByCaption(u"Job"), [&](HWND dlg) { pressed += platui::PressButton(dlg, IDOK) ? 1 : 0; });
  HDC dc = Create();
  ASSERT_NE(dc, nullptr);
  ASSERT_GT(StartReport(dc), 0);
  EXPECT_EQ(pressed, 1);
  ASSERT_GT(StartPage(dc), 0);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_EQ(Only({"ui dialog"}), (std::vector<std::string>{"ui dialog returned 1"}));
  EXPECT_EQ(Port(), "DOC Report\nPAGE 1\nEND\n");
  EXPECT_EQ(platui::PendingIdleActions(), 0u);
  EXPECT_EQ(plattest::WindowCount(), 0u);
}

TEST_F(PrintDcTest, BadArgumentsFailCleanly) {
  SetLastError(0);
  EXPECT_EQ(CreateDCW(nullptr, u"No Such Printer", nullptr, nullptr), nullptr);
  EXPECT_NE(GetLastError(), 0u);
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(CreateDCW(nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  DEVMODEW tiny{};
  tiny.dmSize = 10;
  EXPECT_EQ(CreateDCW(nullptr, kPrinter, nullptr, &tiny), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(DeleteDC(nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_LE(StartDocW(nullptr, nullptr), 0);
  EXPECT_LE(ExtEscape(nullptr, 15001, 0, nullptr, 0, nullptr), 0);
  HDC dc = Create();
  ASSERT_NE(dc, nullptr);
  EXPECT_LE(StartDocW(dc, nullptr), 0);
  EXPECT_LE(EndPage(dc), 0);
  EXPECT_TRUE(DeleteDC(dc));
}

}  // namespace
