// DrvUpgradePrinter: a new driver version takes over an existing printer; its stored
// printer-sticky settings are carried over the new defaults and stored again.
#include <winddiui.h>

#include <cstring>

#include "environment.h"
#include "exports.h"
#include "printerdata.h"
#include "sanitize.h"

namespace {

constexpr DWORD kMaxStoredPart = PRINTERDATA_CHUNK * PRINTERDATA_MAX_CHUNKS;

}  // namespace

VARKO5U_EXPORT BOOL WINAPI DrvUpgradePrinter(DWORD level, LPBYTE info) {
  // A printer that cannot be identified or opened is not this driver's to upgrade; the spooler
  // goes on with the upgrade, so these cases answer TRUE.
  const KeepLastError keep;
  if (!info) return TRUE;
  if (level != 1) return FALSE;
  const DRIVER_UPGRADE_INFO_1 *upgrade = reinterpret_cast<const DRIVER_UPGRADE_INFO_1 *>(info);
  MCB *mcb = UiGetModelControlBlock(upgrade->pPrinterName, nullptr, nullptr);
  if (!mcb) {
    keep.Restore();
    return TRUE;
  }
  HANDLE printer = UiOpenPrinter(upgrade->pPrinterName, PRINTER_ALL_ACCESS);
  if (!printer) {
    keep.Restore();
    return TRUE;
  }
  CDEVMODE *record = UiAllocRecord(mcb);
  if (!record) {
    ClosePrinter(printer);
    return TRUE;
  }
  std::memcpy(record, mcb->pDefaultDM, mcb->iFullSize);
  const DWORD partSize = mcb->iOffsetSS - mcb->iOffsetPS;
  DWORD stored = 0;
  if (GetPrinterDataFromRegistry(printer, &stored, nullptr) && stored > 0 && stored <= kMaxStoredPart) {
    BYTE *buffer = static_cast<BYTE *>(static_cast<void *>(GlobalAlloc(GPTR, stored)));
    DWORD size = stored;
    if (buffer && GetPrinterDataFromRegistry(printer, &size, buffer)) {
      const DWORD count = size < partSize ? size : partSize;
      std::memcpy(reinterpret_cast<BYTE *>(record) + mcb->iOffsetPS, buffer, count);
      // the older layout's values go through the same checks as any stored printer data
      ModelSanitizeSettings(mcb, record, SANITIZE_PRINTER_STICKY);
    }
    if (buffer) GlobalFree(static_cast<HGLOBAL>(static_cast<void *>(buffer)));
  }
  SavePrinterDataToRegistry(printer, reinterpret_cast<const BYTE *>(record) + mcb->iOffsetPS, partSize);
  UiFreeRecord(record);
  ClosePrinter(printer);
  keep.Restore();
  return TRUE;
}
