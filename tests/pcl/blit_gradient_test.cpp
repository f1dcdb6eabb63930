// DrvGradientFill: the engine gets the caller's vertices, with red and blue exchanged in a
// copy on Windows 2000 before its third service pack; in vector mode the engine's gradient on
// the device surface comes back as a raster image equal to its drawing on paper, in raster
// mode it lands in the band bitmap.
#include <cstring>

#include "blit_fixture.h"

namespace {

using blittest::Bitmap;
using blittest::BlitTest;

// Runs pdlGradientFill on the surface the fixture opens and judges it in two ways: by the colours
// recorded when it calls EngGradientFill, and by comparing the ink with EngGradientFill's own
// drawing of the same meshes on a white one-bit bitmap. Vector results are read from the captured
// stream, raster ones straight from the band. The version set with SetVersion decides the colour
// exchange, so it must be in place before the fill.
constexpr LONG kRaster = 0, kVector = 1;

class BlitGradient : public BlitTest {};

TEST_F(BlitGradient, RedAndBlueAreExchangedOnlyOnEarlyWindows2000) {
  // Neither number decides alone: 5.1 with Service Pack 2 and 4.0 keep the colours, as does 5.0
  // from Service Pack 3 on.
  struct Case {
    DWORD major, minor;
    const char *csd;
    bool swapped;
  } cases[] = {
      {5, 0, "", true},
      {5, 0, "Service Pack 1", true},
      {5, 0, "Service Pack 2", true},
      {5, 0, "Service Pack 3", false},
      {5, 0, "Service Pack 4", false},
      {5, 1, "", false},
      {5, 1, "Service Pack 2", false},
      {4, 0, "Service Pack 6", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << c.major << "." << c.minor << " \"" << c.csd << "\"");
    plattest::SetVersion(c.major, c.minor, c.csd);
    EXPECT_EQ(pdlGradientSwapsRedBlue() != FALSE, c.swapped);
    Open(kRaster);
    TRIVERTEX v[2] = {{0, 0, 0xFF00, 0x8000, 0x0000, 0}, {40, 20, 0x1200, 0x3400, 0x5600, 0}};
    const TRIVERTEX before[2] = {v[0], v[1]};
    GRADIENT_RECT m{0, 1};
    RECTL ext{0, 0, 40, 20};
    POINTL org{0, 0};
    // Open turns recording off through Close, so each round has to turn it on again afterwards.
    plattest::RecordEngineCalls(true);
    ASSERT_TRUE(pdlGradientFill(so_, nullptr, nullptr, v, 2, &m, 1, &ext, &org, GRADIENT_FILL_RECT_H));
    const auto calls = plattest::EngineCalls("EngGradientFill");
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0].vertex_colours.size(), 2u);
    // Vertex channels are 16 bits wide with the colour in the high byte: red 0xFF00, green 0x8000,
    // blue 0 gives 0x0080FF, and with red and blue exchanged 0xFF8000.
    const ULONG plain0 = 0x0080FF, plain1 = 0x563412, swapped0 = 0xFF8000, swapped1 = 0x123456;
    EXPECT_EQ(calls[0].vertex_colours[0], c.swapped ? swapped0 : plain0);
    EXPECT_EQ(calls[0].vertex_colours[1], c.swapped ? swapped1 : plain1);
    EXPECT_EQ(calls[0].mode, ULONG(GRADIENT_FILL_RECT_H));
    // the caller's vertices stay as they were
    EXPECT_EQ(std::memcmp(v, before, sizeof v), 0);
  }
}

TEST_F(BlitGradient, TheGradientLandsWhereTheEngineDrawsItOnPaper) {
  // No exchange on this version, so the direct engine calls below can take the same vertices and
  // serve as the reference.
  plattest::SetVersion(5, 0, "Service Pack 4");
  for (LONG mode : {kVector, kRaster}) {
    SCOPED_TRACE(mode);
    Open(mode);
    TRIVERTEX v[5] = {{10, 10, 0, 0, 0, 0},
                      {120, 40, 0xFF00, 0xFF00, 0xFF00, 0},
                      {10, 60, 0x8000, 0x4000, 0xC000, 0},
                      {120, 70, 0xFF00, 0x0000, 0x0000, 0},
                      {40, 120, 0x0000, 0x0000, 0xFF00, 0}};
    GRADIENT_RECT r{0, 1};
    GRADIENT_TRIANGLE t{2, 3, 4};
    // Right and bottom are exclusive, hence 121 for vertices that reach 120.
    RECTL ext{10, 10, 121, 121};
    POINTL org{0, 0};
    ASSERT_TRUE(pdlGradientFill(so_, nullptr, nullptr, v, 5, &r, 1, &ext, &org, GRADIENT_FILL_RECT_V));
    ASSERT_TRUE(pdlGradientFill(so_, nullptr, nullptr, v, 5, &t, 1, &ext, &org, GRADIENT_FILL_TRIANGLE));
    Bitmap paper(512, 512, BMF_1BPP);
    ASSERT_TRUE(EngGradientFill(paper.so(), nullptr, nullptr, v, 5, &r, 1, &ext, &org, GRADIENT_FILL_RECT_V));
    ASSERT_TRUE(EngGradientFill(paper.so(), nullptr, nullptr, v, 5, &t, 1, &ext, &org, GRADIENT_FILL_TRIANGLE));
    const pcltest::InkBitmap expected = paper.Ink(512, 512);
    // Two blank pages would also compare equal, so the reference must hold real ink.
    ASSERT_GT(expected.InkCount(), 1000);
    if (mode == kVector) {
      EXPECT_EQ(Decoded(), expected);
    } else {
      // In the band a 0 bit is ink and the leftmost pixel is the highest bit: x = 10 is bit 5 of
      // byte 1.
      pcltest::InkBitmap band(512, 512);
      for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x)
          if (!((static_cast<const BYTE *>(so_->pvScan0)[static_cast<ptrdiff_t>(so_->lDelta) * y + x / 8] >> (7 - x % 8)) &
                1))
            band.Set(x, y);
      EXPECT_EQ(band, expected);
    }
    EXPECT_EQ(BlitFlags(), 0u);
  }
}

TEST_F(BlitGradient, AMeshNamingMissingVerticesFails) {
  Open(kVector);
  TRIVERTEX v[2] = {{0, 0, 0, 0, 0, 0}, {10, 10, 0, 0, 0, 0}};
  GRADIENT_RECT m{0, 5};
  RECTL ext{0, 0, 10, 10};
  // Index 5 lies beyond the two vertices; in the next call, with a count of 0, even index 0 does.
  EXPECT_FALSE(pdlGradientFill(so_, nullptr, nullptr, v, 2, &m, 1, &ext, nullptr, GRADIENT_FILL_RECT_H));
  EXPECT_FALSE(pdlGradientFill(so_, nullptr, nullptr, v, 0, &m, 1, &ext, nullptr, GRADIENT_FILL_RECT_H));
  EXPECT_EQ(BlitFlags(), 0u);
}

}  // namespace
