// Raster output of the PCL core: the exact escape sequences of a raster graphic, block
// detection, and images of varied content sent through every writer and decoded back into
// the bitmap that was drawn; the band steps of a raster page; pattern selection of the ink.
#include <random>
#include <string>
#include <vector>

#include "channel.h"
#include "colour.h"
#include "pcl_fixture.h"
#include "pcl_raster_decode.h"
#include "raster.h"
#include "raster_fixture.h"

namespace {

using pcltest::InkBitmap;
using rastertest::g_out;

// An image in surface polarity (a set bit is white), rows of whole dwords as GDI keeps them.
struct Image {
  Image(int w, int h) : cx(w), cy(h), stride(((w + 31) / 32) * 4), bits(static_cast<size_t>(stride) * h, 0xFF) {}
  void Ink(int x, int y) { bits[static_cast<size_t>(y) * stride + x / 8] &= static_cast<BYTE>(~(0x80 >> (x % 8))); }
  bool IsInk(int x, int y) const { return !((bits[static_cast<size_t>(y) * stride + x / 8] >> (7 - x % 8)) & 1); }
  // What a printer should show of it at (x0, y0) on a page.
  InkBitmap Expected(int pageX, int pageY, int x0 = 0, int y0 = 0, int firstX = 0) const {
    InkBitmap page(pageX, pageY);
    for (int y = 0; y < cy; ++y)
      for (int x = firstX; x < cx; ++x)
        if (IsInk(x, y)) page.Set(x0 + x, y0 + y);
    return page;
  }
  int cx, cy, stride;
  std::vector<BYTE> bits;
};

Image Pattern(const std::string &kind, int w, int h, unsigned seed) {
  Image img(w, h);
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      bool ink = false;
      if (kind == "solid") ink = true;
      else if (kind == "checker") ink = ((x / 3) + (y / 3)) % 2 == 0;
      else if (kind == "noise") ink = rng() % 2;
      else if (kind == "text") ink = (y % 12) < 8 && (x % 9) < 5 && ((x * 7 + y * 3 + static_cast<int>(seed)) % 11) < 6;
      else if (kind == "repeat") ink = (y % 40) < 30 && (x % 5) == 0;
      else if (kind == "edges") ink = x == 0 || x == w - 1 || y == 0 || y == h - 1;
      if (ink) img.Ink(x, y);
    }
  return img;
}

using rastertest::RasterTest;

const std::string kEsc = "\x1b";

TEST_F(RasterTest, OneInkRowGivesTheExactRasterGraphic) {
  ASSERT_TRUE(pdev_->dwModelFlags & 0x200);  // these tables end raster graphics with "\e*rB"
  Image img(16, 3);
  for (int x = 0; x < 4; ++x) img.Ink(x, 1);  // one byte of ink: F0 in printer polarity
  pdev_->chan.adwRemembered[REMEMBERED_PATTERN] = CHANNEL_PATTERN_UNSET;
  ASSERT_TRUE(pdlSendBand(pdev_, img.bits.data(), img.cx, img.stride, img.cy, 100, 200, FALSE, 0, 0, FALSE));
  const std::string expected = kEsc + "*v0T" + kEsc + "*r8S" + kEsc + "*p100x201Y" + kEsc + "*r1A" + kEsc + "*b5M" +
                               kEsc + "*b4W" + std::string("\x00\x00\x01\xF0", 4) + kEsc + "*rB";
  EXPECT_EQ(g_out, expected);
}

TEST_F(RasterTest, AWhiteBandSendsNothing) {
  Image img(333, 50);
  ASSERT_TRUE(pdlSendBand(pdev_, img.bits.data(), img.cx, img.stride, img.cy, 0, 0, FALSE, 0, 0, FALSE));
  EXPECT_EQ(g_out, "");
}

TEST_F(RasterTest, InkRowsSeparatedByWhiteAreBlocksOfTheirOwn) {
  Image img(64, 5);
  img.Ink(3, 0);    // first block: one byte wide
  img.Ink(40, 2);   // second block: six bytes wide
  img.Ink(2, 3);
  ASSERT_TRUE(pdlSendBand(pdev_, img.bits.data(), img.cx, img.stride, img.cy, 10, 20, FALSE, 0, 0, FALSE));
  const auto d = pcltest::DecodeRaster(g_out, 100, 100);
  EXPECT_TRUE(d.errors.empty());
  ASSERT_EQ(d.graphics.size(), 2u);
  EXPECT_EQ(d.graphics[0].y, 20);
  EXPECT_EQ(d.graphics[0].width, 8);
  EXPECT_EQ(d.graphics[0].rows, 1);
  EXPECT_EQ(d.graphics[1].y, 22);
  EXPECT_EQ(d.graphics[1].width, 48);
  EXPECT_EQ(d.graphics[1].rows, 2);
  EXPECT_EQ(d.page, img.Expected(100, 100, 10, 20));
}

TEST_F(RasterTest, ImagesComeBackPixelForPixelThroughEveryWriter) {
  const char *kinds[] = {"blank", "solid", "checker", "noise", "text", "repeat", "edges"};
  const int widths[] = {1, 8, 13, 100, 803};
  for (LONG method : {LONG(RASTER_METHOD_ADAPTIVE), LONG(RASTER_METHOD_DELTAROW), LONG(RASTER_METHOD_NONE)}) {
    for (const char *kind : kinds) {
      for (int w : widths) {
        for (bool bottomUp : {false, true}) {
          const Image img = Pattern(kind, w, 97, static_cast<unsigned>(w));
          const BYTE *first = img.bits.data();
          LONG delta = img.stride;
          std::vector<BYTE> flipped;
          if (bottomUp) {
            // The same picture kept bottom-up: the first row is the last in memory.
            flipped.resize(img.bits.size());
            for (int y = 0; y < img.cy; ++y)
              memcpy(&flipped[static_cast<size_t>(img.cy - 1 - y) * img.stride], &img.bits[static_cast<size_t>(y) * img.stride],
                     img.stride);
            first = &flipped[static_cast<size_t>(img.cy - 1) * img.stride];
            delta = -img.stride;
          }
          g_out.clear();
          RASTERBLOCK b{};
          b.pFirst = first;
          b.lDelta = delta;
          b.cRows = img.cy;
          b.cbRow = static_cast<DWORD>((w + 7) / 8);
          b.cxPixels = w;
          b.x = 5;
          b.y = 7;
          b.bFirstByteMask = 0xFF;
          const BOOL ok = method == RASTER_METHOD_ADAPTIVE ? pdlSendAdaptive(pdev_, &b) : pdlSendRasterRows(pdev_, &b, method);
          ASSERT_TRUE(ok);
          const auto d = pcltest::DecodeRaster(g_out, 1000, 120);
          const std::string what = std::string(kind) + " w=" + std::to_string(w) + " method " + std::to_string(method) +
                                   (bottomUp ? " bottom-up" : "");
          EXPECT_TRUE(d.errors.empty()) << what << ": " << (d.errors.empty() ? "" : d.errors[0]);
          EXPECT_EQ(d.page, img.Expected(1000, 120, 5, 7)) << what;
          ASSERT_EQ(d.graphics.size(), 1u) << what;
          for (const auto &t : d.graphics[0].transfers)
            EXPECT_TRUE(t.method == method || (method == RASTER_METHOD_DELTAROW && t.method == 0)) << what;
        }
      }
    }
  }
}

TEST_F(RasterTest, RowsNameTheirMethodOnlyWhenItChanges) {
  Image img(16, 3);
  for (int x = 0; x < 16; ++x) img.Ink(x, 0);  // row 0 unencoded
  for (int x = 0; x < 16; ++x) img.Ink(x, 1);  // row 1 equals row 0: delta row of no bytes
  for (int x = 0; x < 8; ++x) img.Ink(x, 2);  // row 2: only its second byte changes
  RASTERBLOCK b{img.bits.data(), img.stride, 3, 2, 16, 0, 0, 0xFF, FALSE};
  ASSERT_TRUE(pdlSendRasterRows(pdev_, &b, RASTER_METHOD_DELTAROW));
  const std::string expected = kEsc + "*r16S" + kEsc + "*p0x0Y" + kEsc + "*r1A" + kEsc + "*b0m2W" + "\xFF\xFF" + kEsc +
                               "*b3m0W" + kEsc + "*b2W" + std::string("\x01\x00", 2) + kEsc + "*rB";
  EXPECT_EQ(g_out, expected);
}

TEST_F(RasterTest, TheFirstRowOfEveryBlockNamesItsMethod) {
  Image img(8, 3);
  img.Ink(0, 0);
  img.Ink(0, 2);
  RASTERBLOCK b{img.bits.data(), img.stride, 1, 1, 8, 0, 0, 0xFF, FALSE};
  ASSERT_TRUE(pdlSendRasterRows(pdev_, &b, RASTER_METHOD_NONE));
  ASSERT_TRUE(pdlSendRasterRows(pdev_, &b, RASTER_METHOD_NONE));
  EXPECT_EQ(g_out.find(kEsc + "*b1W"), std::string::npos);
  size_t named = 0;
  for (size_t at = 0; (at = g_out.find(kEsc + "*b0m1W", at)) != std::string::npos; ++at) ++named;
  EXPECT_EQ(named, 2u);
}

TEST_F(RasterTest, PadBitsAfterTheLastPixelNeverPrint) {
  // 12 pixels wide; the application left the pad bits of its rows 0 (ink after inversion).
  Image img(12, 2);
  std::fill(img.bits.begin(), img.bits.end(), 0xFF);
  img.bits[1] = 0xF0;                  // row 0: only pad bits are "ink": a blank row
  img.bits[img.stride + 0] = 0x00;     // row 1: all twelve pixels ink, and the pad bits too
  img.bits[img.stride + 1] = 0x00;
  ASSERT_TRUE(pdlSendBand(pdev_, img.bits.data(), 12, img.stride, 2, 0, 0, FALSE, 0, 0, FALSE));
  const auto d = pcltest::DecodeRaster(g_out, 64, 8);
  ASSERT_EQ(d.graphics.size(), 1u);
  EXPECT_EQ(d.graphics[0].y, 1);
  EXPECT_EQ(d.page.InkCount(), 12);
}

TEST_F(RasterTest, LeadingBitsOfTheFirstByteStayWhite) {
  for (LONG lead : {1, 3, 7, 9}) {
    g_out.clear();
    const Image img = Pattern("solid", 24, 4, 1);
    ASSERT_TRUE(pdlSendBand(pdev_, img.bits.data(), 24, img.stride, 4, 0, 0, TRUE, lead, 0, FALSE));
    const auto d = pcltest::DecodeRaster(g_out, 32, 8);
    EXPECT_EQ(d.page, img.Expected(32, 8, 0, 0, lead > 7 ? 8 : lead)) << "leading bits " << lead;
  }
}

TEST_F(RasterTest, RowsInPrinterPolarityAreInkWhereTheirBitsAreSet) {
  std::vector<BYTE> rows = {0xFF, 0xFF, 0x00, 0x00, 0x81, 0x00};
  ASSERT_TRUE(pdlSendBand(pdev_, rows.data(), 16, 2, 3, 0, 0, TRUE, 0, 0, TRUE));
  const auto d = pcltest::DecodeRaster(g_out, 16, 3);
  EXPECT_EQ(d.page.InkCount(), 16 + 2);
  EXPECT_TRUE(d.page.Get(0, 2));
  EXPECT_TRUE(d.page.Get(7, 2));
}

TEST_F(RasterTest, AdaptiveImagesSplitIntoTransfersWithinTheLimit) {
  // 4800 pixels of noise: about 55 rows fill one transfer.
  const Image img = Pattern("noise", 4800, 200, 9);
  ASSERT_TRUE(pdlSendBand(pdev_, img.bits.data(), img.cx, img.stride, img.cy, 0, 0, FALSE, 0, 0, FALSE));
  for (bool resets : {true, false}) {
    pcltest::RasterDecodeOptions o;
    o.adaptiveBlockResetsSeed = resets;
    const auto d = pcltest::DecodeRaster(g_out, 4800, 200, o);
    EXPECT_TRUE(d.errors.empty());
    ASSERT_EQ(d.graphics.size(), 1u);
    EXPECT_GT(d.graphics[0].transfers.size(), 3u);
    for (const auto &t : d.graphics[0].transfers) EXPECT_LE(t.length, 32761);
    EXPECT_EQ(d.page, img.Expected(4800, 200));
  }
}

TEST_F(RasterTest, ShiftedRowsMoveBitsLeftFromTheNextByte) {
  const BYTE src[] = {0x0F, 0xF0, 0xAA, 0x12, 0x34, 0x56};
  BYTE *one = pdlShiftRows(pdev_, src, 3, 3, 2, 3, 1, 0xFF);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(std::vector<BYTE>(one, one + 6), (std::vector<BYTE>{0x7F, 0x85, 0x57, 0x91, 0xA2, 0xB7}));
  BYTE *nibble = pdlShiftRows(pdev_, src, 3, 3, 2, 0, 4, 0x00);
  ASSERT_NE(nibble, nullptr);
  EXPECT_EQ(std::vector<BYTE>(nibble, nibble + 6), (std::vector<BYTE>{0xFF, 0x0A, 0xA0, 0x23, 0x45, 0x60}));
  EXPECT_EQ(pdlShiftRows(pdev_, src, 3, 3, 2, 8, 1, 0), nullptr);
  EXPECT_EQ(pdlShiftRows(pdev_, src, 3, 3, 0, 2, 1, 0), nullptr);
}

TEST_F(RasterTest, TheInkColourSelectsItsPatternOnce) {
  pdev_->chan.adwRemembered[REMEMBERED_PATTERN] = CHANNEL_PATTERN_UNSET;
  pdlSelectColourPattern(pdev_, 0x000000);
  pdlSelectColourPattern(pdev_, 0x000000);
  EXPECT_EQ(g_out, kEsc + "*v0T");
  g_out.clear();
  pdlSelectColourPattern(pdev_, 0xFFFFFF);
  EXPECT_EQ(g_out, kEsc + "*v1T");
  g_out.clear();
  pdlSelectColourPattern(pdev_, 0x808080);
  ASSERT_NE(pdev_->pHalftone, nullptr);
  const HTRECORD *ht = pdev_->pHalftone;
  const LONG cell = ht->pLevels[127];
  const std::string head = kEsc + "*c" + std::to_string(cell) + "g" + std::to_string(ht->cCellBytes + 12) + "W";
  ASSERT_EQ(g_out.rfind(head, 0), 0u) << g_out;
  EXPECT_EQ(g_out.substr(head.size(), 4), std::string("\x14\x00\x01\x00", 4));
  EXPECT_EQ(g_out.substr(head.size() + 12 + ht->cCellBytes), kEsc + "*c" + std::to_string(cell) + "G" + kEsc + "*v4T");
  g_out.clear();
  pdlSelectColourPattern(pdev_, 0);
  pdlSelectColourPattern(pdev_, 0x808080);
  EXPECT_EQ(g_out, kEsc + "*v0T" + kEsc + "*c" + std::to_string(cell) + "G" + kEsc + "*v4T");
}

TEST_F(RasterTest, GrayLevelsFollowTheWeights) {
  EXPECT_EQ(pdlRgbToGray(pdev_, 0xFFFFFF), 0);
  EXPECT_EQ(pdlRgbToGray(pdev_, 0x000000), 255);
  EXPECT_EQ(pdlRgbToGray(pdev_, 0x808080), 127);
  EXPECT_GT(pdlRgbToGray(pdev_, 0x0000FF), pdlRgbToGray(pdev_, 0x00FF00));  // green is lighter than red
}

LONG FailingWrite(void *, LONG language, const void *, DWORD) { return language == LANG_FLUSH ? 1 : 0; }

TEST_F(RasterTest, AFailedWriteFailsTheImage) {
  pdev_->pfnWriteDev = FailingWrite;
  const Image img = Pattern("checker", 64, 20, 1);
  EXPECT_FALSE(pdlSendBand(pdev_, img.bits.data(), img.cx, img.stride, img.cy, 0, 0, FALSE, 0, 0, FALSE));
  RASTERBLOCK b{img.bits.data(), img.stride, img.cy, 8, 64, 0, 0, 0xFF, FALSE};
  EXPECT_FALSE(pdlSendRasterRows(pdev_, &b, RASTER_METHOD_DELTAROW));
  EXPECT_FALSE(pdlSendAdaptive(pdev_, &b));
}

TEST_F(RasterTest, NothingToSendIsNoFailure) {
  Image img(8, 1);
  EXPECT_TRUE(pdlSendBand(pdev_, img.bits.data(), 0, img.stride, 1, 0, 0, FALSE, 0, 0, FALSE));
  EXPECT_TRUE(pdlSendBand(pdev_, img.bits.data(), 8, img.stride, 0, 0, 0, FALSE, 0, 0, FALSE));
  EXPECT_FALSE(pdlSendBand(pdev_, nullptr, 8, 4, 1, 0, 0, FALSE, 0, 0, FALSE));
  EXPECT_EQ(g_out, "");
}

// A band bitmap of a raster page as the engine would hand it over.
struct Band {
  Band(int w, int h) : img(w, h) {
    so.iBitmapFormat = BMF_1BPP;
    so.sizlBitmap = {w, h};
    so.lDelta = img.stride;
    so.pvScan0 = img.bits.data();
    so.pvBits = img.bits.data();
    so.cjBits = static_cast<ULONG>(img.bits.size());
  }
  Image img;
  SURFOBJ so{};
};

TEST_F(RasterTest, APageOfBandsDecodesToWhatWasDrawnInEachBand) {
  const int width = 250, bandHeight = 16, bands = 10;
  pdev_->rcPage.cyPrintable = bandHeight * bands - 5;  // the last band is cut at the page end
  pdev_->defer.lBandTop = 0;
  const Image drawn = Pattern("text", width, bandHeight * bands, 4);
  Band band(width, bandHeight);
  int calls = 0;
  POINTL origin{0, 0};
  for (;;) {
    // The engine draws the band's part of the page.
    for (int y = 0; y < bandHeight; ++y)
      for (int x = 0; x < width; ++x)
        if (drawn.IsInk(x, origin.y + y)) band.img.Ink(x, y);
    ASSERT_TRUE(pdlRasterNextBand(pdev_, &band.so, &origin));
    ++calls;
    if (origin.y < 0) break;
    ASSERT_EQ(origin.y, calls * bandHeight);
    for (BYTE b : band.img.bits) ASSERT_EQ(b, 0xFF);  // the next band starts white
  }
  EXPECT_EQ(calls, bands);
  EXPECT_EQ(origin.x, -1);
  const auto d = pcltest::DecodeRaster(g_out, width, bandHeight * bands);
  EXPECT_TRUE(d.errors.empty());
  InkBitmap expected(width, bandHeight * bands);
  for (int y = 0; y < pdev_->rcPage.cyPrintable; ++y)
    for (int x = 0; x < width; ++x)
      if (drawn.IsInk(x, y)) expected.Set(x, y);
  EXPECT_EQ(d.page, expected);
  // The first band sets the logical operation of raster output once.
  EXPECT_EQ(g_out.rfind(kEsc + "*l252O", 0), 0u);
  EXPECT_EQ(g_out.find(kEsc + "*l252O", 1), std::string::npos);
  EXPECT_FALSE(pdev_->dwFlags & PDEV_FLAG_PAGEBEGUN);
}

}  // namespace
