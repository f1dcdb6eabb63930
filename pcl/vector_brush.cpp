// Fill types and pen screens of the HP-GL/2 vector graphics: a solid colour becomes solid
// black, no ink, or the downloaded halftone pattern of its darkness; a hatch brush its cached
// pattern; a pattern brush one of the two pattern slots 300 and 301, downloaded again only
// when neither slot holds it.
#include <cstring>

#include "brush.h"
#include "channel.h"
#include "colour.h"
#include "graphics_state.h"
#include "vector.h"

namespace {

struct FILLSPEC {
  LONG kind;
  LONG id;
};

// The HP-GL/2 fill of a solid colour (RGB, red in the low byte).
FILLSPEC ColourFill(PDEV *pdev, ULONG colour) {
  const LONG p = pdlDownloadHalftonePattern(pdev, pdlRgbToGray(pdev, colour & 0xFFFFFF));
  if (p == PATTERN_SOLID_BLACK) return FILLSPEC{FILL_KIND_SOLID, 0};
  if (p == PATTERN_SOLID_WHITE) return FILLSPEC{FILL_KIND_SHADED, 0};
  return FILLSPEC{FILL_KIND_PATTERN, p};
}

RBRUSH *Realized(BRUSHOBJ *pbo) {
  RBRUSH *rb = static_cast<RBRUSH *>(BRUSHOBJ_pvGetRbrush(pbo));
  if (!rb) SetLastError(ERROR_INVALID_PARAMETER);
  return rb;
}

// The slot holding a pattern brush, downloading it into the slot not used last when neither
// holds it; -1 when it cannot be sent.
LONG PatternSlot(PDEV *pdev, const RBRUSH *rb) {
  VECTORSTATE &vs = pdlVectorState(pdev);
  for (LONG i = 0; i < 2; ++i) {
    if (vs.aSlot[i].fValid && memcmp(vs.aSlot[i].abKey, rb, VECTOR_SLOT_KEY_BYTES) == 0) {
      vs.iLastSlot = i;
      return PATTERN_BRUSH_SLOT_A + i;
    }
  }
  const LONG i = vs.iLastSlot == 0 ? 1 : 0;
  vs.aSlot[i].fValid = 0;
  if (!pdlRealizeBrushPattern(pdev, rb, PATTERN_BRUSH_SLOT_A + i)) return -1;
  memcpy(vs.aSlot[i].abKey, rb, VECTOR_SLOT_KEY_BYTES);
  vs.aSlot[i].fValid = 1;
  vs.iLastSlot = i;
  return PATTERN_BRUSH_SLOT_A + i;
}

void SendFill(PDEV *pdev, const FILLSPEC &f) {
  VECTORSTATE &vs = pdlVectorState(pdev);
  if (vs.iFillKind == f.kind && (f.kind != FILL_KIND_PATTERN || vs.iFillId == f.id)) return;
  if (f.kind == FILL_KIND_SOLID) pdlOutputString(pdev, LANG_HPGL2, "FT1");
  else if (f.kind == FILL_KIND_SHADED) pdlOutputString(pdev, LANG_HPGL2, "FT10,0");
  else pdlWriteFormat(pdev, LANG_HPGL2, "FT22,%d", f.id);
  vs.iFillKind = f.kind;
  vs.iFillId = f.id;
}

void SendScreen(PDEV *pdev, const FILLSPEC &f) {
  VECTORSTATE &vs = pdlVectorState(pdev);
  // A solid pen is no screen at all.
  const LONG kind = f.kind == FILL_KIND_SOLID ? 0 : f.kind;
  if (vs.iScreenKind == kind && (kind != FILL_KIND_PATTERN || vs.iScreenId == f.id)) return;
  if (kind == 0) pdlOutputString(pdev, LANG_HPGL2, "SV0");
  else if (kind == FILL_KIND_SHADED) pdlOutputString(pdev, LANG_HPGL2, "SV1,0");
  else pdlWriteFormat(pdev, LANG_HPGL2, "SV22,%d", f.id);
  vs.iScreenKind = kind;
  vs.iScreenId = f.id;
}

}  // namespace

ULONG pdlDefaultBrushColour(PDEV *pdev) {
  return pdev && pdev->chan.adwRemembered[REMEMBERED_ROP] == 0 ? 0x000000 : 0xFFFFFF;
}

BOOL pdlSetFillTypeColour(PDEV *pdev, ULONG colour) {
  if (!pdev) return FALSE;
  SendFill(pdev, ColourFill(pdev, colour));
  return TRUE;
}

BOOL pdlSetFillType(PDEV *pdev, BRUSHOBJ *pbo) {
  if (!pdev || !pbo) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (pbo->iSolidColor != 0xFFFFFFFF) return pdlSetFillTypeColour(pdev, pbo->iSolidColor);
  const RBRUSH *rb = Realized(pbo);
  if (!rb) return FALSE;
  const LONG id = rb->iHatch >= HS_DDI_MAX ? PatternSlot(pdev, rb) : pdlDownloadHatchPattern(pdev, rb);
  if (id < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  SendFill(pdev, FILLSPEC{FILL_KIND_PATTERN, id});
  return TRUE;
}

BOOL pdlSetPenScreenColour(PDEV *pdev, ULONG colour) {
  if (!pdev) return FALSE;
  SendScreen(pdev, ColourFill(pdev, colour));
  return TRUE;
}

BOOL pdlSetPenScreen(PDEV *pdev, BRUSHOBJ *pbo, BOOL on) {
  if (!pdev) return FALSE;
  if (!on) return TRUE;
  if (!pbo) return pdlSetPenScreenColour(pdev, pdlDefaultBrushColour(pdev));
  if (pbo->iSolidColor != 0xFFFFFFFF) return pdlSetPenScreenColour(pdev, pbo->iSolidColor);
  const RBRUSH *rb = Realized(pbo);
  if (!rb) return FALSE;
  // A pen draws in one colour: a pattern brush's first palette colour (black without one).
  ULONG colour = 0;
  if (rb->cPalette && rb->offPalette >= sizeof(RBRUSH))
    memcpy(&colour, reinterpret_cast<const BYTE *>(rb) + rb->offPalette, sizeof colour);
  return pdlSetPenScreenColour(pdev, colour);
}
