// Images of the vector render mode that the engine reduces to one bit first: stretches, ROPs,
// masks, the temporary bitmap and a negative colour adjustment, each decoded back from the
// stream and compared with the engine's own drawing of the same call on white paper.
#include "blit_fixture.h"

namespace {

using blittest::Bitmap;
using blittest::BlitTest;
using pcltest::InkBitmap;

constexpr LONG kVector = 1;
constexpr int kPage = 512;

// The engine's drawing of a call on a white one-bit page: what GDI shows on paper.
struct Paper {
  Paper() : bm(kPage, kPage, BMF_1BPP) {}
  InkBitmap Ink() const { return bm.Ink(kPage, kPage); }
  Bitmap bm;
};

class BlitEngine : public BlitTest {
 protected:
  void SetUp() override {
    BlitTest::SetUp();
    Open(kVector);
  }
};

// Images the engine reduces come back as what the engine draws of the same call on paper.
TEST_F(BlitEngine, EngineReducedImagesEqualTheEnginesOwnDrawing) {
  struct Case {
    const char *name;
    ULONG format;
    RECTL dst, src;
    DWORD rop;
    bool masked;
    const char *failing;  // a call made to fail first
  } cases[] = {
      {"stretch 24bpp reduced", BMF_24BPP, {10, 10, 50, 30}, {0, 0, 80, 40}, 0xCCCC, false, nullptr},
      {"stretch 8bpp enlarged", BMF_8BPP, {10, 10, 130, 70}, {0, 0, 60, 30}, 0xCCCC, false, nullptr},
      {"stretch mirrored", BMF_1BPP, {50, 30, 10, 10}, {0, 0, 40, 20}, 0xCCCC, false, nullptr},
      {"ROP through the engine", BMF_1BPP, {10, 10, 40, 30}, {0, 0, 60, 40}, 0x3333, false, nullptr},
      {"mask", BMF_1BPP, {10, 10, 70, 50}, {0, 0, 60, 40}, 0xAACC, true, nullptr},
      {"temporary bitmap", BMF_24BPP, {12, 9, 52, 29}, {0, 0, 80, 40}, 0x3333, false, "EngStretchBltROP"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Open(kVector);
    Bitmap src(c.src.right, c.src.bottom, c.format);
    for (LONG y = 0; y < src.cy(); ++y)
      for (LONG x = 0; x < src.cx(); ++x) {
        const int shade = (x * 255 / src.cx() + (y % 9) * 20) % 256;
        if (c.format == BMF_24BPP) src.Set(x, y, static_cast<ULONG>(shade) * 0x010101u);
        else if (c.format == BMF_8BPP) src.Set(x, y, (x / 3 + y) % 2 ? 0xFF : 0x00);
        else src.Set(x, y, (x * x + y * 3) % 5 < 2 ? 0 : 1);
      }
    Bitmap mask(c.src.right, c.src.bottom, BMF_1BPP);
    for (LONG y = 0; y < mask.cy(); ++y)
      for (LONG x = 0; x < mask.cx(); ++x)
        if ((x / 8 + y / 8) % 2) mask.Set(x, y, 0);
    RECTL d = c.dst, s = c.src;
    POINTL ht{0, 0}, mp{0, 0};
    if (c.failing) plattest::FailCall(c.failing, 0, 1);
    BOOL ok;
    if (c.masked) {
      POINTL sp{0, 0};
      POINTL org{0, 0};
      RECTL r{c.dst.left, c.dst.top, c.dst.left + 60, c.dst.top + 40};
      d = r;
      ok = pdlBitBlt(so_, src.so(), mask.so(), nullptr, nullptr, &r, &sp, &mp, nullptr, &org, c.rop);
    } else if (c.rop == 0xCCCC) {
      ok = pdlStretchBlt(so_, src.so(), nullptr, nullptr, nullptr, nullptr, &ht, &d, &s, nullptr, HALFTONE);
    } else {
      ok = pdlStretchBltROP(so_, src.so(), nullptr, nullptr, nullptr, nullptr, &ht, &d, &s, nullptr, HALFTONE, nullptr,
                            c.rop);
    }
    plattest::ClearFailures();
    ASSERT_TRUE(ok);
    Paper paper;
    if (c.masked) {
      POINTL sp{0, 0};
      ASSERT_TRUE(EngBitBlt(paper.bm.so(), src.so(), mask.so(), nullptr, nullptr, &d, &sp, &mp, nullptr, nullptr, c.rop));
    } else {
      ASSERT_TRUE(EngStretchBltROP(paper.bm.so(), src.so(), nullptr, nullptr, nullptr, nullptr, &ht, &d, &s, nullptr,
                                   HALFTONE, nullptr, c.rop));
    }
    EXPECT_EQ(Decoded(), paper.Ink());
    EXPECT_EQ(BlitFlags(), 0u);
  }
}

TEST_F(BlitEngine, ANegativeColourAdjustmentIsDrawnByTheEngine) {
  // The settings ask for a negative: even a one-bit copy goes through the engine's halftoning.
  PdevSettings(pdev_)->coloradj.caFlags |= 0x0001;
  Bitmap src(32, 8, BMF_1BPP);
  for (LONG x = 0; x < 16; ++x)
    for (LONG y = 0; y < 8; ++y) src.Set(x, y, 0);
  plattest::RecordEngineCalls(true);
  RECTL r{0, 0, 32, 8};
  POINTL sp{0, 0}, org{0, 0};
  ASSERT_TRUE(pdlBitBlt(so_, src.so(), nullptr, nullptr, nullptr, &r, &sp, nullptr, nullptr, &org, 0xCCCC));
  const auto calls = plattest::EngineCalls("EngStretchBlt");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].colour_adjustment_flags & 1, 1);
  InkBitmap expected(kPage, kPage);
  for (LONG x = 16; x < 32; ++x)
    for (LONG y = 0; y < 8; ++y) expected.Set(x, y);
  EXPECT_EQ(Decoded(), expected);
}

}  // namespace
