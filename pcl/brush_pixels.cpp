// Reading the pixels of a realized brush (see brush.h): rows in the brush's direction, 1, 4, 8
// or 24 bits per pixel, 24-bit pixels kept as red, green, blue bytes, and the palette behind
// the bits.
#include "brush.h"

namespace {

LONG Wrap(LONG v, LONG size) {
  const LONG m = v % size;
  return m < 0 ? m + size : m;
}

}  // namespace

ULONG pdlGetBrushPixel(const RBRUSH *rb, LONG x, LONG y, BOOL translate) {
  if (!rb || rb->cx <= 0 || rb->cy <= 0 || rb->lDelta == 0) return 0;
  x = Wrap(x, rb->cx);
  y = Wrap(y, rb->cy);
  // Bottom-up brushes keep their top row last in memory.
  const LONG stride = rb->lDelta < 0 ? -rb->lDelta : rb->lDelta;
  const LONG memoryRow = rb->lDelta < 0 ? rb->cy - 1 - y : y;
  const BYTE *row = RbrushBits(rb) + static_cast<size_t>(memoryRow) * static_cast<size_t>(stride);
  ULONG value;
  switch (rb->iFormat) {
    case BMF_1BPP: value = (row[x / 8] >> (7 - x % 8)) & 1; break;
    case BMF_4BPP: value = (x % 2) ? (row[x / 2] & 0x0F) : (row[x / 2] >> 4); break;
    case BMF_8BPP: value = row[x]; break;
    case BMF_24BPP: {
      const BYTE *p = row + static_cast<size_t>(x) * 3;
      return p[0] | (static_cast<ULONG>(p[1]) << 8) | (static_cast<ULONG>(p[2]) << 16);
    }
    default: return 0;
  }
  if (translate && value < rb->cPalette && rb->offPalette >= sizeof(RBRUSH)) {
    const ULONG *palette =
        reinterpret_cast<const ULONG *>(reinterpret_cast<const BYTE *>(rb) + rb->offPalette);
    return palette[value] & 0xFFFFFF;
  }
  return value;
}

ULONG pdlBrushPixelColour(const RBRUSH *rb, LONG x, LONG y) {
  const ULONG v = pdlGetBrushPixel(rb, x, y, TRUE);
  if (rb && rb->iFormat == BMF_1BPP && rb->cPalette == 0) return v ? 0xFFFFFF : 0x000000;
  return v & 0xFFFFFF;
}
