// Which road each blit hook takes in each render mode: the engine calls it makes (recorded by
// the engine), whether the image went out directly as PCL raster, the recursive halving of a
// failed stretch, and the flag bits balanced on every exit.
#include <functional>

#include "blit_fixture.h"
#include "pcl_tokens.h"

namespace {

using blittest::Bitmap;
using blittest::BlitTest;
using blittest::CallNames;
using blittest::Out;

// Tests here share one pattern: open a device context in a render mode, build a small source
// bitmap, start recording, call a hook, then compare the recorded engine calls, the PCL sent and
// the flag bits with what that road should leave. Small wrappers around the hooks supply the
// arguments that do not steer the routing, and one table of routes runs through a single loop. The
// later tests make chosen engine calls fail, change the band top or pass bad arguments. Recording
// begins only after the setup, so that the lists hold the hook's own calls.
constexpr LONG kRaster = 0, kVector = 1;

// One call of a hook on the device context's surface with a source of `format`.
struct Route {
  const char *name;
  LONG mode;
  // Gets the source even on routes that blit without one; those lambdas ignore it and pass a null
  // surface.
  std::function<BOOL(SURFOBJ *dst, Bitmap &src)> call;
  ULONG format;
  // Compared as a whole, so an extra, missing or reordered call fails the route. An empty list
  // means the hook must finish without the engine.
  std::vector<std::string> calls;  // the engine calls, in the order they began
  bool raster;                     // PCL raster graphics were sent
};

// The source point is passed only together with a source, so a pattern fill such as 0xF0F0 reaches
// the hook with both null. The brush origin is passed in either case.
BOOL BitBlt(SURFOBJ *dst, SURFOBJ *src, RECTL r, ROP4 rop, BRUSHOBJ *pbo = nullptr, POINTL sp = {0, 0}) {
  POINTL org{0, 0};
  return pdlBitBlt(dst, src, nullptr, nullptr, nullptr, &r, src ? &sp : nullptr, nullptr, pbo, &org, rop);
}
// The source may differ in size from the destination, and the two rectangles alone decide whether
// the call enlarges, reduces or copies. The mode is fixed at HALFTONE, which the route loop later
// expects to find in the engine calls.
BOOL StretchBlt(SURFOBJ *dst, SURFOBJ *src, RECTL d, RECTL s) {
  POINTL ht{0, 0};
  return pdlStretchBlt(dst, src, nullptr, nullptr, nullptr, nullptr, &ht, &d, &s, nullptr, HALFTONE);
}
// Takes the operation as a plain DWORD: 0xCCCC is the source copy that has routes of its own,
// while 0x3333 stands for the operations that need the engine's ROP stretch.
BOOL StretchBltROP(SURFOBJ *dst, SURFOBJ *src, RECTL d, RECTL s, DWORD rop, BRUSHOBJ *pbo = nullptr) {
  POINTL ht{0, 0};
  return pdlStretchBltROP(dst, src, nullptr, nullptr, nullptr, nullptr, &ht, &d, &s, nullptr, HALFTONE, pbo, rop);
}

// Draws slanted stripes, three pixels in each seven, shifted by two from row to row. Row 0 sets x
// = 0, 1, 2, 7, 8, 9 and row 1 sets x = 0, 5, 6, 7, so a shifted or swapped row changes the
// picture.
void Scribble(Bitmap &b) {
  for (LONG y = 0; y < b.cy(); ++y)
    for (LONG x = 0; x < b.cx(); ++x)
      if ((x + 2 * y) % 7 < 3) b.Set(x, y, b.Bpp() == 24 ? 0x000000 : 0);
}

class BlitRouting : public BlitTest {};

TEST_F(BlitRouting, EachHookTakesItsRoadInEachRenderMode) {
  // The lambdas without a source capture this brush by reference and hand its address to the hook,
  // so it has to outlive the loop over the routes.
  BRUSHOBJ gray = blittest::Solid(0x808080);
  const Route routes[] = {
      // vector mode: one-bit images go out directly, everything else is reduced by the engine
      {"vector BitBlt 1bpp", kVector, [](SURFOBJ *d, Bitmap &s) { return BitBlt(d, s.so(), {10, 10, 42, 30}, 0xCCCC); },
       BMF_1BPP, {}, true},
      {"vector BitBlt 24bpp", kVector,
       [](SURFOBJ *d, Bitmap &s) { return BitBlt(d, s.so(), {10, 10, 42, 30}, 0xCCCC); }, BMF_24BPP,
       {"EngStretchBlt"}, true},
      {"vector BitBlt without source", kVector,
       [&](SURFOBJ *d, Bitmap &) { return BitBlt(d, nullptr, {10, 10, 42, 30}, 0xF0F0, &gray); }, BMF_1BPP, {}, false},
      {"vector StretchBlt enlarging", kVector,
       [](SURFOBJ *d, Bitmap &s) { return StretchBlt(d, s.so(), {0, 0, 64, 40}, {0, 0, 32, 20}); }, BMF_1BPP,
       {"EngStretchBlt"}, true},
      {"vector StretchBlt reducing", kVector,
       [](SURFOBJ *d, Bitmap &s) { return StretchBlt(d, s.so(), {0, 0, 16, 10}, {0, 0, 32, 20}); }, BMF_1BPP,
       {"EngStretchBlt"}, true},
      {"vector StretchBlt same size", kVector,
       [](SURFOBJ *d, Bitmap &s) { return StretchBlt(d, s.so(), {5, 5, 37, 25}, {0, 0, 32, 20}); }, BMF_1BPP, {},
       true},
      {"vector StretchBlt negative destination", kVector,
       [](SURFOBJ *d, Bitmap &s) { return StretchBlt(d, s.so(), {-4, 0, 12, 10}, {0, 0, 32, 20}); }, BMF_1BPP,
       {"EngStretchBlt"}, true},
      {"vector CopyBits 1bpp", kVector,
       [](SURFOBJ *d, Bitmap &s) {
         // The rectangle is 32 x 20, exactly the source's size, so no scaling is involved and only
         // the pixel format can call for the engine.
         RECTL r{3, 4, 35, 24};
         POINTL p{0, 0};
         return pdlCopyBits(d, s.so(), nullptr, nullptr, &r, &p);
       },
       BMF_1BPP, {}, true},
      {"vector CopyBits 8bpp", kVector,
       [](SURFOBJ *d, Bitmap &s) {
         // Same rectangle as the one-bit case above. The stretch expected here therefore reduces
         // colours, not size.
         RECTL r{3, 4, 35, 24};
         POINTL p{0, 0};
         return pdlCopyBits(d, s.so(), nullptr, nullptr, &r, &p);
       },
       BMF_8BPP, {"EngStretchBlt"}, true},
      {"vector StretchBltROP SRCCOPY", kVector,
       [](SURFOBJ *d, Bitmap &s) { return StretchBltROP(d, s.so(), {0, 0, 32, 20}, {0, 0, 32, 20}, 0xCCCC); },
       BMF_1BPP, {}, true},
      {"vector StretchBltROP SRCCOPY reducing", kVector,
       [](SURFOBJ *d, Bitmap &s) { return StretchBltROP(d, s.so(), {0, 0, 16, 10}, {0, 0, 32, 20}, 0xCCCC); },
       BMF_1BPP, {"EngStretchBlt"}, true},
      {"vector StretchBltROP other", kVector,
       [](SURFOBJ *d, Bitmap &s) { return StretchBltROP(d, s.so(), {0, 0, 16, 10}, {0, 0, 32, 20}, 0x3333); },
       BMF_1BPP, {"EngStretchBltROP"}, true},
      // raster mode: the engine draws into the band bitmap
      {"raster BitBlt 1bpp", kRaster, [](SURFOBJ *d, Bitmap &s) { return BitBlt(d, s.so(), {10, 10, 42, 30}, 0xCCCC); },
       BMF_1BPP, {"EngBitBlt"}, false},
      {"raster BitBlt 24bpp SRCCOPY", kRaster,
       [](SURFOBJ *d, Bitmap &s) { return BitBlt(d, s.so(), {10, 10, 42, 30}, 0xCCCC); }, BMF_24BPP,
       {"EngStretchBlt"}, false},
      {"raster BitBlt 24bpp other ROP", kRaster,
       [](SURFOBJ *d, Bitmap &s) { return BitBlt(d, s.so(), {10, 10, 42, 30}, 0x8888); }, BMF_24BPP,
       {"EngStretchBlt", "EngBitBlt"}, false},
      {"raster BitBlt without source", kRaster,
       [&](SURFOBJ *d, Bitmap &) { return BitBlt(d, nullptr, {10, 10, 42, 30}, 0xF0F0, &gray); }, BMF_1BPP,
       {"EngBitBlt"}, false},
      {"raster StretchBlt enlarging", kRaster,
       [](SURFOBJ *d, Bitmap &s) { return StretchBlt(d, s.so(), {0, 0, 64, 40}, {0, 0, 32, 20}); }, BMF_1BPP,
       {"EngStretchBlt"}, false},
      {"raster StretchBlt reducing", kRaster,
       [](SURFOBJ *d, Bitmap &s) { return StretchBlt(d, s.so(), {0, 0, 16, 10}, {0, 0, 32, 20}); }, BMF_1BPP,
       {"EngStretchBlt"}, false},
      {"raster StretchBlt negative destination", kRaster,
       [](SURFOBJ *d, Bitmap &s) { return StretchBlt(d, s.so(), {-4, 0, 12, 10}, {0, 0, 32, 20}); }, BMF_1BPP,
       {"EngStretchBlt"}, false},
      {"raster CopyBits", kRaster,
       [](SURFOBJ *d, Bitmap &s) {
         // An 8-bit source takes the stretch call in raster mode too, but the result stays in the
         // band bitmap and no PCL raster may appear.
         RECTL r{3, 4, 35, 24};
         POINTL p{0, 0};
         return pdlCopyBits(d, s.so(), nullptr, nullptr, &r, &p);
       },
       BMF_8BPP, {"EngStretchBlt"}, false},
      {"raster StretchBltROP SRCCOPY", kRaster,
       [](SURFOBJ *d, Bitmap &s) { return StretchBltROP(d, s.so(), {0, 0, 32, 20}, {0, 0, 32, 20}, 0xCCCC); },
       BMF_1BPP, {"EngStretchBltROP"}, false},
      {"raster StretchBltROP other", kRaster,
       [](SURFOBJ *d, Bitmap &s) { return StretchBltROP(d, s.so(), {0, 0, 16, 10}, {0, 0, 32, 20}, 0x3333); },
       BMF_1BPP, {"EngStretchBltROP"}, false},
  };
  for (const Route &r : routes) {
    SCOPED_TRACE(r.name);
    Open(r.mode);
    // 32 x 20 matches the source rectangles in the table, so none of the routes reads beyond the
    // bitmap.
    Bitmap src(32, 20, r.format);
    Scribble(src);
    plattest::RecordEngineCalls(true);
    EXPECT_TRUE(r.call(so_, src));
    EXPECT_EQ(CallNames(), r.calls);
    // No failure is injected here, so a call that failed and was covered by a fallback counts as
    // an error even though the hook returned TRUE.
    for (const auto &c : plattest::EngineCalls()) {
      EXPECT_TRUE(c.result) << c.call;
      // every reduction halftones
      // with a colour adjustment, the caller's or the settings'
      if (c.call == "EngStretchBlt" || c.call == "EngStretchBltROP") {
        EXPECT_EQ(c.mode, ULONG(HALFTONE));
        EXPECT_TRUE(c.has_colour_adjustment);
      }
      // vector mode reduces on the device surface, whose pixels come back as an image
      if (r.mode == kVector) {
        EXPECT_TRUE(c.target_device) << c.call;
      }
    }
    const auto t = pcltok::Tokenize(Out());
    // Only the presence of the start of raster graphics matters, not how many there are; the count
    // is printed to help when the check fails.
    EXPECT_EQ(pcltok::Count(t, pcltok::Kind::Pcl, "\x1b*r1A") > 0, r.raster) << pcltok::Count(t, pcltok::Kind::Pcl, "\x1b*r1A");
    EXPECT_EQ(BlitFlags(), 0u);
    // Switched off before the next round, so that opening the next context is not recorded.
    plattest::RecordEngineCalls(false);
  }
}

TEST_F(BlitRouting, RasterBlitsMoveTheBrushOriginUpByTheBandTopOnce) {
  Open(kRaster);
  // With the band starting at page row 1000, a brush origin at page row 1005 belongs at row 5 of
  // the band: 1005 - 1000. The x coordinate is not affected.
  pdev_->defer.lBandTop = 1000;
  BRUSHOBJ gray = blittest::Solid(0x808080);
  RECTL r{0, 0, 40, 40};
  POINTL org{3, 1005};
  plattest::RecordEngineCalls(true);
  EXPECT_TRUE(pdlBitBlt(so_, nullptr, nullptr, nullptr, nullptr, &r, nullptr, nullptr, &gray, &org, 0xF0F0));
  auto calls = plattest::EngineCalls("EngBitBlt");
  // Asserted rather than expected, because the next lines index the list.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].origin.x, 3);
  EXPECT_EQ(calls[0].origin.y, 5);
  EXPECT_EQ(org.y, 1005);  // the caller's point stays as it was
  EXPECT_EQ(BlitFlags(), 0u);
  // Inside a raster blit already in progress the origin has been moved: it stays.
  pdev_->dwFlags |= PDEV_FLAG_BLIT_RASTER;
  // Starting the recording again has to drop the first call, since exactly one is expected below.
  plattest::RecordEngineCalls(true);
  EXPECT_TRUE(pdlBitBlt(so_, nullptr, nullptr, nullptr, nullptr, &r, nullptr, nullptr, &gray, &org, 0xF0F0));
  calls = plattest::EngineCalls("EngBitBlt");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].origin.y, 1005);
  // The flag was set before the call, so the hook must leave it set. Clearing it would make the
  // next nested blit move the origin a second time.
  EXPECT_EQ(BlitFlags(), PDEV_FLAG_BLIT_RASTER);
}

TEST_F(BlitRouting, AFailedStretchIsDrawnInHalvesUntilAHalfHasNoHeight) {
  struct Case {
    // -1 makes the calls fail without end; other values let the stretch succeed after that many
    // failures.
    int failures;     // EngStretchBlt calls that fail first
    bool result;
    // 0 means that the count is checked separately below, in the branch for a failed result.
    size_t calls;     // EngStretchBlt calls made
  } cases[] = {
      {0, true, 1},
      {1, true, 3},    // whole, then the two halves
      {2, true, 5},    // whole, top (fails: its two halves), bottom
      {-1, false, 0},  // every part fails: nothing drawn, failure reported
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.failures);
    Open(kVector);
    // 32 x 8 goes to 16 x 4, a reduction in both directions. Halving applies only to such
    // stretches, and four destination rows allow two levels of it.
    Bitmap src(32, 8, BMF_1BPP);
    Scribble(src);
    plattest::RecordEngineCalls(true);
    plattest::FailCall("EngStretchBlt", 0, c.failures, ERROR_NOT_ENOUGH_MEMORY);
    // Cleared first, so that the error found afterwards must come from this stretch.
    SetLastError(0);
    const BOOL ok = StretchBlt(so_, src.so(), {0, 0, 16, 4}, {0, 0, 32, 8});
    // Must come before the reference stretch below and before the next case, as the unlimited
    // failure would otherwise hit those too.
    plattest::ClearFailures();
    EXPECT_EQ(ok != FALSE, c.result);
    // This is a copy, so the reference stretch made later does not add to the calls examined here.
    const auto calls = plattest::EngineCalls("EngStretchBlt");
    if (c.calls) {
      EXPECT_EQ(calls.size(), c.calls);
    }
    if (!c.result) {
      // 4 rows: the whole, two halves of 2, four strips of 1 row, none cut further.
      EXPECT_EQ(calls.size(), 7u);
      for (const auto &k : calls) {
        EXPECT_FALSE(k.result);
        // A strip of one row would leave a half without rows, and such an empty rectangle must not
        // reach the engine.
        EXPECT_GE(k.target_rect.bottom - k.target_rect.top, 1);
      }
      // The engine's error has to survive the way back through the recursion to the caller.
      EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY));
      // With no part drawn, not even the start of an image may have been sent.
      EXPECT_EQ(pcltok::Count(pcltok::Tokenize(Out()), pcltok::Kind::Pcl, "\x1b*r1A"), 0u);
    } else {
      // the halves cover the destination: top halves first, each half the rows below the last
      LONG covered = 0;
      // Failed calls are left out because their rows are drawn again by their halves. With one
      // failure the sum is 2 + 2, with two it is 1 + 1 + 2, both the full 4 rows.
      for (const auto &k : calls)
        if (k.result) covered += k.target_rect.bottom - k.target_rect.top;
      EXPECT_EQ(covered, 4);
      // the image arrived whole
      Bitmap expected(16, 4, BMF_1BPP);
      RECTL d{0, 0, 16, 4}, s{0, 0, 32, 8};
      POINTL ht{0, 0};
      // The reference is the same stretch done by the engine in one piece, so the joined halves
      // must show no seam in their halftone.
      ASSERT_TRUE(EngStretchBlt(expected.so(), src.so(), nullptr, nullptr, nullptr, nullptr, &ht, &d, &s, nullptr,
                                HALFTONE));
      EXPECT_EQ(Decoded(), expected.Ink(512, 512));
    }
    EXPECT_EQ(BlitFlags(), 0u);
  }
}

TEST_F(BlitRouting, AStretchThatEnlargesIsNotCutInHalves) {
  Open(kVector);
  Bitmap src(8, 8, BMF_1BPP);
  plattest::RecordEngineCalls(true);
  // One failure is enough to tell the roads apart: if the stretch were halved, the parts would
  // succeed and the hook would return TRUE after three calls.
  plattest::FailCall("EngStretchBlt", 0, 1);
  EXPECT_FALSE(StretchBlt(so_, src.so(), {0, 0, 32, 32}, {0, 0, 8, 8}));
  EXPECT_EQ(plattest::EngineCalls("EngStretchBlt").size(), 1u);
  EXPECT_EQ(BlitFlags(), 0u);
}

TEST_F(BlitRouting, AFailedROPStretchGoesThroughATemporaryBitmap) {
  // The fallback is the same in both modes, unlike the routes of a successful source copy.
  for (LONG mode : {kVector, kRaster}) {
    SCOPED_TRACE(mode);
    Open(mode);
    Bitmap src(32, 20, BMF_24BPP);
    Scribble(src);
    plattest::RecordEngineCalls(true);
    plattest::FailCall("EngStretchBltROP", 0, 1);
    // The destination is 16 x 10 at (4, 4). The temporary bitmap has that size but starts at its
    // own origin, hence right 16 and bottom 10 below.
    EXPECT_TRUE(StretchBltROP(so_, src.so(), {4, 4, 20, 14}, {0, 0, 32, 20}, 0x3333));
    const auto calls = plattest::EngineCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].call, "EngStretchBltROP");
    EXPECT_FALSE(calls[0].result);
    // stretched into a one-bit bitmap of the destination's size ...
    EXPECT_EQ(calls[1].call, "EngStretchBlt");
    EXPECT_FALSE(calls[1].target_device);
    // The first stretch must miss the real destination, because the ROP combines with the pixels
    // already there and needs them intact.
    EXPECT_NE(calls[1].target_surface, static_cast<const void *>(so_));
    EXPECT_EQ(calls[1].target_format, ULONG(BMF_1BPP));
    EXPECT_EQ(calls[1].target_rect.right, 16);
    EXPECT_EQ(calls[1].target_rect.bottom, 10);
    EXPECT_EQ(calls[1].mode, ULONG(HALFTONE));
    // ... then blitted onto the destination with the caller's ROP
    EXPECT_EQ(calls[2].call, "EngBitBlt");
    EXPECT_EQ(calls[2].target_surface, static_cast<const void *>(so_));
    // The ROP is applied in this last step and not in the stretch before it.
    EXPECT_EQ(calls[2].rop4, 0x3333u);
    // Back at the caller's position, after the temporary bitmap's zero origin.
    EXPECT_EQ(calls[2].target_rect.left, 4);
    EXPECT_TRUE(calls[2].result);
    EXPECT_EQ(BlitFlags(), 0u);
  }
}

TEST_F(BlitRouting, ADeviceSourceCannotBeReadAndErasesTheDestinationToWhite) {
  Open(kVector);
  RECTL r{0, 0, 16, 16};
  POINTL p{0, 0};
  plattest::RecordEngineCalls(true);
  // The device surface as the source of a copy onto itself.
  EXPECT_TRUE(pdlCopyBits(so_, so_, nullptr, nullptr, &r, &p));
  const auto calls = plattest::EngineCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].call, "EngEraseSurface");
  // For an erase, the recorded mode holds the colour, here white.
  EXPECT_EQ(calls[0].mode, 0xFFFFFFFFu);
  EXPECT_EQ(calls[0].target_rect.right, 16);
  EXPECT_TRUE(calls[0].result);
  EXPECT_EQ(pcltok::Count(pcltok::Tokenize(Out()), pcltok::Kind::Pcl, "\x1b*r1A"), 0u);
  // A bitmap destination read from the device becomes white paper, and that is the answer.
  Bitmap dst(16, 16, BMF_1BPP, true, 0);
  // The hook reports success although no pixels could be read, so the caller gets a blank area and
  // not an error.
  EXPECT_TRUE(pdlCopyBits(dst.so(), so_, nullptr, nullptr, &r, &p));
  EXPECT_EQ(dst.Ink(16, 16).InkCount(), 0);
}

TEST_F(BlitRouting, HooksRefuseABadDeviceContext) {
  Open(kVector);
  Bitmap src(8, 8, BMF_1BPP);
  SURFOBJ fake = *so_;
  // A copy of the real surface with only the device context missing, so the refusal cannot come
  // from any other field.
  fake.dhpdev = nullptr;
  RECTL r{0, 0, 8, 8};
  POINTL p{0, 0};
  SetLastError(0);
  EXPECT_FALSE(pdlBitBlt(&fake, src.so(), nullptr, nullptr, nullptr, &r, &p, nullptr, nullptr, nullptr, 0xCCCC));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(pdlStretchBlt(&fake, src.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &r, &r, nullptr, HALFTONE));
  EXPECT_FALSE(pdlCopyBits(&fake, src.so(), nullptr, nullptr, &r, &p));
  EXPECT_FALSE(pdlStretchBltROP(&fake, src.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &r, &r, nullptr, HALFTONE,
                                nullptr, 0xCCCC));
  TRIVERTEX v[2] = {};
  // The mesh names vertices 0 and 1, both within the two supplied, which leaves the context as the
  // reason for the refusal.
  GRADIENT_RECT m{0, 1};
  EXPECT_FALSE(pdlGradientFill(&fake, nullptr, nullptr, v, 2, &m, 1, &r, &p, GRADIENT_FILL_RECT_H));
  // The common path draws only on the device surface.
  Bitmap other(8, 8, BMF_1BPP);
  SetLastError(0);
  // The device context is valid this time; what is wrong is the destination, a plain bitmap in
  // place of the device's own surface.
  EXPECT_FALSE(pdlBlit(pdev_, other.so(), src.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &r, &r, nullptr,
                       nullptr, 0xCCCC, FALSE, FALSE));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  // A source copy without a source has nothing to read and is refused, although the destination is
  // the right one.
  EXPECT_FALSE(pdlBlit(pdev_, so_, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &r, &r, nullptr, nullptr,
                       0xCCCC, FALSE, FALSE));
  // Missing rectangles are no crash either.
  EXPECT_FALSE(pdlBitBlt(so_, src.so(), nullptr, nullptr, nullptr, nullptr, &p, nullptr, nullptr, nullptr, 0xCCCC));
  // Here the source rectangle is present and only the destination rectangle is null.
  EXPECT_FALSE(pdlStretchBlt(so_, src.so(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &r, nullptr, HALFTONE));
  // The vertex count says 2 while the vertex pointer is null, so the hook has to test the pointer
  // and not trust the count.
  EXPECT_FALSE(pdlGradientFill(so_, nullptr, nullptr, nullptr, 2, &m, 1, &r, &p, GRADIENT_FILL_RECT_H));
}

}  // namespace
