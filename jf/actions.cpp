// The model's page-boundary action lists: conditionals with a bounded return stack, add-on
// actions and the model's write callback. Lists come from the model tables; a list nested
// deeper than the stack, a missing branch or a missing node ends the list rather than being
// followed into the unknown.
#include "recorder.h"
#include "script_records.h"

const ACTIONLIST *jfGetActionList(const MCB *mcb, int which) {
  const JFDATA *jf = jfGetData(mcb);
  if (!jf) return nullptr;
  return which == 2 ? jf->pPageStart : which == 3 ? jf->pPageEnd : nullptr;
}

namespace {

void AddOnAction(PDEV *pdev, const ACTADDON *a, CDEVMODE *rec, LONG page) {
  MCB *mcb = pdev->head.pMCB;
  if (!a || !mcb) return;
  ADDONENTRY *entries = McbAddOns(mcb);
  for (LONG i = 0; i < mcb->iNumAddOns; ++i) {
    const ADDONTABLE *table = entries[i].pTable;
    if (!table || table->iModuleId != a->iAddOnId) continue;
    const DWORD size = mcb->iFullSize;
    if (table->pfnScript && entries[i].dwDocumentOffset <= size && entries[i].dwPrinterStickyOffset <= size) {
      BYTE *bytes = reinterpret_cast<BYTE *>(rec);
      table->pfnScript(mcb, pdev, bytes, a->a, a->iAddOnId, a->b, page, bytes + entries[i].dwDocumentOffset,
                       bytes + entries[i].dwPrinterStickyOffset);
    }
    return;
  }
}

}  // namespace

void jfRunActionList(PDEV *pdev, const ACTIONLIST *list, CDEVMODE *rec) {
  if (!pdev || !list) return;
  MCB *mcb = pdev->head.pMCB;
  JFSTATE *state = JfState(pdev);
  // The journal's page number: the pages closed so far, plus the one being opened or closed.
  const LONG page = state ? state->cPagesClosed + 1 : pdev->cPages;
  const ACTION *stack[JF_ACTION_STACK];
  int depth = 0;
  const ACTION *node = list;
  while (node) {
    switch (node->iOpcode) {
      case ACT_RETURN:
        if (depth == 0) return;
        node = stack[--depth] + 1;
        continue;
      case ACT_END:
        return;
      case ACT_IF: {
        const auto *d = static_cast<const ACTDEP *>(node->pArg);
        if (!d || depth == JF_ACTION_STACK) return;
        auto eval = ModuleSlot<PFN_EVALUATEDEPENDENCIES>(PclTableOf(mcb), SLOT_EVALUATEDEPENDENCIES);
        const bool holds = d->pDependency && eval && eval(mcb, d->pDependency, rec, nullptr, page) != 0;
        const ACTIONLIST *branch = holds ? d->pTrue : d->pFalse;
        if (!branch) return;
        stack[depth++] = node;
        node = branch;
        continue;
      }
      case ACT_ADDON:
        AddOnAction(pdev, static_cast<const ACTADDON *>(node->pArg), rec, page);
        break;
      case ACT_WRITE_CALLBACK: {
        const auto *w = static_cast<const ACTWRITECB *>(node->pArg);
        if (w && mcb && mcb->pfnWriteCallBack) mcb->pfnWriteCallBack(mcb, pdev, rec, w->a, w->b, page);
        break;
      }
      default:
        break;
    }
    ++node;
  }
}
