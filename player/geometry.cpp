// Page-layout geometry: N-up cell order and the 3 x 3 placement code arithmetic.
#include <cstdlib>
#include <utility>

#include "layout.h"

CELLPOS GetMultiUpPosition(const JFSETTINGS &settings, const JOBFINISHREC &extras, DWORD index,
                           DWORD columns, DWORD rows, bool landscapeSide, bool turnedSide) {
  CELLPOS pos{0, 0};
  if (columns == 0 || rows == 0) return pos;
  const DWORD cells = columns * rows;
  DWORD i = index % cells;
  switch (settings.wNupOrder) {
    case 2:
      pos = {int(i / rows), int(i % rows)};
      break;
    case 3:
      pos = {int(i / rows), int(rows - 1 - i % rows)};
      break;
    case 4: {
      const std::vector<DWORD> &order = landscapeSide ? extras.companionOrder : extras.userOrder;
      for (DWORD k = 0; k < cells && k < order.size(); ++k) {
        if (order[k] == i + 1) {
          i = k;
          break;
        }
      }
      pos = {int(i % columns), int(i / columns)};
      break;
    }
    default:
      pos = {int(i % columns), int(i / columns)};
      break;
  }
  if ((settings.wFlags & JFS_RIGHTTOLEFT) && settings.wNupOrder != 4)
    pos.column = int(columns) - 1 - pos.column;
  if (turnedSide) {
    pos.column = int(columns) - 1 - pos.column;
    pos.row = int(rows) - 1 - pos.row;
  }
  return pos;
}

BYTE RotatePlacement(BYTE code, bool clockwise) {
  static const BYTE table[9][3] = {
      {0x11, 0x12, 0x41}, {0x12, 0x42, 0x11}, {0x14, 0x22, 0x21},
      {0x21, 0x14, 0x44}, {0x22, 0x44, 0x14}, {0x24, 0x24, 0x24},
      {0x41, 0x11, 0x42}, {0x42, 0x41, 0x12}, {0x44, 0x21, 0x22},
  };
  for (const auto &row : table)
    if (row[0] == code) return clockwise ? row[1] : row[2];
  return code;
}

BYTE SwapPlacement(BYTE code, BYTE mask) {
  BYTE across = code & 0x0F, down = code & 0xF0;
  if ((mask & 0x0F) == 0x0F) across = across == 1 ? 2 : across == 2 ? 1 : 4;
  if ((mask & 0xF0) == 0xF0) down = down == 0x10 ? 0x40 : down == 0x40 ? 0x10 : 0x20;
  return static_cast<BYTE>(across | down);
}

LONG PageScaleRule(LONG scaleX, LONG scaleY) {
  if (scaleX < 1000 || scaleY < 1000) return scaleX < scaleY ? scaleX : scaleY;
  return scaleX > scaleY ? scaleX : scaleY;
}

BYTE BackSidePlacement(BYTE code, WORD frontOrientation, WORD frontDuplex,
                       WORD sideOrientation) {
  if (frontOrientation != sideOrientation)
    return SwapPlacement(RotatePlacement(code, frontDuplex == 2), 0xF0);
  const WORD keeps = frontOrientation == DMORIENT_LANDSCAPE ? 2 : 3;
  return frontDuplex != keeps ? SwapPlacement(code, 0x0F) : SwapPlacement(code, 0xF0);
}

LONG ScaledBookletGutter(WORD gutter, WORD creep, WORD signature) {
  LONG g = gutter;
  if (signature) g += LONG(creep) * (LONG(signature) / 4 - 1) * 2;
  return g;
}

namespace {

// Shrinks w x h proportionally into W x H when it does not fit; the tighter ratio wins.
void ScaleImageSize(LONG W, LONG H, LONG *w, LONG *h) {
  if (*w <= W && *h <= H) return;
  if (LONGLONG(W) * *h <= LONGLONG(H) * *w) {
    *h = LONG(LONGLONG(*h) * W / *w);
    *w = W;
  } else {
    *w = LONG(LONGLONG(*w) * H / *h);
    *h = H;
  }
}

POINT Placement(BYTE code, LONG W, LONG H, LONG w, LONG h) {
  POINT p{0, 0};
  switch (code & 0x0F) {
    case 2: p.x = W - w; break;
    case 4: p.x = (W - w) / 2; break;
    default: break;
  }
  switch (code & 0xF0) {
    case 0x20: p.y = (H - h) / 2; break;
    case 0x40: p.y = H - h; break;
    default: break;
  }
  return p;
}

}  // namespace

bool LayMultiUpPage(const JFSETTINGS &s, const JOBFINISHREC &extras, PHYSICALPAGE *side,
                    LOGICALPAGE *page, DWORD index) {
  const bool landscape = side->wOrientation == DMORIENT_LANDSCAPE;
  DWORD columns = s.wColumns, rows = s.wRows;
  if (landscape) std::swap(columns, rows);
  if (columns == 0 || rows == 0 || page->resolution.cx <= 0 || page->resolution.cy <= 0 ||
      page->printable.cx <= 0 || page->printable.cy <= 0)
    return false;
  const bool on180 = (side->wFlags & PP_TURN180) != 0;
  const CELLPOS pos = GetMultiUpPosition(s, extras, index, columns, rows, landscape, on180);
  side->wColumns = static_cast<WORD>(columns);
  side->wRows = static_cast<WORD>(rows);
  LONG cellX = side->printable.cx / LONG(columns), cellY = side->printable.cy / LONG(rows);
  side->cellPitch = {cellX, cellY};
  LONG w = LONG(LONGLONG(page->physical.cx) * side->resolution.cx / page->resolution.cx);
  LONG h = LONG(LONGLONG(page->physical.cy) * side->resolution.cy / page->resolution.cy);
  const LONG pageW = w;
  // A quarter turn in the cell.
  bool turn = false;
  if (!(s.wPageChange & 0x0200)) {
    const ROTATIONRULE &r = s.rotation;
    const LOGICALPAGE *first = side->pPages;
    const bool firstPortrait = !first || first->wOrientation != DMORIENT_LANDSCAPE;
    if (r.wCellRotation == 1) {
      WORD wanted = firstPortrait ? r.wWantedPortrait : r.wWantedLandscape;
      turn = wanted && page->wOrientation != wanted;
    } else if (r.wCellRotation == 2) {
      if (w < h) turn = cellX > cellY;
      else turn = cellY > cellX || (w == h && cellX > cellY);
    }
    if (turn) {
      const bool refPortrait = r.bFromSheet == 1 ? !landscape : firstPortrait;
      const WORD angle = refPortrait ? r.wAnglePortrait : r.wAngleLandscape;
      page->bFlags |= LP_TURNED;
      if (angle != 270) page->bFlags |= LP_TURN90;
      std::swap(cellX, cellY);
    }
  }
  ScaleImageSize(cellX, cellY, &w, &h);
  if (w <= 0 || h <= 0) return false;
  const LONG f = LONG(1000LL * pageW / w);
  if (f <= 0) return false;
  const RECT m = {page->margins.left * 1000 / f, page->margins.top * 1000 / f,
                  page->margins.right * 1000 / f, page->margins.bottom * 1000 / f};
  BYTE code = static_cast<BYTE>(s.wPlacement);
  if (on180) code = SwapPlacement(code, 0xFF);
  const POINT off = turn ? Placement(code, cellY, cellX, h, w) : Placement(code, cellX, cellY, w, h);
  page->origin = {off.x + pos.column * side->cellPitch.cx + m.left,
                  off.y + pos.row * side->cellPitch.cy + m.top};
  page->clipOrigin = page->origin;
  page->border = side->border;
  page->laidPrintable = page->printable;
  page->size = {w - m.right - m.left, h - m.bottom - m.top};
  page->clipSize = {page->size.cx + 1, page->size.cy + 1};
  if (turn) {
    std::swap(page->size.cx, page->size.cy);
    std::swap(page->clipSize.cx, page->clipSize.cy);
    std::swap(page->laidPrintable.cx, page->laidPrintable.cy);
    page->rotationOrigin = (page->bFlags & LP_TURN90) ? page->laidPrintable.cy - 1
                                                      : page->laidPrintable.cx - 1;
  }
  return true;
}

// The logical page on its side at the side's printable size (the default of every layout
// not computed otherwise).
void LayWholePage(PHYSICALPAGE *side, LOGICALPAGE *page) {
  page->origin = {0, 0};
  page->size = page->clipSize = side->printable;
  page->laidPrintable = page->printable;
  page->clipOrigin = {0, 0};
  page->border = page->margins;
}

void ScalePage(LOGICALPAGE *page, bool actual) {
  if (actual || page->printable.cx <= 0 || page->printable.cy <= 0) {
    page->scaleX = page->scaleY = 1000;
    return;
  }
  const bool turned = (page->bFlags & LP_TURNED) != 0;
  LONG sx = LONG(1000LL * (turned ? page->size.cy : page->size.cx) / page->printable.cx);
  LONG sy = LONG(1000LL * (turned ? page->size.cx : page->size.cy) / page->printable.cy);
  page->scaleX = page->scaleY = PageScaleRule(sx, sy);
}
