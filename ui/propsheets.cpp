// DrvDocumentPropertySheets and DrvDevicePropertySheets: the printer is identified from the
// request's header, and the DEVMODE-only document-properties requests (no property-sheet
// information record: DocumentPropertiesW without DM_PROMPT) are answered here: the DEVMODE
// size, or the printer's settings with the caller's DEVMODE merged, copied to the caller.
// Requests that would show pages answer -1 until this DLL has its property sheets.
#include <winddiui.h>

#include <cstring>

#include "devmode_map.h"
#include "environment.h"
#include "exports.h"

namespace {

// The common property-sheet library's information record in its documented field order; this
// DLL reads only its initial parameter (the request's header).
struct PropSheetUiInfo {
  WORD cbSize;
  WORD Version;
  WORD Flags;
  WORD Reason;
  HANDLE hComPropSheet;
  void *pfnComPropSheet;
  LPARAM lParamInit;
  ULONG_PTR UserData;
  ULONG_PTR Result;
};

LPARAM HeaderOf(PPROPSHEETUI_INFO info, LPARAM param) {
  return info ? reinterpret_cast<const PropSheetUiInfo *>(info)->lParamInit : param;
}

// The public part of a DEVMODE of another driver over the environment, with this driver's
// identity kept, then mapped into the settings.
void TakePublicPart(MCB *mcb, CDEVMODE *incoming, const CDEVMODE *environment, const DEVMODEW *in) {
  const size_t count = in->dmSize < CDM_PUBLIC_SIZE ? in->dmSize : CDM_PUBLIC_SIZE;
  std::memcpy(incoming, in, count);
  DEVMODEW &dm = incoming->dm;
  std::memcpy(dm.dmDeviceName, environment->dm.dmDeviceName, sizeof(dm.dmDeviceName));
  dm.dmSpecVersion = environment->dm.dmSpecVersion;
  dm.dmDriverVersion = environment->dm.dmDriverVersion;
  dm.dmSize = environment->dm.dmSize;
  dm.dmDriverExtra = environment->dm.dmDriverExtra;
  ModelDMtoUICB(mcb, incoming);
}

// The document-properties request without pages: environment, incoming copy, working copy
// (merged under DM_IN_BUFFER), the DEVMODE part to the caller under DM_OUT_BUFFER / DM_UPDATE.
LONG DevmodeOnlyRequest(MCB *mcb, DOCUMENTPROPERTYHEADER *header) {
  const LONG size = static_cast<LONG>(mcb->iOffsetPS);
  const DWORD mode = header->fMode & ~static_cast<DWORD>(DM_PROMPT);
  if (header->fMode == 0 || !header->pdmOut) {
    header->cbOut = static_cast<DWORD>(size);
    return size;
  }
  if ((mode & (DM_UPDATE | DM_COPY)) && header->cbOut < static_cast<DWORD>(size)) {
    // the caller's buffer must hold the DEVMODE the size request reported
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return -1;
  }
  CDEVMODE *environment = UiAllocRecord(mcb);
  CDEVMODE *incoming = UiAllocRecord(mcb);
  CDEVMODE *working = UiAllocRecord(mcb);
  LONG result = -5;  // out of memory
  if (environment && incoming && working) {
    HANDLE opened = nullptr;
    HANDLE printer = header->hPrinter;
    if (!printer) printer = opened = UiOpenPrinter(header->pszPrinterName, PRINTER_READ);
    GetPrinterEnvironment(mcb, printer, environment);
    if (opened) ClosePrinter(opened);
    std::memcpy(incoming, environment, mcb->iFullSize);
    const DEVMODEW *in = header->pdmIn;
    if (in) {
      if (ValidateDevmode(in, environment)) std::memcpy(incoming, in, static_cast<size_t>(size));
      else TakePublicPart(mcb, incoming, environment, in);
    }
    std::memcpy(working, environment, mcb->iFullSize);
    if ((mode & DM_IN_BUFFER) && in) ModelMergeEnvironment(mcb, working, &incoming->dm);
    ModelDMtoUICB(mcb, working);
    if (mode & (DM_UPDATE | DM_COPY)) std::memcpy(header->pdmOut, working, static_cast<size_t>(size));
    result = 1;  // IDOK
  }
  UiFreeRecord(environment);
  UiFreeRecord(incoming);
  UiFreeRecord(working);
  return result;
}

}  // namespace

VARKO5U_EXPORT LONG WINAPI DrvDocumentPropertySheets(PPROPSHEETUI_INFO info, LPARAM param) {
  const KeepLastError keep;
  auto *header = reinterpret_cast<DOCUMENTPROPERTYHEADER *>(HeaderOf(info, param));
  if (!header) return 0;
  MCB *mcb = UiGetModelControlBlock(header->pszPrinterName, header->pdmIn, header->hPrinter);
  keep.Restore();
  if (!mcb) return 0;
  if (!info) {
    const LONG result = DevmodeOnlyRequest(mcb, header);
    if (result > 0) keep.Restore();
    return result;
  }
  SetLastError(ERROR_NOT_SUPPORTED);
  return -1;
}

VARKO5U_EXPORT LONG WINAPI DrvDevicePropertySheets(PPROPSHEETUI_INFO info, LPARAM param) {
  const KeepLastError keep;
  auto *header = reinterpret_cast<DEVICEPROPERTYHEADER *>(HeaderOf(info, param));
  if (!header) return 0;
  MCB *mcb = UiGetModelControlBlock(header->pszPrinterName, nullptr, header->hPrinter);
  keep.Restore();
  if (!mcb) return 0;
  // printer properties always show pages; without an information record there is nothing to do
  if (info) SetLastError(ERROR_NOT_SUPPORTED);
  return -1;
}
