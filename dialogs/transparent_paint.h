// Drawing a cell of a bitmap with one colour left out, as the engine's pictures are drawn.
#pragma once

#include <windows.h>

constexpr COLORREF TRANSPARENT_COLOUR = RGB(0, 128, 0);

// Copies the width x height cell at source x of the bitmap to (x, y), leaving out the
// transparent colour: the bitmap's top-left pixel when corner is set, else RGB(0, 128, 0).
// 0 when no memory context can be made (nothing drawn).
BOOL TransparentPaintBmp(HDC dc, HBITMAP bitmap, int sourceX, int width, int height, int x, int y, BOOL corner);
