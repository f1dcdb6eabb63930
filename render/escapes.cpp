// The escapes the graphics driver answers itself: the end of the overlay review (15030), the
// journal player's job-finishing queries (15206) and page-mark requests (15212); every other
// escape goes to the device context's module. Also DrvFontManagement, whose support query is
// answered here before any device-context test.
#include <windows.h>
#include <winddi.h>

#include <cstring>

#include "driver.h"
#include "forward.h"
#include "hooks.h"

namespace render {

ULONG EscJobFinishCallback(PDEVHEAD *pdev, ULONG iEsc, ULONG cjIn, const void *pvIn, ULONG cjOut,
                           void *pvOut) {
  // The request is answered in place: both buffers must have the one size the caller gave,
  // and hold at least the request word.
  if (cjIn != cjOut || !pvIn || !pvOut) return 0;
  // A page-mark request carries a page-mark record, which none of the queries answered here
  // reads: the journal player ends its page marks when it gets 0.
  if (iEsc != ESC_JOBFINISHQUERY) return 0;
  if (cjIn < sizeof(WORD)) return 0;
  WORD request = 0;
  std::memcpy(&request, pvIn, sizeof(request));
  if (request != JFQ_PHYSORDER && request != JFQ_FONTCODEDATA) return 0;
  MCB *mcb = pdev->pMCB;
  if (!mcb) return 0;
  // The answer area lies behind the request word of a copy of the request.
  std::memmove(pvOut, pvIn, cjIn);
  BYTE *area = static_cast<BYTE *>(pvOut) + sizeof(WORD);
  return JobFinishQuery(mcb, pdev, pdev->pSettings, request, area, cjOut - sizeof(WORD)) == 1 ? 1
                                                                                              : 0;
}

ULONG APIENTRY DrvEscape(SURFOBJ *pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut,
                         PVOID pvOut) {
  PDEVHEAD *p = Checked(PdevOf(pso), Cancel::Check);
  if (!p) return 0;
  switch (iEsc) {
    case ESC_MACROSTARTDOC:
      p->fMacroReviewed = 1;
      return 1;
    case ESC_JOBFINISHQUERY:
    case ESC_PAGEMARK:
      return EscJobFinishCallback(p, iEsc, cjIn, pvIn, cjOut, pvOut);
    default:
      return Forward<PFN_DrvEscape>(p, SLOT_ESCAPE, ULONG(0), pso, iEsc, cjIn, pvIn, cjOut, pvOut);
  }
}

ULONG APIENTRY DrvFontManagement(SURFOBJ *pso, FONTOBJ *pfo, ULONG iMode, ULONG cjIn, PVOID pvIn,
                                 ULONG cjOut, PVOID pvOut) {
  if (iMode == QUERYESCSUPPORT) {
    // The asked mode is the 32-bit value of the input; a shorter input asks nothing.
    if (!pvIn || cjIn < sizeof(ULONG)) return FALSE;
    ULONG asked = 0;
    std::memcpy(&asked, pvIn, sizeof(asked));
    return DrvFontManagementQuerySupport(&asked);
  }
  PDEVHEAD *p = Checked(PdevOf(pso), Cancel::Check);
  return p ? Forward<PFN_DrvFontManagement>(p, SLOT_FONTMANAGEMENT, ULONG(0), pso, pfo, iMode,
                                            cjIn, pvIn, cjOut, pvOut)
           : 0;
}

}  // namespace render
