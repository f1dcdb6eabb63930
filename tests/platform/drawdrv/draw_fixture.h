// The fixture of the drawing tests that print: installs the recording graphics driver
// (DRAWGDI) with the test printer's interface DLL through the spooler, opens a DC on it with
// the driver switches a test chooses, and reads back the driver's call log and page bitmap.
#pragma once

#include <gtest/gtest.h>
#include <machine_test.h>
#include <platform_test.h>
#include <windows.h>
#include <winspool.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../test_printer.h"

namespace drawtest {

class DrawPrinterTest : public plattest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    log_ = root() + "/draw.log";
    page_ = root() + "/page.bin";
    setenv("DRAWDRV_LOG", log_.c_str(), 1);
    unsetenv("PRINTDRV_LOG");
    unsetenv("PRINTDRV_CONTROL");
    std::string dir = std::string(VARKO_TEST_BIN_DIR) + "/";
    ASSERT_TRUE(plattest::InstallTestPrinter(u"Drawing Test Driver", dir + "drawdrv/DRAWGDI.DLL",
                                             dir + "printdrv/TPRNUI.DLL", u"DrawPrinter", root() + "/port.prn"));
  }
  void TearDown() override {
    unsetenv("DRAWDRV_CONTROL");
    unsetenv("DRAWDRV_LOG");
    MachineTest::TearDown();
  }

  // A DC on the drawing printer with a document and a page open.
  HDC Open(const std::string &control) {
    setenv("DRAWDRV_CONTROL", (control + (control.empty() ? "" : ",") + "out=" + page_).c_str(), 1);
    HDC dc = CreateDCW(nullptr, u"DrawPrinter", nullptr, nullptr);
    EXPECT_NE(dc, nullptr) << GetLastError();
    if (!dc) return nullptr;
    DOCINFOW doc{};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = u"Drawing";
    EXPECT_GT(StartDocW(dc, &doc), 0);
    EXPECT_GT(StartPage(dc), 0);
    std::remove(log_.c_str());
    return dc;
  }
  void Close(HDC dc) {
    EXPECT_GT(EndPage(dc), 0);
    EXPECT_GT(EndDoc(dc), 0);
    EXPECT_TRUE(DeleteDC(dc));
  }

  // Log lines of the drawing hooks (all, or those starting with prefix).
  std::vector<std::string> Calls(const std::string &prefix = "Drv") const {
    std::vector<std::string> out;
    std::ifstream in(log_);
    for (std::string l; std::getline(in, l);)
      if (l.compare(0, prefix.size(), prefix) == 0) out.push_back(l);
    return out;
  }
  void ClearLog() const { std::remove(log_.c_str()); }

  // The last page the driver wrote: its rows as a picture, '#' for ink and '.' for paper
  // (1 bpp: a 0 bit is ink).
  std::string PagePicture() const {
    std::ifstream in(page_, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, bpp = 0, stride = 0;
    in >> magic >> w >> h >> bpp >> stride;
    in.get();
    std::vector<char> rows(static_cast<size_t>(stride) * static_cast<size_t>(h));
    in.read(rows.data(), static_cast<std::streamsize>(rows.size()));
    if (magic != "DRAWPAGE" || !in) return "no page";
    std::string s;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const unsigned char *row = reinterpret_cast<const unsigned char *>(rows.data()) + y * stride;
        bool ink;
        if (bpp == 1) {
          ink = !((row[x / 8] >> (7 - x % 8)) & 1);
        } else {
          ink = row[x * 3] < 128 && row[x * 3 + 1] < 128 && row[x * 3 + 2] < 128;
        }
        s += ink ? '#' : '.';
      }
      s += '\n';
    }
    return s;
  }
  // The raw page bytes (rows only).
  std::string PageBytes() const {
    std::ifstream in(page_, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  std::string log_, page_;
};

// The value of "key=" in a log line, up to the next space.
inline std::string Field(const std::string &line, const std::string &key) {
  size_t p = line.find(" " + key + "=");
  if (p == std::string::npos) return "?";
  p += key.size() + 2;
  size_t e = line.find(' ', p);
  return line.substr(p, e == std::string::npos ? std::string::npos : e - p);
}

}  // namespace drawtest
