// What a printer driver receives for application drawing: the recording driver (DRAWGDI)
// logs the DDI objects of every hook. Lines (DrvLineTo when hooked, else DrvStrokePath with
// the path in 28.4), hatched brushes realised once with the engine's hatch surface, Béziers
// kept or flattened by GCAPS_BEZIERS, complex clips enumerated as rectangles, blits with a
// ROP4, a mask and colour translation, stretches, the transform of a geometric pen, and the
// engine's fallbacks when a hook is missing or refuses.
#include "drawdrv/draw_fixture.h"

#include <winddi.h>

namespace {

using drawtest::Field;

constexpr const char *kNoLineTo = "hooks=3A4FF";

class DrawDriverTest : public drawtest::DrawPrinterTest {};

// A monochrome memory DC of w x h whose left half is black.
struct MonoSource {
  HDC dc;
  HBITMAP bm;
  HGDIOBJ old;
  MonoSource(int w, int h) {
    dc = CreateCompatibleDC(nullptr);
    bm = CreateBitmap(w, h, 1, 1, nullptr);
    old = SelectObject(dc, bm);
    PatBlt(dc, 0, 0, w, h, WHITENESS);
    PatBlt(dc, 0, 0, w / 2, h, BLACKNESS);
  }
  ~MonoSource() {
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
  }
};

TEST_F(DrawDriverTest, LineToGoesToDrvLineToWhenHooked) {
  HDC dc = Open("");
  ASSERT_NE(dc, nullptr);
  MoveToEx(dc, 1, 2, nullptr);
  EXPECT_TRUE(LineTo(dc, 30, 2));
  auto calls = Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].substr(0, 22), "DrvLineTo 1,2,30,2 cli");
  EXPECT_EQ(Field(calls[0], "clip"), "0/1");
  EXPECT_EQ(Field(calls[0], "brush"), "solid:0");
  EXPECT_EQ(Field(calls[0], "mix"), "D0D");
  Close(dc);
}

TEST_F(DrawDriverTest, LineWithoutTheLineToHookArrivesAsAStrokedPath) {
  HDC dc = Open(kNoLineTo);
  ASSERT_NE(dc, nullptr);
  MoveToEx(dc, 1, 2, nullptr);
  LineTo(dc, 30, 2);
  auto calls = Calls();
  ASSERT_EQ(calls.size(), 1u);
  const std::string &c = calls[0];
  EXPECT_EQ(c.substr(0, 14), "DrvStrokePath ");
  // One batch: begin and end of the sub-path, the two points in 28.4.
  EXPECT_EQ(Field(c, "path"), "3:16,32;480,32");
  EXPECT_EQ(Field(c, "pfl"), "4");  // PO_ALL_INTEGERS
  EXPECT_EQ(Field(c, "curves"), "1");
  EXPECT_EQ(Field(c, "pbounds"), "16,32,480,32");
  EXPECT_EQ(Field(c, "la"), "0");  // cosmetic
  EXPECT_EQ(Field(c, "w"), "1");
  EXPECT_EQ(Field(c, "xform"), "0:1,0,0,1,0,0");
  EXPECT_EQ(Field(c, "brush"), "solid:0");
  Close(dc);
}

TEST_F(DrawDriverTest, HatchedRectangleRealisesItsBrushOnce) {
  HDC dc = Open("");
  ASSERT_NE(dc, nullptr);
  HBRUSH hatch = CreateHatchBrush(HS_FDIAGONAL, RGB(0, 0, 0));
  HGDIOBJ old = SelectObject(dc, hatch);
  EXPECT_TRUE(Rectangle(dc, 10, 10, 20, 20));
  EXPECT_TRUE(Rectangle(dc, 30, 10, 40, 20));
  auto saf = Calls("DrvStrokeAndFillPath");
  ASSERT_EQ(saf.size(), 2u);
  // The outline runs along the inside of the right and bottom edges; the figure is closed.
  EXPECT_EQ(Field(saf[0], "path"), "B:160,160;304,160;304,304;160,304");
  EXPECT_EQ(Field(saf[0], "fill:brush"), "rb:1");
  EXPECT_EQ(Field(saf[1], "fill:brush"), "rb:1");
  EXPECT_EQ(Field(saf[0], "stroke:brush"), "solid:0");
  EXPECT_EQ(Field(saf[0], "opts"), "1");  // FP_ALTERNATEMODE
  auto real = Calls("DrvRealizeBrush");
  ASSERT_EQ(real.size(), 1u);
  EXPECT_EQ(Field(real[0], "hatch"), "2");
  EXPECT_EQ(Field(real[0], "pat"), "8x8/1/t0");
  // The hatch's lines are the 0 bits, drawn in the hatch colour; the rest in the background.
  EXPECT_EQ(Field(real[0], "rows"), "7F/BF/DF/EF/F7/FB/FD/FE/");
  EXPECT_EQ(Field(real[0], "xlate"), "6");  // XO_TABLE | XO_TO_MONO
  EXPECT_EQ(Field(real[0], "map"), "0/1/");
  EXPECT_EQ(Field(real[0], "srcpal"), "0/FFFFFF/");
  SelectObject(dc, old);
  DeleteObject(hatch);
  Close(dc);
}

TEST_F(DrawDriverTest, BeziersStayCurvesOnlyWithTheBezierCap) {
  POINT pts[] = {{10, 10}, {20, 0}, {30, 20}, {40, 10}};
  {
    HDC dc = Open(kNoLineTo);
    ASSERT_NE(dc, nullptr);
    EXPECT_TRUE(PolyBezier(dc, pts, 4));
    auto c = Calls("DrvStrokePath");
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(Field(c[0], "path"), "13:160,160;320,0;480,320;640,160");
    EXPECT_EQ(Field(c[0], "pfl"), "5");  // PO_BEZIERS | PO_ALL_INTEGERS
    Close(dc);
  }
  {
    HDC dc = Open(std::string(kNoLineTo) + ",caps=200E");
    ASSERT_NE(dc, nullptr);
    EXPECT_TRUE(PolyBezier(dc, pts, 4));
    auto c = Calls("DrvStrokePath");
    ASSERT_EQ(c.size(), 1u);
    std::string path = Field(c[0], "path");
    EXPECT_EQ(path.substr(0, 10), "3:160,160;");
    EXPECT_EQ(path.substr(path.size() - 8), ";640,160");
    EXPECT_EQ(std::stoi(Field(c[0], "pfl")) & PO_BEZIERS, 0);
    EXPECT_GT(std::stoi(Field(c[0], "curves")), 4);
    Close(dc);
  }
}

TEST_F(DrawDriverTest, ClippedFillEnumeratesTheClipRectangles) {
  HDC dc = Open("");
  ASSERT_NE(dc, nullptr);
  HRGN a = CreateRectRgn(0, 0, 20, 10), b = CreateRectRgn(0, 10, 10, 20);
  CombineRgn(a, a, b, RGN_OR);
  SelectClipRgn(dc, a);
  RECT all{0, 0, 30, 30};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  auto p = Calls("DrvPaint");
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(Field(p[0], "clip"), "3/2");  // DC_COMPLEX, FC_RECT4
  EXPECT_EQ(Field(p[0], "bounds"), "0,0,20,20");
  EXPECT_EQ(Field(p[0], "n"), "2");
  EXPECT_EQ(Field(p[0], "rects"), "0,0,20,10/0,10,10,20/");
  EXPECT_EQ(Field(p[0], "mix"), "D0D");
  // The same clip keeps its number; another one gets a new one.
  EXPECT_EQ(Field(p[0], "uniq"), Field(p[1], "uniq"));
  SelectClipRgn(dc, b);
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  p = Calls("DrvPaint");
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(Field(p[2], "clip"), "1/1");  // one rectangle: DC_RECT
  EXPECT_EQ(Field(p[2], "bounds"), "0,10,10,20");
  EXPECT_NE(Field(p[2], "uniq"), Field(p[0], "uniq"));
  DeleteObject(a);
  DeleteObject(b);
  Close(dc);
}

TEST_F(DrawDriverTest, PaintWithoutThePaintHookBecomesABrushBlit) {
  HDC dc = Open("hooks=3A5EF");
  ASSERT_NE(dc, nullptr);
  RECT r{2, 3, 12, 8};
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  auto c = Calls();
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].substr(0, 10), "DrvBitBlt ");
  EXPECT_EQ(Field(c[0], "trg"), "2,3,12,8");
  EXPECT_EQ(Field(c[0], "src"), "null");
  EXPECT_EQ(Field(c[0], "rop4"), "F0F0");
  EXPECT_EQ(Field(c[0], "brush"), "solid:0");
  Close(dc);
}

TEST_F(DrawDriverTest, MaskBltHandsTheMaskAndTheRop4) {
  HDC dc = Open("");
  ASSERT_NE(dc, nullptr);
  MonoSource src(8, 4);
  HBITMAP mask = CreateBitmap(8, 4, 1, 1, nullptr);
  EXPECT_TRUE(MaskBlt(dc, 5, 5, 8, 4, src.dc, 0, 0, mask, 0, 0, MAKEROP4(SRCCOPY, 0x00AA0029)));
  auto c = Calls("DrvBitBlt");
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(Field(c[0], "trg"), "5,5,13,9");
  EXPECT_EQ(Field(c[0], "src"), "8x4/1/t0");
  EXPECT_EQ(Field(c[0], "mask"), "8x4/1/t0");
  EXPECT_EQ(Field(c[0], "sp"), "0,0");
  EXPECT_EQ(Field(c[0], "rop4"), "AACC");
  DeleteObject(mask);
  Close(dc);
}

TEST_F(DrawDriverTest, MonochromeSourceOnAColourDeviceIsTranslatedByTheDcColours) {
  HDC dc = Open("bpp=24");
  ASSERT_NE(dc, nullptr);
  MonoSource src(8, 4);
  SetTextColor(dc, RGB(255, 0, 0));
  SetBkColor(dc, RGB(255, 255, 255));
  EXPECT_TRUE(BitBlt(dc, 0, 0, 8, 4, src.dc, 0, 0, SRCCOPY));
  auto c = Calls("DrvCopyBits");
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(Field(c[0], "xlate"), "2");  // XO_TABLE
  EXPECT_NE(c[0].find(" xlate=2 src=1 dst=8 "), std::string::npos) << c[0];  // PAL_INDEXED to PAL_BGR
  EXPECT_EQ(Field(c[0], "map"), "FF0000/FFFFFF/");
  EXPECT_EQ(Field(c[0], "srcpal"), "FF/FFFFFF/");
  Close(dc);
}

TEST_F(DrawDriverTest, StretchesGoToTheStretchHooks) {
  HDC dc = Open("");
  ASSERT_NE(dc, nullptr);
  MonoSource src(8, 4);
  EXPECT_TRUE(StretchBlt(dc, 0, 0, 16, 8, src.dc, 0, 0, 8, 4, SRCCOPY));
  SetStretchBltMode(dc, HALFTONE);
  EXPECT_TRUE(StretchBlt(dc, 0, 0, 16, 8, src.dc, 0, 0, 8, 4, SRCAND));
  auto s = Calls("DrvStretchBlt ");
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(Field(s[0], "dst"), "0,0,16,8");
  EXPECT_EQ(Field(s[0], "srcr"), "0,0,8,4");
  EXPECT_EQ(Field(s[0], "mode"), "1");  // BLACKONWHITE, the default
  auto r = Calls("DrvStretchBltROP");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(Field(r[0], "rop4"), "8888");
  EXPECT_EQ(Field(r[0], "mode"), "4");
  Close(dc);
}

std::string CaHex(const COLORADJUSTMENT &ca) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  const BYTE *p = reinterpret_cast<const BYTE *>(&ca);
  for (size_t i = 0; i < sizeof ca; ++i) {
    out += digits[p[i] >> 4];
    out += digits[p[i] & 15];
  }
  return out;
}

TEST_F(DrawDriverTest, ColourAdjustmentReachesTheStretchHooksAndSurvivesSaveDC) {
  HDC dc = Open("");
  ASSERT_NE(dc, nullptr);
  COLORADJUSTMENT def{};
  ASSERT_TRUE(GetColorAdjustment(dc, &def));
  EXPECT_EQ(def.caSize, sizeof(COLORADJUSTMENT));
  EXPECT_EQ(def.caRedGamma, 10000);
  EXPECT_EQ(def.caReferenceWhite, 10000);
  EXPECT_EQ(def.caContrast, 0);
  COLORADJUSTMENT mine = def;
  mine.caFlags = CA_NEGATIVE;
  mine.caIlluminantIndex = ILLUMINANT_D65;
  mine.caRedGamma = 20000;
  mine.caReferenceBlack = 300;
  mine.caContrast = -40;
  mine.caRedGreenTint = 17;
  ASSERT_TRUE(SetColorAdjustment(dc, &mine));
  const int saved = SaveDC(dc);
  COLORADJUSTMENT other = def;
  other.caBrightness = 99;
  ASSERT_TRUE(SetColorAdjustment(dc, &other));
  ASSERT_TRUE(RestoreDC(dc, saved));
  COLORADJUSTMENT back{};
  ASSERT_TRUE(GetColorAdjustment(dc, &back));
  EXPECT_EQ(CaHex(back), CaHex(mine)) << "restored with the DC";
  MonoSource src(8, 4);
  EXPECT_TRUE(StretchBlt(dc, 0, 0, 16, 8, src.dc, 0, 0, 8, 4, SRCCOPY));
  EXPECT_TRUE(StretchBlt(dc, 0, 0, 16, 8, src.dc, 0, 0, 8, 4, SRCAND));
  auto s = Calls("DrvStretchBlt ");
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(Field(s[0], "ca"), CaHex(mine));
  auto r = Calls("DrvStretchBltROP");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(Field(r[0], "ca"), CaHex(mine));
  Close(dc);
}

TEST(ColourAdjustment, BadRecordsAreRefused) {
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  COLORADJUSTMENT good{};
  ASSERT_TRUE(GetColorAdjustment(dc, &good));
  struct Case {
    const char *what;
    void (*spoil)(COLORADJUSTMENT *);
  } cases[] = {
      {"size", [](COLORADJUSTMENT *c) { c->caSize = 20; }},
      {"flags", [](COLORADJUSTMENT *c) { c->caFlags = 4; }},
      {"illuminant", [](COLORADJUSTMENT *c) { c->caIlluminantIndex = ILLUMINANT_MAX_INDEX + 1; }},
      {"gamma low", [](COLORADJUSTMENT *c) { c->caGreenGamma = RGB_GAMMA_MIN - 1; }},
      {"gamma high", [](COLORADJUSTMENT *c) { c->caBlueGamma = RGB_GAMMA_MAX + 1; }},
      {"black", [](COLORADJUSTMENT *c) { c->caReferenceBlack = REFERENCE_BLACK_MAX + 1; }},
      {"white", [](COLORADJUSTMENT *c) { c->caReferenceWhite = REFERENCE_WHITE_MIN - 1; }},
      {"contrast", [](COLORADJUSTMENT *c) { c->caContrast = 101; }},
      {"brightness", [](COLORADJUSTMENT *c) { c->caBrightness = -101; }},
      {"colourfulness", [](COLORADJUSTMENT *c) { c->caColorfulness = 101; }},
      {"tint", [](COLORADJUSTMENT *c) { c->caRedGreenTint = -101; }},
  };
  for (const Case &c : cases) {
    COLORADJUSTMENT bad = good;
    c.spoil(&bad);
    SetLastError(0);
    EXPECT_FALSE(SetColorAdjustment(dc, &bad)) << c.what;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << c.what;
  }
  EXPECT_FALSE(SetColorAdjustment(dc, nullptr));
  EXPECT_FALSE(GetColorAdjustment(dc, nullptr));
  COLORADJUSTMENT still{};
  ASSERT_TRUE(GetColorAdjustment(dc, &still));
  EXPECT_EQ(std::memcmp(&still, &good, sizeof good), 0) << "a refused record changes nothing";
  DeleteDC(dc);
}

TEST_F(DrawDriverTest, GeometricPenCarriesItsTransform) {
  HDC dc = Open("");
  ASSERT_NE(dc, nullptr);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 1, 1, nullptr);
  SetViewportExtEx(dc, 2, 2, nullptr);
  HPEN pen = CreatePen(PS_SOLID, 3, RGB(0, 0, 0));
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, 5, 5, nullptr);
  EXPECT_TRUE(LineTo(dc, 20, 5));
  auto c = Calls();
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].substr(0, 14), "DrvStrokePath ");
  EXPECT_EQ(Field(c[0], "path"), "3:160,160;640,160");
  EXPECT_EQ(Field(c[0], "la"), "1");  // LA_GEOMETRIC
  EXPECT_EQ(Field(c[0], "w"), "3");   // world units
  EXPECT_EQ(Field(c[0], "xform"), "2:2,0,0,2,0,0");
  EXPECT_EQ(Field(c[0], "v16"), "32,0;0,32");
  SelectObject(dc, old);
  DeleteObject(pen);
  Close(dc);
}

TEST_F(DrawDriverTest, RefusedGeometricStrokeIsWidenedAndFilled) {
  HDC dc = Open("refuse=StrokePath");
  ASSERT_NE(dc, nullptr);
  HPEN pen = CreatePen(PS_SOLID, 4, RGB(0, 0, 0));
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, 10, 10, nullptr);
  LineTo(dc, 30, 10);
  auto c = Calls();
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0].substr(0, 14), "DrvStrokePath ");
  EXPECT_EQ(c[1].substr(0, 12), "DrvFillPath ");
  EXPECT_EQ(Field(c[1], "opts"), "2");  // the widened outline fills in winding mode
  EXPECT_EQ(Field(c[1], "brush"), "solid:0");
  SelectObject(dc, old);
  DeleteObject(pen);
  Close(dc);
}

TEST_F(DrawDriverTest, WideLinesWithoutTheCapAreWidenedBeforeTheDriverSeesThem) {
  HDC dc = Open("caps=200D");  // no GCAPS_GEOMETRICWIDE
  ASSERT_NE(dc, nullptr);
  HPEN pen = CreatePen(PS_SOLID, 4, RGB(0, 0, 0));
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, 10, 10, nullptr);
  LineTo(dc, 30, 10);
  auto c = Calls();
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].substr(0, 12), "DrvFillPath ");
  SelectObject(dc, old);
  DeleteObject(pen);
  Close(dc);
}

TEST_F(DrawDriverTest, DeviceSurfaceWithoutTheHookGetsTheEnginesPixelsThroughCopyBits) {
  HDC dc = Open("hooks=400");
  ASSERT_NE(dc, nullptr);
  RECT r{2, 2, 6, 6};
  EXPECT_EQ(FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 1);
  MoveToEx(dc, 1, 20, nullptr);
  EXPECT_TRUE(LineTo(dc, 30, 20));
  auto c = Calls();
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0].substr(0, 12), "DrvCopyBits ");
  EXPECT_EQ(Field(c[0], "trg"), "2,2,6,6");
  EXPECT_EQ(Field(c[0], "src"), "4x4/1/t0");
  EXPECT_EQ(Field(c[0], "clip"), "0/1");
  // Only the line's pixels are handed over: the clip is exactly what the engine painted.
  EXPECT_EQ(Field(c[1], "clip"), "1/1");
  EXPECT_EQ(Field(c[1], "bounds"), "1,20,30,21");
  Close(dc);
}

TEST_F(DrawDriverTest, EngineCallsOnADeviceSurfaceComeBackThroughCopyBits) {
  // The driver's stretch hook punts to EngStretchBlt on its device surface: the engine
  // renders the stretch and hands the pixels to DrvCopyBits.
  HDC dc = Open("hooks=402,punt");
  ASSERT_NE(dc, nullptr);
  MonoSource src(8, 4);
  EXPECT_TRUE(StretchBlt(dc, 10, 10, 16, 8, src.dc, 0, 0, 8, 4, SRCCOPY));
  auto c = Calls();
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0].substr(0, 14), "DrvStretchBlt ");
  EXPECT_EQ(c[1].substr(0, 12), "DrvCopyBits ");
  EXPECT_EQ(Field(c[1], "trg"), "10,10,26,18");
  EXPECT_EQ(Field(c[1], "src"), "16x8/1/t0");
  Close(dc);
}

TEST_F(DrawDriverTest, DeviceSurfaceWithNoWayToDrawFails) {
  HDC dc = Open("hooks=0");
  ASSERT_NE(dc, nullptr);
  RECT r{2, 2, 6, 6};
  EXPECT_EQ(FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  EXPECT_TRUE(Calls().empty());
  Close(dc);
}

TEST_F(DrawDriverTest, GreyOnAMonochromeDeviceIsAHalftonePattern) {
  HDC dc = Open("");
  ASSERT_NE(dc, nullptr);
  HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
  RECT r{0, 0, 16, 16};
  FillRect(dc, &r, grey);
  auto p = Calls("DrvPaint");
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(Field(p[0], "brush"), "rb:1");
  EXPECT_EQ(Field(p[0], "color"), "808080");
  auto real = Calls("DrvRealizeBrush");
  ASSERT_EQ(real.size(), 1u);
  EXPECT_EQ(Field(real[0], "hatch"), std::to_string(HS_DDI_MAX));
  EXPECT_EQ(Field(real[0], "pat"), "8x8/1/t0");
  DeleteObject(grey);
  Close(dc);
}

TEST_F(DrawDriverTest, GradientFillReachesTheDriverInDeviceCoordinates) {
  HDC dc = Open("");
  ASSERT_NE(dc, nullptr);
  SetViewportOrgEx(dc, 10, 5, nullptr);
  TRIVERTEX v[2] = {{0, 0, 0, 0, 0, 0}, {20, 10, 0xFF00, 0xFF00, 0xFF00, 0}};
  GRADIENT_RECT m{0, 1};
  EXPECT_TRUE(GradientFill(dc, v, 2, &m, 1, GRADIENT_FILL_RECT_V));
  auto g = Calls("DrvGradientFill");
  ASSERT_EQ(g.size(), 1u);
  EXPECT_EQ(Field(g[0], "mode"), "1");
  EXPECT_EQ(Field(g[0], "v"), "10,5:0/30,15:FF00/");
  Close(dc);
}

}  // namespace
