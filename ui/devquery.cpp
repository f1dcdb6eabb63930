// DevQueryPrintEx: whether a job can be printed as its DEVMODE asks. Every job of a printer of
// this driver can; the answer is FALSE only without a DEVMODE or for a printer not our own.
#include <winddiui.h>

#include "environment.h"
#include "exports.h"

VARKO5U_EXPORT BOOL WINAPI DevQueryPrintEx(PDEVQUERYPRINT_INFO info) {
  const KeepLastError keep;
  if (!info || !info->pDevMode) return FALSE;
  const bool ours = UiGetModelControlBlock(nullptr, info->pDevMode, info->hPrinter) != nullptr;
  keep.Restore();
  return ours;
}
