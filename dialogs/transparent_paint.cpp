#include "transparent_paint.h"

BOOL TransparentPaintBmp(HDC dc, HBITMAP bitmap, int sourceX, int width, int height, int x, int y, BOOL corner) {
  if (!dc || !bitmap) return 0;
  HDC memory = CreateCompatibleDC(dc);
  if (!memory) return 0;
  HGDIOBJ old = SelectObject(memory, bitmap);
  const COLORREF key = corner ? GetPixel(memory, 0, 0) : TRANSPARENT_COLOUR;
  const BOOL ok = TransparentBlt(dc, x, y, width, height, memory, sourceX, 0, width, height, key);
  SelectObject(memory, old);
  DeleteDC(memory);
  return ok ? 1 : 0;
}
