// The forwarding hooks over a device context built in the test: every hook reaches its slot
// with a sound device context, refuses a corrupted one with ERROR_INVALID_PARAMETER, and
// refuses a cancelled job with ERROR_CANCELLED except the six teardown and query hooks; the
// document, page and band calls carry their surface; DrvCopyBits out of a device surface
// gives white without a device context; a reset carries the overlay state.
#include <gtest/gtest.h>

#include <functional>

#include "render_fixture.h"

namespace {

using namespace render;
using rendertest::g_calls;
using rendertest::TestPdev;

struct HookCase {
  const char *name;
  int slot;
  bool exempt;      // reaches the module although the job is cancelled
  bool hasResult;   // false: VOID hook, success is seen only at the module
  std::function<LONG_PTR(DHPDEV)> call;
};

SURFOBJ *Surface(DHPDEV dhpdev) {
  static SURFOBJ so;
  so = SURFOBJ{};
  so.dhpdev = dhpdev;
  so.iType = STYPE_DEVICE;
  return &so;
}

std::vector<HookCase> Cases() {
  return {
      {"DrvResetPDEV", SLOT_RESETPDEV, false, true, [](DHPDEV d) { return LONG_PTR(DrvResetPDEV(d, d)); }},
      {"DrvCompletePDEV", SLOT_COMPLETEPDEV, true, false, [](DHPDEV d) { DrvCompletePDEV(d, nullptr); return LONG_PTR(1); }},
      {"DrvDisablePDEV", SLOT_DISABLEPDEV, true, false, [](DHPDEV d) { DrvDisablePDEV(d); return LONG_PTR(1); }},
      {"DrvEnableSurface", SLOT_ENABLESURFACE, false, true, [](DHPDEV d) { return LONG_PTR(DrvEnableSurface(d)); }},
      {"DrvDisableSurface", SLOT_DISABLESURFACE, true, false, [](DHPDEV d) { DrvDisableSurface(d); return LONG_PTR(1); }},
      {"DrvTextOut", SLOT_TEXTOUT, false, true, [](DHPDEV d) { return LONG_PTR(DrvTextOut(Surface(d), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0)); }},
      {"DrvQueryFont", SLOT_QUERYFONT, false, true, [](DHPDEV d) { return LONG_PTR(DrvQueryFont(d, 0, 1, nullptr)); }},
      {"DrvQueryFontTree", SLOT_QUERYFONTTREE, true, true, [](DHPDEV d) { return LONG_PTR(DrvQueryFontTree(d, 0, 1, 1, nullptr)); }},
      {"DrvQueryFontData", SLOT_QUERYFONTDATA, false, true, [](DHPDEV d) { return LONG_PTR(DrvQueryFontData(d, nullptr, 1, 0, nullptr, nullptr, 0)); }},
      {"DrvGetGlyphMode", SLOT_GETGLYPHMODE, false, true, [](DHPDEV d) { return LONG_PTR(DrvGetGlyphMode(d, nullptr)); }},
      {"DrvQueryAdvanceWidths", SLOT_QUERYADVANCEWIDTHS, false, true, [](DHPDEV d) { return LONG_PTR(DrvQueryAdvanceWidths(d, nullptr, 1, nullptr, nullptr, 0)); }},
      {"DrvStartPage", SLOT_STARTPAGE, false, true, [](DHPDEV d) { return LONG_PTR(DrvStartPage(Surface(d))); }},
      {"DrvStartDoc", SLOT_STARTDOC, false, true, [](DHPDEV d) { return LONG_PTR(DrvStartDoc(Surface(d), nullptr, 1)); }},
      {"DrvEndDoc", SLOT_ENDDOC, true, true, [](DHPDEV d) { return LONG_PTR(DrvEndDoc(Surface(d), 0)); }},
      {"DrvSendPage", SLOT_SENDPAGE, false, true, [](DHPDEV d) { return LONG_PTR(DrvSendPage(Surface(d))); }},
      {"DrvStartBanding", SLOT_STARTBANDING, false, true, [](DHPDEV d) { POINTL p{}; return LONG_PTR(DrvStartBanding(Surface(d), &p)); }},
      {"DrvNextBand", SLOT_NEXTBAND, false, true, [](DHPDEV d) { POINTL p{}; return LONG_PTR(DrvNextBand(Surface(d), &p)); }},
      {"DrvRealizeBrush", SLOT_REALIZEBRUSH, false, true, [](DHPDEV d) { return LONG_PTR(DrvRealizeBrush(nullptr, Surface(d), nullptr, nullptr, nullptr, 0)); }},
      {"DrvDitherColor", SLOT_DITHERCOLOR, false, true, [](DHPDEV d) { ULONG c[8]; return LONG_PTR(DrvDitherColor(d, 0, 0, c)); }},
      {"DrvEscape", SLOT_ESCAPE, false, true, [](DHPDEV d) { return LONG_PTR(DrvEscape(Surface(d), 4096, 0, nullptr, 0, nullptr)); }},
      {"DrvDrawEscape", SLOT_DRAWESCAPE, false, true, [](DHPDEV d) { return LONG_PTR(DrvDrawEscape(Surface(d), 1, nullptr, nullptr, 0, nullptr)); }},
      {"DrvBitBlt", SLOT_BITBLT, false, true, [](DHPDEV d) { return LONG_PTR(DrvBitBlt(Surface(d), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0)); }},
      {"DrvStretchBlt", SLOT_STRETCHBLT, false, true, [](DHPDEV d) { return LONG_PTR(DrvStretchBlt(Surface(d), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0)); }},
      {"DrvCopyBits", SLOT_COPYBITS, false, true, [](DHPDEV d) { return LONG_PTR(DrvCopyBits(Surface(d), nullptr, nullptr, nullptr, nullptr, nullptr)); }},
      {"DrvPaint", SLOT_PAINT, false, true, [](DHPDEV d) { return LONG_PTR(DrvPaint(Surface(d), nullptr, nullptr, nullptr, 0)); }},
      {"DrvStrokePath", SLOT_STROKEPATH, false, true, [](DHPDEV d) { return LONG_PTR(DrvStrokePath(Surface(d), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0)); }},
      {"DrvFillPath", SLOT_FILLPATH, false, true, [](DHPDEV d) { return LONG_PTR(DrvFillPath(Surface(d), nullptr, nullptr, nullptr, nullptr, 0, 0)); }},
      {"DrvStrokeAndFillPath", SLOT_STROKEANDFILLPATH, false, true, [](DHPDEV d) { return LONG_PTR(DrvStrokeAndFillPath(Surface(d), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0)); }},
      {"DrvFontManagement", SLOT_FONTMANAGEMENT, false, true, [](DHPDEV d) { return LONG_PTR(DrvFontManagement(Surface(d), nullptr, 256, 0, nullptr, 0, nullptr)); }},
      {"DrvQuerySpoolType", SLOT_QUERYSPOOLTYPE, true, true, [](DHPDEV d) { return LONG_PTR(DrvQuerySpoolType(d, nullptr)); }},
      {"DrvAlphaBlend", SLOT_ALPHABLEND, false, true, [](DHPDEV d) { return LONG_PTR(DrvAlphaBlend(Surface(d), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)); }},
      {"DrvGradientFill", SLOT_GRADIENTFILL, false, true, [](DHPDEV d) { return LONG_PTR(DrvGradientFill(Surface(d), nullptr, nullptr, nullptr, 0, nullptr, 0, nullptr, nullptr, 0)); }},
      {"DrvIcmCheckBitmapBits", SLOT_ICMCHECKBITMAPBITS, false, true, [](DHPDEV d) { return LONG_PTR(DrvIcmCheckBitmapBits(d, nullptr, nullptr, nullptr)); }},
      {"DrvIcmCreateColorTransform", SLOT_ICMCREATECOLORTRANSFORM, false, true, [](DHPDEV d) { return LONG_PTR(DrvIcmCreateColorTransform(d, nullptr, nullptr, 0, nullptr, 0, nullptr, 0, 0)); }},
      {"DrvIcmDeleteColorTransform", SLOT_ICMDELETECOLORTRANSFORM, false, true, [](DHPDEV d) { return LONG_PTR(DrvIcmDeleteColorTransform(d, nullptr)); }},
      {"DrvPlgBlt", SLOT_PLGBLT, false, true, [](DHPDEV d) { return LONG_PTR(DrvPlgBlt(Surface(d), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0)); }},
      {"DrvQueryDeviceSupport", SLOT_QUERYDEVICESUPPORT, false, true, [](DHPDEV d) { return LONG_PTR(DrvQueryDeviceSupport(Surface(d), nullptr, nullptr, 0, 0, nullptr, 0, nullptr)); }},
      {"DrvQueryPerBandInfo", SLOT_QUERYPERBANDINFO, false, true, [](DHPDEV d) { return LONG_PTR(DrvQueryPerBandInfo(Surface(d), nullptr)); }},
      {"DrvStretchBltROP", SLOT_STRETCHBLTROP, false, true, [](DHPDEV d) { return LONG_PTR(DrvStretchBltROP(Surface(d), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0)); }},
      {"DrvTransparentBlt", SLOT_TRANSPARENTBLT, false, true, [](DHPDEV d) { return LONG_PTR(DrvTransparentBlt(Surface(d), nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0)); }},
  };
}

TEST(Hooks, TheCasesCoverEveryForwardingEntry) {
  // 42 entries less DrvEnablePDEV (no device context yet) and DrvDisableDriver (none at all)
  EXPECT_EQ(Cases().size(), 40u);
  int exempt = 0;
  for (const auto &c : Cases()) exempt += c.exempt;
  EXPECT_EQ(exempt, 6);
}

TEST(Hooks, SoundDeviceContextReachesTheSlot) {
  for (const auto &c : Cases()) {
    TestPdev p;
    rendertest::ResetCalls();
    pLastPDevice = nullptr;
    const LONG_PTR r = c.call(p.dhpdev());
    EXPECT_EQ(g_calls[c.slot], 1) << c.name;
    if (c.hasResult) {
      EXPECT_NE(r, 0) << c.name;
    }
    // a disabled device context is not kept as the last one seen
    if (c.slot != SLOT_DISABLEPDEV) {
      EXPECT_EQ(pLastPDevice, &p.head) << c.name;
    }
  }
}

TEST(Hooks, CorruptedOrMissingDeviceContextIsRefused) {
  for (const auto &c : Cases()) {
    for (int variant = 0; variant < 3; ++variant) {
      TestPdev p;
      if (variant == 0) p.head.dwSignature = 0x004D564C;
      if (variant == 1) p.head.dwSignature = 0;
      rendertest::ResetCalls();
      SetLastError(0);
      const LONG_PTR r = c.call(variant == 2 ? nullptr : p.dhpdev());
      EXPECT_EQ(g_calls[c.slot], 0) << c.name << " variant " << variant;
      if (c.hasResult) {
        EXPECT_EQ(r, 0) << c.name;
      }
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << c.name;
    }
  }
}

TEST(Hooks, CancelledJobStopsAllButTheSixExemptions) {
  for (const auto &c : Cases()) {
    TestPdev p;
    p.head.fCancelled = 1;
    rendertest::ResetCalls();
    SetLastError(0);
    const LONG_PTR r = c.call(p.dhpdev());
    if (c.exempt) {
      EXPECT_EQ(g_calls[c.slot], 1) << c.name;
    } else {
      EXPECT_EQ(g_calls[c.slot], 0) << c.name;
      EXPECT_EQ(r, 0) << c.name;
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANCELLED)) << c.name;
    }
  }
}

TEST(Hooks, EmptySlotOfTheDeviceContextsTableIsAnsweredNotCalled) {
  TestPdev p(false);  // the PCL core's slots only
  rendertest::ResetCalls();
  SetLastError(0);
  EXPECT_FALSE(DrvAlphaBlend(Surface(p.dhpdev()), nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  p.head.pFuncTable = nullptr;
  EXPECT_FALSE(DrvTextOut(Surface(p.dhpdev()), nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr, nullptr, 0));
}

TEST(Hooks, DocumentPageAndBandCallsCarryTheirSurface) {
  const struct {
    const char *name;
    int slot;
    std::function<void(SURFOBJ *)> call;
  } cases[] = {
      {"DrvStartDoc", SLOT_STARTDOC, [](SURFOBJ *s) { DrvStartDoc(s, nullptr, 3); }},
      {"DrvStartPage", SLOT_STARTPAGE, [](SURFOBJ *s) { DrvStartPage(s); }},
      {"DrvSendPage", SLOT_SENDPAGE, [](SURFOBJ *s) { DrvSendPage(s); }},
      {"DrvEndDoc", SLOT_ENDDOC, [](SURFOBJ *s) { DrvEndDoc(s, 0); }},
      {"DrvStartBanding", SLOT_STARTBANDING, [](SURFOBJ *s) { POINTL p{}; DrvStartBanding(s, &p); }},
      {"DrvNextBand", SLOT_NEXTBAND, [](SURFOBJ *s) { POINTL p{}; DrvNextBand(s, &p); }},
      {"DrvTextOut (not one of them)", SLOT_TEXTOUT, [](SURFOBJ *s) {
         DrvTextOut(s, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
       }},
  };
  for (const auto &c : cases) {
    TestPdev p;
    rendertest::g_watched = &p.head;
    rendertest::ResetCalls();
    SURFOBJ so{};
    so.dhpdev = p.dhpdev();
    c.call(&so);
    ASSERT_EQ(g_calls[c.slot], 1) << c.name;
    if (c.slot == SLOT_TEXTOUT)
      EXPECT_EQ(rendertest::g_surfaceAtCall[c.slot], nullptr) << c.name;
    else
      EXPECT_EQ(rendertest::g_surfaceAtCall[c.slot], &so) << c.name;
    EXPECT_EQ(p.head.psoCurrent, nullptr) << c.name;  // cleared after the call
    EXPECT_EQ(p.head.fMacroReviewed, c.slot == SLOT_STARTPAGE ? 1 : 0) << c.name;
    rendertest::g_watched = nullptr;
  }
}

TEST(Hooks, CopyBitsFromADeviceSurfaceIsWhite) {
  // an engine bitmap, 1 bit per pixel, 32 x 4, all black
  HBITMAP bitmap = EngCreateBitmap(SIZEL{32, 4}, 4, BMF_1BPP, BMF_TOPDOWN, nullptr);
  ASSERT_NE(bitmap, nullptr);
  SURFOBJ *destination = EngLockSurface(reinterpret_cast<HSURF>(bitmap));
  ASSERT_NE(destination, nullptr);
  SURFOBJ &dest = *destination;
  BYTE *rows = static_cast<BYTE *>(dest.pvScan0);
  for (int y = 0; y < 4; ++y) std::memset(rows + y * dest.lDelta, 0, 4);
  SURFOBJ device{};
  device.iType = STYPE_DEVICE;
  device.dhpdev = nullptr;  // no device context is looked at
  RECTL rect = {8, 1, 24, 3};
  rendertest::ResetCalls();
  EXPECT_TRUE(DrvCopyBits(&dest, &device, nullptr, nullptr, &rect, nullptr));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 32; ++x) {
      const bool white = (rows[y * dest.lDelta + x / 8] >> (7 - x % 8)) & 1;
      const bool inside = x >= 8 && x < 24 && y >= 1 && y < 3;
      EXPECT_EQ(white, inside) << x << "," << y;
    }
  EXPECT_EQ(g_calls[SLOT_COPYBITS], 0);

  // from a bitmap the device context of the destination, else of the source, is used
  TestPdev p;
  SURFOBJ source{};
  source.iType = STYPE_BITMAP;
  source.dhpdev = p.dhpdev();
  SURFOBJ plain{};
  plain.iType = STYPE_BITMAP;
  EXPECT_TRUE(DrvCopyBits(&plain, &source, nullptr, nullptr, &rect, nullptr));
  EXPECT_EQ(g_calls[SLOT_COPYBITS], 1);
  EngUnlockSurface(destination);
  EngDeleteSurface(reinterpret_cast<HSURF>(bitmap));
}

TEST(Hooks, ResetCarriesTheOverlayStateWhenReviewed) {
  for (int reviewed = 0; reviewed < 2; ++reviewed) {
    TestPdev oldP, newP;
    oldP.head.fMacroReviewed = reviewed;
    oldP.record().iMacroMode = 2;
    oldP.record().iMacroID = 77;
    oldP.record().fMacroQuery = 1;
    oldP.record().iMacroDest = 3;
    for (size_t i = 0; i < 259; ++i) oldP.record().szMacro[i] = u'm';
    for (auto &c : newP.record().szMacro) c = u'?';
    rendertest::ResetCalls();
    ASSERT_TRUE(DrvResetPDEV(oldP.dhpdev(), newP.dhpdev()));
    EXPECT_EQ(g_calls[SLOT_RESETPDEV], 1);
    EXPECT_EQ(newP.head.fMacroReviewed, reviewed);
    const CDEVMODE &r = newP.record();
    EXPECT_EQ(r.iMacroMode, reviewed ? 2 : 0);
    EXPECT_EQ(r.iMacroID, reviewed ? 77 : 0);
    EXPECT_EQ(r.fMacroQuery, reviewed ? 1 : 0);
    EXPECT_EQ(r.iMacroDest, reviewed ? 3 : 0);
    EXPECT_EQ(r.szMacro[0], reviewed ? u'm' : u'?');
    EXPECT_EQ(r.szMacro[259], reviewed ? 0 : u'?');  // terminated within its 260 units
  }
  // an old device context that is not one fails the reset before the module sees it
  TestPdev newP;
  int bogus[64] = {};
  rendertest::ResetCalls();
  SetLastError(0);
  EXPECT_FALSE(DrvResetPDEV(reinterpret_cast<DHPDEV>(bogus), newP.dhpdev()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(g_calls[SLOT_RESETPDEV], 0);
}

}  // namespace
