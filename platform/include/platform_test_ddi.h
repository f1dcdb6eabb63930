// Test support of the platform layer: DDI objects as the engine hands them to a driver's
// drawing hooks, for tests that call a driver's hooks directly: clips of any region, paths
// that enumerate exactly the batches a test gives (also malformed ones, as a foreign PATHOBJ
// may), and transforms. Only tests include this.
#pragma once

#include <windows.h>
#include <winddi.h>

#include "platform_test.h"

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

}  // namespace plattest
