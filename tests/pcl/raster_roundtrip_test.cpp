// Raster pages drawn on the PCL core's own band surface and decoded back from the stream: tiles
// of blank, solid, text-like, photo-like noise, checkerboard and repeating-row content come back
// pixel for pixel, in portrait and landscape, at 600 and 300 dpi, on one band and on several
// (the page steps DrvStartPage/DrvSendPage and DrvStartBanding/DrvNextBand as the host makes
// them).
#include <random>
#include <string>
#include <vector>

#include "channel.h"
#include "pcl_fixture.h"
#include "pcl_raster_decode.h"
#include "raster.h"
#include "raster_fixture.h"
#include "hooks.h"
#include "sequencing.h"
#include "surface.h"
#include "valuemaps.h"

namespace {

using pcltest::InkBitmap;
using rastertest::Capture;
using rastertest::g_out;

// The content of a page: six tiles in two columns and three rows, one of each kind, the right
// column reaching the printable area's right edge and every tile crossing band boundaries of a
// banded page. Ink is a pure function of the page position, so each band draws its own part.
class PageContent {
 public:
  PageContent(int cx, int cy) : cx_(cx), cy_(cy), noise_(static_cast<size_t>(cx) * cy / 8 + 1) {
    std::mt19937 rng(static_cast<unsigned>(cx * 31 + cy));
    for (auto &b : noise_) b = static_cast<BYTE>(rng());
  }
  bool Ink(int x, int y) const {
    const int tileW = cx_ / 2, tileH = cy_ / 3;
    const int col = x < tileW ? 0 : 1, row = y / tileH;
    const int tx = x - col * tileW, ty = y - row * tileH;
    // a white margin around each tile, wider on the left of the left column
    if (ty < 11 || ty >= tileH - 7 || (col == 0 && (tx < 5 || tx >= tileW - 9))) return false;
    switch (row * 2 + col) {
      case 0: return false;                                                         // blank
      case 1: return true;                                                          // solid
      case 2: return (ty % 24) < 17 && (tx % 13) < 8 && ((tx / 13 * 7 + ty / 24 * 3) % 5) != 0;  // text
      case 3: {                                                                     // photo-like noise
        const size_t bit = static_cast<size_t>(y) * cx_ + x;
        return (noise_[bit / 8] >> (bit % 8)) & 1;
      }
      case 4: return ((tx / 5) + (ty / 5)) % 2 == 0;                                // checkerboard
      default: return (ty % 60) < 45 && (tx % 7) < 3;                               // repeating rows
    }
  }

 private:
  int cx_, cy_;
  std::vector<BYTE> noise_;
};

struct PageCase {
  const char *name;
  int dpi;
  bool landscape;
  bool banded;
};

class RasterRoundTrip : public pcltest::PclTest {
 protected:
  // A PDEV in raster render mode with the case's resolution and orientation.
  PDEV *EnableFor(const PageCase &c) {
    ResetDevmode();
    Dm()->iGraphicsMode = 0;
    LONG index = -1;
    PCLMapResolution(mcb_, nullptr, &index, c.dpi, MAP_DM_TO_UICB);
    EXPECT_GE(index, 0) << c.dpi;
    Dm()->iResolution = index;
    Dm()->dm.dmOrientation = c.landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    Dm()->dm.dmFields |= DM_ORIENTATION;
    return Enable();
  }
};

TEST_F(RasterRoundTrip, TilesOfEveryKindComeBackPixelForPixel) {
  const PageCase cases[] = {
      {"portrait 600 dpi", 600, false, false}, {"portrait 600 dpi banded", 600, false, true},
      {"portrait 300 dpi", 300, false, false}, {"portrait 300 dpi banded", 300, false, true},
      {"landscape 600 dpi", 600, true, false}, {"landscape 600 dpi banded", 600, true, true},
      {"landscape 300 dpi", 300, true, false}, {"landscape 300 dpi banded", 300, true, true},
  };
  for (const PageCase &c : cases) {
    SCOPED_TRACE(c.name);
    PDEV *pdev = EnableFor(c);
    ASSERT_NE(pdev, nullptr);
    ASSERT_EQ(pdev->iRenderMode, RENDER_RASTER);
    EXPECT_EQ(static_cast<int>(pdev->ulXRes), c.dpi);
    const LONG cx = pdev->rcPage.cxPrintable, cy = pdev->rcPage.cyPrintable;
    EXPECT_EQ(cx > cy, c.landscape);
    pdev->pfnWriteDev = Capture;
    g_out.clear();
    // A banded page: the first two band bitmaps cannot be had, so the band is a quarter high.
    if (c.banded) plattest::FailCall("EngCreateBitmap", 0, 2);
    HSURF hsurf = pdlCreateBandSurface(pdev);
    plattest::ClearFailures();
    ASSERT_NE(hsurf, nullptr);
    SURFOBJ *so = EngLockSurface(hsurf);
    ASSERT_NE(so, nullptr);
    so->dhpdev = reinterpret_cast<DHPDEV>(pdev);  // as the engine associates the surface
    EXPECT_EQ(pdev->cBands > 1, c.banded);
    EXPECT_EQ(so->sizlBitmap.cx, cx);

    const PageContent content(cx, cy);
    auto draw = [&](LONG top) {
      BYTE *bits = static_cast<BYTE *>(so->pvScan0);
      for (LONG y = 0; y < so->sizlBitmap.cy && top + y < cy; ++y) {
        BYTE *row = bits + static_cast<ptrdiff_t>(so->lDelta) * y;
        for (LONG x = 0; x < cx; ++x)
          if (content.Ink(x, top + y)) row[x / 8] &= static_cast<BYTE>(~(0x80 >> (x % 8)));
      }
    };
    int bands = 0;
    if (c.banded) {
      POINTL origin{};
      ASSERT_TRUE(pdlStartBanding(so, &origin));
      while (origin.y >= 0 && bands < 100) {
        draw(origin.y);
        ASSERT_TRUE(pdlNextBand(so, &origin));
        ++bands;
      }
      EXPECT_EQ(bands, pdev->cBands);
    } else {
      ASSERT_TRUE(pdlStartPage(so));
      draw(0);
      ASSERT_TRUE(pdlSendPage(so));
      bands = 1;
    }

    EXPECT_FALSE(pdev->dwFlags & PDEV_FLAG_PAGEBEGUN);  // the page has ended
    InkBitmap expected(cx, cy);
    for (LONG y = 0; y < cy; ++y)
      for (LONG x = 0; x < cx; ++x)
        if (content.Ink(x, y)) expected.Set(x, y);
    for (bool resets : {true, false}) {
      pcltest::RasterDecodeOptions o;
      o.adaptiveBlockResetsSeed = resets;
      const auto d = pcltest::DecodeRaster(g_out, cx, cy, o);
      for (const auto &e : d.errors) ADD_FAILURE() << e;
      EXPECT_EQ(d.rowsOutsidePage, 0);
      EXPECT_TRUE(d.page == expected) << "printed " << d.page.InkCount() << " of " << expected.InkCount();
      // every graphic is the adaptive method, within one transfer per block
      for (const auto &g : d.graphics)
        for (const auto &t : g.transfers) {
          EXPECT_EQ(t.method, RASTER_METHOD_ADAPTIVE);
          EXPECT_LE(t.length, 32761);
        }
      // a graphic ends only at a white row or a band's end: each band holds parts of at most
      // the three rows of tiles, whose white margins part them
      EXPECT_LE(d.graphics.size(), static_cast<size_t>(3 * bands));
    }
    EngUnlockSurface(so);
    EngDeleteSurface(hsurf);
    Disable(pdev);
  }
}

}  // namespace
