// The remembered PCL and HP-GL/2 state of a device context beyond the channel's four values:
// laid over the device context's graphics-state bytes, one part per drawing topic. Zeroed
// when the device context is built; each topic's reset function says when its part is
// forgotten.
#pragma once

#include <cstddef>

#include "blit_state.h"
#include "brush_state.h"
#include "pdev.h"
#include "vector_state.h"

struct GRAPHICSSTATE {
  VECTORSTATE vector;  // HP-GL/2 pen, window, raster operation, fill, line attributes
  BRUSHSTATE brush;    // hatch pattern cache
  BLITSTATE blit;      // images: source transparency, colour override
};
static_assert(sizeof(GRAPHICSSTATE) <= sizeof(PDEV::abGraphicsState), "the graphics state fits its bytes");
static_assert(offsetof(PDEV, abGraphicsState) % alignof(GRAPHICSSTATE) == 0, "the graphics state is aligned");

inline GRAPHICSSTATE *PdevGraphics(PDEV *pdev) { return reinterpret_cast<GRAPHICSSTATE *>(pdev->abGraphicsState); }
