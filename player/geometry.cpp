// Page-layout geometry: N-up cell order and the 3 x 3 placement code arithmetic.
#include <cstdlib>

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
