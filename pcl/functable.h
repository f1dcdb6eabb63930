// The output module's function table (MODULE_FUNCTION_TABLE): 62 pointer-sized slots that an
// output module hands out from GetFuncTable and that every device context points to. The slot
// order is shared by the graphics driver (which registers and forwards the DDI hooks), the
// PCL core (which fills the table) and the job-finishing core (which copies it), so the slot
// numbers and the signature of every filled slot are declared here once.
#pragma once

#include <windows.h>
#include <winddi.h>

#include "mcb.h"

// Slot numbers. Slots marked "none" stay null in the PCL core's table.
enum MODULE_SLOT : int {
  SLOT_ENABLEPDEV = 0,
  SLOT_RESETPDEV = 1,
  SLOT_COMPLETEPDEV = 2,
  SLOT_DISABLEPDEV = 3,
  SLOT_ENABLESURFACE = 4,
  SLOT_DISABLESURFACE = 5,
  SLOT_TEXTOUT = 6,
  SLOT_QUERYFONT = 7,
  SLOT_QUERYFONTTREE = 8,
  SLOT_QUERYFONTDATA = 9,
  SLOT_GETGLYPHMODE = 10,
  SLOT_QUERYADVANCEWIDTHS = 11,
  SLOT_STARTDOC = 12,
  SLOT_STARTPAGE = 13,
  SLOT_SENDPAGE = 14,
  SLOT_ENDDOC = 15,
  SLOT_STARTBANDING = 16,
  SLOT_NEXTBAND = 17,
  SLOT_ESCAPE = 18,
  SLOT_DRAWESCAPE = 19,          // none
  SLOT_REALIZEBRUSH = 20,
  SLOT_DITHERCOLOR = 21,
  SLOT_BITBLT = 22,
  SLOT_STRETCHBLT = 23,
  SLOT_COPYBITS = 24,
  SLOT_PAINT = 25,
  SLOT_STROKEPATH = 26,
  SLOT_FILLPATH = 27,
  SLOT_STROKEANDFILLPATH = 28,
  SLOT_EVALUATEDEPENDENCIES = 29,  // not a DDI call
  SLOT_FONTMANAGEMENT = 30,
  SLOT_QUERYSPOOLTYPE = 31,      // none; 32 to 48 have no meaning
  SLOT_ISORDINARYJOB = 49,       // not a DDI call: asked by the job-finishing core
  SLOT_ALPHABLEND = 50,          // none
  SLOT_DISABLEDRIVER = 51,       // none
  SLOT_GRADIENTFILL = 52,
  SLOT_ICMCHECKBITMAPBITS = 53,  // none
  SLOT_ICMCREATECOLORTRANSFORM = 54,  // none
  SLOT_ICMDELETECOLORTRANSFORM = 55,  // none
  SLOT_PLGBLT = 56,              // none
  SLOT_QUERYDEVICESUPPORT = 57,  // none
  SLOT_QUERYPERBANDINFO = 58,    // none
  SLOT_STRETCHBLTROP = 59,
  SLOT_TRANSPARENTBLT = 60,      // none
  SLOT_VALUE = 61,               // a plain value, not a function
};
constexpr int MODULE_FUNCTION_SLOTS = 62;

// Signatures of the slots that differ from the DDI entry point of the same name. Slot 0 takes
// the MCB in front of the eleven DrvEnablePDEV arguments; slot 1 is DrvResetPDEV's shape.
typedef DHPDEV (*PFN_PDLENABLEPDEV)(MCB *mcb, DEVMODEW *pdm, LPWSTR pwszLogAddress, ULONG cPat,
                                    HSURF *phsurfPatterns, ULONG cjCaps, ULONG *pdevcaps,
                                    ULONG cjDevInfo, DEVINFO *pdi, HDEV hdev,
                                    LPWSTR pwszDeviceName, HANDLE hDriver);
// Slot 29 is PFN_EVALUATEDEPENDENCIES (mcb.h).
// Slot 49: TRUE for an ordinary job; *pfNotOrdinary is 1 exactly when the answer is FALSE.
// The third argument is ignored.
typedef BOOL (*PFN_PDLISORDINARYJOB)(MCB *mcb, const CDEVMODE *settings, LONG_PTR reserved,
                                     LONG *pfNotOrdinary);
// Every other filled slot has the signature of its DDI hook (PFN_DrvTextOut for slot 6, ...).

// The table itself: slots 0 to 60 hold functions (null when empty), slot 61 a plain value
// that the graphics driver copies into its MCB (0 in the PCL core).
struct MODULE_FUNCTION_TABLE {
  PFN apfn[SLOT_VALUE];
  LONG_PTR lValue;
};
static_assert(sizeof(MODULE_FUNCTION_TABLE) == MODULE_FUNCTION_SLOTS * sizeof(void *),
              "62 pointer-sized slots");

// A filled slot as its own type, e.g. ModuleSlot<PFN_DrvTextOut>(table, SLOT_TEXTOUT); null
// for an empty slot.
template <typename F>
inline F ModuleSlot(const MODULE_FUNCTION_TABLE *table, int slot) {
  if (!table || slot < 0 || slot >= SLOT_VALUE) return nullptr;
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(table->apfn[slot]));
}

// The output module's export: returns the module's table (the argument is the module's own
// handle as the engine loaded it).
typedef const MODULE_FUNCTION_TABLE *(*PFN_GETFUNCTABLE)(HANDLE module);
