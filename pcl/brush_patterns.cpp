// Brush and hatch patterns of the PCL core (see brush.h): a realized brush becomes a PCL
// user-defined pattern, each brush pixel scaled by the cell resolution and halftoned with
// the cell of its darkness, over the least common multiple of the scaled brush and the cell
// so that the pattern repeats with the halftone; the hatch cache; the job's reset.
#include <cstring>

#include "brush.h"
#include "channel.h"
#include "colour.h"
#include "graphics_state.h"
#include "model_access.h"
#include "record_stream.h"

namespace {

void PutBig16(BYTE *p, ULONG v) {
  p[0] = static_cast<BYTE>(v >> 8);
  p[1] = static_cast<BYTE>(v);
}

unsigned long long Gcd(unsigned long long a, unsigned long long b) {
  while (b) {
    const unsigned long long t = a % b;
    a = b;
    b = t;
  }
  return a;
}

unsigned long long Lcm(unsigned long long a, unsigned long long b) {
  if (a == 0 && b == 0) return 0;
  if (a == 0 || b == 0) return a ? a : b;
  return a / Gcd(a, b) * b;
}

// The halftone of the device context as the patterns use it: a cell of cw x ch pixels per
// darkness, or, without a halftone record, a 1 x 1 cell that is ink from darkness 128 on.
struct CellSource {
  const HTRECORD *ht;
  ULONG cw, ch;
};

CellSource Cells(const PDEV *pdev) {
  const HTRECORD *ht = pdev->pHalftone;
  if (ht && ht->pLevels && ht->pCells && ht->cCells > 0 && ht->cCellWidth && ht->cCellHeight &&
      ht->cRowBytes * 8u >= ht->cCellWidth)
    return {ht, ht->cCellWidth, ht->cCellHeight};
  return {nullptr, 1, 1};
}

// Ink of the cell of `darkness` at (x mod cw, y mod ch).
struct InkCell {
  const BYTE *bits;  // null: solid by the threshold
  bool solid;
};

InkCell CellOf(const PDEV *pdev, const CellSource &c, LONG darkness) {
  if (!c.ht) return {nullptr, darkness >= 128};
  return {pdlGetHalftoneCell(pdev, darkness), false};
}

bool Ink(const CellSource &c, const InkCell &cell, ULONG x, ULONG y) {
  if (!cell.bits) return cell.solid;
  const ULONG cx = x % c.cw, cy = y % c.ch;
  return (cell.bits[static_cast<size_t>(cy) * c.ht->cRowBytes + cx / 8] >> (7 - cx % 8)) & 1;
}

// A download has set the printer's current pattern id to its own: a user pattern selected
// before must be selected again.
void ForgetSelectedUserPattern(PDEV *pdev) {
  const HTRECORD *ht = pdev->pHalftone;
  DWORD &current = pdev->chan.adwRemembered[REMEMBERED_PATTERN];
  const LONG cells = ht ? ht->cCells : 0;
  if (current != 0 && cells > 1 && current < static_cast<DWORD>(cells - 1)) current = CHANNEL_PATTERN_UNSET;
}

// "\e*c%dg%dW", the 12-byte header (format 20: resolution given) and the rows.
BOOL SendPattern(PDEV *pdev, LONG id, ULONG width, ULONG height, const BYTE *rows, DWORD size) {
  BYTE header[12] = {20, 0, 1, 0};
  PutBig16(header + 4, height);
  PutBig16(header + 6, width);
  PutBig16(header + 8, pdev->ulXRes);
  PutBig16(header + 10, pdev->ulYRes);
  pdlSetOutputDataType(pdev, TRUE);
  bool ok = pdlWriteFormat(pdev, LANG_PCL, "\x1b*c%dg%dW", id, size + 12) > 0 &&
            pdlOutput(pdev, LANG_PCL, header, sizeof header) > 0 && pdlOutput(pdev, LANG_PCL, rows, size) > 0;
  pdlSetOutputDataType(pdev, FALSE);
  ForgetSelectedUserPattern(pdev);
  // A reused id now names other bits: an HP-GL/2 fill or screen that names it is chosen
  // again before the next drawing.
  VECTORSTATE &v = PdevGraphics(pdev)->vector;
  if (v.iFillKind == FILL_KIND_PATTERN && v.iFillId == id) v.iFillKind = VECTOR_UNSET;
  if (v.iScreenKind == FILL_KIND_PATTERN && v.iScreenId == id) v.iScreenKind = VECTOR_UNSET;
  return ok ? TRUE : FALSE;
}

bool ValidBrush(const RBRUSH *rb) {
  if (!rb || rb->cx <= 0 || rb->cy <= 0 || rb->lDelta == 0) return false;
  switch (rb->iFormat) {
    case BMF_1BPP: case BMF_4BPP: case BMF_8BPP: case BMF_24BPP: return true;
    default: return false;
  }
}

// The mean darkness of a brush's pixels.
LONG MeanDarkness(const PDEV *pdev, const RBRUSH *rb) {
  unsigned long long sum = 0;
  for (LONG y = 0; y < rb->cy; ++y)
    for (LONG x = 0; x < rb->cx; ++x) sum += static_cast<ULONG>(pdlRgbToGray(pdev, pdlBrushPixelColour(rb, x, y)));
  const unsigned long long n = static_cast<unsigned long long>(rb->cx) * static_cast<unsigned long long>(rb->cy);
  return static_cast<LONG>((sum + n / 2) / n);
}

constexpr ULONG kMaxRowBytes = (BRUSH_PATTERN_MAX_SIDE + 7) / 8;
static_assert(BRUSH_PATTERN_MAX_SIDE <= 0xFFFF, "pattern sides fit the 16-bit header fields");

}  // namespace

BOOL pdlDownloadBrushPattern(PDEV *pdev, const RBRUSH *rb, LONG id) {
  if (!pdev || !ValidBrush(rb) || id < 0 || id > 32767) return FALSE;
  const CellSource cells = Cells(pdev);
  HTCELLRES res = pdlGetHalftoneCellRes(pdev->head.pMCB, PdevSettings(pdev));
  const unsigned long long sx = res.iXScale > 0 ? static_cast<unsigned long long>(res.iXScale) : 1;
  const unsigned long long sy = res.iYScale > 0 ? static_cast<unsigned long long>(res.iYScale) : 1;
  const unsigned long long bw = static_cast<unsigned long long>(rb->cx) * sx, bh = static_cast<unsigned long long>(rb->cy) * sy;
  const unsigned long long w = Lcm(bw, cells.cw), h = Lcm(bh, cells.ch);
  BYTE rows[BRUSH_PATTERN_MAX_SIDE * kMaxRowBytes];
  if (w > static_cast<unsigned long long>(BRUSH_PATTERN_MAX_SIDE) ||
      h > static_cast<unsigned long long>(BRUSH_PATTERN_MAX_SIDE)) {
    // Too large to send as it is: the gray of the brush's mean darkness, one cell, under the
    // caller's id.
    const InkCell cell = CellOf(pdev, cells, MeanDarkness(pdev, rb));
    const ULONG rowBytes = (cells.cw + 7) / 8;
    memset(rows, 0, sizeof rows);
    for (ULONG y = 0; y < cells.ch; ++y)
      for (ULONG x = 0; x < cells.cw; ++x)
        if (Ink(cells, cell, x, y)) rows[y * rowBytes + x / 8] = static_cast<BYTE>(rows[y * rowBytes + x / 8] | (0x80 >> (x % 8)));
    return SendPattern(pdev, id, cells.cw, cells.ch, rows, rowBytes * cells.ch);
  }
  const ULONG width = static_cast<ULONG>(w), height = static_cast<ULONG>(h);
  const ULONG rowBytes = (width + 7) / 8;
  memset(rows, 0, sizeof rows);
  // Each brush pixel's cell, found once per brush pixel of a row.
  InkCell rowCells[BRUSH_PATTERN_MAX_SIDE];
  for (ULONG y = 0; y < height; ++y) {
    const LONG by = static_cast<LONG>((y % bh) / sy);
    const ULONG brushColumns = static_cast<ULONG>(rb->cx);  // at most the pattern width
    for (ULONG bx = 0; bx < brushColumns; ++bx)
      rowCells[bx] = CellOf(pdev, cells, pdlRgbToGray(pdev, pdlBrushPixelColour(rb, static_cast<LONG>(bx), by)));
    BYTE *row = rows + static_cast<size_t>(y) * rowBytes;
    for (ULONG x = 0; x < width; ++x) {
      const ULONG bx = static_cast<ULONG>((x % bw) / sx);
      if (Ink(cells, rowCells[bx], x, y)) row[x / 8] = static_cast<BYTE>(row[x / 8] | (0x80 >> (x % 8)));
    }
  }
  return SendPattern(pdev, id, width, height, rows, rowBytes * height);
}

LONG pdlDownloadHatchPattern(PDEV *pdev, const RBRUSH *rb) {
  if (!pdev || !ValidBrush(rb)) return -1;
  const ULONG *palette = rb->cPalette && rb->offPalette >= sizeof(RBRUSH)
                             ? reinterpret_cast<const ULONG *>(reinterpret_cast<const BYTE *>(rb) + rb->offPalette)
                             : nullptr;
  const HATCHSLOT key{palette ? palette[0] & 0xFFFFFF : 0x000000,
                      palette ? palette[rb->cPalette - 1] & 0xFFFFFF : 0xFFFFFF, rb->iHatch};
  BRUSHSTATE &s = PdevGraphics(pdev)->brush;
  for (LONG i = 0; i < PATTERN_HATCH_SLOTS; ++i) {
    const HATCHSLOT &e = s.aHatch[i];
    if ((s.flHatchValid >> i) & 1)
      if (e.ulFirst == key.ulFirst && e.ulLast == key.ulLast && e.iHatch == key.iHatch) return PATTERN_HATCH_FIRST + i;
  }
  const LONG slot = s.iNextHatch % PATTERN_HATCH_SLOTS;
  s.iNextHatch = static_cast<WORD>((slot + 1) % PATTERN_HATCH_SLOTS);
  s.aHatch[slot] = key;
  // The slot's old pattern is overwritten whatever happens: it holds nothing known until the
  // download has gone.
  s.flHatchValid &= ~(1u << slot);
  if (!pdlDownloadBrushPattern(pdev, rb, PATTERN_HATCH_FIRST + slot)) return -1;
  s.flHatchValid |= 1u << slot;
  return PATTERN_HATCH_FIRST + slot;
}

BOOL pdlRealizeBrushPattern(PDEV *pdev, const RBRUSH *rb, LONG id) {
  if (!pdev) return FALSE;
  const BOOL ok = pdlDownloadBrushPattern(pdev, rb, id);
  ForgetSelectedUserPattern(pdev);
  return ok;
}

void pdlResetBrushPatterns(PDEV *pdev) {
  if (!pdev) return;
  memset(&PdevGraphics(pdev)->brush, 0, sizeof(BRUSHSTATE));
}
