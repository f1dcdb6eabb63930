// A job on a user-defined paper through the whole stack: the printer's data holds the user
// papers, the application asks for one by its paper number, and the printer DC it draws on has
// that paper's size and printable area.
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <cstring>
#include <string>
#include <vector>

#include "e2e_page.h"
#include "printjob.h"
#include "userpaper.h"

namespace {

// A paper of 4 x 6 inches (1/300 inch) with margins of 1/3 inch left and top, 1/6 inch right
// and bottom, and a second one, a 5-inch square with no margins.
UPM_PAPER Paper(const char16_t *name, LONG w, LONG l, LONG left, LONG top, LONG pw, LONG pl) {
  UPM_PAPER p{};
  std::memcpy(p.szName, name, std::char_traits<char16_t>::length(name) * 2);
  p.portrait = {w, l, pw, pl, left, top};
  p.landscape = {l, w, pl, pw, top, left};
  p.dwEquivalent = 0;
  p.bUnits = 2;
  return p;
}

struct Page {
  int dpiX = 0, dpiY = 0, cxPaper = 0, cyPaper = 0, cx = 0, cy = 0, offX = 0, offY = 0;
};

class UserPaperJob : public e2etest::PrinterTest {
 protected:
  void SetUp() override {
    PrinterTest::SetUp();
    options_.output = root() + "/job.prn";
  }
  void StorePapers(const std::vector<UPM_PAPER> &papers) {
    std::u16string name = printdoc::kDefaultPrinter;
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW access{};
    access.DesiredAccess = PRINTER_ALL_ACCESS;
    ASSERT_TRUE(OpenPrinterW(name.data(), &printer, &access));
    std::vector<BYTE> bytes(papers.size() * sizeof(UPM_PAPER));
    std::memcpy(bytes.data(), papers.data(), bytes.size());
    std::u16string key = u"UserDefinedPaperMetrics";
    EXPECT_EQ(SetPrinterDataW(printer, key.data(), REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size())), 0u);
    ClosePrinter(printer);
  }
  Page PrintOn(int paper, bool landscape) {
    options_.paper = paper;
    options_.landscape = landscape;
    Page page;
    const e2etest::PrintedJob job = e2etest::PrintPage(options_, u"User paper", [&](HDC dc) {
      page.dpiX = GetDeviceCaps(dc, LOGPIXELSX);
      page.dpiY = GetDeviceCaps(dc, LOGPIXELSY);
      page.cxPaper = GetDeviceCaps(dc, PHYSICALWIDTH);
      page.cyPaper = GetDeviceCaps(dc, PHYSICALHEIGHT);
      page.offX = GetDeviceCaps(dc, PHYSICALOFFSETX);
      page.offY = GetDeviceCaps(dc, PHYSICALOFFSETY);
      Rectangle(dc, 10, 10, 100, 100);
    });
    EXPECT_TRUE(job.ok) << job.error;
    page.cx = job.cx;
    page.cy = job.cy;
    return page;
  }
  printdoc::Options options_;
};

// The model's table ends with paper number 258, so the printer's user papers are 259, 260, ...
TEST_F(UserPaperJob, PageHasTheUserPapersSize) {
  StorePapers({Paper(u"Card", 1200, 1800, 100, 100, 1050, 1650), Paper(u"Square", 1500, 1500, 0, 0, 1500, 1500)});
  const struct {
    int paper;
    bool landscape;
    LONG w, l, pw, pl, left, top;  // 1/300 inch
  } cases[] = {
      {259, false, 1200, 1800, 1050, 1650, 100, 100},
      {259, true, 1800, 1200, 1650, 1050, 100, 100},
      {260, false, 1500, 1500, 1500, 1500, 0, 0},
  };
  for (const auto &c : cases) {
    const Page p = PrintOn(c.paper, c.landscape);
    SCOPED_TRACE(testing::Message() << "paper " << c.paper << (c.landscape ? " landscape" : ""));
    ASSERT_GT(p.dpiX, 0);
    EXPECT_EQ(p.cxPaper, c.w * p.dpiX / 300);
    EXPECT_EQ(p.cyPaper, c.l * p.dpiY / 300);
    EXPECT_EQ(p.cx, c.pw * p.dpiX / 300);
    EXPECT_EQ(p.cy, c.pl * p.dpiY / 300);
    EXPECT_EQ(p.offX, c.left * p.dpiX / 300);
    EXPECT_EQ(p.offY, c.top * p.dpiY / 300);
  }
}

}  // namespace
