// Gray levels, halftone patterns and the foreground colour of the PCL core (see colour.h).
#include "colour.h"

#include "channel.h"
#include "record_stream.h"

namespace {

// Weights used when the model gives none: the luminance weights of television, in 256ths.
constexpr DWORD kDefaultGrayWeights = 77 | (151 << 8) | (28 << 16);

void PutBig16(BYTE *p, ULONG v) {
  p[0] = static_cast<BYTE>(v >> 8);
  p[1] = static_cast<BYTE>(v);
}

}  // namespace

LONG pdlRgbToGray(const PDEV *pdev, ULONG colour) {
  DWORD w = pdev ? pdev->dwGrayWeights : 0;
  if ((w & 0xFFFFFF) == 0) w = kDefaultGrayWeights;
  const ULONG r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
  const ULONG light = (r * (w & 0xFF) + g * ((w >> 8) & 0xFF) + b * ((w >> 16) & 0xFF) + 128) >> 8;
  return light >= 255 ? 0 : static_cast<LONG>(255 - light);
}

const BYTE *pdlGetHalftoneCell(const PDEV *pdev, LONG darkness) {
  const HTRECORD *ht = pdev ? pdev->pHalftone : nullptr;
  if (!ht || !ht->pLevels || !ht->pCells || ht->cCells <= 0) return nullptr;
  if (darkness < 0) darkness = 0;
  if (darkness > 255) darkness = 255;
  LONG cell = ht->pLevels[darkness];
  if (cell >= ht->cCells) cell = ht->cCells - 1;
  return ht->pCells + static_cast<size_t>(cell) * ht->cCellBytes;
}

LONG pdlDownloadHalftonePattern(PDEV *pdev, LONG darkness) {
  if (!pdev) return PATTERN_SOLID_WHITE;
  if (darkness < 0) darkness = 0;
  if (darkness > 255) darkness = 255;
  const HTRECORD *ht = pdev->pHalftone;
  if (!ht || !ht->pLevels || !ht->pCells || ht->cCells <= 0)
    return darkness >= 128 ? PATTERN_SOLID_BLACK : PATTERN_SOLID_WHITE;
  const LONG cell = ht->pLevels[darkness];
  if (cell == ht->pLevels[0]) return PATTERN_SOLID_WHITE;
  if (cell == ht->pLevels[255] || cell >= ht->cCells) return PATTERN_SOLID_BLACK;
  if (pdev->abPatternSent[cell]) return cell;
  BYTE header[12] = {20, 0, 1, 0};
  PutBig16(header + 4, ht->cCellHeight);
  PutBig16(header + 6, ht->cCellWidth);
  PutBig16(header + 8, pdev->ulXRes);
  PutBig16(header + 10, pdev->ulYRes);
  pdlSetOutputDataType(pdev, TRUE);
  pdlWriteFormat(pdev, LANG_PCL, "\x1b*c%dg%dW", cell, ht->cCellBytes + 12);
  pdlOutput(pdev, LANG_PCL, header, sizeof header);
  pdlOutput(pdev, LANG_PCL, ht->pCells + static_cast<size_t>(cell) * ht->cCellBytes, ht->cCellBytes);
  pdlSetOutputDataType(pdev, FALSE);
  // Defining a pattern may replace the one in use: select the current one again next time.
  DWORD &current = pdev->chan.adwRemembered[REMEMBERED_PATTERN];
  if (current != 0 && current < static_cast<DWORD>(ht->cCells - 1)) current = CHANNEL_PATTERN_UNSET;
  pdev->abPatternSent[cell] = 1;
  return cell;
}

void pdlSelectColourPattern(PDEV *pdev, ULONG colour) {
  if (!pdev) return;
  const LONG p = pdlDownloadHalftonePattern(pdev, pdlRgbToGray(pdev, colour));
  DWORD &current = pdev->chan.adwRemembered[REMEMBERED_PATTERN];
  if (current == static_cast<DWORD>(p)) return;
  current = static_cast<DWORD>(p);
  if (p == PATTERN_SOLID_BLACK) pdlOutputString(pdev, LANG_PCL, "\x1b*v0T");
  else if (p == PATTERN_SOLID_WHITE) pdlOutputString(pdev, LANG_PCL, "\x1b*v1T");
  else pdlWriteFormat(pdev, LANG_PCL, "\x1b*c%dG\x1b*v4T", p);
}

void pdlSetForegroundColour(PDEV *pdev, ULONG colour) {
  if (!pdev) return;
  colour &= 0xFFFFFF;
  DWORD &current = pdev->chan.adwRemembered[REMEMBERED_COLOUR];
  if (current == colour && pdev->iLanguage == LANG_PCL) return;
  current = colour;
  pdlWriteFormat(pdev, LANG_PCL, "\x1b*v%da%db%dc1I\x1b*v1S\x1b*v0a0b0c1I", colour & 0xFF, (colour >> 8) & 0xFF,
                 (colour >> 16) & 0xFF);
}
