// Vector pages through the whole stack: lines, rectangles and clipped shapes drawn with GDI on
// a printer device context in the default (vector) render mode reach the port file as HP-GL/2
// paths and polygons, with no raster image for them.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>

#include "e2e_page.h"
#include "hpgl_encoded.h"

namespace {

using pcltest::PE;

size_t Occurrences(const std::string &s, const std::string &what) {
  size_t n = 0;
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

class VectorPage : public e2etest::PrinterTest {
 protected:
  void SetUp() override {
    PrinterTest::SetUp();
    options_.output = root() + "/job.prn";
    options_.settings.push_back({"iGraphicsMode", 1});  // vector render mode (the default)
  }

  std::string Output() { return e2etest::ReadFile(options_.output); }

  bool Page(const std::function<void(HDC)> &draw) { return e2etest::PrintPage(options_, u"Vector", draw).ok; }

  printdoc::Options options_;
};

TEST_F(VectorPage, ALineDrawnWithGdiIsAnHpglStroke) {
  ASSERT_TRUE(Page([](HDC dc) {
    MoveToEx(dc, 100, 200, nullptr);
    LineTo(dc, 400, 200);
  }));
  const std::string out = Output();
  const std::string stroke = "PE=<" + PE(100, 200) + ";PE" + PE(300, 0) + ";";
  const size_t at = out.find(stroke);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(Occurrences(out, stroke), 1u);
  // In HP-GL/2, with the copy-pen operation, a solid pen and pixel placement before it.
  const size_t enter = out.rfind("\x1b%0B", at);
  ASSERT_NE(enter, std::string::npos);
  const std::string before = out.substr(0, at);
  EXPECT_NE(before.find("\x1b*l240O"), std::string::npos);
  EXPECT_NE(before.find("SV0"), std::string::npos);
  EXPECT_NE(before.find("PP1"), std::string::npos);
  // No raster image carries it.
  EXPECT_EQ(out.find("\x1b*r1A"), std::string::npos);
  EXPECT_EQ(out.find("\x1b*b"), std::string::npos);
  // Back in PCL before the page ends.
  EXPECT_NE(out.find("\x1b%0A", at), std::string::npos);
}

TEST_F(VectorPage, AFilledRectangleIsAPolygonFillAndItsOutline) {
  ASSERT_TRUE(Page([](HDC dc) {
    HBRUSH gray = CreateSolidBrush(RGB(128, 128, 128));
    HGDIOBJ old = SelectObject(dc, gray);
    Rectangle(dc, 500, 600, 900, 800);
    SelectObject(dc, old);
    DeleteObject(gray);
  }));
  const std::string out = Output();
  // The gray goes down as a pattern, the fill selects it, the polygon is filled, then the
  // black outline is stroked.
  const size_t fill = out.find("FT22,");
  ASSERT_NE(fill, std::string::npos);
  const size_t polygon = out.find("PE=<" + PE(500, 600) + ";PM", fill);
  ASSERT_NE(polygon, std::string::npos);
  const size_t fp = out.find("PM2FP", polygon);
  ASSERT_NE(fp, std::string::npos);
  EXPECT_NE(out.find("PE=<" + PE(500, 600) + ";PE", fp), std::string::npos);
  EXPECT_NE(out.find("SV0", fp), std::string::npos);
  EXPECT_EQ(out.find("\x1b*b"), std::string::npos);
}

TEST_F(VectorPage, AClipRegionBecomesInputWindows) {
  ASSERT_TRUE(Page([](HDC dc) {
    HRGN a = CreateRectRgn(0, 0, 300, 300);
    HRGN b = CreateRectRgn(1000, 1000, 1200, 1200);
    CombineRgn(a, a, b, RGN_OR);
    SelectClipRgn(dc, a);
    MoveToEx(dc, 100, 100, nullptr);
    LineTo(dc, 1100, 1100);
    SelectClipRgn(dc, nullptr);
    DeleteObject(a);
    DeleteObject(b);
  }));
  const std::string out = Output();
  // One window per visible rectangle of the region (as far as the line reaches into it), the
  // stroke repeated in each.
  const std::string stroke = "PE=<" + PE(100, 100) + ";PE" + PE(1000, 1000) + ";";
  EXPECT_EQ(Occurrences(out, "IW"), 2u);
  const size_t first = out.find("IW");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(out.find(",300,300" + stroke, first), out.find(",300,300"));
  const size_t second = out.find("IW1000,1000,");
  ASSERT_NE(second, std::string::npos);
  EXPECT_NE(out.find(stroke, second), std::string::npos);
  EXPECT_EQ(Occurrences(out, stroke), 2u);
}

}  // namespace
