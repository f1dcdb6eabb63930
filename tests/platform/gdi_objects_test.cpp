// GDI objects: creating pens, brushes, fonts and palettes and reading them back with
// GetObjectW (sizes and contents), GetObjectType, the stock objects, SelectObject's previous
// objects, and DeleteObject of selected, stock and unselected objects.
#include <gtest/gtest.h>
#include <machine_test.h>
#include <platform_test.h>
#include <windows.h>

#include <cstring>
#include <vector>

namespace {

class GdiObjectsTest : public plattest::MachineTest {};

TEST_F(GdiObjectsTest, RecordLayoutsAreTheDocumentedOnes) {
  EXPECT_EQ(sizeof(LOGPEN), 16u);
  EXPECT_EQ(sizeof(LOGBRUSH), 8u + sizeof(ULONG_PTR));
  EXPECT_EQ(offsetof(EXTLOGPEN, elpHatch), 16u);
  EXPECT_EQ(sizeof(BITMAP), 24u + sizeof(void *));
  EXPECT_EQ(sizeof(BITMAPINFOHEADER), 40u);
  EXPECT_EQ(sizeof(BITMAPCOREHEADER), 12u);
  EXPECT_EQ(sizeof(RGNDATAHEADER), 32u);
  EXPECT_EQ(offsetof(DIBSECTION, dsBitfields), sizeof(BITMAP) + 40u);
  EXPECT_EQ(sizeof(PALETTEENTRY), 4u);
  EXPECT_EQ(RGB(1, 2, 3), 0x030201u);
  EXPECT_EQ(GetRValue(0x030201u), 1);
  EXPECT_EQ(GetGValue(0x030201u), 2);
  EXPECT_EQ(GetBValue(0x030201u), 3);
  EXPECT_EQ(PALETTEINDEX(5), 0x01000005u);
  EXPECT_EQ(PALETTERGB(1, 2, 3), 0x02030201u);
}

TEST_F(GdiObjectsTest, PenRoundTripsThroughGetObject) {
  HPEN pen = CreatePen(PS_DOT, 3, RGB(10, 20, 30));
  ASSERT_NE(pen, nullptr);
  EXPECT_LT(reinterpret_cast<uintptr_t>(pen), uintptr_t{1} << 31);
  EXPECT_EQ(GetObjectType(pen), static_cast<DWORD>(OBJ_PEN));
  EXPECT_EQ(GetObjectW(pen, 0, nullptr), static_cast<int>(sizeof(LOGPEN)));
  LOGPEN lp{};
  ASSERT_EQ(GetObjectW(pen, sizeof lp, &lp), static_cast<int>(sizeof lp));
  EXPECT_EQ(lp.lopnStyle, static_cast<UINT>(PS_DOT));
  EXPECT_EQ(lp.lopnWidth.x, 3);
  EXPECT_EQ(lp.lopnColor, RGB(10, 20, 30));
  LOGPEN in{PS_DASH, {2, 0}, RGB(1, 1, 1)};
  HPEN p2 = CreatePenIndirect(&in);
  ASSERT_NE(p2, nullptr);
  ASSERT_EQ(GetObjectW(p2, sizeof lp, &lp), static_cast<int>(sizeof lp));
  EXPECT_EQ(lp.lopnStyle, static_cast<UINT>(PS_DASH));
  EXPECT_EQ(CreatePen(42, 1, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_TRUE(DeleteObject(p2));
  EXPECT_EQ(GetObjectType(pen), 0u);
}

TEST_F(GdiObjectsTest, ExtendedPensKeepStyleCapsJoinsAndUserStyles) {
  LOGBRUSH lb{BS_SOLID, RGB(0, 0, 255), 0};
  DWORD dashes[] = {4, 2, 1, 2};
  DWORD style = PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT | PS_JOIN_MITER;
  HPEN pen = ExtCreatePen(style, 7, &lb, 4, dashes);
  ASSERT_NE(pen, nullptr);
  EXPECT_EQ(GetObjectType(pen), static_cast<DWORD>(OBJ_EXTPEN));
  int need = GetObjectW(pen, 0, nullptr);
  EXPECT_EQ(need, static_cast<int>(offsetof(EXTLOGPEN, elpStyleEntry) + 4 * sizeof(DWORD)));
  std::vector<BYTE> buf(static_cast<size_t>(need));
  ASSERT_EQ(GetObjectW(pen, need, buf.data()), need);
  EXTLOGPEN head;
  std::memcpy(&head, buf.data(), offsetof(EXTLOGPEN, elpStyleEntry));
  EXPECT_EQ(head.elpPenStyle, style);
  EXPECT_EQ(head.elpWidth, 7u);
  EXPECT_EQ(head.elpBrushStyle, static_cast<UINT>(BS_SOLID));
  EXPECT_EQ(head.elpColor, RGB(0, 0, 255));
  EXPECT_EQ(head.elpNumEntries, 4u);
  DWORD got[4];
  std::memcpy(got, buf.data() + offsetof(EXTLOGPEN, elpStyleEntry), sizeof got);
  EXPECT_EQ(std::vector<DWORD>(got, got + 4), std::vector<DWORD>(dashes, dashes + 4));
  EXPECT_EQ(GetObjectW(pen, need - 1, buf.data()), 0);

  // A hatched geometric pen carries its brush.
  LOGBRUSH hatch{BS_HATCHED, RGB(1, 2, 3), HS_CROSS};
  HPEN hp = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND | PS_JOIN_BEVEL, 12, &hatch, 0, nullptr);
  ASSERT_NE(hp, nullptr);
  EXTLOGPEN e{};
  ASSERT_GT(GetObjectW(hp, sizeof e, &e), 0);
  EXPECT_EQ(e.elpBrushStyle, static_cast<UINT>(BS_HATCHED));
  EXPECT_EQ(e.elpHatch, static_cast<ULONG_PTR>(HS_CROSS));
  EXPECT_EQ(e.elpNumEntries, 0u);

  // A cosmetic pen is one pixel wide and solid-coloured.
  EXPECT_NE(ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, &lb, 0, nullptr), nullptr);
  struct Bad {
    DWORD style, width;
    LOGBRUSH lb;
    DWORD count;
    const DWORD *styles;
  } bad[] = {
      {PS_COSMETIC | PS_SOLID, 2, lb, 0, nullptr},                    // cosmetic wider than 1
      {PS_COSMETIC | PS_SOLID, 1, hatch, 0, nullptr},                 // cosmetic with a hatch
      {PS_COSMETIC | PS_SOLID | PS_ENDCAP_FLAT, 1, lb, 0, nullptr},   // cosmetic with a cap
      {PS_GEOMETRIC | PS_ALTERNATE, 3, lb, 0, nullptr},               // alternate is cosmetic
      {PS_GEOMETRIC | PS_USERSTYLE, 3, lb, 0, nullptr},               // user style without entries
      {PS_GEOMETRIC | PS_USERSTYLE, 3, lb, 17, dashes},               // more than 16 entries
      {PS_GEOMETRIC | PS_SOLID, 3, lb, 4, dashes},                    // entries without user style
      {PS_GEOMETRIC | PS_SOLID | 0x300, 3, lb, 0, nullptr},           // unknown end cap
  };
  for (const Bad &b : bad) {
    SetLastError(0);
    EXPECT_EQ(ExtCreatePen(b.style, b.width, &b.lb, b.count, b.styles), nullptr) << std::hex << b.style;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  DeleteObject(pen);
  DeleteObject(hp);
}

TEST_F(GdiObjectsTest, BrushesReportTheirLogBrush) {
  HBRUSH solid = CreateSolidBrush(RGB(9, 8, 7));
  HBRUSH hatch = CreateHatchBrush(HS_BDIAGONAL, RGB(1, 2, 3));
  ASSERT_NE(solid, nullptr);
  ASSERT_NE(hatch, nullptr);
  EXPECT_EQ(GetObjectType(solid), static_cast<DWORD>(OBJ_BRUSH));
  EXPECT_EQ(GetObjectW(solid, 0, nullptr), static_cast<int>(sizeof(LOGBRUSH)));
  LOGBRUSH lb{};
  ASSERT_EQ(GetObjectW(solid, sizeof lb, &lb), static_cast<int>(sizeof lb));
  EXPECT_EQ(lb.lbStyle, static_cast<UINT>(BS_SOLID));
  EXPECT_EQ(lb.lbColor, RGB(9, 8, 7));
  ASSERT_EQ(GetObjectW(hatch, sizeof lb, &lb), static_cast<int>(sizeof lb));
  EXPECT_EQ(lb.lbStyle, static_cast<UINT>(BS_HATCHED));
  EXPECT_EQ(lb.lbHatch, static_cast<ULONG_PTR>(HS_BDIAGONAL));
  EXPECT_EQ(CreateHatchBrush(6, 0), nullptr);

  LOGBRUSH null_lb{BS_NULL, 0, 0};
  HBRUSH hollow = CreateBrushIndirect(&null_lb);
  ASSERT_NE(hollow, nullptr);
  ASSERT_EQ(GetObjectW(hollow, sizeof lb, &lb), static_cast<int>(sizeof lb));
  EXPECT_EQ(lb.lbStyle, static_cast<UINT>(BS_NULL));

  // A pattern brush copies the bitmap; the bitmap may go first.
  HBITMAP bm = CreateBitmap(8, 8, 1, 1, nullptr);
  HBRUSH pat = CreatePatternBrush(bm);
  ASSERT_NE(pat, nullptr);
  ASSERT_EQ(GetObjectW(pat, sizeof lb, &lb), static_cast<int>(sizeof lb));
  EXPECT_EQ(lb.lbStyle, static_cast<UINT>(BS_PATTERN));
  EXPECT_EQ(lb.lbHatch, reinterpret_cast<ULONG_PTR>(bm));
  EXPECT_TRUE(DeleteObject(bm));
  EXPECT_EQ(CreatePatternBrush(bm), nullptr);

  // A DIB pattern: header, two colours, 8 rows of one DWORD each.
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD colors[2];
    DWORD rows[8];
  } dib{};
  dib.h.biSize = sizeof dib.h;
  dib.h.biWidth = 8;
  dib.h.biHeight = 8;
  dib.h.biPlanes = 1;
  dib.h.biBitCount = 1;
  dib.colors[1] = RGBQUAD{255, 255, 255, 0};
  HBRUSH dp = CreateDIBPatternBrushPt(&dib, DIB_RGB_COLORS);
  ASSERT_NE(dp, nullptr);
  ASSERT_EQ(GetObjectW(dp, sizeof lb, &lb), static_cast<int>(sizeof lb));
  EXPECT_EQ(lb.lbStyle, static_cast<UINT>(BS_DIBPATTERNPT));
  EXPECT_EQ(lb.lbColor, static_cast<COLORREF>(DIB_RGB_COLORS));
  dib.h.biBitCount = 3;
  EXPECT_EQ(CreateDIBPatternBrushPt(&dib, DIB_RGB_COLORS), nullptr);
  for (HBRUSH b : {solid, hatch, hollow, pat, dp}) EXPECT_TRUE(DeleteObject(b));
}

TEST_F(GdiObjectsTest, FontsKeepTheirLogFont) {
  HFONT f = CreateFontW(-14, 0, 2700, 2700, 100, TRUE, FALSE, TRUE, 0, 7, 0x10, 2, 0x22, u"Arial");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(GetObjectType(f), static_cast<DWORD>(OBJ_FONT));
  EXPECT_EQ(GetObjectW(f, 0, nullptr), static_cast<int>(sizeof(LOGFONTW)));
  LOGFONTW lf{};
  ASSERT_EQ(GetObjectW(f, sizeof lf, &lf), static_cast<int>(sizeof lf));
  EXPECT_EQ(lf.lfHeight, -14);
  EXPECT_EQ(lf.lfEscapement, 2700);
  EXPECT_EQ(lf.lfWeight, 100);
  EXPECT_EQ(lf.lfItalic, 1);
  EXPECT_EQ(lf.lfStrikeOut, 1);
  EXPECT_EQ(lf.lfOutPrecision, 7);
  EXPECT_EQ(lf.lfClipPrecision, 0x10);
  EXPECT_EQ(lf.lfQuality, 2);
  EXPECT_EQ(lf.lfPitchAndFamily, 0x22);
  EXPECT_EQ(std::u16string(lf.lfFaceName), u"Arial");
  LOGFONTW back{};
  HFONT f2 = CreateFontIndirectW(&lf);
  ASSERT_EQ(GetObjectW(f2, sizeof back, &back), static_cast<int>(sizeof back));
  EXPECT_EQ(std::memcmp(&lf, &back, sizeof lf), 0);
  EXPECT_EQ(CreateFontIndirectW(nullptr), nullptr);
  DeleteObject(f);
  DeleteObject(f2);
}

TEST_F(GdiObjectsTest, PalettesAnswerEntriesAndNearestIndex) {
  std::vector<BYTE> buf(sizeof(LOGPALETTE) + 3 * sizeof(PALETTEENTRY));
  auto *lp = reinterpret_cast<LOGPALETTE *>(buf.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = 4;
  PALETTEENTRY e[4] = {{0, 0, 0, 0}, {255, 0, 0, 0}, {0, 255, 0, 0}, {250, 250, 250, 0}};
  std::memcpy(lp->palPalEntry, e, sizeof e);
  HPALETTE pal = CreatePalette(lp);
  ASSERT_NE(pal, nullptr);
  EXPECT_EQ(GetObjectType(pal), static_cast<DWORD>(OBJ_PAL));
  WORD count = 0;
  EXPECT_EQ(GetObjectW(pal, sizeof count, &count), 2);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(GetPaletteEntries(pal, 0, 0, nullptr), 4u);
  PALETTEENTRY out[4] = {};
  EXPECT_EQ(GetPaletteEntries(pal, 1, 10, out), 3u);
  EXPECT_EQ(out[0].peRed, 255);
  EXPECT_EQ(out[2].peBlue, 250);
  EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(200, 10, 10)), 1u);
  EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(255, 255, 255)), 3u);
  EXPECT_EQ(GetNearestPaletteIndex(pal, PALETTERGB(0, 200, 0)), 2u);
  PALETTEENTRY blue{0, 0, 255, 0};
  EXPECT_EQ(SetPaletteEntries(pal, 3, 1, &blue), 1u);
  EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(0, 0, 200)), 3u);
  lp->palVersion = 0x200;
  EXPECT_EQ(CreatePalette(lp), nullptr);

  HDC dc = CreateCompatibleDC(nullptr);
  HPALETTE def = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
  EXPECT_EQ(GetPaletteEntries(def, 0, 0, nullptr), 20u);
  EXPECT_EQ(SelectPalette(dc, pal, FALSE), def);
  EXPECT_NE(RealizePalette(dc), static_cast<UINT>(GDI_ERROR));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PAL), pal);
  EXPECT_FALSE(DeleteObject(pal));  // still selected
  EXPECT_EQ(SelectPalette(dc, def, FALSE), pal);
  EXPECT_TRUE(DeleteObject(pal));
  DeleteDC(dc);
}

TEST_F(GdiObjectsTest, StockObjectsHaveTheirKindsAndSurviveDeletion) {
  struct Stock {
    int index;
    DWORD type;
  } stocks[] = {{WHITE_BRUSH, OBJ_BRUSH}, {LTGRAY_BRUSH, OBJ_BRUSH}, {GRAY_BRUSH, OBJ_BRUSH},
                {DKGRAY_BRUSH, OBJ_BRUSH}, {BLACK_BRUSH, OBJ_BRUSH}, {NULL_BRUSH, OBJ_BRUSH},
                {WHITE_PEN, OBJ_PEN},     {BLACK_PEN, OBJ_PEN},     {NULL_PEN, OBJ_PEN},
                {OEM_FIXED_FONT, OBJ_FONT}, {ANSI_FIXED_FONT, OBJ_FONT}, {ANSI_VAR_FONT, OBJ_FONT},
                {SYSTEM_FONT, OBJ_FONT},  {DEVICE_DEFAULT_FONT, OBJ_FONT}, {DEFAULT_PALETTE, OBJ_PAL},
                {SYSTEM_FIXED_FONT, OBJ_FONT}, {DEFAULT_GUI_FONT, OBJ_FONT}, {DC_BRUSH, OBJ_BRUSH},
                {DC_PEN, OBJ_PEN}};
  for (const Stock &s : stocks) {
    HGDIOBJ h = GetStockObject(s.index);
    ASSERT_NE(h, nullptr) << s.index;
    EXPECT_EQ(GetObjectType(h), s.type) << s.index;
    EXPECT_EQ(GetStockObject(s.index), h);
    EXPECT_TRUE(DeleteObject(h));
    EXPECT_EQ(GetObjectType(h), s.type) << "stock object " << s.index << " was deleted";
  }
  EXPECT_EQ(GetStockObject(9), nullptr);
  EXPECT_EQ(GetStockObject(20), nullptr);
  LOGBRUSH lb{};
  GetObjectW(GetStockObject(GRAY_BRUSH), sizeof lb, &lb);
  EXPECT_EQ(lb.lbColor, RGB(128, 128, 128));
  LOGPEN lp{};
  GetObjectW(GetStockObject(NULL_PEN), sizeof lp, &lp);
  EXPECT_EQ(lp.lopnStyle, static_cast<UINT>(PS_NULL));
  LOGFONTW lf{};
  GetObjectW(GetStockObject(SYSTEM_FONT), sizeof lf, &lf);
  EXPECT_EQ(std::u16string(lf.lfFaceName), u"System");
}

TEST_F(GdiObjectsTest, SelectObjectAnswersThePreviousObjects) {
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetObjectType(dc), static_cast<DWORD>(OBJ_MEMDC));
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HBRUSH brush = CreateSolidBrush(RGB(0, 255, 0));
  HFONT font = CreateFontW(12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, u"X");
  EXPECT_EQ(SelectObject(dc, pen), GetStockObject(BLACK_PEN));
  EXPECT_EQ(SelectObject(dc, brush), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(SelectObject(dc, font), GetStockObject(SYSTEM_FONT));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pen);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), brush);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), font);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_REGION), nullptr);
  EXPECT_EQ(SelectObject(dc, GetStockObject(NULL_PEN)), pen);
  EXPECT_EQ(SelectObject(dc, nullptr), nullptr);
  EXPECT_EQ(SelectObject(nullptr, pen), nullptr);
  EXPECT_EQ(SelectObject(dc, dc), nullptr);

  // Selecting a region sets the clip and answers its complexity.
  HRGN rgn = CreateRectRgn(0, 0, 1, 1);
  EXPECT_EQ(reinterpret_cast<LONG_PTR>(SelectObject(dc, rgn)), SIMPLEREGION);
  EXPECT_TRUE(DeleteObject(rgn));  // a region is copied, never selected

  // DC_PEN and DC_BRUSH draw in the DC's own colours.
  EXPECT_EQ(SetDCPenColor(dc, RGB(1, 2, 3)), RGB(0, 0, 0));
  EXPECT_EQ(GetDCPenColor(dc), RGB(1, 2, 3));
  EXPECT_EQ(SetDCBrushColor(dc, RGB(4, 5, 6)), RGB(255, 255, 255));
  EXPECT_EQ(GetDCBrushColor(dc), RGB(4, 5, 6));
  DeleteDC(dc);
  for (HGDIOBJ o : {static_cast<HGDIOBJ>(pen), static_cast<HGDIOBJ>(brush), static_cast<HGDIOBJ>(font)})
    EXPECT_TRUE(DeleteObject(o));
}

TEST_F(GdiObjectsTest, SelectedObjectsCannotBeDeletedUntilDeselected) {
  GetStockObject(WHITE_BRUSH);  // the stock objects are made on first use
  size_t before = plattest::GdiObjectCount();
  HDC dc = CreateCompatibleDC(nullptr);
  HPEN pen = CreatePen(PS_SOLID, 1, 0);
  HBRUSH brush = CreateSolidBrush(0);
  HBITMAP bm = CreateCompatibleBitmap(dc, 4, 4);
  SelectObject(dc, pen);
  SelectObject(dc, brush);
  ASSERT_NE(SelectObject(dc, bm), nullptr);
  SetLastError(0);
  EXPECT_FALSE(DeleteObject(pen));
  EXPECT_NE(GetLastError(), 0u);
  EXPECT_FALSE(DeleteObject(brush));
  EXPECT_FALSE(DeleteObject(bm));
  EXPECT_EQ(GetObjectType(pen), static_cast<DWORD>(OBJ_PEN));
  // Selected in a saved state only: it is deselected and may go.
  SaveDC(dc);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  EXPECT_TRUE(DeleteObject(pen));
  // RestoreDC does not bring back a deleted pen.
  EXPECT_TRUE(RestoreDC(dc, -1));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(BLACK_PEN));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), brush);
  // Deleting the DC releases what it held.
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_TRUE(DeleteObject(brush));
  EXPECT_TRUE(DeleteObject(bm));
  EXPECT_FALSE(DeleteObject(bm));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(plattest::GdiObjectCount(), before);
}

TEST_F(GdiObjectsTest, GdiHandlesAreNotClosedByCloseHandle) {
  HBRUSH b = CreateSolidBrush(0);
  EXPECT_FALSE(CloseHandle(b));
  EXPECT_EQ(GetObjectType(b), static_cast<DWORD>(OBJ_BRUSH));
  EXPECT_TRUE(DeleteObject(b));
  EXPECT_EQ(GetObjectW(b, 0, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

}  // namespace
