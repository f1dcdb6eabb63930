// The printer's settings record for the entry points: MCB look-up with the model library's
// mapping bound, the stored environment of a printer, the full record with a caller's DEVMODE,
// stored-DEVMODE validation, the spooler's printer information and the driver directory.
#include "environment.h"
#include "sheet_record.h"

#include <cstring>
#include <mutex>

#include "devmode_map.h"
#include "printerdata.h"
#include "sanitize.h"

namespace {

// Guards the one-time binding of the mapping callbacks into a cached block.
std::mutex g_bindLock;

WCHAR FoldAscii(WCHAR c) { return c >= u'a' && c <= u'z' ? static_cast<WCHAR>(c - u'a' + u'A') : c; }

bool SameNameIgnoringCase(const WCHAR *a, const WCHAR *b, size_t units) {
  for (size_t i = 0; i < units; ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    if (!a[i]) return true;
  }
  return true;
}

}  // namespace

MCB *UiGetModelControlBlock(const WCHAR *printerName, const DEVMODEW *devmode, HANDLE printer) {
  MCB *mcb = GetModelDataControlBlock(printerName, devmode, printer);
  if (!mcb) return nullptr;
  // A block built before the model library wired its own mapping gets it here, once, with its
  // default record's DEVMODE fields mapped into the settings as the builder would have done.
  std::lock_guard<std::mutex> lock(g_bindLock);
  if (!mcb->pfnMergeEnvironment || !mcb->pfnDMtoUICB || !mcb->pfnUICBtoDM) {
    ModelInstallMappingCallbacks(mcb);
    ModelDMtoUICB(mcb, mcb->pDefaultDM);
  }
  // The control events of the sheets go through this DLL's chain (overlay manager, then the
  // model's events).
  if (!mcb->pfnDriverCallBack) mcb->pfnDriverCallBack = MiniLibDriverCallBack;
  return mcb;
}

CDEVMODE *UiAllocRecord(const MCB *mcb) {
  if (!mcb || mcb->iFullSize < sizeof(CDEVMODE)) return nullptr;
  return static_cast<CDEVMODE *>(static_cast<void *>(GlobalAlloc(GPTR, mcb->iFullSize)));
}

void UiFreeRecord(CDEVMODE *record) {
  if (record) GlobalFree(static_cast<HGLOBAL>(static_cast<void *>(record)));
}

HANDLE UiOpenPrinter(const WCHAR *printerName, DWORD access) {
  if (!printerName || !printerName[0]) return nullptr;
  WCHAR name[MAX_PATH];
  size_t n = 0;
  while (printerName[n] && n < MAX_PATH - 1) {
    name[n] = printerName[n];
    ++n;
  }
  if (printerName[n]) return nullptr;
  name[n] = 0;
  PRINTER_DEFAULTSW defaults = {nullptr, nullptr, access};
  HANDLE printer = nullptr;
  return OpenPrinterW(name, &printer, access ? &defaults : nullptr) ? printer : nullptr;
}

BYTE *GetPrinterInfo(HANDLE printer, DWORD level) {
  if (!printer) return nullptr;
  DWORD needed = 0;
  GetPrinterW(printer, level, nullptr, 0, &needed);
  if (!needed) return nullptr;
  BYTE *info = static_cast<BYTE *>(static_cast<void *>(GlobalAlloc(GPTR, needed)));
  if (!info) return nullptr;
  DWORD again = 0;
  if (!GetPrinterW(printer, level, info, needed, &again)) {
    GlobalFree(static_cast<HGLOBAL>(static_cast<void *>(info)));
    return nullptr;
  }
  return info;
}

BOOL ValidateDevmode(const DEVMODEW *stored, const CDEVMODE *record) {
  if (!stored || !record) return FALSE;
  const DEVMODEW &want = record->dm;
  if (stored->dmSpecVersion != want.dmSpecVersion || stored->dmDriverVersion != want.dmDriverVersion ||
      stored->dmSize != want.dmSize || stored->dmDriverExtra != want.dmDriverExtra)
    return FALSE;
  if (SameNameIgnoringCase(stored->dmDeviceName, want.dmDeviceName, CCHDEVICENAME)) return TRUE;
  // The private device name, only when the DEVMODE reaches it.
  if (static_cast<DWORD>(stored->dmSize) + stored->dmDriverExtra <
      offsetof(CDEVMODE, szDeviceName) + sizeof(record->szDeviceName))
    return FALSE;
  const CDEVMODE *own = reinterpret_cast<const CDEVMODE *>(stored);
  const size_t units = sizeof(record->szDeviceName) / sizeof(WCHAR);
  for (size_t i = 0; i < units; ++i) {
    if (own->szDeviceName[i] != record->szDeviceName[i]) return FALSE;
    if (!record->szDeviceName[i]) return TRUE;
  }
  return FALSE;
}

BOOL GetPrinterEnvironment(MCB *mcb, HANDLE printer, CDEVMODE *record) {
  if (!mcb || !record || !mcb->pDefaultDM) return FALSE;
  // 1. the defaults
  std::memcpy(record, mcb->pDefaultDM, mcb->iFullSize);
  if (!printer) return TRUE;

  // 2. the printer-sticky part, only when the stored one has exactly this layout's size
  const DWORD partSize = mcb->iOffsetSS - mcb->iOffsetPS;
  DWORD stored = 0;
  if (GetPrinterDataFromRegistry(printer, &stored, nullptr) && stored == partSize) {
    BYTE *buffer = static_cast<BYTE *>(static_cast<void *>(GlobalAlloc(GPTR, partSize)));
    if (buffer) {
      DWORD size = partSize;
      if (GetPrinterDataFromRegistry(printer, &size, buffer) && size == partSize) {
        std::memcpy(reinterpret_cast<BYTE *>(record) + mcb->iOffsetPS, buffer, partSize);
        // printer data can be edited by anyone who may administer the printer
        ModelSanitizeSettings(mcb, record, SANITIZE_PRINTER_STICKY);
      }
      GlobalFree(static_cast<HGLOBAL>(static_cast<void *>(buffer)));
    }
  }

  // 3. the DEVMODE part of the spooler's stored DEVMODE when it is this driver's
  BYTE *info = GetPrinterInfo(printer, 2);
  if (info) {
    const PRINTER_INFO_2W *pi = reinterpret_cast<const PRINTER_INFO_2W *>(info);
    if (pi->pDevMode && ValidateDevmode(pi->pDevMode, record) &&
        static_cast<DWORD>(pi->pDevMode->dmSize) + pi->pDevMode->dmDriverExtra >= mcb->iOffsetPS) {
      std::memcpy(record, pi->pDevMode, mcb->iOffsetPS);
      ModelSanitizeSettings(mcb, record, SANITIZE_DOCUMENT);
    }
    GlobalFree(static_cast<HGLOBAL>(static_cast<void *>(info)));
  }

  // 4. the printer handle (handles of this platform fit the 32-bit field)
  CdmRunTime(record, mcb->iOffsetSS)->hPrinter = static_cast<LONG>(reinterpret_cast<LONG_PTR>(printer));
  return TRUE;
}

BOOL MdlGetFullDeviceMode(MCB *mcb, HANDLE printer, CDEVMODE *record, const WCHAR *printerName,
                          const DEVMODEW *devmode) {
  if (!mcb || !record) return FALSE;
  HANDLE opened = nullptr;
  if (!printer) printer = opened = UiOpenPrinter(printerName, PRINTER_READ);
  GetPrinterEnvironment(mcb, printer, record);
  if (devmode) ModelMergeEnvironment(mcb, record, devmode);
  ModelDMtoUICB(mcb, record);
  if (opened) ClosePrinter(opened);
  return TRUE;
}

BOOL DrvGetPrinterDriverDir(const WCHAR *printerName, WCHAR *buffer) {
  if (!buffer) return FALSE;
  constexpr DWORD kBytes = 520;
  constexpr size_t kUnits = kBytes / sizeof(WCHAR);
  DWORD needed = 0;
  std::memset(buffer, 0, kBytes);
  const BOOL ok = GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(buffer), kBytes,
                                             &needed);
  if (!ok) return FALSE;
  buffer[kUnits - 1] = 0;
  HANDLE printer = UiOpenPrinter(printerName, PRINTER_READ);
  if (!printer) return ok;
  DWORD version = 0;
  DWORD size = 0;
  GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &size);
  if (size >= sizeof(DRIVER_INFO_2W)) {
    BYTE *info = static_cast<BYTE *>(static_cast<void *>(GlobalAlloc(GPTR, size)));
    if (info && GetPrinterDriverW(printer, nullptr, 2, info, size, &size))
      version = reinterpret_cast<const DRIVER_INFO_2W *>(info)->cVersion;
    if (info) GlobalFree(static_cast<HGLOBAL>(static_cast<void *>(info)));
  }
  ClosePrinter(printer);
  const char16_t *folder = version == 3 ? u"\\3\\" : version == 2 ? u"\\2\\" : nullptr;
  if (!folder) return ok;
  size_t n = 0;
  while (n < kUnits && buffer[n]) ++n;
  if (n + 4 > kUnits) return FALSE;  // the folder would not fit the 520 bytes
  for (size_t i = 0; folder[i]; ++i) buffer[n++] = folder[i];
  buffer[n] = 0;
  return TRUE;
}
