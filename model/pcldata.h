// The PCL description of the model (MODELDATA id 59, PCLData) and the per-resolution rendering
// tables behind id 47 (printer memory that page protection takes, halftone records): the
// records the PCL core reads to learn the printer's memory, render modes, compression limit,
// text options, band memory, gray weights and halftone cells.
//
// Conventions of these records:
//  - a "value" field holds a plain number, or (bit 14 or 15 set) a SETTINGREF whose current
//    setting is taken instead;
//  - a "map" (PCLMAP) is a count followed by that many 32-bit values, indexed by the value; the
//    count lets a reader refuse an index past the table instead of reading beyond it.
#pragma once

#include "modeldata.h"

typedef LONG PCLMAP;  // map[0] = count, map[1 .. count] = the values

// Text options: device fonts and HP-GL/2 labels (kind 1).
struct PCLTEXTOPTIONS {
  LONG iKind;                  // 1
  LONG iSize;                  // sizeof(PCLTEXTOPTIONS)
  SETTINGREF refDeviceFonts;   // the setting the device-font map is indexed by
  SETTINGREF refHPGLText;      // the setting the HP-GL/2-text map is indexed by
  const PCLMAP *pDeviceFontMap;   // 1: device fonts are used
  const PCLMAP *pHPGLTextMap;     // 1: text may be sent as HP-GL/2 labels
};

// A value with an optional map (passthrough control, bitmap-font header).
struct PCLVALUEREC {
  LONG iKind;
  LONG iSize;
  LONG iValue;          // a value field
  const PCLMAP *pMap;   // none: the value itself is the answer
};

struct PCLDATA {
  LONG iKind;                        // 4
  LONG iSize;                        // sizeof(PCLDATA)
  LONG iReserved;
  const PCLMAP *pMemoryMap;          // megabytes of printer memory by iPrinterMemory
  const PCLMAP *pGraphicsModeMap;    // render mode (1 raster, 2 HP-GL/2 vector) by iGraphicsMode
  LONG iMaxCompression;              // 0, 3 or 5 (any other value counts as 0)
  const PCLMAP *pAltNameMap;         // alternate typeface names (none in this model)
  LONG iMaxTextToBlackRun;           // longest run for all-text-to-black
  const PCLMAP *pAllTextToBlackMap;  // by fAllTextToBlack
  const PCLTEXTOPTIONS *pTextOptions;
  LONG iBandMemory;                  // value: megabytes for one banding bitmap (0 means 6)
  const PCLMAP *pBandMemoryMap;
  LONG iGrayWeights;                 // value: red, green, blue weights in the low three bytes
  const PCLMAP *pGrayWeightMap;
  LONG iHPGLValue;                   // kept in the device context for the HP-GL/2 code
  const PCLVALUEREC *pPassthrough;   // 2 means escape PASSTHROUGH is not offered
  const PCLVALUEREC *pBitmapFontHeader;  // 1: bitmap soft fonts take the bitmap-font header
  LONG iClippedPolygon;              // 0 selects the clipped-polygon fill
};

// A halftone record: one cell set of a resolution and dither type. Cell k of cCells holds the
// k ink pixels of lowest threshold, so a darkness level maps to a cell through pLevels.
struct HTRECORD {
  BYTE cCellHeight;       // rows of a cell
  BYTE cCellWidth;        // pixels of a cell row
  BYTE cRowBytes;         // bytes per cell row
  BYTE cCellBytes;        // bytes per cell
  const BYTE *pLevels;    // 256 bytes: darkness (0 white .. 255 black) to cell number
  WORD wPatternMemory;    // bytes of printer memory the downloaded cells take
  LONG cCells;            // number of cells
  const BYTE *pCells;     // cCells cells of cCellBytes each; a set bit is ink
};

// Halftone cell resolution of a resolution: the pattern pixel scale of brushes.
struct HTCELLRES {
  LONG iXdpi;
  LONG iYdpi;
  LONG iXScale;
  LONG iYScale;
};

// What the pointers of a RESTABLE entry (id 47) point to in this model: pMemoryUsage a PCLMAP of
// page-protection kilobytes by iPageProtection, pDitherTables a DITHERTABLES, pReserved a
// HTCELLRES or none.
struct DITHERTABLES {
  LONG cTypes;                       // entries of apHalftone
  const HTRECORD *const *apHalftone; // by iDitherType
};

extern const PCLDATA PCLData;
extern const PCLMAP MemoryUsageAt600dpi[], MemoryUsageAt300dpi[];
extern const DITHERTABLES DitherTablesAt600dpi, DitherTablesAt300dpi;

// The value of map[index]; `fallback` when there is no map or the index lies outside it.
inline LONG PclMapValue(const PCLMAP *map, LONG index, LONG fallback) {
  if (!map || index < 0 || map[0] <= 0 || index >= map[0]) return fallback;
  return map[1 + index];
}
