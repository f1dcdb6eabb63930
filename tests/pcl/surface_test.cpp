// The banding surface: how many bands of what height, the cell alignment, a surface that keeps
// its banding across a reset, halving after a failed bitmap, and the deferred-output buffers.
#include "pcl_fixture.h"
#include "surface.h"

using pcltest::PclTest;

TEST(BandPlan, Cases) {
  const unsigned long long MB6 = 6ull << 20;
  struct Case {
    LONG cy;
    unsigned long long cbRow, limit;
    LONG previous, cell;
    LONG bands, height;
  } cases[] = {
      {6814, 585, MB6, 0, 8, 1, 6814},           // 600 dpi A4 fits in one band
      {6814, 585, 1ull << 20, 0, 8, 4, 1704},    // 4 bands of 1704 rows, a multiple of 8
      {6814, 585, 1ull << 20, 0, 16, 5, 1696},   // aligned down to 16 rows: a fifth band
      {6814, 585, 1ull << 20, 0, 1, 4, 1704},    // no alignment
      {6814, 585, 1ull << 20, 1, 8, 1, 6814},    // previously unbanded stays unbanded
      {6814, 585, MB6, 3, 1, 2, 3407},           // previously banded and now fitting: 2 bands
      {6814, 585, MB6, 3, 8, 3, 3400},           // ... whose aligned height needs a third
      {100, 10, 10, 0, 2, 100, 1},               // never more bands than rows
      {9, 1, 4, 0, 2, 5, 2},                     // 3 bands of 3 rows aligned to 2: 5 bands
  };
  for (const Case &c : cases) {
    BANDPLAN p = pdlPlanBands(c.cy, c.cbRow, c.limit, c.previous, c.cell);
    EXPECT_EQ(p.cBands, c.bands) << c.cy << " " << c.limit << " " << c.previous;
    EXPECT_EQ(p.cyBand, c.height) << c.cy << " " << c.limit << " " << c.previous;
    EXPECT_GE(static_cast<long long>(p.cBands) * p.cyBand, c.cy);
  }
}

TEST(BandPlan, CellHeightsAndHalving) {
  const LONG expected[16] = {2, 2, 4, 4, 6, 6, 8, 8, 10, 10, 12, 12, 14, 14, 16, 16};
  for (LONG s = 0; s < 16; ++s) EXPECT_EQ(pdlBandCellHeight(s), expected[s]) << s;
  EXPECT_EQ(pdlBandCellHeight(16), 1);
  EXPECT_EQ(pdlBandCellHeight(18), 1);
  EXPECT_EQ(pdlHalveBand(6814, 8), 3400);
  EXPECT_EQ(pdlHalveBand(15, 8), 0);  // below one cell
  EXPECT_EQ(pdlHalveBand(16, 8), 8);
  EXPECT_EQ(pdlHalveBand(1, 1), 0);
}

TEST_F(PclTest, RasterSurfaceIsOneBandOfThePrintableArea) {
  Dm()->iGraphicsMode = 0;
  PDEV *pdev = Enable();
  ASSERT_NE(pdev, nullptr);
  ASSERT_EQ(pdev->iRenderMode, RENDER_RASTER);
  HSURF s = pdlCreateBandSurface(pdev);
  ASSERT_NE(s, nullptr);
  SURFOBJ *so = EngLockSurface(s);
  ASSERT_NE(so, nullptr);
  EXPECT_EQ(so->sizlBitmap.cx, 4676);
  EXPECT_EQ(so->sizlBitmap.cy, 6814);
  EXPECT_EQ(so->iBitmapFormat, static_cast<ULONG>(BMF_1BPP));
  EXPECT_GE(so->lDelta, 585);
  EngUnlockSurface(so);
  EXPECT_EQ(pdev->cBands, 1);
  EXPECT_EQ(pdev->counters.fBanded, 0);
  EngDeleteSurface(s);
  Disable(pdev);
}

TEST_F(PclTest, FailedBitmapsHalveTheBand) {
  Dm()->iGraphicsMode = 0;
  PDEV *pdev = Enable();
  ASSERT_NE(pdev, nullptr);
  plattest::FailCall("EngCreateBitmap", 0, 2);  // 6814 and 3400 rows fail, 1696 succeeds
  HSURF s = pdlCreateBandSurface(pdev);
  plattest::ClearFailures();
  ASSERT_NE(s, nullptr);
  SURFOBJ *so = EngLockSurface(s);
  EXPECT_EQ(so->sizlBitmap.cy, 1696);
  EngUnlockSurface(so);
  EXPECT_EQ(pdev->cBands, 5);
  EXPECT_EQ(pdev->counters.fBanded, 1);
  EngDeleteSurface(s);
  plattest::FailCall("EngCreateBitmap", 0, -1);
  pdev->cBands = 0;
  EXPECT_EQ(pdlCreateBandSurface(pdev), nullptr);  // down to one cell and still no bitmap
  plattest::ClearFailures();
  Disable(pdev);
}

TEST_F(PclTest, EnableSurfaceNeedsTheEngineDevice) {
  // Without an engine device the surface cannot be associated: nothing is left behind.
  for (LONG mode : {0, 1}) {
    ResetDevmode();
    Dm()->iGraphicsMode = mode;
    PDEV *pdev = Enable();
    ASSERT_NE(pdev, nullptr);
    const LONG blocks = pdlPoolBlockCount(pdev->pPool);
    EXPECT_EQ(pdlEnableSurface(reinterpret_cast<DHPDEV>(pdev)), nullptr);
    EXPECT_EQ(pdev->hsurf, nullptr);
    EXPECT_EQ(pdev->defer.pBuffer, nullptr);
    EXPECT_EQ(pdlPoolBlockCount(pdev->pPool), blocks);
    Disable(pdev);
  }
}

TEST_F(PclTest, InvalidDeviceContextGetsNoSurface) {
  PDEV *pdev = Enable();
  ASSERT_NE(pdev, nullptr);
  pdev->dwSignature2 = 0;
  SetLastError(0);
  EXPECT_EQ(pdlEnableSurface(reinterpret_cast<DHPDEV>(pdev)), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  pdev->dwSignature2 = PDEV_SIGNATURE;
  Disable(pdev);
}
