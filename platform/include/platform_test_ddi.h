// Test support of the platform layer: DDI objects as the engine hands them to a driver's
// drawing hooks, for tests that call a driver's hooks directly: clips of any region, paths
// that enumerate exactly the batches a test gives (also malformed ones, as a foreign PATHOBJ
// may), and transforms. Only tests include this.
#pragma once

#include <windows.h>
#include <winddi.h>

#include "platform_test.h"

#include <utility>
#include <vector>

namespace plattest {

// A CLIPOBJ whose visible region is the union of `count` rectangles: DC_RECT when that is one
// rectangle, DC_COMPLEX otherwise, enumerable with CLIPOBJ_cEnumStart / CLIPOBJ_bEnum in
// bands from the top, with CLIPOBJ_ppoGetPath giving its outline. Freed with EngDeleteClip.
// nullptr for an empty region.
PLATTEST_API CLIPOBJ *CreateRegionClip(const RECTL *rects, ULONG count);

// A PATHOBJ whose PATHOBJ_bEnum answers the `count` batches as given (flags, points; copied),
// in order, TRUE while more follow; PATHOBJ_vEnumStart starts them again and
// PATHOBJ_vGetBounds bounds all their points. Freed with EngDeletePath.
PLATTEST_API PATHOBJ *CreateBatchPath(const PATHDATA *batches, ULONG count);

// An XFORMOBJ of the linear transform x' = x m11 + y m21, y' = x m12 + y m22 (no offset), as
// the engine hands a stroke's world-to-device transform; freed with DeleteXform.
PLATTEST_API XFORMOBJ *CreateXform(FLOATL m11, FLOATL m12, FLOATL m21, FLOATL m22);
PLATTEST_API void DeleteXform(XFORMOBJ *pxo);

// A FONTOBJ as the engine hands a driver, with the values a test chooses: every FONTOBJ_*
// service answers for it (FONTOBJ_pifi the given IFIMETRICS, FONTOBJ_pxoGetXform the given
// notional-to-device transform, FONTOBJ_pvTrueTypeFontFile the given file, FONTOBJ_cGetGlyphs
// the given glyph bitmaps, and their outlines when given). Freed with DeleteTestFont.
struct TestGlyph {
  HGLYPH hg = 0;
  GLYPHDATA metrics{};                // gdf is filled in by the font
  POINTL origin{};                    // bitmap origin relative to the character origin
  SIZEL size{};                       // bitmap size in pixels
  std::vector<BYTE> rows;             // 1 bpp, rows padded to bytes
  std::vector<POINTFIX> outline;      // closed figures of 28.4 points, each ending where it began
  std::vector<ULONG> figureEnds;      // index after the last point of each figure
};
struct TestFontSpec {
  ULONG iUniq = 1;
  ULONG_PTR iTTUniq = 0;
  ULONG iFace = 1;
  FLONG flFontType = FO_TYPE_DEVICE;  // with FO_SIM_BOLD / FO_SIM_ITALIC as wanted
  std::vector<BYTE> ifi;              // IFIMETRICS with what follows it (empty: none)
  FD_XFORM xform{1, 0, 0, 1};         // rows: images of the notional x axis and y-down axis
  const void *trueTypeFile = nullptr;  // kept by pointer: the caller keeps it alive
  ULONG cjTrueTypeFile = 0;
  std::vector<TestGlyph> glyphs;
  // The glyph set FONTOBJ_pfdg answers: (character, handle) in character order; consecutive
  // characters form one run.
  std::vector<std::pair<WCHAR, HGLYPH>> glyphSet;
};
PLATTEST_API FONTOBJ *CreateTestFont(const TestFontSpec &spec);
PLATTEST_API void DeleteTestFont(FONTOBJ *pfo);

}  // namespace plattest
