// GDIINFO and DEVINFO for each resolution, orientation, render mode and edge-to-edge setting
// of an A4 page; the style steps and aspect; the halftone size; and the copy bounded by the
// caller's buffer.
#include "caps.h"
#include "pcl_fixture.h"

using pcltest::PclTest;

namespace {

struct GeometryCase {
  LONG resolution;  // iResolution: 0 = 600 dpi, 1 = 300 dpi
  short orientation;
  BOOL edge;
  LONG cxPrintable, cyPrintable;
  LONG horzSize, vertSize;  // micrometres, negative
  LONG xOffset, yOffset;
  LONG cxPage, cyPage;
};

// A4 of the model's paper table: portrait {2480, 3507, 2338, 3407, 71, 50} and landscape
// {3507, 2480, 3389, 2380, 59, 50} in 1/300 inch.
const GeometryCase kCases[] = {
    {0, 1, 0, 4676, 6814, -197948, -288456, 142, 100, 4960, 7014},
    {0, 1, 1, 4960, 7014, -209972, -296924, 0, 0, 4960, 7014},
    {0, 2, 0, 6778, 4760, -286932, -201504, 118, 100, 7014, 4960},
    {0, 2, 1, 7014, 4960, -296924, -209972, 0, 0, 7014, 4960},
    {1, 1, 0, 2338, 3407, -197948, -288456, 71, 50, 2480, 3507},
    {1, 1, 1, 2480, 3507, -209972, -296924, 0, 0, 2480, 3507},
    {1, 2, 0, 3389, 2380, -286932, -201504, 59, 50, 3507, 2480},
    {1, 2, 1, 3507, 2480, -296924, -209972, 0, 0, 3507, 2480},
};

}  // namespace

TEST_F(PclTest, GdiAndDevInfoOverResolutionsOrientationsAndModes) {
  for (const GeometryCase &c : kCases) {
    for (LONG graphicsMode : {0, 1}) {
      ResetDevmode();
      Dm()->iResolution = c.resolution;
      Dm()->dm.dmOrientation = c.orientation;
      Dm()->fEdge2Edge = c.edge;
      Dm()->iGraphicsMode = graphicsMode;
      GDIINFO gi;
      DEVINFO di;
      PDEV *pdev = Enable(&gi, &di);
      ASSERT_NE(pdev, nullptr);
      const ULONG dpi = c.resolution == 0 ? 600 : 300;
      const bool raster = graphicsMode == 0;
      SCOPED_TRACE(testing::Message() << dpi << " dpi, orientation " << c.orientation << ", edge " << c.edge
                                      << (raster ? ", raster" : ", vector"));
      EXPECT_EQ(gi.ulVersion, 0x400u);
      EXPECT_EQ(gi.ulTechnology, 2u);
      EXPECT_EQ(gi.ulHorzRes, static_cast<ULONG>(c.cxPrintable));
      EXPECT_EQ(gi.ulVertRes, static_cast<ULONG>(c.cyPrintable));
      EXPECT_EQ(static_cast<LONG>(gi.ulHorzSize), c.horzSize);
      EXPECT_EQ(static_cast<LONG>(gi.ulVertSize), c.vertSize);
      EXPECT_EQ(gi.ptlPhysOffset.x, c.xOffset);
      EXPECT_EQ(gi.ptlPhysOffset.y, c.yOffset);
      EXPECT_EQ(gi.szlPhysSize.cx, c.cxPage);
      EXPECT_EQ(gi.szlPhysSize.cy, c.cyPage);
      EXPECT_EQ(gi.ulLogPixelsX, dpi);
      EXPECT_EQ(gi.ulLogPixelsY, dpi);
      EXPECT_EQ(gi.cBitsPixel, 1u);
      EXPECT_EQ(gi.cPlanes, 1u);
      EXPECT_EQ(gi.ulNumColors, raster ? 2u : 8u);
      EXPECT_EQ(gi.flTextCaps, 0x5807u);  // HP-GL/2 text allowed by default
      EXPECT_EQ(gi.ulAspectX, dpi);
      EXPECT_EQ(gi.ulAspectY, dpi);
      EXPECT_EQ(gi.ulAspectXY, dpi == 600 ? 849u : 424u);
      EXPECT_EQ(gi.xStyleStep, 3);
      EXPECT_EQ(gi.yStyleStep, 3);
      EXPECT_EQ(gi.denStyleStep, dpi == 600 ? 72 : 36);
      EXPECT_EQ(gi.ulHTPatternSize, 7u);
      EXPECT_EQ(gi.ulHTOutputFormat, 0u);
      EXPECT_EQ(gi.flHTFlags, 2u);
      EXPECT_EQ(gi.ulPrimaryOrder, 4u);
      EXPECT_EQ(gi.ulDevicePelsDPI, dpi);
      EXPECT_EQ(gi.ciDevice.RedGamma, 12500);
      EXPECT_EQ(pdev->ulHTPatternSize, 7u);

      EXPECT_EQ(di.flGraphicsCaps, raster ? 0x20A536u : 0x20253Eu);  // with GCAPS_DONTJOURNAL
      EXPECT_EQ(di.lfDefaultFont.lfHeight, dpi == 600 ? -83 : -42);
      EXPECT_EQ(di.lfDefaultFont.lfWeight, 400);
      EXPECT_EQ(di.lfDefaultFont.lfPitchAndFamily, 0x31);
      EXPECT_EQ(std::u16string(di.lfDefaultFont.lfFaceName), u"Courier");
      EXPECT_EQ(std::u16string(di.lfAnsiFixFont.lfFaceName), u"Courier");
      EXPECT_EQ(std::u16string(di.lfAnsiVarFont.lfFaceName), u"Arial");
      EXPECT_EQ(di.lfAnsiVarFont.lfPitchAndFamily, 0x22);
      EXPECT_EQ(di.cFonts, 0xFFFFFFFFu);
      EXPECT_EQ(di.iDitherFormat, raster ? static_cast<ULONG>(BMF_1BPP) : static_cast<ULONG>(BMF_24BPP));
      EXPECT_EQ(di.cxDither, raster ? 32 : 0);
      EXPECT_EQ(di.cyDither, raster ? 32 : 0);
      EXPECT_EQ(di.hpalDefault, pdev->hpal);
      Disable(pdev);
    }
  }
}

TEST_F(PclTest, ScaleShrinksTheReportedSize) {
  Dm()->dm.dmFields |= DM_SCALE;
  Dm()->dm.dmScale = 200;
  GDIINFO gi;
  PDEV *pdev = Enable(&gi);
  ASSERT_NE(pdev, nullptr);
  EXPECT_EQ(static_cast<LONG>(gi.ulHorzSize), -98974);
  EXPECT_EQ(gi.ulLogPixelsX, 1200u);
  Disable(pdev);
}

TEST_F(PclTest, OversizedPatternTakesTheModelDefault) {
  PDEV *pdev = Enable();
  ASSERT_NE(pdev, nullptr);
  PdevSticky(pdev)->DevHTInfo.HTPatternSize = 19;
  GDIINFO gi;
  pdlFillGdiInfo(pdev, &gi);
  EXPECT_EQ(gi.ulHTPatternSize, 7u);
  PdevSticky(pdev)->DevHTInfo.HTPatternSize = 18;
  pdlFillGdiInfo(pdev, &gi);
  EXPECT_EQ(gi.ulHTPatternSize, 18u);
  Disable(pdev);
}

TEST_F(PclTest, CopiesAreBoundedByTheCallersSizes) {
  PDEV *pdev = Enable();
  ASSERT_NE(pdev, nullptr);
  std::vector<BYTE> caps(sizeof(GDIINFO) + 16, 0xAB);
  ASSERT_TRUE(pdlBuildGdiInfo(pdev, 8, reinterpret_cast<ULONG *>(caps.data())));
  EXPECT_EQ(reinterpret_cast<GDIINFO *>(caps.data())->ulVersion, 0x400u);
  EXPECT_EQ(caps[8], 0xAB);
  ASSERT_TRUE(pdlBuildGdiInfo(pdev, static_cast<ULONG>(caps.size()), reinterpret_cast<ULONG *>(caps.data())));
  EXPECT_EQ(caps[sizeof(GDIINFO)], 0xAB);
  std::vector<BYTE> info(sizeof(DEVINFO) + 16, 0xCD);
  HPALETTE before = pdev->hpal;
  ASSERT_TRUE(pdlBuildDevInfo(pdev, 4, reinterpret_cast<DEVINFO *>(info.data())));
  EXPECT_EQ(info[4], 0xCD);
  EXPECT_NE(pdev->hpal, before);  // the previous palette was replaced (and deleted)
  EXPECT_FALSE(EngDeletePalette(before));
  Disable(pdev);
}

TEST(GraphicsCaps, ByClassAndMode) {
  struct Case {
    LONG cls, mode, clipped;
    FLONG caps;
  } cases[] = {{1, RENDER_RASTER, 0, 0x208536}, {1, RENDER_VECTOR, 0, 0x20053F}, {1, RENDER_VECTOR, 1, 0x20053E},
               {2, RENDER_RASTER, 0, 0x116},    {6, RENDER_VECTOR, 0, 0x11F},    {2, RENDER_VECTOR, 1, 0x11E},
               {4, RENDER_RASTER, 1, 0x208536}};
  for (const Case &c : cases) EXPECT_EQ(pdlGraphicsCaps(c.cls, c.mode, c.clipped), c.caps) << c.cls << " " << c.mode;
}
