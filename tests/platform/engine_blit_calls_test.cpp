// The engine's blits as a driver's hooks use them: the record of engine calls tests read, a
// gradient on a driver's device surface handed back through its DrvCopyBits, halftoning that
// honours a negative colour adjustment and a driver's own colour table, and the stretch
// failures a test can arm.
#include <gtest/gtest.h>
#include <machine_test.h>
#include <platform_test.h>
#include <windows.h>
#include <winddi.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

using EngineBlitCalls = plattest::MachineTest;

// Owns an engine bitmap and its lock for the length of a scope, so a test that stops at a failed
// ASSERT still releases both.
struct Bits {
  Bits(LONG cx, LONG cy, ULONG format) {
    hbm = EngCreateBitmap(SIZEL{cx, cy}, 0, format, BMF_TOPDOWN, nullptr);
    so = EngLockSurface(reinterpret_cast<HSURF>(hbm));
    // All bits set is blank paper at 1 bpp, so Ink() starts at 0. At 8 bpp it means index 255 in
    // every pixel.
    memset(so->pvBits, 0xFF, so->cjBits);
  }
  ~Bits() {
    // The lock goes first, because the SURFOBJ is a view of the surface deleted next.
    EngUnlockSurface(so);
    EngDeleteSurface(reinterpret_cast<HSURF>(hbm));
  }
  // Counts the clear bits, so it is meaningful only for BMF_1BPP. The leftmost pixel is the top
  // bit of its byte: x = 10 is byte 1, shifted right by 5. Stepping by lDelta from pvScan0 follows
  // the row order whatever its sign.
  int Ink() const {
    int n = 0;
    for (LONG y = 0; y < so->sizlBitmap.cy; ++y)
      for (LONG x = 0; x < so->sizlBitmap.cx; ++x)
        n += !((static_cast<const BYTE *>(so->pvScan0)[so->lDelta * y + x / 8] >> (7 - x % 8)) & 1);
    return n;
  }
  HBITMAP hbm;
  SURFOBJ *so;
};

// What a driver's DrvCopyBits got from the engine.
struct Received {
  int calls = 0;
  int ink = 0;
  // Holds the last call's rectangle, while the other members add up over calls. The tests expect
  // exactly one call, so all of them describe the same blit.
  RECTL rect{};
  long long clipArea = 0;  // device pixels the clip lets through
};
// Global because the hook is a plain function with no context argument. Each test that uses it
// resets it just before drawing.
Received g_received;

// A missing or trivial clip lets all of r through. Otherwise the clip's own area is counted
// without intersecting it with r, so the result is the drawn area only when the clip lies inside
// r.
long long ClipArea(CLIPOBJ *pco, const RECTL &r) {
  if (!pco || pco->iDComplexity == DC_TRIVIAL) return static_cast<long long>(r.right - r.left) * (r.bottom - r.top);
  if (pco->iDComplexity == DC_RECT)
    return static_cast<long long>(pco->rclBounds.right - pco->rclBounds.left) *
           (pco->rclBounds.bottom - pco->rclBounds.top);
  struct {
    ULONG c;
    RECTL arcl[16];
  } batch;
  long long area = 0;
  CLIPOBJ_cEnumStart(pco, FALSE, CT_RECTANGLES, CD_ANY, 0);
  BOOL more;
  do {
    // Cleared before each round, so a call that leaves the count alone adds nothing; the bound of
    // 16 below keeps the reads inside the array.
    batch.c = 0;
    more = CLIPOBJ_bEnum(pco, sizeof batch, reinterpret_cast<ULONG *>(&batch));
    for (ULONG i = 0; i < batch.c && i < 16; ++i)
      area += static_cast<long long>(batch.arcl[i].right - batch.arcl[i].left) * (batch.arcl[i].bottom - batch.arcl[i].top);
  } while (more);
  return area;
}

// Stands in for the driver: it tallies what it is given and reports success without drawing. Ink
// is counted over the whole source, whatever the clip, using the same clear-bit rule as Bits::Ink,
// so the source must be 1 bpp.
BOOL APIENTRY CopyBits(SURFOBJ *, SURFOBJ *src, CLIPOBJ *pco, XLATEOBJ *, RECTL *r, POINTL *) {
  ++g_received.calls;
  g_received.rect = *r;
  g_received.clipArea += ClipArea(pco, *r);
  for (LONG y = 0; y < src->sizlBitmap.cy; ++y)
    for (LONG x = 0; x < src->sizlBitmap.cx; ++x)
      g_received.ink += !((static_cast<const BYTE *>(src->pvScan0)[src->lDelta * y + x / 8] >> (7 - x % 8)) & 1);
  return TRUE;
}

TEST_F(EngineBlitCalls, CallsAreRecordedInTheOrderTheyBeganWithTheirResults) {
  Bits dst(32, 32, BMF_1BPP), src(16, 16, BMF_1BPP);
  RECTL d{0, 0, 16, 16}, s{0, 0, 16, 16};
  POINTL p{0, 0}, org{3, 4};
  EXPECT_TRUE(EngBitBlt(dst.so, src.so, nullptr, nullptr, nullptr, &d, &p, nullptr, nullptr, nullptr, 0xCCCC));
  EXPECT_TRUE(plattest::EngineCalls().empty());  // nothing is recorded unless asked
  plattest::RecordEngineCalls(true);
  EXPECT_TRUE(EngBitBlt(dst.so, src.so, nullptr, nullptr, nullptr, &d, &p, nullptr, nullptr, &org, 0x6666));
  EXPECT_TRUE(EngCopyBits(dst.so, src.so, nullptr, nullptr, &d, &p));
  EXPECT_TRUE(EngStretchBlt(dst.so, src.so, nullptr, nullptr, nullptr, nullptr, &org, &d, &s, nullptr, HALFTONE));
  // Arms a single failure: the first EngStretchBltROP below fails and the identical second one
  // succeeds. Both must appear in the record.
  plattest::FailCall("EngStretchBltROP", 0, 1);
  EXPECT_FALSE(EngStretchBltROP(dst.so, src.so, nullptr, nullptr, nullptr, nullptr, nullptr, &d, &s, nullptr,
                                HALFTONE, nullptr, 0x3333));
  EXPECT_TRUE(EngStretchBltROP(dst.so, src.so, nullptr, nullptr, nullptr, nullptr, nullptr, &d, &s, nullptr,
                               HALFTONE, nullptr, 0x3333));
  EXPECT_TRUE(EngEraseSurface(dst.so, &d, 0xFFFFFFFF));
  const auto calls = plattest::EngineCalls();
  std::vector<std::string> names;
  for (const auto &c : calls) names.push_back(c.call);
  EXPECT_EQ(names, (std::vector<std::string>{"EngBitBlt", "EngCopyBits", "EngStretchBlt", "EngStretchBltROP",
                                             "EngStretchBltROP", "EngEraseSurface"}));
  // Stops the test here if the count is off, since the lines below index up to calls[5].
  ASSERT_EQ(calls.size(), 6u);
  EXPECT_EQ(calls[0].rop4, 0x6666u);
  EXPECT_TRUE(calls[0].has_origin);
  EXPECT_EQ(calls[0].origin.x, 3);
  EXPECT_EQ(calls[0].source_format, ULONG(BMF_1BPP));
  EXPECT_EQ(calls[2].mode, ULONG(HALFTONE));
  EXPECT_FALSE(calls[3].result);
  EXPECT_TRUE(calls[4].result);
  // The mode field depends on the call: the stretch mode for EngStretchBlt, the fill colour for
  // EngEraseSurface.
  EXPECT_EQ(calls[5].mode, 0xFFFFFFFFu);
  for (const auto &c : calls) EXPECT_TRUE(c.ended);
  EXPECT_EQ(plattest::EngineCalls("EngStretchBltROP").size(), 2u);
  // Recording outlasts a single call, so it is switched off again before the test ends.
  plattest::RecordEngineCalls(false);
}

TEST_F(EngineBlitCalls, AGradientOnADeviceSurfaceComesBackThroughTheDriversCopyBits) {
  std::array<PFN, INDEX_LAST> fns{};
  // The table is indexed by the INDEX_Drv constants; entries left null are functions this driver
  // does not offer.
  fns[INDEX_DrvCopyBits] = reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&CopyBits));
  // Only the address matters: it serves as the device handle and is checked again through
  // so->dhpdev.
  int pdev = 0;
  HANDLE hdev = plattest::CreateEngineDevice(&pdev, reinterpret_cast<void *const *>(fns.data()));
  HSURF surface = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(&pdev), SIZEL{200, 100}, BMF_1BPP);
  // The hook flag is what routes copies on this surface to the driver; a table entry alone does
  // not.
  ASSERT_TRUE(EngAssociateSurface(surface, static_cast<HDEV>(hdev), HOOK_COPYBITS));
  SURFOBJ *so = EngLockSurface(surface);
  EXPECT_EQ(so->dhpdev, reinterpret_cast<DHPDEV>(&pdev));
  // Runs from black at the left to nearly white at x = 150. If the third vertex counted, the right
  // edge would reach 190 and fail the limit of 151.
  TRIVERTEX v[3] = {{0, 0, 0, 0, 0, 0}, {150, 90, 0xFF00, 0xFF00, 0xFF00, 0}, {190, 90, 0, 0, 0, 0}};
  GRADIENT_RECT m{0, 1};  // the third vertex is not used: it does not widen the image
  RECTL ext{0, 0, 150, 90};
  POINTL org{0, 0};
  g_received = Received{};
  ASSERT_TRUE(EngGradientFill(so, nullptr, nullptr, v, 3, &m, 1, &ext, &org, GRADIENT_FILL_RECT_H));
  EXPECT_EQ(g_received.calls, 1);
  // The vertices' bounds, their last pixel included; not the unused vertex's.
  EXPECT_GE(g_received.rect.right, 150);
  EXPECT_LE(g_received.rect.right, 151);
  EXPECT_GE(g_received.rect.bottom, 90);
  EXPECT_LE(g_received.rect.bottom, 91);
  // The same gradient on a bitmap: the same ink.
  Bits paper(200, 100, BMF_1BPP);
  ASSERT_TRUE(EngGradientFill(paper.so, nullptr, nullptr, v, 3, &m, 1, &ext, &org, GRADIENT_FILL_RECT_H));
  // Guards the comparison below, which two blank images would also pass. The rectangle covers
  // about 150 * 90 = 13500 pixels.
  EXPECT_GT(paper.Ink(), 1000);
  EXPECT_EQ(g_received.ink, paper.Ink());
  EngUnlockSurface(so);
  EngDeleteSurface(surface);
  // The device goes last, after the surface associated with it.
  plattest::DeleteEngineDevice(hdev);
}

TEST_F(EngineBlitCalls, ATriangleGradientHandsOverOnlyTheTrianglesPixels) {
  std::array<PFN, INDEX_LAST> fns{};
  fns[INDEX_DrvCopyBits] = reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&CopyBits));
  int pdev = 0;
  HANDLE hdev = plattest::CreateEngineDevice(&pdev, reinterpret_cast<void *const *>(fns.data()));
  HSURF surface = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(&pdev), SIZEL{200, 100}, BMF_1BPP);
  ASSERT_TRUE(EngAssociateSurface(surface, static_cast<HDEV>(hdev), HOOK_COPYBITS));
  SURFOBJ *so = EngLockSurface(surface);
  TRIVERTEX v[3] = {{10, 10, 0x8000, 0x8000, 0x8000, 0}, {180, 20, 0, 0, 0, 0}, {60, 90, 0x4000, 0x4000, 0x4000, 0}};
  GRADIENT_TRIANGLE m{0, 1, 2};
  // Right and bottom are exclusive, so 181 and 91 take in the vertices at x = 180 and y = 90.
  RECTL ext{10, 10, 181, 91};
  POINTL org{0, 0};
  g_received = Received{};
  ASSERT_TRUE(EngGradientFill(so, nullptr, nullptr, v, 3, &m, 1, &ext, &org, GRADIENT_FILL_TRIANGLE));
  EXPECT_EQ(g_received.calls, 1);
  // What the triangle covers: the same triangle in black on a bitmap.
  TRIVERTEX black[3] = {v[0], v[1], v[2]};
  // Pure black halftones to solid ink, so the ink count of this copy equals the number of pixels
  // the triangle covers.
  for (auto &q : black) q.Red = q.Green = q.Blue = 0;
  Bits cover(200, 100, BMF_1BPP);
  ASSERT_TRUE(EngGradientFill(cover.so, nullptr, nullptr, black, 3, &m, 1, &ext, &org, GRADIENT_FILL_TRIANGLE));
  // The pixels handed over are exactly the triangle's: the corners of its bounds stay as the
  // page has them, and the gradient's ink is all there.
  EXPECT_EQ(g_received.clipArea, cover.Ink());
  // Shows that the clip is not just the bounding box. The triangle's area is (170 * 80 - 10 * 50)
  // / 2 = 6550, against roughly 170 * 80 = 13600 for its bounds.
  EXPECT_LT(g_received.clipArea, static_cast<long long>(g_received.rect.right - g_received.rect.left) *
                                     (g_received.rect.bottom - g_received.rect.top));
  Bits paper(200, 100, BMF_1BPP);
  ASSERT_TRUE(EngGradientFill(paper.so, nullptr, nullptr, v, 3, &m, 1, &ext, &org, GRADIENT_FILL_TRIANGLE));
  EXPECT_GT(paper.Ink(), 500);
  EXPECT_EQ(g_received.ink, paper.Ink());
  EngUnlockSurface(so);
  EngDeleteSurface(surface);
  plattest::DeleteEngineDevice(hdev);
}

TEST_F(EngineBlitCalls, HalftoningHonoursANegativeColourAdjustmentAndADriversColourTable) {
  Bits src(8, 8, BMF_8BPP);
  // The constructor left every pixel at index 255, which would select the wrong table entry.
  memset(src.so->pvBits, 0, src.so->cjBits);  // index 0 everywhere
  RECTL d{0, 0, 8, 8}, s{0, 0, 8, 8};
  // A table naming index 0 white: the halftone is paper; black: all ink.
  for (ULONG colour : {0xFFFFFFu, 0x000000u}) {
    // Every other entry is mid grey, so reading a wrong index would give a mixed pattern instead
    // of all paper or all ink.
    std::vector<ULONG> table(256, 0x808080);
    table[0] = colour;
    XLATEOBJ xo{};
    xo.flXlate = XO_TABLE;
    xo.iSrcType = PAL_INDEXED;
    xo.iDstType = PAL_RGB;
    xo.cEntries = 256;
    // The XLATEOBJ only points at the table, so the vector has to outlive the stretch calls.
    xo.pulXlate = table.data();
    for (bool negative : {false, true}) {
      Bits dst(8, 8, BMF_1BPP);
      BYTE ca[24] = {};
      // Low byte of the structure's size, 24 bytes; the remaining adjustments stay zero.
      ca[0] = 24;
      ca[2] = negative ? 1 : 0;  // caFlags: CA_NEGATIVE
      ASSERT_TRUE(EngStretchBlt(dst.so, src.so, nullptr, nullptr, &xo, reinterpret_cast<COLORADJUSTMENT *>(ca),
                                nullptr, &d, &s, nullptr, HALFTONE));
      // Negation swaps the outcome: white turned negative gives ink in all 8 * 8 = 64 pixels, and
      // black turned negative gives none.
      const bool white = (colour == 0xFFFFFF) != negative;
      EXPECT_EQ(dst.Ink(), white ? 0 : 64) << std::hex << colour << " negative " << negative;
    }
  }
}

}  // namespace
