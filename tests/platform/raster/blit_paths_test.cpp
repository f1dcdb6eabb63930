// The blit engine's fast rows against its general per-pixel path: for every target depth,
// the ROPs with fast paths (copies, SRCAND/SRCPAINT-class, pattern and pattern-with-mask as
// text uses them) and a spread of others, sources of 1 bpp, of the target's format and of
// other formats through their translation, solid and pattern brushes, masks packed as glyphs
// are (rows of whole bytes, not dwords), target and source alignments 0 to 31 with widths of
// 1 to 300 pixels, clip regions cutting the rectangle, and source and target on the same
// memory. Both paths start from the same random target; the whole target must come out the
// same, byte for byte (pad bits and pixels outside the rectangle included).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "raster/blit.h"

namespace plat::raster {
namespace {

void randomize(Bitmap &b, std::mt19937 &rng) {
  for (auto &byte : b.bytes()) byte = static_cast<uint8_t>(rng());
}

std::vector<Rgb> random_palette(size_t n, std::mt19937 &rng) {
  std::vector<Rgb> p(n);
  for (auto &c : p) c = rng() & 0xFFFFFF;
  return p;
}

Bitmap make(int w, int h, Format f, std::mt19937 &rng, bool top_down = true) {
  std::vector<Rgb> pal;
  if (f == Format::Bpp1) pal = mono_palette();
  if (f == Format::Bpp4) pal = random_palette(16, rng);
  if (f == Format::Bpp8) pal = random_palette(256, rng);
  Bitmap b(w, h, f, top_down, pal);
  randomize(b, rng);
  return b;
}

// Where the two targets differ first, for the failure message.
std::string first_difference(const Bitmap &a, const Bitmap &b) {
  const Surface &s = a.surface();
  for (int32_t y = 0; y < s.height; ++y)
    for (int32_t x = 0; x < s.width; ++x)
      if (a.get(x, y) != b.get(x, y))
        return "pixel " + std::to_string(x) + "," + std::to_string(y) + ": fast " + std::to_string(a.get(x, y)) +
               ", general " + std::to_string(b.get(x, y));
  return "pad bits";
}

const Format kTargets[] = {Format::Bpp1, Format::Bpp4, Format::Bpp8, Format::Bpp16, Format::Bpp24, Format::Bpp32};

// ROP4s: copies and the SRCAND/SRCPAINT class, pattern fills, masked ones as glyphs and the
// PCL core's transparent text use them, and some without a fast formula.
const uint32_t kRops[] = {0xCCCC, 0x8888, 0xEEEE, 0x6666, 0x3333, 0x4444, 0xBBBB, 0xF0F0, 0x5A5A, 0x0F0F,
                          0x0000, 0xFFFF, 0x5555, 0xB8B8, 0xE2E2, 0xC0C0, 0xAAF0, 0xAACC, 0xAA00, 0xAAFF,
                          0xAA55, 0xCCAA, 0xF0CC, 0x1E87, 0x6AC5, 0x0369};

// Widths cycled through as the alignments go round.
const int32_t kWidths[] = {1, 2, 3, 7, 8, 9, 15, 31, 32, 33, 63, 64, 65, 100, 127, 129, 200, 257, 300};

enum class SourceKind { Mono, Same, Indexed8, Rgb24 };

TEST(BlitPaths, FastRowsMatchTheGeneralPath) {
  std::mt19937 rng(2024);
  Bitmap pattern1 = make(8, 8, Format::Bpp1, rng);
  Xlate pattern_to_target;
  const Bitmap mask = make(420, 9, Format::Bpp1, rng);
  int cases = 0;
  for (Format tf : kTargets) {
    for (uint32_t rop : kRops) {
      for (SourceKind sk : {SourceKind::Mono, SourceKind::Same, SourceKind::Indexed8, SourceKind::Rgb24}) {
        for (int brush_kind = 0; brush_kind < 2; ++brush_kind) {
          // Target rows bottom-up for half the cases.
          Bitmap dst = make(360, 7, tf, rng, (cases & 1) == 0);
          const Format sf = sk == SourceKind::Mono       ? Format::Bpp1
                            : sk == SourceKind::Same     ? tf
                            : sk == SourceKind::Indexed8 ? Format::Bpp8
                                                         : Format::Bpp24;
          Bitmap src = make(400, 9, sf, rng);
          Xlate xl = sk == SourceKind::Mono ? Xlate::table({uint32_t(rng() & 0xFFFFFF), uint32_t(rng() & 0xFFFFFF)})
                     : sk == SourceKind::Same && (cases & 2) ? Xlate()
                                                              : Xlate::between(src.surface(), dst.surface());
          Brush brush;
          brush.color = rng();
          if (brush_kind == 1) {
            brush.pattern = &pattern1.surface();
            pattern_to_target = Xlate::table({uint32_t(rng() & 0xFFFFFF), uint32_t(rng() & 0xFFFFFF)});
            brush.pattern_xlate = &pattern_to_target;
          }
          for (int32_t align = 0; align < 32; ++align, ++cases) {
            const int32_t w = kWidths[(align + static_cast<int>(rop)) % (sizeof kWidths / sizeof kWidths[0])];
            const int32_t x0 = align + (w < 300 ? 17 : 0);
            BlitArgs a;
            a.dst_rect = Rect{x0, 1, x0 + w, 6};
            a.src_origin = Point{(align * 7) % 32 + 3, 2};
            a.mask_origin = Point{(align * 5) % 32 + 1, 1};
            a.brush_origin = Point{align, align / 3};
            a.src = &src.surface();
            a.xlate = &xl;
            a.mask = &mask.surface();
            a.brush = &brush;
            a.rop4 = rop;
            // Every fourth case through a clip of two rectangles that cut the rectangle.
            Region clip;
            if (align % 4 == 3) {
              const Rect parts[] = {Rect{x0 + w / 3, 0, x0 + w / 3 + w / 4 + 1, 4}, Rect{x0 - 5, 3, x0 + w / 2 + 1, 7}};
              clip = Region::from_rects(parts, 2);
              a.clip = &clip;
            }
            Bitmap fast = dst, general = dst;
            a.dst = &fast.surface();
            ASSERT_TRUE(bit_blit(a));
            a.dst = &general.surface();
            ASSERT_TRUE(bit_blit_general(a));
            ASSERT_TRUE(fast.bytes() == general.bytes())
                << "target " << bits_per_pixel(tf) << " bpp, rop4 " << std::hex << rop << std::dec << ", source "
                << bits_per_pixel(sf) << " bpp, brush " << brush_kind << ", x " << x0 << " width " << w << ": "
                << first_difference(fast, general);
          }
        }
      }
    }
  }
  EXPECT_GT(cases, 10000);
}

// Every alignment of both ends: left edges 0 to 31 and right edges 0 to 31 within a word,
// for copies, the SRCAND/SRCPAINT class and masked fills, on 1, 24 and 32 bpp.
TEST(BlitPaths, EveryAlignmentAtBothEnds) {
  std::mt19937 rng(77);
  const Bitmap mask = make(200, 4, Format::Bpp1, rng);
  for (Format tf : {Format::Bpp1, Format::Bpp24, Format::Bpp32})
    for (uint32_t rop : {0xCCCCu, 0x8888u, 0xEEEEu, 0xAAF0u, 0xB8B8u}) {
      const Bitmap src = make(200, 4, tf == Format::Bpp1 ? Format::Bpp1 : Format::Bpp8, rng);
      const Bitmap start = make(200, 4, tf, rng);
      const Xlate xl = Xlate::between(src.surface(), start.surface());
      Brush brush;
      brush.color = rng();
      for (int32_t left = 0; left < 32; ++left)
        for (int32_t right = 0; right < 32; ++right) {
          const int32_t x0 = 32 + left, x1 = 64 + 32 * (right % 3) + right;
          Bitmap fast = start, general = start;
          for (Bitmap *b : {&fast, &general}) {
            BlitArgs a;
            a.dst = &b->surface();
            a.dst_rect = Rect{x0, 1, x1, 3};
            a.src = &src.surface();
            a.src_origin = Point{(left * 3) % 29, 0};
            a.xlate = &xl;
            a.mask = &mask.surface();
            a.mask_origin = Point{right, 1};
            a.brush = &brush;
            a.rop4 = rop;
            ASSERT_TRUE(b == &fast ? bit_blit(a) : bit_blit_general(a));
          }
          ASSERT_TRUE(fast.bytes() == general.bytes())
              << bits_per_pixel(tf) << " bpp, rop4 " << std::hex << rop << std::dec << ", pixels " << x0 << " to "
              << x1 << ": " << first_difference(fast, general);
        }
    }
}

TEST(BlitPaths, OverlappingSourceAndTarget) {
  std::mt19937 rng(7);
  for (Format tf : kTargets)
    for (uint32_t rop : {0xCCCCu, 0x8888u, 0x6666u, 0xAACCu}) {
      const Bitmap mask = make(300, 12, Format::Bpp1, rng);
      for (int32_t shift : {-33, -9, -1, 1, 5, 31, 64}) {
        Bitmap start = make(300, 12, tf, rng);
        Bitmap fast = start, general = start;
        for (Bitmap *b : {&fast, &general}) {
          BlitArgs a;
          a.dst = &b->surface();
          a.src = &b->surface();  // the same memory on both sides
          a.dst_rect = Rect{40 + shift, 2, 240 + shift, 10};
          a.src_origin = Point{40, shift > 0 ? 1 : 3};
          a.mask = &mask.surface();
          a.rop4 = rop;
          ASSERT_TRUE(b == &fast ? bit_blit(a) : bit_blit_general(a));
        }
        ASSERT_TRUE(fast.bytes() == general.bytes())
            << bits_per_pixel(tf) << " bpp, rop4 " << std::hex << rop << std::dec << ", shift " << shift << ": "
            << first_difference(fast, general);
      }
    }
}

// Glyph masks as a driver's glyph bits hold them (rows of whole bytes, so a row's last byte is
// followed at once by the next row, and the last row by the end of the memory) and as the
// engine's glyph cache keeps them (rows of whole 64-bit words).
TEST(BlitPaths, GlyphMasksWithClipping) {
  std::mt19937 rng(99);
  for (bool words : {false, true})
    for (Format tf : kTargets)
      for (uint8_t fg : {uint8_t(0xF0), uint8_t(0x00), uint8_t(0xFF), uint8_t(0x5A), uint8_t(0xA0)})
        for (int32_t gw : {1, 5, 8, 13, 32, 33, 57, 64, 70}) {
          const int32_t gh = 11;
          const size_t packed = static_cast<size_t>((gw + 7) / 8);
          const size_t stride = words ? (packed + 7) / 8 * 8 : packed;
          std::vector<uint8_t> bits(stride * gh);
          for (auto &b : bits) b = static_cast<uint8_t>(rng());
          Surface glyph;
          glyph.scan0 = bits.data();
          glyph.width = gw;
          glyph.height = gh;
          glyph.stride = static_cast<ptrdiff_t>(stride);
          glyph.format = Format::Bpp1;
          for (int32_t x = -40; x < 110; x += 3) {
            Bitmap start = make(100, 20, tf, rng);
            const uint32_t value = rng();
            // A clip of two rectangles through the glyph, every other position.
            Region clip(Rect{0, 0, 100, 20});
            if (x % 2) {
              const Rect parts[] = {Rect{x + gw / 3, 0, 100, 9}, Rect{0, 12, x + gw / 2, 20}};
              clip = Region::from_rects(parts, 2);
            }
            Bitmap fast = start, general = start;
            for (Bitmap *b : {&fast, &general}) {
              Brush brush;
              brush.color = value;
              BlitArgs a;
              a.dst = &b->surface();
              a.dst_rect = Rect{x, x % 9 - 2, x + gw, x % 9 - 2 + gh};
              a.mask = &glyph;
              a.brush = &brush;
              a.rop4 = 0xAA00u | fg;
              a.clip = &clip;
              ASSERT_TRUE(b == &fast ? bit_blit(a) : bit_blit_general(a));
            }
            ASSERT_TRUE(fast.bytes() == general.bytes())
                << bits_per_pixel(tf) << " bpp, fg " << int(fg) << ", glyph width " << gw << (words ? " (word rows)" : "")
                << " at " << x << ": "
                << first_difference(fast, general);
          }
        }
}

TEST(BlitPaths, SpanFillsMatchTheGeneralPath) {
  std::mt19937 rng(5);
  Bitmap pattern1 = make(8, 8, Format::Bpp1, rng), pattern8 = make(5, 3, Format::Bpp8, rng);
  Xlate to_target = Xlate::table({0x123456, 0xFEDCBA});
  for (Format tf : kTargets)
    for (uint8_t rop : {uint8_t(0xF0), uint8_t(0x00), uint8_t(0xFF), uint8_t(0x55), uint8_t(0x5A), uint8_t(0xA0),
                        uint8_t(0xFA), uint8_t(0x0F), uint8_t(0x96)})
      for (int brush_kind = 0; brush_kind < 3; ++brush_kind) {
        Bitmap start = make(333, 40, tf, rng);
        Brush brush;
        brush.color = rng();
        if (brush_kind == 1) {
          brush.pattern = &pattern1.surface();
          brush.pattern_xlate = &to_target;
        }
        if (brush_kind == 2) brush.pattern = &pattern8.surface();
        SpanList spans;
        for (int32_t y = 0; y < 40; ++y) {
          const int32_t x0 = y % 32 + (y / 32) * 40, w = kWidths[y % (sizeof kWidths / sizeof kWidths[0])];
          spans.push_back(Span{y, x0 - (y == 39 ? 20 : 0), x0 + w});  // the last reaches past the left edge
        }
        Bitmap fast = start, general = start;
        const Point org{3, -2};
        fill_spans(fast.surface(), spans, brush, org, rop);
        fill_spans_general(general.surface(), spans, brush, org, rop);
        ASSERT_TRUE(fast.bytes() == general.bytes())
            << bits_per_pixel(tf) << " bpp, rop " << int(rop) << ", brush " << brush_kind << ": "
            << first_difference(fast, general);
      }
}

}  // namespace
}  // namespace plat::raster
