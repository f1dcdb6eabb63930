// DrvPrinterEvent: what the driver does when a printer or a connection to one is added,
// initialised or its cache refreshed: the add-on's settings section cleared, the default
// printer-sticky data stored, and the spooler shim's file name written for the PCL core.
#include <winddiui.h>

#include <cstring>

#include "environment.h"
#include "exports.h"
#include "printerdata.h"

namespace {

constexpr UINT IDS_ADDON_INI_FILE = 19049;  // "Varko5.INI"
const WCHAR kShimValue[] = u"SPLUserModePrinterDriver";

typedef HANDLE(WINAPI *PFN_RevertToPrinterSelf)();
typedef BOOL(WINAPI *PFN_ImpersonatePrinterClient)(HANDLE token);

const MODULES *ModuleEntry(const MCB *mcb, int entry) {
  const MODULES *modules = ModelDataTable<MODULES>(mcb->pModelData, MDT_MODULES);
  if (!modules || entry < 0 || entry >= ModelDataValue(mcb->pModelData, MDT_NUM_MODULES)) return nullptr;
  return &modules[entry];
}

// Events 1 and 3: the watermark add-on keeps a section per device in its INI file; a new
// printer starts without the old one's.
void ClearAddOnSection(const MCB *mcb) {
  if (!mcb->hLanguage) return;
  WCHAR file[MAX_PATH] = {};
  if (LoadStringW(mcb->hLanguage, IDS_ADDON_INI_FILE, file, MAX_PATH) <= 0) return;
  const WCHAR *device = mcb->pDevice->szName;
  WCHAR keys[4] = {};
  if (GetPrivateProfileSectionW(device, keys, 4, file) > 0 && keys[0])
    WritePrivateProfileStringW(device, nullptr, nullptr, file);
}

// Event 3 stores the default printer-sticky part; event 5 touches the printer once with the
// spooler's own identity so its cache is filled, and nothing is written.
BOOL MdlPrinterEvent(MCB *mcb, const WCHAR *printerName, INT event) {
  if (event == PRINTER_EVENT_INITIALIZE) {
    HANDLE printer = UiOpenPrinter(printerName, PRINTER_ALL_ACCESS);
    if (!printer) return TRUE;
    const BYTE *defaults = reinterpret_cast<const BYTE *>(mcb->pDefaultDM);
    SavePrinterDataToRegistry(printer, defaults + mcb->iOffsetPS, mcb->iOffsetSS - mcb->iOffsetPS);
    ClosePrinter(printer);
    return TRUE;
  }
  if (event == PRINTER_EVENT_CACHE_REFRESH) {
    HMODULE spoolss = LoadLibraryW(u"spoolss.dll");
    if (!spoolss) return TRUE;
    auto revert = reinterpret_cast<PFN_RevertToPrinterSelf>(
        reinterpret_cast<void (*)()>(GetProcAddress(spoolss, "RevertToPrinterSelf")));
    auto impersonate = reinterpret_cast<PFN_ImpersonatePrinterClient>(
        reinterpret_cast<void (*)()>(GetProcAddress(spoolss, "ImpersonatePrinterClient")));
    BOOL ok = TRUE;
    // Without both halves of the switch nothing runs as the spooler; a switch back that fails
    // fails the event, so the caller knows the thread's identity is not its own.
    HANDLE token = revert && impersonate ? revert() : nullptr;
    if (token) {
      HANDLE printer = UiOpenPrinter(printerName, 0);
      if (printer) ClosePrinter(printer);
      ok = impersonate(token);
    }
    FreeLibrary(spoolss);
    return ok;
  }
  return TRUE;
}

// Events 1 and 3: the printer data that names the spooler shim for the PCL core.
BOOL UMPDPrinterEvent(MCB *mcb, const WCHAR *printerName, INT event) {
  if (event != PRINTER_EVENT_ADD_CONNECTION && event != PRINTER_EVENT_INITIALIZE) return TRUE;
  const MODULES *shim = ModuleEntry(mcb, MODULE_ENTRY_SPOOLSHIM);
  if (!shim || !ModuleHasFile(*shim)) return TRUE;
  HANDLE printer = UiOpenPrinter(printerName, PRINTER_ALL_ACCESS);
  if (!printer) return TRUE;
  SetStringToRegistry(printer, kShimValue, shim->pszFileName);
  ClosePrinter(printer);
  return TRUE;
}

// The model's own hook: nothing further in this model.
BOOL MiniPrinterEvent(MCB *, const WCHAR *, INT, DWORD) { return TRUE; }

}  // namespace

VARKO5U_EXPORT BOOL WINAPI DrvPrinterEvent(LPWSTR printerName, INT event, DWORD flags, LPARAM param) {
  (void)param;
  const KeepLastError keep;
  if (!printerName) return FALSE;
  MCB *mcb = UiGetModelControlBlock(printerName, nullptr, nullptr);
  if (!mcb) {
    keep.Restore();
    return FALSE;
  }
  if (event == PRINTER_EVENT_ADD_CONNECTION || event == PRINTER_EVENT_INITIALIZE) ClearAddOnSection(mcb);
  BOOL ok = MdlPrinterEvent(mcb, printerName, event);
  if (ok) ok = UMPDPrinterEvent(mcb, printerName, event);
  if (ok) ok = MiniPrinterEvent(mcb, printerName, event, flags);
  // The model's module table names no extra files to register (entries 19, 21 and 22).
  if (ok) keep.Restore();
  return ok;
}
