// The printer interface DLL's document events on a printer whose graphics driver is the test
// driver that logs every escape it receives: escape 33 passed on as 32801 with its bytes, the
// font database sent whole at CREATEDCPOST (a missing file as an escape without data), and
// the job-finishing start's escapes in their order, with a journal name the driver does not
// take cancelling StartDoc and leaving no journal behind.
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "machine_test.h"
#include "mcb.h"
#include "modeldata.h"
#include "platform_test.h"
#include "printerdata.h"
#include "docevents.h"
#include "test_printer.h"

namespace {

constexpr char16_t kPrinter[] = u"Event printer";

class DocEvents : public plattest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    log_ = root() + "/calls.log";
    setenv("PRINTDRV_LOG", log_.c_str(), 1);
    unsetenv("PRINTDRV_CONTROL");
    const std::string gdi = std::string(VARKO_TEST_BIN_DIR) + "/../platform/printdrv/TPRNGDI.DLL";
    const std::string ui = std::string(VARKO_DRIVER_DIR) + "/VARKO5U.DLL";
    ASSERT_TRUE(plattest::InstallTestPrinter(DeviceNameTable[0].szName, gdi, ui, kPrinter, root() + "/port.prn"));
  }
  void TearDown() override {
    unsetenv("PRINTDRV_LOG");
    MachineTest::TearDown();
  }
  // The escapes the graphics driver received, as "esc=N in=M".
  std::vector<std::string> Escapes() const {
    std::vector<std::string> out;
    std::ifstream in(log_);
    for (std::string l; std::getline(in, l);) {
      const size_t at = l.find("gdi DrvEscape ");
      if (at == std::string::npos) continue;
      const std::string rest = l.substr(at + 14);
      out.push_back(rest.substr(0, rest.find(" out=")));
    }
    return out;
  }
  bool Saw(const std::string &escape) const {
    for (const std::string &e : Escapes())
      if (e == escape) return true;
    return false;
  }
  void SetFontDatabase(const std::u16string &path) {
    HANDLE h = nullptr;
    std::u16string name = kPrinter;
    PRINTER_DEFAULTSW pd{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(name.data(), &h, &pd));
    std::u16string value = u"FontDataBase";
    ASSERT_EQ(SetPrinterDataW(h, value.data(), REG_SZ, reinterpret_cast<LPBYTE>(const_cast<char16_t *>(path.c_str())),
                              static_cast<DWORD>((path.size() + 1) * 2)),
              static_cast<DWORD>(ERROR_SUCCESS));
    ClosePrinter(h);
  }
  HDC Dc() { return CreateDCW(nullptr, kPrinter, nullptr, nullptr); }
  std::string log_;
};

TEST_F(DocEvents, EscapeThirtyThreeGoesOnAs32801) {
  HDC dc = Dc();
  ASSERT_NE(dc, nullptr);
  const BYTE data[2] = {5, 6};
  ExtEscape(dc, 33, 2, reinterpret_cast<LPCSTR>(data), 0, nullptr);
  EXPECT_TRUE(Saw("esc=32801 in=2"));
  DeleteDC(dc);
}

TEST_F(DocEvents, FontDatabaseSentWholeAtCreation) {
  const std::string file = root() + "/fonts.db";
  {
    std::ofstream out(file, std::ios::binary);
    out << std::string(1000, 'F');
  }
  SetFontDatabase(plattest::MapToWindows(file));
  HDC dc = Dc();
  ASSERT_NE(dc, nullptr);
  EXPECT_TRUE(Saw("esc=15012 in=1000"));
  DeleteDC(dc);
  std::remove(log_.c_str());
  SetFontDatabase(plattest::MapToWindows(root() + "/missing.db"));
  dc = Dc();
  ASSERT_NE(dc, nullptr);
  EXPECT_TRUE(Saw("esc=15012 in=0")) << "a missing file goes as an escape without data";
  DeleteDC(dc);
}

TEST_F(DocEvents, SoftFontsOfThePrinterStickyPart) {
  MCB *mcb = CreateModelControlBlock(0);
  ASSERT_NE(mcb, nullptr);
  const DWORD stickySize = mcb->iOffsetSS - mcb->iOffsetPS;
  std::vector<BYTE> sticky(reinterpret_cast<const BYTE *>(mcb->pDefaultDM) + mcb->iOffsetPS,
                           reinterpret_cast<const BYTE *>(mcb->pDefaultDM) + mcb->iOffsetSS);
  auto *ps = reinterpret_cast<CDEVMODE_PS *>(sticky.data());
  ps->iCartridge1 = 1;
  ps->iCartridge2 = 3;
  // The list ends at the word after the second id.
  std::memset(sticky.data() + offsetof(CDEVMODE_PS, iCartridge2) + 4, 0, 4);
  const std::string font = root() + "/font1.sfp";
  {
    std::ofstream out(font, std::ios::binary);
    out << std::string(500, 'S');
  }
  HANDLE h = nullptr;
  std::u16string name = kPrinter;
  PRINTER_DEFAULTSW pd{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(name.data(), &h, &pd));
  ASSERT_TRUE(SavePrinterDataToRegistry(h, sticky.data(), stickySize));
  const std::u16string path = plattest::MapToWindows(font), missing = plattest::MapToWindows(root() + "/none.sfp");
  std::u16string v1 = u"_FDB_0001", v3 = u"_FDB_0003";
  SetPrinterDataW(h, v1.data(), REG_SZ, reinterpret_cast<LPBYTE>(const_cast<char16_t *>(path.c_str())),
                  static_cast<DWORD>((path.size() + 1) * 2));
  SetPrinterDataW(h, v3.data(), REG_SZ, reinterpret_cast<LPBYTE>(const_cast<char16_t *>(missing.c_str())),
                  static_cast<DWORD>((missing.size() + 1) * 2));
  ClosePrinter(h);
  HDC dc = Dc();
  ASSERT_NE(dc, nullptr);
  std::vector<std::string> fonts;
  for (const std::string &e : Escapes())
    if (e.rfind("esc=15011", 0) == 0) fonts.push_back(e);
  EXPECT_EQ(fonts, (std::vector<std::string>{"esc=15011 in=500", "esc=15011 in=0"}));
  DeleteDC(dc);
}

TEST_F(DocEvents, StatusMonitorStartWithQuotedNames) {
  std::vector<std::pair<std::string, UINT>> seen;
  plattest::SetWinExecHook([&](const std::string &line, UINT show) -> UINT {
    seen.emplace_back(line, show);
    return 33;
  });
  HANDLE h = nullptr;
  std::u16string name = kPrinter;
  PRINTER_DEFAULTSW pd{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(name.data(), &h, &pd));
  EXPECT_TRUE(StartStatusMonitor(h, u"C:\\Status Monitor\\MON.EXE"));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].first, "\"C:\\Status Monitor\\MON.EXE\" \"Event printer\"");
  // The value is written as 1 when missing; 0 keeps the monitor from starting.
  DWORD autorun = 0, type = 0, needed = 0;
  std::u16string value = u"Autorun StatusMon";
  ASSERT_EQ(GetPrinterDataW(h, value.data(), &type, reinterpret_cast<LPBYTE>(&autorun), 4, &needed),
            static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(autorun, 1u);
  autorun = 0;
  SetPrinterDataW(h, value.data(), REG_DWORD, reinterpret_cast<LPBYTE>(&autorun), 4);
  EXPECT_FALSE(StartStatusMonitor(h, u"C:\\MON.EXE"));
  EXPECT_EQ(seen.size(), 1u);
  ClosePrinter(h);
  plattest::SetWinExecHook(nullptr);
}

TEST_F(DocEvents, JobFinishingStartSendsItsNamesAndCancelsWhenTheNameIsRefused) {
  HDC dc = Dc();
  ASSERT_NE(dc, nullptr);
  std::remove(log_.c_str());
  DOCINFOW doc{};
  doc.cbSize = sizeof doc;
  doc.lpszDocName = u"Report";
  SetLastError(0);
  // The test driver answers 228 to 15221, not the 520 bytes: the journal is not taken.
  EXPECT_LE(StartDocW(dc, &doc), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
  std::vector<std::string> names;
  for (const std::string &e : Escapes())
    if (e.rfind("esc=1522", 0) == 0) names.push_back(e);
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names[0], "esc=15225 in=12");
  EXPECT_EQ(names[1], "esc=15221 in=520");
  WCHAR temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((std::u16string(temp) + u"Q4K*").c_str(), &fd);
  EXPECT_EQ(h, INVALID_HANDLE_VALUE) << "no journal left behind";
  if (h != INVALID_HANDLE_VALUE) FindClose(h);
  DeleteDC(dc);
}

}  // namespace

namespace {

TEST(DocEventServices, StringConversions) {
  WCHAR wide[8];
  EXPECT_GT(CopyStr2Unicode(wide, "abc", 8), 0);
  EXPECT_EQ(std::u16string(wide), u"abc");
  // Always terminated at the last position of the size given.
  CopyStr2Unicode(wide, "abcdefghij", 4);
  EXPECT_EQ(std::u16string(wide), u"abc");
  char narrow[8];
  CopyUnicode2Str(narrow, u"xyz", 8);
  EXPECT_EQ(std::string(narrow), "xyz");
  CopyUnicode2Str(narrow, u"123456789", 5);
  EXPECT_EQ(std::string(narrow), "1234");
  EXPECT_EQ(std::u16string(StripDirPrefixW(u"C:\\a\\b\\c.prn")), u"c.prn");
  EXPECT_EQ(std::u16string(StripDirPrefixW(u"plain")), u"plain");
  WCHAR text[32];
  EXPECT_EQ(LoadStringSub(nullptr, 806, text, 32, u"Print To File"), 13);
  EXPECT_EQ(std::u16string(text), u"Print To File");
  EXPECT_EQ(LoadStringSub(nullptr, 809, text, 32, nullptr), 0);
  EXPECT_EQ(text[0], 0);
  EXPECT_EQ(GetParentHWND(), nullptr);
}

}  // namespace
