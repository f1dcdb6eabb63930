// Images of the vector render mode decoded back from the stream: direct copies placed per clip
// rectangle (merged columns, bit and nibble shifts, proportional mapping), the ink colour and
// logical operation, two-colour halftoning and its declines, and the source transparency sent
// once per page.
#include <random>

#include "blit_fixture.h"
#include "colour.h"
#include "graphics_state.h"
#include "pcl_tokens.h"

namespace {

using blittest::Bitmap;
using blittest::BlitTest;
using blittest::Clip;
using blittest::Out;
using blittest::Xlate;
using pcltest::InkBitmap;
using pcltok::Count;
using pcltok::Kind;
using pcltok::Tokenize;

// Draws images into a vector-mode context, decodes the captured bytes onto a page and compares it
// with a page built pixel by pixel from the source; the helpers that position rows, map
// rectangles, choose colours and halftone are also called directly. SetUp opens a context for each
// test. Loops that need an empty stream for each case call Open again, which replaces pdev_ and
// so_ and clears the output, so pointers taken from the old context must not be used after it.
constexpr LONG kVector = 1;
// Matches the default page size of Decoded, whose result is compared with pages of this size.
constexpr int kPage = 512;

// Inks about a third of the pixels and leaves the rest as the bitmap was filled. The generator's
// sequence is fixed by the standard, so a seed gives the same picture on every run.
void Noise(Bitmap &b, unsigned seed, ULONG ink = 0) {
  std::mt19937 rng(seed);
  for (LONG y = 0; y < b.cy(); ++y)
    for (LONG x = 0; x < b.cx(); ++x)
      if (rng() % 3 == 0) b.Set(x, y, ink);
}


class BlitImage : public BlitTest {
 protected:
  void SetUp() override {
    BlitTest::SetUp();
    Open(kVector);
  }
  // Calls the driver's blit as the engine would, without a mask and with the brush origin at (0,
  // 0). The source point sp corresponds to the top left of dst, and the default 0xCCCC is a plain
  // source copy for both halves of the ROP4.
  BOOL Copy(Bitmap &src, RECTL dst, POINTL sp, CLIPOBJ *pco = nullptr, XLATEOBJ *pxlo = nullptr, ROP4 rop = 0xCCCC,
            BRUSHOBJ *pbo = nullptr) {
    POINTL org{0, 0};
    return pdlBitBlt(so_, src.so(), nullptr, pco, pxlo, &dst, &sp, nullptr, pbo, &org, rop);
  }
  // Counts over everything written since Open last cleared the output, so a later count in a test
  // includes the earlier ones.
  size_t Tokens(const std::string &prefix) { return Count(Tokenize(Out()), Kind::Pcl, prefix); }
};

TEST_F(BlitImage, AOneBitImageComesBackAtItsPlaceFromAnySourceOffset) {
  for (bool topDown : {true, false}) {
    // Offsets 0 and 8 start on a byte, 3 and 13 inside one (13 is bit 5 of byte 1). The largest
    // still fits: 13 + 50 = 63 of 77 columns.
    for (LONG sx : {0, 3, 8, 13}) {
      SCOPED_TRACE(::testing::Message() << "top-down " << topDown << " source x " << sx);
      Open(kVector);
      Bitmap src(77, 31, BMF_1BPP, topDown);
      Noise(src, static_cast<unsigned>(sx) + 1);
      ASSERT_TRUE(Copy(src, {21, 9, 21 + 50, 9 + 25}, {sx, 4}));
      InkBitmap expected(kPage, kPage);
      for (LONG y = 0; y < 25; ++y)
        for (LONG x = 0; x < 50; ++x)
          if (src.Get(sx + x, 4 + y) == 0) expected.Set(21 + x, 9 + y);
      EXPECT_EQ(Decoded(), expected);
    }
  }
}

TEST_F(BlitImage, ThreeStackedRectanglesOfOneColumnAreOneRasterBlock) {
  Bitmap src(64, 30, BMF_1BPP, true, 0);  // all ink
  // The column 0..64 lies in three bands of the region because rectangles beside it start
  // and end there; it still goes as one block of 30 rows.
  Clip clip({{100, 50, 164, 60}, {100, 60, 164, 70}, {100, 70, 164, 80}, {200, 60, 210, 70}, {300, 70, 308, 80}});
  // Makes sure the clip really is a list of rectangles; a simple clip would give one block without
  // any merging.
  ASSERT_EQ(clip.co->iDComplexity, DC_COMPLEX);
  ASSERT_TRUE(Copy(src, {100, 50, 164, 80}, {0, 0}, clip.co));
  const auto d = pcltest::DecodeRaster(Out(), kPage, kPage);
  EXPECT_TRUE(d.errors.empty());
  ASSERT_EQ(d.graphics.size(), 1u);  // the rectangles beside it are outside the image
  EXPECT_EQ(d.graphics[0].x, 100);
  EXPECT_EQ(d.graphics[0].y, 50);
  EXPECT_EQ(d.graphics[0].rows, 30);
  InkBitmap expected(kPage, kPage);
  for (int y = 50; y < 80; ++y)
    for (int x = 100; x < 164; ++x) expected.Set(x, y);
  EXPECT_EQ(d.page, expected);
}

TEST_F(BlitImage, EachClipRectangleGetsItsOwnPartShiftedToItsFirstPixel) {
  Bitmap src(40, 12, BMF_1BPP);
  Noise(src, 7);
  // Clip rectangles 3 pixels into the image and in a second column.
  Clip clip({{33, 20, 50, 26}, {60, 20, 71, 32}});
  ASSERT_TRUE(Copy(src, {30, 20, 70, 32}, {0, 0}, clip.co));
  const auto d = pcltest::DecodeRaster(Out(), kPage, kPage);
  ASSERT_EQ(d.graphics.size(), 2u);
  EXPECT_EQ(d.graphics[0].x, 33);
  EXPECT_EQ(d.graphics[1].x, 60);
  InkBitmap expected(kPage, kPage);
  for (LONG y = 0; y < 12; ++y)
    for (LONG x = 0; x < 40; ++x) {
      const LONG px = 30 + x, py = 20 + y;
      // The upper bound is 70, the image's edge, although the clip goes on to 71.
      const bool inClip = (px >= 33 && px < 50 && py < 26) || (px >= 60 && px < 70);
      if (inClip && src.Get(x, y) == 0) expected.Set(px, py);
    }
  EXPECT_EQ(d.page, expected);
}

TEST_F(BlitImage, RowsArePositionedByBitsNibblesAndWholePixels) {
  struct Case {
    ULONG format;
    LONG left;
    std::vector<BYTE> row, expected;
  } cases[] = {
      {BMF_1BPP, 3, {0x0F, 0xF0, 0x55, 0x00}, {0x7F, 0x82, 0xA8}},  // 3 bits, then the next byte's
      {BMF_1BPP, 8, {0x0F, 0xF0, 0x55, 0x00}, {0xF0, 0x55}},        // whole bytes: no copy
      {BMF_4BPP, 1, {0x12, 0x34, 0x56, 0x00}, {0x23, 0x45, 0x60}},  // odd x: one nibble
      {BMF_4BPP, 2, {0x12, 0x34, 0x56, 0x00}, {0x34, 0x56}},
      {BMF_8BPP, 2, {1, 2, 3, 4}, {3, 4}},
      {BMF_24BPP, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0}, {4, 5, 6, 7, 8, 9}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << c.format << " at " << c.left);
    const LONG bpp = c.format == BMF_1BPP ? 1 : c.format == BMF_4BPP ? 4 : c.format == BMF_8BPP ? 8 : 24;
    const LONG cx = static_cast<LONG>(c.row.size()) * 8 / bpp;
    Bitmap b(cx, 2, c.format);
    // The bytes go into the second row, so the result is right only if the top of the rectangle is
    // honoured as well as its left.
    for (size_t i = 0; i < c.row.size(); ++i) b.Row(1)[i] = c.row[i];
    // The source rectangle ends where the expected bytes end.
    const LONG right = c.left + static_cast<LONG>(c.expected.size()) * 8 / bpp;
    RECTL r{c.left, 1, right > cx ? cx : right, 2};
    // Ends the rectangle inside the last expected byte. From bit 3 to 24 there are 21 pixels: two
    // full bytes and five bits, 10101, which the pad value 0x00 completes to 0xA8.
    if (c.format == BMF_1BPP && c.left == 3) r.right = 24;
    // Five nibbles from x = 1 to 6, so the last byte is 6 followed by a zero pad nibble.
    if (c.format == BMF_4BPP && c.left == 1) r.right = 6;
    LONG delta = 0;
    BYTE *copy = nullptr;
    const BYTE *rows = pdlPositionRows(pdev_, b.so(), &r, 0x00, &delta, &copy);
    ASSERT_NE(rows, nullptr);
    // A shifted copy is due when the left edge falls inside a byte: x not a multiple of 8 at one
    // bit, odd x at four bits. At 8 and 24 bits a pixel starts on a byte, so the divisor is 1 and
    // no copy is expected. Without a copy the rows are the bitmap's own memory and live as long as
    // it does.
    EXPECT_EQ(copy != nullptr, c.left % (8 / (bpp < 8 ? bpp : 8)) != 0 && bpp < 8);
    EXPECT_EQ(std::vector<BYTE>(rows, rows + c.expected.size()), c.expected);
    // The copy belongs to the caller and goes back to the device's pool; it is null where no shift
    // was needed.
    pdlPoolFree(pdev_->pPool, copy);
  }
  // A rectangle outside the bitmap is refused.
  Bitmap b(16, 4, BMF_1BPP);
  // The right edge, 17, is one past the 16 columns of the bitmap.
  RECTL outside{8, 0, 17, 4};
  LONG delta = 0;
  BYTE *copy = nullptr;
  EXPECT_EQ(pdlPositionRows(pdev_, b.so(), &outside, 0, &delta, &copy), nullptr);
}

TEST_F(BlitImage, AFourBitImageAtAnOddXComesBackThroughTheEngine) {
  // Index 0 black, 15 white, as the translation says.
  std::vector<ULONG> palette(16, 0x808080);
  // The picture uses these two indices alone, so it turns into pure ink and paper and no gray has
  // to be halftoned.
  palette[0] = 0x000000;
  palette[15] = 0xFFFFFF;
  Xlate xl(palette);
  Bitmap src(21, 9, BMF_4BPP, true, 15);
  for (LONG y = 0; y < 9; ++y)
    for (LONG x = 0; x < 21; ++x)
      if ((x * 3 + y) % 4 == 0) src.Set(x, y, 0);
  RECTL dst{40, 40, 60, 49}, sr{1, 0, 21, 9};
  // Calls the sender directly with a source rectangle from x = 1, so source column x lands at 40 +
  // x - 1.
  ASSERT_TRUE(pdlSendImage(pdev_, src.so(), &xl.xo, nullptr, &dst, &sr, 0, TRUE, FALSE));
  InkBitmap expected(kPage, kPage);
  for (LONG y = 0; y < 9; ++y)
    for (LONG x = 1; x < 21; ++x)
      if (src.Get(x, y) == 0) expected.Set(40 + x - 1, 40 + y);
  const InkBitmap got = Decoded();
  EXPECT_EQ(got.InkCount(), expected.InkCount());
  EXPECT_EQ(got, expected);
}

TEST_F(BlitImage, SourceRowsMapInProportionClampedToTheSource) {
  // Each edge of part is taken relative to dst, scaled by the source size over the destination
  // size, rounded down and added to the source's edge. In the second row top 5 gives 5 * 40 / 10 =
  // 20; in the fifth, 99 * 10 / 100 gives 9. An empty result is widened to one pixel, then what
  // lies outside the cx by cy bitmap is cut off.
  struct Case {
    RECTL dst, src, part;
    LONG cx, cy;
    BOOL ok;
    RECTL out;
  } cases[] = {
      {{0, 0, 10, 10}, {0, 0, 10, 10}, {2, 3, 5, 7}, 100, 100, TRUE, {2, 3, 5, 7}},       // one to one
      {{0, 0, 10, 10}, {0, 0, 20, 40}, {5, 5, 10, 10}, 100, 100, TRUE, {10, 20, 20, 40}}, // twice, four times
      {{10, 10, 20, 20}, {4, 4, 14, 14}, {12, 15, 15, 16}, 100, 100, TRUE, {6, 9, 9, 10}},
      {{0, 0, 100, 100}, {0, 0, 10, 10}, {0, 0, 5, 5}, 100, 100, TRUE, {0, 0, 1, 1}},     // empty range: one row
      {{0, 0, 100, 100}, {0, 0, 10, 10}, {99, 99, 100, 100}, 100, 100, TRUE, {9, 9, 10, 10}},
      {{0, 0, 10, 10}, {5, 5, 15, 15}, {0, 0, 10, 10}, 8, 12, TRUE, {5, 5, 8, 12}},       // clamped to the bitmap
      {{0, 0, 10, 10}, {-3, 0, 7, 10}, {0, 0, 10, 10}, 100, 100, TRUE, {0, 0, 7, 10}},    // and to its origin
      {{0, 0, 10, 10}, {20, 20, 30, 30}, {0, 0, 10, 10}, 10, 10, FALSE, {}},              // nothing left
      {{0, 0, 0, 10}, {0, 0, 10, 10}, {0, 0, 10, 10}, 10, 10, FALSE, {}},                 // no destination
  };
  for (const Case &c : cases) {
    RECTL out{};
    // The output rectangle is compared just for the calls that succeed.
    EXPECT_EQ(pdlMapToSource(&c.dst, &c.src, &c.part, c.cx, c.cy, &out), c.ok);
    if (c.ok) {
      EXPECT_EQ(out.left, c.out.left);
      EXPECT_EQ(out.top, c.out.top);
      EXPECT_EQ(out.right, c.out.right);
      EXPECT_EQ(out.bottom, c.out.bottom);
    }
  }
}

TEST_F(BlitImage, InkColourAndLogicalOperationFollowBrushTranslationAndOverride) {
  BRUSHOBJ green = blittest::Solid(0x00FF00);
  BRUSHOBJ pattern = blittest::Solid(0xFFFFFFFF);
  Xlate blueOnWhite({0xFF0000, 0xFFFFFF}), inverted({0xFFFFFF, 0x000000}), plain({0x000000, 0xFFFFFF});
  Xlate redOnWhite({0x0000FF, 0xFFFFFF});
  // A plain copy stays 0xCC without a translation or with black on white; the other translations
  // turn it into 252, while a different operation such as 0x8888 keeps its own low byte. A solid
  // brush takes precedence over the translation's colour, but 0xFFFFFFFF marks a brush without a
  // solid colour, so red from the translation remains. White on black gives black ink with the
  // polarity flag set, since there the 1 bits are the ink.
  struct Case {
    const char *name;
    XLATEOBJ *xlo;
    BRUSHOBJ *pbo;
    ROP4 rop;
    ULONG colour, op;
    BOOL polarity;
  } cases[] = {
      {"no translation", nullptr, nullptr, 0xCCCC, 0x000000, 0xCC, FALSE},
      {"black on white", &plain.xo, nullptr, 0xCCCC, 0x000000, 0xCC, FALSE},
      {"blue on white", &blueOnWhite.xo, nullptr, 0xCCCC, 0xFF0000, 252, FALSE},
      {"blue on white, AND", &blueOnWhite.xo, nullptr, 0x8888, 0xFF0000, 0x88, FALSE},
      {"white on black", &inverted.xo, nullptr, 0xCCCC, 0x000000, 252, TRUE},
      {"solid brush", &redOnWhite.xo, &green, 0xB8B8, 0x00FF00, 0xB8, FALSE},
      {"pattern brush", &redOnWhite.xo, &pattern, 0xCCCC, 0x0000FF, 252, FALSE},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const BLITCOLOUR k = pdlChooseBlitColour(pdev_, c.xlo, c.pbo, c.rop);
    EXPECT_EQ(k.ulColour, c.colour);
    EXPECT_EQ(k.ulRop, c.op);
    EXPECT_EQ(k.fPrinterPolarity, c.polarity);
  }
  // An override in force colours the plain copy the engine hands back, with its own operation.
  pdev_->dwFlags |= PDEV_FLAG_BLIT_OVERRIDE;
  PdevGraphics(pdev_)->blit.ulOverrideColour = 0x123456;
  PdevGraphics(pdev_)->blit.ulOverrideRop = 0xB8;
  // The same arguments gave black and 0xCC in the first row of the table; with the flag set the
  // stored pair wins.
  const BLITCOLOUR k = pdlChooseBlitColour(pdev_, nullptr, nullptr, 0xCCCC);
  EXPECT_EQ(k.ulColour, 0x123456u);
  EXPECT_EQ(k.ulRop, 0xB8u);
  pdev_->dwFlags &= ~PDEV_FLAG_BLIT_OVERRIDE;
}

TEST_F(BlitImage, ASolidBrushThroughTheSourceInksInTheBrushColour) {
  // ROP 0xB8B8 with a red brush: the image's ink selects red's halftone pattern, also when the
  // engine reduces an eight-bit source first and hands it back as a plain copy.
  const ULONG red = 0x0000FF;
  // Kept as a number, because Open in the loop below replaces the context it was read from.
  const LONG cell = pdev_->pHalftone->pLevels[pdlRgbToGray(pdev_, red)];
  // This sequence names the pattern that later fills use, here the halftone level for red's gray
  // value.
  const std::string select = "\x1b*c" + std::to_string(cell) + "G";
  for (ULONG format : {ULONG(BMF_1BPP), ULONG(BMF_8BPP)}) {
    SCOPED_TRACE(format);
    Open(kVector);
    Bitmap src(32, 16, format, true, 0xFF);
    for (LONG x = 0; x < 32; x += 2) src.Set(x, 3, 0);
    BRUSHOBJ brush = blittest::Solid(red);
    ASSERT_TRUE(Copy(src, {0, 0, 32, 16}, {0, 0}, nullptr, nullptr, 0xB8B8, &brush));
    EXPECT_GE(Tokens(select), 1u) << format;
    EXPECT_EQ(Tokens("\x1b*v0T"), 0u);  // never solid black
    // The override that carries the brush colour through the engine's reduction must be gone on
    // return, or it would colour later plain copies too.
    EXPECT_EQ(BlitFlags(), 0u);
  }
}

TEST_F(BlitImage, TwoColourImagesAreHalftonedAndPlainOnesDecline) {
  Bitmap src(24, 10, BMF_1BPP);
  Noise(src, 3);
  // The destination is off the origin on purpose: the halftone has to follow page positions, so
  // the image's first column shows cell column 5 % cCellWidth.
  const RECTL sr{0, 0, 24, 10}, dr{5, 6, 29, 16};
  struct Case {
    ULONG c0, c1;
    bool halftoned;
  } cases[] = {
      {0x0000FF, 0xFF0000, true},   // red and blue
      {0x000000, 0x808080, true},   // black and gray
      {0x0000FF, 0xFFFFFF, false},  // ink on white: plain
      {0xFFFFFF, 0x000000, false},  // white and black: the bits are ink already
      {0x000000, 0xFFFFFF, false},
  };
  const HTRECORD *ht = pdev_->pHalftone;
  ASSERT_NE(ht, nullptr);
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.c0 << "," << c.c1);
    Xlate xl({c.c0, c.c1});
    LONG delta = 0;
    BYTE *img = pdlHalftoneTwoColour(pdev_, src.so(), &sr, &dr, &xl.xo, &delta);
    EXPECT_EQ(img != nullptr, c.halftoned);
    if (!img) continue;
    const BYTE *cells[2] = {pdlGetHalftoneCell(pdev_, pdlRgbToGray(pdev_, c.c0)),
                            pdlGetHalftoneCell(pdev_, pdlRgbToGray(pdev_, c.c1))};
    int mismatches = 0;
    for (LONG y = 0; y < 10; ++y)
      for (LONG x = 0; x < 24; ++x) {
        const LONG px = (dr.left + x) % ht->cCellWidth, py = (dr.top + y) % ht->cCellHeight;
        // The source bit picks the cell of its colour: 0 the first table entry, 1 the second. In
        // the cells and in the result a 1 bit is ink, the reverse of the one-bit source bitmaps.
        const BYTE *cell = cells[src.Get(x, y)];
        const bool ink = (cell[py * ht->cRowBytes + px / 8] >> (7 - px % 8)) & 1;
        const bool got = (img[static_cast<size_t>(delta) * y + x / 8] >> (7 - x % 8)) & 1;
        mismatches += ink != got;
      }
    EXPECT_EQ(mismatches, 0);
    pdlPoolFree(pdev_->pPool, img);
  }
  // A translation without exactly two entries declines too.
  Xlate three({0x0000FF, 0xFF0000, 0x00FF00});
  LONG delta = 0;
  EXPECT_EQ(pdlHalftoneTwoColour(pdev_, src.so(), &sr, &dr, &three.xo, &delta), nullptr);
  EXPECT_EQ(pdlHalftoneTwoColour(pdev_, src.so(), &sr, &dr, nullptr, &delta), nullptr);
}

TEST_F(BlitImage, AHalftonedTwoColourImageGoesOutInBlack) {
  Bitmap src(24, 10, BMF_1BPP);
  Noise(src, 5);
  Xlate xl({0x0000FF, 0xFF0000});
  // Forgets which pattern is current, so the choice of solid black has to be written out and can
  // be counted at the end.
  pdev_->chan.adwRemembered[REMEMBERED_PATTERN] = CHANNEL_PATTERN_UNSET;
  ASSERT_TRUE(Copy(src, {5, 6, 29, 16}, {0, 0}, nullptr, &xl.xo));
  const RECTL sr{0, 0, 24, 10}, dr{5, 6, 29, 16};
  LONG delta = 0;
  // The same rectangles as the copy above, so this gives the bits that should have been sent; the
  // test before this one checks those bits against the cells.
  BYTE *img = pdlHalftoneTwoColour(pdev_, src.so(), &sr, &dr, &xl.xo, &delta);
  ASSERT_NE(img, nullptr);
  InkBitmap expected(kPage, kPage);
  for (LONG y = 0; y < 10; ++y)
    for (LONG x = 0; x < 24; ++x)
      if ((img[static_cast<size_t>(delta) * y + x / 8] >> (7 - x % 8)) & 1) expected.Set(5 + x, 6 + y);
  EXPECT_EQ(Decoded(), expected);
  EXPECT_GE(Tokens("\x1b*v0T"), 1u);  // the halftone is the ink: solid black
}

TEST_F(BlitImage, SourceTransparencyGoesOpaqueOncePerPage) {
  Bitmap src(16, 4, BMF_1BPP, true, 0);
  ASSERT_TRUE(Copy(src, {0, 0, 16, 4}, {0, 0}));
  ASSERT_TRUE(Copy(src, {0, 10, 16, 14}, {0, 0}));
  // One sequence for two images: the second finds the mode already set.
  EXPECT_EQ(Tokens("\x1b*v1N"), 1u);
  pdlResetBlitState(pdev_);  // a new page begins transparent
  ASSERT_TRUE(Copy(src, {0, 20, 16, 24}, {0, 0}));
  // The count includes the first page, so 2 means one more sequence after the reset.
  EXPECT_EQ(Tokens("\x1b*v1N"), 2u);
}

TEST_F(BlitImage, AFailedWriteFailsTheImage) {
  Bitmap src(16, 4, BMF_1BPP, true, 0);
  // Capture itself reports success, so the failure is imposed through the device's flag, as if an
  // earlier write had failed. The blit must then return FALSE.
  pdev_->dwFlags |= PDEV_FLAG_WRITEFAILED;
  EXPECT_FALSE(Copy(src, {0, 0, 16, 4}, {0, 0}));
  // Cleared before TearDown closes the context.
  pdev_->dwFlags &= ~PDEV_FLAG_WRITEFAILED;
}

}  // namespace
