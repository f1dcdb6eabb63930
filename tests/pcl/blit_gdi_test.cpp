// Blits through the whole stack in raster render mode: an application's BitBlt, StretchBlt and
// PatBlt on a printer of this driver land in the band bitmap of a page drawn in several bands,
// and the page decoded back from the port file equals the same drawing on a memory bitmap,
// hatches and halftoned grays continuing across the band edges.
#include <vector>

#include "e2e_page.h"
#include "pcl_raster_decode.h"

namespace {

// The escape that tells whether the surface is drawn in more than one band.
constexpr int kEscBanded = 15210;
constexpr int kStripeWidth = 256;

using BlitGdi = e2etest::PrinterTest;

// The drawing: a column down the whole page (every band edge crosses it), at x 0 .. 400.
// Band heights are whole halftone cells, so 8-pixel hatches would line up at band edges even
// without the brush origin following the band; a pattern of 5 x 5 pixels does not.
void Draw(HDC dc, int height) {
  HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 0, 0));
  HBRUSH gray = CreateSolidBrush(RGB(150, 150, 150));
  const WORD rows[5] = {0x7FFF, 0xBFFF, 0xDFFF, 0xEFFF, 0x0FFF};  // a diagonal and a bar, 5 x 5
  BYTE pattern[5 * 2];
  for (int i = 0; i < 5; ++i) pattern[i * 2] = static_cast<BYTE>(rows[i] >> 8), pattern[i * 2 + 1] = 0xFF;
  HBITMAP patternBits = CreateBitmap(5, 5, 1, 1, pattern);
  HBRUSH odd = CreatePatternBrush(patternBits);
  SetBrushOrgEx(dc, 5, 3, nullptr);
  HGDIOBJ old = SelectObject(dc, hatch);
  PatBlt(dc, 64, 0, 80, height, PATCOPY);
  SelectObject(dc, gray);
  PatBlt(dc, 150, 0, 70, height, PATCOPY);
  SelectObject(dc, odd);
  PatBlt(dc, 320, 0, 70, height, PATCOPY);
  SelectObject(dc, old);
  DeleteObject(odd);
  DeleteObject(patternBits);
  // A one-bit bitmap copied and stretched down the column.
  HDC mem = CreateCompatibleDC(nullptr);
  BYTE bits[8 * 2];
  for (int i = 0; i < 8; ++i) bits[i * 2] = static_cast<BYTE>(0x0F << (i % 4)), bits[i * 2 + 1] = 0xAA;
  HBITMAP bm = CreateBitmap(16, 8, 1, 1, bits);
  HGDIOBJ oldBm = SelectObject(mem, bm);
  for (int y = 0; y + 40 < height; y += 997) {
    BitBlt(dc, 230, y, 16, 8, mem, 0, 0, SRCCOPY);
    StretchBlt(dc, 250, y + 10, 64, 32, mem, 0, 0, 16, 8, SRCCOPY);
  }
  SelectObject(mem, oldBm);
  DeleteObject(bm);
  DeleteDC(mem);
  DeleteObject(hatch);
  DeleteObject(gray);
}

TEST_F(BlitGdi, BlitsOfABandedRasterPageEqualTheSameDrawingOnAMemoryBitmap) {
  printdoc::Options o;
  o.paper = 8;  // A3 at 600 dpi: the page is drawn in bands
  o.resolution = 600;
  o.output = root() + "/blits.prn";
  o.settings.push_back({"iGraphicsMode", 0});
  bool drawn = false;
  const e2etest::PrintedJob job = e2etest::PrintPage(o, u"Blits", [&drawn](HDC dc) {
    EXPECT_EQ(ExtEscape(dc, kEscBanded, 0, nullptr, 0, nullptr), 1);
    Draw(dc, GetDeviceCaps(dc, VERTRES));
    drawn = true;
  });
  ASSERT_TRUE(drawn) << job.error;  // the job started and its page began
  EXPECT_TRUE(job.ok) << job.error;
  const int cx = job.cx, cy = job.cy;
  const pcltest::RasterDecode d = pcltest::DecodeRaster(job.bytes, cx, cy);
  for (const auto &e : d.errors) ADD_FAILURE() << e;
  EXPECT_GT(d.graphics.size(), 1u);

  // The same drawing on a one-bit memory bitmap of the printable area's height.
  const int w = cx < kStripeWidth + 144 ? cx : kStripeWidth + 144;
  HDC mem = CreateCompatibleDC(nullptr);
  HBITMAP page = CreateBitmap(w, cy, 1, 1, nullptr);
  HGDIOBJ old = SelectObject(mem, page);
  PatBlt(mem, 0, 0, w, cy, WHITENESS);
  Draw(mem, cy);
  const int stride = ((w + 15) / 16) * 2;  // rows of whole words
  std::vector<BYTE> bits(static_cast<size_t>(stride) * cy);
  ASSERT_EQ(GetBitmapBits(page, static_cast<LONG>(bits.size()), bits.data()), static_cast<LONG>(bits.size()));
  SelectObject(mem, old);
  DeleteObject(page);
  DeleteDC(mem);
  long differ = 0, ink = 0;
  int firstY = -1;
  for (int y = 0; y < cy; ++y)
    for (int x = 0; x < w; ++x) {
      const bool want = !((bits[static_cast<size_t>(y) * stride + x / 8] >> (7 - x % 8)) & 1);
      ink += want;
      if (want != d.page.Get(x, y)) {
        ++differ;
        if (firstY < 0) firstY = y;
      }
    }
  EXPECT_GT(ink, 100000);
  EXPECT_EQ(differ, 0) << "first difference in row " << firstY;
}

}  // namespace
