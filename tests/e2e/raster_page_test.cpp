// Raster pages through the whole stack: an application fills rectangles on a printer of this
// driver in raster render mode, the engine draws them into the band bitmap, the driver sends
// each band as PCL raster graphics, and the test decodes the port file's raster back into a
// page bitmap to find the ink where the rectangles were, between the page's start and end.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "e2e_page.h"
#include "machine_test.h"
#include "pcl_raster_decode.h"
#include "pcl_tokens.h"
#include "platform_test.h"
#include "printjob.h"

namespace {

using pcltok::Count;
using pcltok::Find;
using pcltok::Kind;
using pcltok::Tokenize;

// The driver's private escape that tells whether the surface is banded in more than one band.
constexpr int kEscQueryPolyDraw = 15210;

// What the device context reports about the page, in device pixels.
struct PageCaps {
  int dpiX = 0, dpiY = 0;
  int cxPrintable = 0, cyPrintable = 0;  // HORZRES, VERTRES
  int offsetX = 0, offsetY = 0;          // printable area from the paper's top-left corner
  int cxPaper = 0, cyPaper = 0;
};

// A rectangle in device pixels of the printable area (the device context's own coordinates).
struct Box {
  int left, top, right, bottom;
  int Area() const { return (right - left) * (bottom - top); }
};

// The rectangles of the test page, placed on the paper in inches and turned into device-context
// pixels by the printable-area offset. The last one ends at the printable area's bottom-right
// corner, so that the last rows of the page carry ink; the tall stripe crosses the band
// boundary of a banded page.
std::vector<Box> PageBoxes(const PageCaps &c) {
  auto px = [&](double inches) { return static_cast<int>(inches * c.dpiX + 0.5) - c.offsetX; };
  auto py = [&](double inches) { return static_cast<int>(inches * c.dpiY + 0.5) - c.offsetY; };
  return {
      {px(1.0), py(1.0), px(3.0), py(1.5)},                              // a wide bar
      {px(4.0) + 3, py(2.0) + 5, px(4.0) + 20, py(2.0) + 6},             // one row, off byte bounds
      {px(5.0), py(1.25), px(5.25), py(9.0)},                            // a tall stripe
      {c.cxPrintable - 40, c.cyPrintable - 30, c.cxPrintable, c.cyPrintable},  // the corner
  };
}

// A4 unless a case asks for other paper.
class RasterPage : public e2etest::PrinterTest {
 protected:
  void SetUp() override {
    PrinterTest::SetUp();
    UseOptions(printdoc::Options{}, "job");
  }

  // Options for the next job: raster render mode on top of `o`, into a file of its own.
  void UseOptions(printdoc::Options o, const std::string &name) {
    options_ = std::move(o);
    options_.output = root() + "/" + name + ".prn";
    options_.settings.push_back({"iGraphicsMode", 0});  // 0: raster, 1: HP-GL/2 vector
  }

  std::string Output() { return e2etest::ReadFile(options_.output); }

  // A job of `pages` pages, `draw` called on each with the page's device capabilities.
  bool Job(int pages, const std::function<void(HDC, int, const PageCaps &)> &draw) {
    std::vector<BYTE> dm;
    std::string error;
    if (!printdoc::BuildDevmode(options_, &dm, &error)) {
      ADD_FAILURE() << error;
      return false;
    }
    HDC dc = CreateDCW(nullptr, printdoc::kDefaultPrinter, nullptr, reinterpret_cast<DEVMODEW *>(dm.data()));
    if (!dc) return false;
    caps_.dpiX = GetDeviceCaps(dc, LOGPIXELSX);
    caps_.dpiY = GetDeviceCaps(dc, LOGPIXELSY);
    caps_.cxPrintable = GetDeviceCaps(dc, HORZRES);
    caps_.cyPrintable = GetDeviceCaps(dc, VERTRES);
    caps_.offsetX = GetDeviceCaps(dc, PHYSICALOFFSETX);
    caps_.offsetY = GetDeviceCaps(dc, PHYSICALOFFSETY);
    caps_.cxPaper = GetDeviceCaps(dc, PHYSICALWIDTH);
    caps_.cyPaper = GetDeviceCaps(dc, PHYSICALHEIGHT);
    std::u16string out = printdoc::WindowsPath(options_.output);
    DOCINFOW doc{};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = u"Raster";
    doc.lpszOutput = out.c_str();
    bool ok = StartDocW(dc, &doc) > 0;
    for (int p = 0; ok && p < pages; ++p) {
      ok = StartPage(dc) > 0;
      banded_ = ExtEscape(dc, kEscQueryPolyDraw, 0, nullptr, 0, nullptr);
      if (ok && draw) draw(dc, p, caps_);
      ok = ok && EndPage(dc) > 0;
    }
    ok = (EndDoc(dc) > 0) && ok;
    DeleteDC(dc);
    return ok;
  }

  printdoc::Options options_;
  PageCaps caps_;
  int banded_ = -1;  // the driver's answer: 1 when the page is drawn in more than one band
};

// Black fills as an application makes them: Rectangle with the black stock brush and no pen.
// Without a pen the fill leaves out the right column and the bottom row, so each box is drawn
// one pixel larger.
void FillBoxes(HDC dc, const std::vector<Box> &boxes) {
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  for (const Box &b : boxes) EXPECT_TRUE(Rectangle(dc, b.left, b.top, b.right + 1, b.bottom + 1));
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
}

// Every pixel of each box is ink, and nothing else is.
void ExpectInkExactlyIn(const pcltest::InkBitmap &page, const std::vector<Box> &boxes) {
  long area = 0;
  for (const Box &b : boxes) {
    SCOPED_TRACE(::testing::Message() << "box " << b.left << "," << b.top << " to " << b.right << "," << b.bottom);
    int ink = 0;
    for (int y = b.top; y < b.bottom; ++y)
      for (int x = b.left; x < b.right; ++x) ink += page.Get(x, y) ? 1 : 0;
    EXPECT_EQ(ink, b.Area());
    // the pixels just outside each edge stay white
    EXPECT_FALSE(page.Get(b.left - 1, b.top));
    EXPECT_FALSE(page.Get(b.left, b.top - 1));
    EXPECT_FALSE(page.Get(b.right, b.bottom - 1));
    EXPECT_FALSE(page.Get(b.right - 1, b.bottom));
    area += b.Area();
  }
  EXPECT_EQ(page.InkCount(), area);
}

struct PageCase {
  const char *name;
  int paper;       // DEVMODE paper number, 0: the machine's default (A4)
  int resolution;  // dpi
  int banded;      // 1: the page bitmap is larger than the model's band memory, so several bands
};

TEST_F(RasterPage, FilledRectanglesComeBackAsInkAtTheirDevicePixels) {
  const PageCase cases[] = {
      {"A4 at 600 dpi", 0, 600, 0},  // one band: DrvSendPage sends it
      {"A4 at 300 dpi", 0, 300, 0},
      {"A3 at 600 dpi", 8, 600, 1},  // bands: each DrvNextBand sends one, the last ends the page
  };
  for (const PageCase &c : cases) {
    SCOPED_TRACE(c.name);
    printdoc::Options o;
    o.paper = c.paper;
    o.resolution = c.resolution;
    UseOptions(o, std::string("page-") + std::to_string(c.paper) + "-" + std::to_string(c.resolution));
    std::vector<Box> boxes;
    ASSERT_TRUE(Job(1, [&](HDC dc, int, const PageCaps &caps) {
      boxes = PageBoxes(caps);
      FillBoxes(dc, boxes);
    }));
    EXPECT_EQ(banded_, c.banded);
    EXPECT_EQ(caps_.dpiX, c.resolution);
    EXPECT_EQ(caps_.dpiY, c.resolution);
    // the printable area lies inside the paper, away from its edges
    EXPECT_GT(caps_.offsetX, 0);
    EXPECT_GT(caps_.offsetY, 0);
    EXPECT_LE(caps_.offsetX + caps_.cxPrintable, caps_.cxPaper);
    EXPECT_LE(caps_.offsetY + caps_.cyPrintable, caps_.cyPaper);

    const std::string out = Output();
    const pcltest::RasterDecode d = pcltest::DecodeRaster(out, caps_.cxPrintable, caps_.cyPrintable);
    for (const std::string &e : d.errors) ADD_FAILURE() << e;
    EXPECT_EQ(d.rowsOutsidePage, 0);
    EXPECT_FALSE(d.graphics.empty());
    ExpectInkExactlyIn(d.page, boxes);

    const auto t = Tokenize(out);
    EXPECT_EQ(Count(t, Kind::Pcl, "\x1b&u" + std::to_string(c.resolution) + "D"), 1u);
    // the raster bands print with the logical operation that lets white pass through
    EXPECT_GE(Count(t, Kind::Pcl, "\x1b*l252O"), 1u);
  }
}

TEST_F(RasterPage, EachPageHasItsStartAndEndScriptsAroundItsRaster) {
  const int kPages = 2;
  ASSERT_TRUE(Job(kPages, [](HDC dc, int page, const PageCaps &caps) {
    std::vector<Box> boxes = PageBoxes(caps);
    boxes.resize(static_cast<size_t>(page) + 1);  // one box on the first page, two on the second
    FillBoxes(dc, boxes);
  }));
  const auto t = Tokenize(Output());
  EXPECT_EQ(Count(t, Kind::Pjl, "@PJL JOB NAME=\"Raster\""), 1u);
  EXPECT_EQ(Count(t, Kind::Pjl, "@PJL EOJ NAME=\"Raster\""), 1u);
  // page start: the page-start script's left offset, then the driver's pattern reset;
  // page end: the page-end script's form feed
  EXPECT_EQ(Count(t, Kind::Pcl, "\x1b&l0U"), static_cast<size_t>(kPages));
  EXPECT_EQ(Count(t, Kind::Pcl, "\x1b*v0N"), static_cast<size_t>(kPages));
  EXPECT_EQ(Count(t, Kind::Control, "\x0c"), static_cast<size_t>(kPages));
  long from = Find(t, Kind::Pjl, "@PJL JOB");
  ASSERT_GE(from, 0);
  for (int p = 0; p < kPages; ++p) {
    SCOPED_TRACE(::testing::Message() << "page " << p + 1);
    const long start = Find(t, Kind::Pcl, "\x1b&l0U", static_cast<size_t>(from));
    const long raster = Find(t, Kind::Pcl, "\x1b*r1A", static_cast<size_t>(from));
    const long end = Find(t, Kind::Control, "\x0c", static_cast<size_t>(from));
    ASSERT_GE(start, 0);
    ASSERT_GE(raster, 0);
    ASSERT_GE(end, 0);
    EXPECT_LT(start, raster);
    EXPECT_LT(raster, end);
    // the page's raster graphics lie between its start and its form feed
    size_t graphics = 0;
    for (long i = raster; i >= 0 && i < end; i = Find(t, Kind::Pcl, "\x1b*r1A", static_cast<size_t>(i + 1)))
      ++graphics;
    EXPECT_EQ(graphics, static_cast<size_t>(p) + 1);  // one per box: the boxes share no rows
    // and each of them has ended ("\e*rB" or "\e*rC", as the model chooses) before it
    size_t ends = 0;
    for (const char *e : {"\x1b*rB", "\x1b*rC"})
      for (long k = Find(t, Kind::Pcl, e, static_cast<size_t>(raster)); k >= 0 && k < end;
           k = Find(t, Kind::Pcl, e, static_cast<size_t>(k + 1)))
        ++ends;
    EXPECT_EQ(ends, graphics);
    from = end + 1;
  }
  EXPECT_GT(Find(t, Kind::Pjl, "@PJL EOJ"), from);
}

TEST_F(RasterPage, EmptyRasterPageSendsNoRasterButKeepsItsScripts) {
  ASSERT_TRUE(Job(1, nullptr));
  const std::string out = Output();
  const auto t = Tokenize(out);
  EXPECT_EQ(Count(t, Kind::Pcl, "\x1b*r1A"), 0u);
  EXPECT_EQ(Count(t, Kind::Pcl, "\x1b*b"), 0u);
  EXPECT_EQ(Count(t, Kind::Pcl, "\x1b&l0U"), 1u);
  EXPECT_EQ(Count(t, Kind::Control, "\x0c"), 1u);
  EXPECT_EQ(pcltest::DecodeRaster(out, caps_.cxPrintable, caps_.cyPrintable).page.InkCount(), 0);
}

}  // namespace
