// The state of a DC (on memory DCs and the display information DC): mapping modes with
// their extents, the isotropic adjustment with mirrored extents, world transforms, LPtoDP and
// DPtoLP rounding, the attribute calls and their previous values, SaveDC/RestoreDC of every
// attribute, and the clipping calls with GetClipBox.
#include <gtest/gtest.h>
#include <machine_test.h>
#include <windows.h>

#include <cmath>
#include <vector>

namespace {

class GdiDcStateTest : public plattest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    dc_ = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc_, nullptr);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = 100;
    bi.bmiHeader.biHeight = 100;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void *bits = nullptr;
    bm_ = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(SelectObject(dc_, bm_), nullptr);
  }
  void TearDown() override {
    DeleteDC(dc_);
    DeleteObject(bm_);
    MachineTest::TearDown();
  }
  POINT ToDevice(int x, int y) {
    POINT p{x, y};
    EXPECT_TRUE(LPtoDP(dc_, &p, 1));
    return p;
  }
  HDC dc_ = nullptr;
  HBITMAP bm_ = nullptr;
};

bool Eq(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }
bool Eq(RECT a, RECT b) { return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom; }

TEST_F(GdiDcStateTest, FixedMappingModesMapOneInchToTheDeviceResolution) {
  // The reference device is the 96-dpi screen: one inch in each mode's units is 96 pixels,
  // with y growing upwards.
  struct Mode {
    int mode, per_inch;
  } modes[] = {{MM_LOMETRIC, 254}, {MM_HIMETRIC, 2540}, {MM_LOENGLISH, 100}, {MM_HIENGLISH, 1000}, {MM_TWIPS, 1440}};
  for (const Mode &m : modes) {
    SCOPED_TRACE(m.mode);
    EXPECT_EQ(SetMapMode(dc_, m.mode), MM_TEXT);
    EXPECT_EQ(GetMapMode(dc_), m.mode);
    EXPECT_TRUE(Eq(ToDevice(m.per_inch, -m.per_inch), POINT{96, 96}));
    EXPECT_TRUE(Eq(ToDevice(0, 0), POINT{0, 0}));
    SIZE we, ve;
    GetWindowExtEx(dc_, &we);
    GetViewportExtEx(dc_, &ve);
    EXPECT_EQ(ve.cx, 1024);
    EXPECT_EQ(ve.cy, -768);
    EXPECT_GT(we.cx, 0);
    // Extents are fixed in these modes: setting them succeeds and changes nothing.
    SIZE prev;
    EXPECT_TRUE(SetWindowExtEx(dc_, 5, 5, &prev));
    EXPECT_EQ(prev.cx, we.cx);
    GetWindowExtEx(dc_, &prev);
    EXPECT_EQ(prev.cx, we.cx);
    EXPECT_EQ(SetMapMode(dc_, MM_TEXT), m.mode);
  }
  EXPECT_EQ(SetMapMode(dc_, 0), 0);
  EXPECT_EQ(SetMapMode(dc_, 9), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(GdiDcStateTest, AnisotropicMappingAndRounding) {
  ASSERT_EQ(SetMapMode(dc_, MM_ANISOTROPIC), MM_TEXT);
  SIZE ext;
  GetWindowExtEx(dc_, &ext);
  EXPECT_EQ(ext.cx, 1);  // the previous mode's extents stay
  POINT prev;
  EXPECT_TRUE(SetWindowOrgEx(dc_, 100, 100, &prev));
  EXPECT_TRUE(Eq(prev, POINT{0, 0}));
  EXPECT_TRUE(SetWindowExtEx(dc_, 200, 400, nullptr));
  EXPECT_TRUE(SetViewportOrgEx(dc_, 10, 20, nullptr));
  EXPECT_TRUE(SetViewportExtEx(dc_, 400, -400, nullptr));
  EXPECT_TRUE(Eq(ToDevice(300, 500), POINT{410, -380}));
  POINT back{410, -380};
  EXPECT_TRUE(DPtoLP(dc_, &back, 1));
  EXPECT_TRUE(Eq(back, POINT{300, 500}));
  EXPECT_TRUE(OffsetViewportOrgEx(dc_, 5, 5, &prev));
  EXPECT_TRUE(Eq(prev, POINT{10, 20}));
  EXPECT_TRUE(OffsetWindowOrgEx(dc_, -100, -100, nullptr));
  EXPECT_TRUE(Eq(ToDevice(0, 0), POINT{15, 25}));
  EXPECT_FALSE(SetWindowExtEx(dc_, 0, 5, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  // Halves round up: 2 logical units per pixel.
  SetWindowOrgEx(dc_, 0, 0, nullptr);
  SetViewportOrgEx(dc_, 0, 0, nullptr);
  SetWindowExtEx(dc_, 2, 2, nullptr);
  SetViewportExtEx(dc_, 1, 1, nullptr);
  struct R {
    int in, out;
  } rounding[] = {{1, 1}, {-1, 0}, {3, 2}, {-3, -1}, {4, 2}, {5, 3}};
  for (const R &r : rounding) EXPECT_EQ(ToDevice(r.in, 0).x, r.out) << r.in;
  // DPtoLP gives back what maps onto the pixel.
  POINT d{3, 3};
  DPtoLP(dc_, &d, 1);
  EXPECT_TRUE(Eq(d, POINT{6, 6}));

  EXPECT_TRUE(ScaleViewportExtEx(dc_, 3, 1, 5, 1, nullptr));
  GetViewportExtEx(dc_, &ext);
  EXPECT_EQ(ext.cx, 3);
  EXPECT_EQ(ext.cy, 5);
  EXPECT_FALSE(ScaleWindowExtEx(dc_, 1, 0, 1, 1, nullptr));
  EXPECT_FALSE(LPtoDP(dc_, nullptr, 1));
}

TEST_F(GdiDcStateTest, IsotropicAdjustsTheViewportAndKeepsSigns) {
  struct Case {
    SIZE window, viewport, adjusted;
    POINT in, out;
  } cases[] = {
      {{1000, 1000}, {500, -200}, {200, -200}, {1000, 1000}, {200, -200}},
      {{-1000, 1000}, {300, 600}, {300, 300}, {100, 100}, {-30, 30}},      // mirrored x
      {{1000, -500}, {-400, 400}, {-400, 200}, {100, 100}, {-40, -40}},    // mirrored both
      {{100, 100}, {50, 50}, {50, 50}, {10, 10}, {5, 5}},                  // already equal
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.window.cx << "x" << c.window.cy << " / " << c.viewport.cx << "x"
                                    << c.viewport.cy);
    SetMapMode(dc_, MM_TEXT);
    SetMapMode(dc_, MM_ISOTROPIC);
    ASSERT_TRUE(SetWindowExtEx(dc_, c.window.cx, c.window.cy, nullptr));
    ASSERT_TRUE(SetViewportExtEx(dc_, c.viewport.cx, c.viewport.cy, nullptr));
    SIZE got;
    GetViewportExtEx(dc_, &got);
    EXPECT_EQ(got.cx, c.adjusted.cx);
    EXPECT_EQ(got.cy, c.adjusted.cy);
    EXPECT_TRUE(Eq(ToDevice(c.in.x, c.in.y), c.out));
  }
  // Scaling the window extent by 16 (and the point with it) keeps the mapping.
  SetMapMode(dc_, MM_TEXT);
  SetMapMode(dc_, MM_ISOTROPIC);
  SetWindowExtEx(dc_, -1000, 1000, nullptr);
  SetViewportExtEx(dc_, 300, 600, nullptr);
  EXPECT_TRUE(ScaleWindowExtEx(dc_, 16, 1, 16, 1, nullptr));
  SIZE w;
  GetWindowExtEx(dc_, &w);
  EXPECT_EQ(w.cx, -16000);
  EXPECT_TRUE(Eq(ToDevice(1600, 1600), POINT{-30, 30}));
  // Isotropic starts from the metric extents.
  SetMapMode(dc_, MM_TEXT);
  SetMapMode(dc_, MM_ISOTROPIC);
  EXPECT_TRUE(Eq(ToDevice(254, -254), POINT{96, 96}));
}

TEST_F(GdiDcStateTest, WorldTransformsComposeWithThePage) {
  XFORM rot{0, 1, -1, 0, 0, 0};  // 90 degrees: (x, y) -> (-y, x)
  EXPECT_FALSE(SetWorldTransform(dc_, &rot));  // compatible mode
  EXPECT_EQ(SetGraphicsMode(dc_, GM_ADVANCED), GM_COMPATIBLE);
  EXPECT_EQ(GetGraphicsMode(dc_), GM_ADVANCED);
  ASSERT_TRUE(SetWorldTransform(dc_, &rot));
  EXPECT_TRUE(Eq(ToDevice(10, 0), POINT{0, 10}));
  EXPECT_TRUE(Eq(ToDevice(0, 10), POINT{-10, 0}));
  XFORM got{};
  EXPECT_TRUE(GetWorldTransform(dc_, &got));
  EXPECT_EQ(got.eM12, 1.0f);
  // Left multiplication applies the given transform first, right multiplication last.
  XFORM tx{1, 0, 0, 1, 5, 0};
  ASSERT_TRUE(ModifyWorldTransform(dc_, &tx, MWT_LEFTMULTIPLY));
  EXPECT_TRUE(Eq(ToDevice(10, 0), POINT{0, 15}));
  SetWorldTransform(dc_, &rot);
  XFORM ty{1, 0, 0, 1, 0, 7};
  ASSERT_TRUE(ModifyWorldTransform(dc_, &ty, MWT_RIGHTMULTIPLY));
  EXPECT_TRUE(Eq(ToDevice(10, 0), POINT{0, 17}));
  // Back to compatible mode only with the identity.
  EXPECT_EQ(SetGraphicsMode(dc_, GM_COMPATIBLE), 0);
  ASSERT_TRUE(ModifyWorldTransform(dc_, nullptr, MWT_IDENTITY));
  // The world transform comes before the page transform.
  XFORM scale{2, 0, 0, 2, 0, 0};
  SetWorldTransform(dc_, &scale);
  SetViewportOrgEx(dc_, 100, 0, nullptr);
  EXPECT_TRUE(Eq(ToDevice(10, 3), POINT{120, 6}));
  POINT dp{120, 6};
  DPtoLP(dc_, &dp, 1);
  EXPECT_TRUE(Eq(dp, POINT{10, 3}));
  XFORM singular{1, 1, 1, 1, 0, 0};
  EXPECT_FALSE(SetWorldTransform(dc_, &singular));
  EXPECT_FALSE(ModifyWorldTransform(dc_, &tx, 9));
  XFORM c{};
  EXPECT_TRUE(CombineTransform(&c, &tx, &scale));
  EXPECT_EQ(c.eDx, 10.0f);
  EXPECT_EQ(c.eM11, 2.0f);
  // Results beyond 27 bits fail.
  SetWorldTransform(dc_, &scale);
  POINT big{100000000, 0};
  EXPECT_FALSE(LPtoDP(dc_, &big, 1));
  ModifyWorldTransform(dc_, nullptr, MWT_IDENTITY);
  EXPECT_EQ(SetGraphicsMode(dc_, GM_COMPATIBLE), GM_ADVANCED);
}

TEST_F(GdiDcStateTest, AttributeCallsAnswerThePreviousValue) {
  EXPECT_EQ(SetROP2(dc_, R2_XORPEN), R2_COPYPEN);
  EXPECT_EQ(GetROP2(dc_), R2_XORPEN);
  EXPECT_EQ(SetROP2(dc_, 0), 0);
  EXPECT_EQ(SetROP2(dc_, 17), 0);
  EXPECT_EQ(SetBkMode(dc_, TRANSPARENT), OPAQUE);
  EXPECT_EQ(GetBkMode(dc_), TRANSPARENT);
  EXPECT_EQ(SetBkMode(dc_, 3), 0);
  EXPECT_EQ(SetBkColor(dc_, RGB(1, 2, 3)), RGB(255, 255, 255));
  EXPECT_EQ(GetBkColor(dc_), RGB(1, 2, 3));
  EXPECT_EQ(SetTextColor(dc_, RGB(4, 5, 6)), RGB(0, 0, 0));
  EXPECT_EQ(GetTextColor(dc_), RGB(4, 5, 6));
  EXPECT_EQ(SetTextAlign(dc_, TA_BASELINE | TA_CENTER), static_cast<UINT>(TA_LEFT | TA_TOP));
  EXPECT_EQ(GetTextAlign(dc_), static_cast<UINT>(TA_BASELINE | TA_CENTER));
  EXPECT_EQ(SetPolyFillMode(dc_, WINDING), ALTERNATE);
  EXPECT_EQ(GetPolyFillMode(dc_), WINDING);
  EXPECT_EQ(SetPolyFillMode(dc_, 0), 0);
  EXPECT_EQ(SetStretchBltMode(dc_, HALFTONE), BLACKONWHITE);
  EXPECT_EQ(GetStretchBltMode(dc_), HALFTONE);
  EXPECT_EQ(SetStretchBltMode(dc_, 5), 0);
  EXPECT_EQ(SetArcDirection(dc_, AD_CLOCKWISE), AD_COUNTERCLOCKWISE);
  EXPECT_EQ(GetArcDirection(dc_), AD_CLOCKWISE);
  EXPECT_EQ(SetMapperFlags(dc_, ASPECT_FILTERING), 0u);
  FLOAT old = 0, now = 0;
  EXPECT_TRUE(SetMiterLimit(dc_, 4.5f, &old));
  EXPECT_EQ(old, 10.0f);
  EXPECT_TRUE(GetMiterLimit(dc_, &now));
  EXPECT_EQ(now, 4.5f);
  EXPECT_FALSE(SetMiterLimit(dc_, 0.5f, nullptr));
  POINT p;
  EXPECT_TRUE(SetBrushOrgEx(dc_, 3, 4, &p));
  EXPECT_TRUE(Eq(p, POINT{0, 0}));
  GetBrushOrgEx(dc_, &p);
  EXPECT_TRUE(Eq(p, POINT{3, 4}));
  EXPECT_TRUE(MoveToEx(dc_, 7, 8, &p));
  EXPECT_TRUE(Eq(p, POINT{0, 0}));
  GetCurrentPositionEx(dc_, &p);
  EXPECT_TRUE(Eq(p, POINT{7, 8}));
  // A handle that is no DC.
  EXPECT_EQ(SetROP2(nullptr, R2_BLACK), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(GetBkColor(reinterpret_cast<HDC>(bm_)), CLR_INVALID);
}

TEST_F(GdiDcStateTest, RestoreDcBringsBackEveryAttribute) {
  HPEN pen = CreatePen(PS_DOT, 1, RGB(9, 9, 9));
  HBRUSH brush = CreateSolidBrush(RGB(8, 8, 8));
  HFONT font = CreateFontW(10, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, u"F");
  SelectObject(dc_, pen);
  SelectObject(dc_, brush);
  SelectObject(dc_, font);
  SetMapMode(dc_, MM_ANISOTROPIC);
  SetWindowExtEx(dc_, 3, 3, nullptr);
  SetViewportExtEx(dc_, 6, 9, nullptr);
  SetWindowOrgEx(dc_, 1, 2, nullptr);
  SetViewportOrgEx(dc_, 3, 4, nullptr);
  SetGraphicsMode(dc_, GM_ADVANCED);
  XFORM xf{1, 0, 0.5f, 1, 0, 0};
  SetWorldTransform(dc_, &xf);
  IntersectClipRect(dc_, 0, 0, 5, 5);
  SetROP2(dc_, R2_NOT);
  SetBkMode(dc_, TRANSPARENT);
  SetBkColor(dc_, RGB(1, 1, 1));
  SetTextColor(dc_, RGB(2, 2, 2));
  SetTextAlign(dc_, TA_BASELINE);
  SetPolyFillMode(dc_, WINDING);
  SetStretchBltMode(dc_, COLORONCOLOR);
  SetBrushOrgEx(dc_, 5, 6, nullptr);
  SetArcDirection(dc_, AD_CLOCKWISE);
  SetMiterLimit(dc_, 3, nullptr);
  MoveToEx(dc_, 11, 12, nullptr);
  SetDCPenColor(dc_, RGB(3, 3, 3));
  POINT probe{10, 10};
  LPtoDP(dc_, &probe, 1);
  RECT clip;
  GetClipBox(dc_, &clip);

  EXPECT_EQ(SaveDC(dc_), 1);
  // Change everything.
  SelectObject(dc_, GetStockObject(NULL_PEN));
  SelectObject(dc_, GetStockObject(BLACK_BRUSH));
  SelectObject(dc_, GetStockObject(ANSI_VAR_FONT));
  ModifyWorldTransform(dc_, nullptr, MWT_IDENTITY);
  SetGraphicsMode(dc_, GM_COMPATIBLE);
  SetMapMode(dc_, MM_LOMETRIC);
  SetWindowOrgEx(dc_, 0, 0, nullptr);
  SetViewportOrgEx(dc_, 0, 0, nullptr);
  SelectClipRgn(dc_, nullptr);
  SetROP2(dc_, R2_WHITE);
  SetBkMode(dc_, OPAQUE);
  SetBkColor(dc_, 0);
  SetTextColor(dc_, 0);
  SetTextAlign(dc_, 0);
  SetPolyFillMode(dc_, ALTERNATE);
  SetStretchBltMode(dc_, HALFTONE);
  SetBrushOrgEx(dc_, 0, 0, nullptr);
  SetArcDirection(dc_, AD_COUNTERCLOCKWISE);
  SetMiterLimit(dc_, 10, nullptr);
  MoveToEx(dc_, 0, 0, nullptr);
  SetDCPenColor(dc_, 0);
  EXPECT_EQ(SaveDC(dc_), 2);

  ASSERT_TRUE(RestoreDC(dc_, 1));
  EXPECT_EQ(GetCurrentObject(dc_, OBJ_PEN), pen);
  EXPECT_EQ(GetCurrentObject(dc_, OBJ_BRUSH), brush);
  EXPECT_EQ(GetCurrentObject(dc_, OBJ_FONT), font);
  EXPECT_EQ(GetCurrentObject(dc_, OBJ_BITMAP), bm_);
  EXPECT_EQ(GetMapMode(dc_), MM_ANISOTROPIC);
  EXPECT_EQ(GetGraphicsMode(dc_), GM_ADVANCED);
  POINT again{10, 10};
  LPtoDP(dc_, &again, 1);
  EXPECT_TRUE(Eq(again, probe));
  RECT clip2;
  GetClipBox(dc_, &clip2);
  EXPECT_TRUE(Eq(clip, clip2));
  EXPECT_EQ(GetROP2(dc_), R2_NOT);
  EXPECT_EQ(GetBkMode(dc_), TRANSPARENT);
  EXPECT_EQ(GetBkColor(dc_), RGB(1, 1, 1));
  EXPECT_EQ(GetTextColor(dc_), RGB(2, 2, 2));
  EXPECT_EQ(GetTextAlign(dc_), static_cast<UINT>(TA_BASELINE));
  EXPECT_EQ(GetPolyFillMode(dc_), WINDING);
  EXPECT_EQ(GetStretchBltMode(dc_), COLORONCOLOR);
  POINT p;
  GetBrushOrgEx(dc_, &p);
  EXPECT_TRUE(Eq(p, POINT{5, 6}));
  EXPECT_EQ(GetArcDirection(dc_), AD_CLOCKWISE);
  FLOAT ml;
  GetMiterLimit(dc_, &ml);
  EXPECT_EQ(ml, 3.0f);
  GetCurrentPositionEx(dc_, &p);
  EXPECT_TRUE(Eq(p, POINT{11, 12}));
  EXPECT_EQ(GetDCPenColor(dc_), RGB(3, 3, 3));
  // Level 2 went with level 1; nothing is left.
  EXPECT_FALSE(RestoreDC(dc_, -1));
  EXPECT_FALSE(RestoreDC(dc_, 0));

  // Relative levels count back from the last save.
  EXPECT_EQ(SaveDC(dc_), 1);
  SetROP2(dc_, R2_BLACK);
  EXPECT_EQ(SaveDC(dc_), 2);
  SetROP2(dc_, R2_WHITE);
  EXPECT_EQ(SaveDC(dc_), 3);
  EXPECT_FALSE(RestoreDC(dc_, -4));
  EXPECT_FALSE(RestoreDC(dc_, 4));
  EXPECT_TRUE(RestoreDC(dc_, -2));
  EXPECT_EQ(GetROP2(dc_), R2_BLACK);
  EXPECT_TRUE(RestoreDC(dc_, -1));
  EXPECT_EQ(GetROP2(dc_), R2_NOT);
  SelectObject(dc_, GetStockObject(BLACK_PEN));
  SelectObject(dc_, GetStockObject(WHITE_BRUSH));
  SelectObject(dc_, GetStockObject(SYSTEM_FONT));
  for (HGDIOBJ o : {static_cast<HGDIOBJ>(pen), static_cast<HGDIOBJ>(brush), static_cast<HGDIOBJ>(font)})
    EXPECT_TRUE(DeleteObject(o));
}

TEST_F(GdiDcStateTest, ClippingCallsAndTheClipBox) {
  RECT box;
  EXPECT_EQ(GetClipBox(dc_, &box), SIMPLEREGION);
  EXPECT_TRUE(Eq(box, RECT{0, 0, 100, 100}));
  HRGN probe = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetClipRgn(dc_, probe), 0);

  EXPECT_EQ(IntersectClipRect(dc_, 10, 10, 50, 50), SIMPLEREGION);
  GetClipBox(dc_, &box);
  EXPECT_TRUE(Eq(box, RECT{10, 10, 50, 50}));
  EXPECT_EQ(ExcludeClipRect(dc_, 20, 20, 30, 30), COMPLEXREGION);
  EXPECT_FALSE(PtVisible(dc_, 25, 25));
  EXPECT_TRUE(PtVisible(dc_, 15, 15));
  EXPECT_FALSE(PtVisible(dc_, 50, 15));
  RECT inside{21, 21, 29, 29}, edge{25, 25, 35, 35};
  EXPECT_FALSE(RectVisible(dc_, &inside));
  EXPECT_TRUE(RectVisible(dc_, &edge));
  EXPECT_EQ(GetClipRgn(dc_, probe), 1);
  HRGN want = CreateRectRgn(10, 10, 50, 50);
  HRGN hole = CreateRectRgn(20, 20, 30, 30);
  CombineRgn(want, want, hole, RGN_DIFF);
  EXPECT_TRUE(EqualRgn(probe, want));
  EXPECT_EQ(OffsetClipRgn(dc_, 5, 5), COMPLEXREGION);
  GetClipBox(dc_, &box);
  EXPECT_TRUE(Eq(box, RECT{15, 15, 55, 55}));

  // The selected region is copied.
  HRGN sel = CreateRectRgn(0, 0, 40, 40);
  EXPECT_EQ(SelectClipRgn(dc_, sel), SIMPLEREGION);
  SetRectRgn(sel, 0, 0, 1, 1);
  GetClipBox(dc_, &box);
  EXPECT_TRUE(Eq(box, RECT{0, 0, 40, 40}));
  EXPECT_EQ(ExtSelectClipRgn(dc_, hole, RGN_XOR), COMPLEXREGION);
  EXPECT_FALSE(PtVisible(dc_, 25, 25));
  EXPECT_EQ(ExtSelectClipRgn(dc_, nullptr, RGN_AND), ERROR);
  EXPECT_EQ(ExtSelectClipRgn(dc_, hole, 7), ERROR);
  // No region with RGN_COPY removes the clip.
  EXPECT_EQ(ExtSelectClipRgn(dc_, nullptr, RGN_COPY), SIMPLEREGION);
  EXPECT_EQ(GetClipRgn(dc_, probe), 0);
  // Without a clip, the drawable area is what is combined.
  EXPECT_EQ(ExtSelectClipRgn(dc_, hole, RGN_DIFF), COMPLEXREGION);
  GetClipBox(dc_, &box);
  EXPECT_TRUE(Eq(box, RECT{0, 0, 100, 100}));
  SelectClipRgn(dc_, nullptr);
  // A clip outside the bitmap leaves nothing visible.
  EXPECT_EQ(IntersectClipRect(dc_, 200, 200, 300, 300), NULLREGION);
  EXPECT_EQ(GetClipBox(dc_, &box), NULLREGION);
  SelectClipRgn(dc_, nullptr);

  // Clip rectangles are logical; the clip box comes back in logical units.
  SetMapMode(dc_, MM_ANISOTROPIC);
  SetViewportExtEx(dc_, 2, 2, nullptr);
  EXPECT_EQ(IntersectClipRect(dc_, 0, 0, 10, 10), SIMPLEREGION);
  EXPECT_TRUE(PtVisible(dc_, 9, 9));
  GetClipRgn(dc_, probe);
  GetRgnBox(probe, &box);
  EXPECT_TRUE(Eq(box, RECT{0, 0, 20, 20}));  // the region itself is in device pixels
  GetClipBox(dc_, &box);
  EXPECT_TRUE(Eq(box, RECT{0, 0, 10, 10}));
  SelectClipRgn(dc_, nullptr);
  // With y growing upwards the box keeps the device corners' order.
  SetMapMode(dc_, MM_LOENGLISH);
  GetClipBox(dc_, &box);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.top, 0);
  EXPECT_GT(box.right, 100);
  EXPECT_LT(box.bottom, -100);
  // A rotated world clips to the rotated rectangle.
  SetMapMode(dc_, MM_TEXT);
  SetGraphicsMode(dc_, GM_ADVANCED);
  const float s = std::sqrt(0.5f);
  XFORM rot{s, s, -s, s, 50, 0};
  SetWorldTransform(dc_, &rot);
  EXPECT_EQ(IntersectClipRect(dc_, 0, 0, 40, 40), COMPLEXREGION);
  EXPECT_TRUE(PtVisible(dc_, 20, 20));
  ModifyWorldTransform(dc_, nullptr, MWT_IDENTITY);
  EXPECT_TRUE(PtVisible(dc_, 50, 30));
  EXPECT_FALSE(PtVisible(dc_, 5, 5));
  for (HRGN r : {probe, want, hole, sel}) DeleteObject(r);
}

TEST_F(GdiDcStateTest, DisplayInformationDcHasTheScreenCapabilities) {
  HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(GetObjectType(screen), static_cast<DWORD>(OBJ_DC));
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 96);
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
  EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 1024);
  EXPECT_EQ(GetDeviceCaps(screen, VERTRES), 768);
  EXPECT_EQ(GetDeviceCaps(screen, HORZSIZE), 271);
  // Bitmaps go into memory DCs only; compatible bitmaps have the screen's depth.
  EXPECT_EQ(SelectObject(screen, bm_), nullptr);
  HBITMAP c = CreateCompatibleBitmap(screen, 2, 2);
  BITMAP b{};
  GetObjectW(c, sizeof b, &b);
  EXPECT_EQ(b.bmBitsPixel, 32);
  RECT box;
  EXPECT_EQ(GetClipBox(screen, &box), SIMPLEREGION);
  EXPECT_TRUE(Eq(box, RECT{0, 0, 1024, 768}));
  EXPECT_TRUE(DeleteDC(screen));
  EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 0);
  DeleteObject(c);
}

}  // namespace
