// The built-in sample document: several pages with text in several faces and sizes, lines of
// several widths and styles, filled and outlined shapes, a gradient and bitmaps of 1, 8 and
// 24 bits per pixel, drawn with ordinary GDI calls in device pixels.
#include <cstring>
#include <string>
#include <vector>

#include "printjob.h"

namespace printdoc {
namespace {

constexpr int kPages = 3;

void Text(HDC dc, int x, int y, const char16_t *face, int points, int weight, const char16_t *text) {
  const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  HFONT font = CreateFontW(-points * dpi / 72, 0, 0, 0, weight, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, face);
  HGDIOBJ old = SelectObject(dc, font);
  TextOutW(dc, x, y, text, static_cast<int>(std::char_traits<char16_t>::length(text)));
  SelectObject(dc, old);
  DeleteObject(font);
}

void Lines(HDC dc, int x, int y, int width, int unit) {
  const int styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT};
  for (int i = 0; i < 8; ++i) {
    HPEN pen = CreatePen(i < 4 ? styles[i] : PS_SOLID, i < 4 ? 1 : (i - 3) * unit / 8, RGB(0, 0, 0));
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x, y + i * unit / 2, nullptr);
    LineTo(dc, x + width, y + i * unit / 2);
    SelectObject(dc, old);
    DeleteObject(pen);
  }
}

void Shapes(HDC dc, int x, int y, int unit) {
  HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
  HBRUSH hatch = CreateHatchBrush(HS_CROSS, RGB(0, 0, 0));
  HGDIOBJ oldBrush = SelectObject(dc, grey);
  Rectangle(dc, x, y, x + 3 * unit, y + 2 * unit);
  SelectObject(dc, hatch);
  Ellipse(dc, x + 4 * unit, y, x + 7 * unit, y + 2 * unit);
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  RoundRect(dc, x + 8 * unit, y, x + 11 * unit, y + 2 * unit, unit / 2, unit / 2);
  POINT tri[3] = {{x + 12 * unit, y + 2 * unit}, {x + 13 * unit, y}, {x + 14 * unit, y + 2 * unit}};
  SelectObject(dc, grey);
  Polygon(dc, tri, 3);
  SelectObject(dc, oldBrush);
  DeleteObject(grey);
  DeleteObject(hatch);
}

void Gradient(HDC dc, int x, int y, int w, int h) {
  TRIVERTEX v[2] = {};
  v[0].x = x;
  v[0].y = y;
  v[0].Red = 0xFF00;
  v[0].Green = 0xFF00;
  v[0].Blue = 0xFF00;
  v[1].x = x + w;
  v[1].y = y + h;
  GRADIENT_RECT r = {0, 1};
  GradientFill(dc, v, 2, &r, 1, GRADIENT_FILL_RECT_H);
}

void Bitmap(HDC dc, int x, int y, int size, int bits) {
  const int n = 16;
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD colours[256];
  } info{};
  info.h.biSize = sizeof(BITMAPINFOHEADER);
  info.h.biWidth = n;
  info.h.biHeight = n;
  info.h.biPlanes = 1;
  info.h.biBitCount = static_cast<WORD>(bits);
  info.h.biCompression = BI_RGB;
  const int colours = bits <= 8 ? 1 << bits : 0;
  for (int i = 0; i < colours; ++i) {
    const BYTE g = static_cast<BYTE>(i * 255 / (colours - 1));
    info.colours[i] = {g, g, g, 0};
  }
  const int stride = ((n * bits + 31) / 32) * 4;
  std::vector<BYTE> pixels(static_cast<size_t>(stride) * n);
  for (int row = 0; row < n; ++row)
    for (int col = 0; col < n; ++col) {
      const int v = (row + col) % n;
      BYTE *p = pixels.data() + row * stride;
      if (bits == 1) {
        if (((row / 2) + (col / 2)) & 1) p[col / 8] |= static_cast<BYTE>(0x80 >> (col % 8));
      } else if (bits == 8) {
        p[col] = static_cast<BYTE>(v * 255 / (n - 1));
      } else {
        p[3 * col] = static_cast<BYTE>(v * 16);
        p[3 * col + 1] = static_cast<BYTE>(row * 16);
        p[3 * col + 2] = static_cast<BYTE>(col * 16);
      }
    }
  StretchDIBits(dc, x, y, size, size, 0, 0, n, n, pixels.data(), reinterpret_cast<BITMAPINFO *>(&info),
                DIB_RGB_COLORS, SRCCOPY);
}

}  // namespace

int SamplePageCount() { return kPages; }

std::vector<SampleBitmap> SampleBitmaps(HDC dc, int page) {
  if (page < 2) return {};  // the bitmaps page is the last one, as DrawSamplePage draws it
  const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
  const int left = dpi / 2, top = dpi / 2 + dpi / 2;
  std::vector<SampleBitmap> out;
  const int bits[] = {1, 8, 24};
  for (int i = 0; i < 3; ++i) {
    const int x = left + i * 3 * dpi / 2;
    out.push_back({{x, top, x + dpi, top + dpi}, bits[i]});
  }
  return out;
}

std::vector<SampleStyledLine> SampleStyledLines(HDC dc, int page) {
  if (page != 0) return {};  // the lines are on the first page, as DrawSamplePage draws them
  const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
  const int unit = dpi / 4, left = dpi / 2;
  const int top = dpi / 2 + dpi / 2 + dpi / 4 + dpi / 4 + dpi / 2;  // below the first page's text
  const int styles[] = {PS_DASH, PS_DOT, PS_DASHDOT};  // the second to fourth of Lines()
  std::vector<SampleStyledLine> out;
  for (int i = 1; i <= 3; ++i)
    out.push_back({{left, top + i * unit / 2}, {left + 6 * dpi, top + i * unit / 2}, styles[i - 1]});
  return out;
}

void DrawSamplePage(HDC dc, int page) {
  const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
  const int unit = dpi / 4;
  const int left = dpi / 2;
  int y = dpi / 2;
  switch (page) {
    case 0:
      Text(dc, left, y, u"Arial", 24, FW_BOLD, u"Sample document");
      y += dpi / 2;
      Text(dc, left, y, u"Times New Roman", 12, FW_NORMAL, u"Text in a serif face at 12 points.");
      y += dpi / 4;
      Text(dc, left, y, u"Courier New", 10, FW_NORMAL, u"Monospaced text at 10 points.");
      y += dpi / 4;
      Text(dc, left, y, u"Arial", 8, FW_NORMAL, u"Small sans-serif text at 8 points.");
      y += dpi / 2;
      Lines(dc, left, y, 6 * dpi, unit);
      break;
    case 1:
      Text(dc, left, y, u"Arial", 14, FW_BOLD, u"Shapes and a gradient");
      y += dpi / 2;
      Shapes(dc, left, y, unit);
      y += 3 * unit;
      Gradient(dc, left, y, 6 * dpi, dpi / 2);
      break;
    default:
      Text(dc, left, y, u"Arial", 14, FW_BOLD, u"Bitmaps of 1, 8 and 24 bits per pixel");
      for (const SampleBitmap &b : SampleBitmaps(dc, page))
        Bitmap(dc, b.rect.left, b.rect.top, b.rect.right - b.rect.left, b.bitsPerPixel);
      break;
  }
}

}  // namespace printdoc
