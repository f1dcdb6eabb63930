// DrvDocumentPropertySheets and DrvDevicePropertySheets: the printer is identified from the
// request's header; DEVMODE-only document-properties requests (no property-sheet information
// record) run the sheet record's no-prompt path; requests with an information record follow
// the common property-sheet host's reasons (initialise, information header, destroy, result).
#include <winddiui.h>
#include <compstui.h>

#include <cstring>

#include "environment.h"
#include "exports.h"
#include "globals.h"
#include "sheet_record.h"

namespace {

constexpr DWORD kModeStorePrinterData = 0x40;

LPARAM HeaderOf(PPROPSHEETUI_INFO info, LPARAM param) { return info ? info->lParamInit : param; }

// The reasons after the first: the same for both sheets.
LONG OtherReason(PPROPSHEETUI_INFO info, const WCHAR *printerName, LPARAM param) {
  switch (info->Reason) {
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
      auto *h = reinterpret_cast<PROPSHEETUI_INFO_HEADER *>(param);
      if (!h) return -1;
      h->Flags = PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE;
      h->pTitle = printerName;
      // The stock icon id makes the module irrelevant; this DLL's own handle serves.
      h->hInst = UiModule();
      h->IconID = DO_UI_ICON;
      return 1;
    }
    case PROPSHEETUI_REASON_DESTROY:
      return 1;
    case PROPSHEETUI_REASON_SET_RESULT: {
      auto *result = reinterpret_cast<const SETRESULT_INFO *>(param);
      if (result) info->Result = static_cast<ULONG_PTR>(result->Result);
      return 1;
    }
    default:
      return -1;
  }
}

bool HeaderIsSound(WORD size, WORD expected, const WCHAR *name) {
  if (size < expected || !name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  return true;
}

}  // namespace

LONG MdlDocumentPropertySheets(MCB *mcb, PPROPSHEETUI_INFO info, DOCUMENTPROPERTYHEADER *header,
                               LPARAM param) {
  const LONG size = static_cast<LONG>(mcb->iOffsetPS);
  ENTERDEVMODE call{};
  call.printer = header->hPrinter;
  call.deviceName = header->pszPrinterName;
  call.out = header->pdmOut;
  call.in = header->pdmIn;
  call.printerDataAllowed = TRUE;
  if (!info) {
    if (header->fMode == 0 || !header->pdmOut) {
      header->cbOut = static_cast<DWORD>(size);
      return size;
    }
    if ((header->fMode & (DM_UPDATE | DM_COPY)) && header->cbOut < static_cast<DWORD>(size)) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);  // the buffer must hold the size reported
      return -1;
    }
    call.mode = header->fMode & ~static_cast<DWORD>(DM_PROMPT);
    return EnterDevMode(mcb, call);
  }
  if (info->Reason != PROPSHEETUI_REASON_INIT) return OtherReason(info, header->pszPrinterName, param);
  call.mode = header->fMode;
  call.hostSheet = info->hComPropSheet;
  call.hostFunction = info->pfnComPropSheet;
  call.parameter = reinterpret_cast<LPARAM>(header);
  call.noPermission = (header->fMode & 0x20) != 0;
  return EnterDevMode(mcb, call);
}

LONG MdlDevicePropertySheets(MCB *mcb, PPROPSHEETUI_INFO info, DEVICEPROPERTYHEADER *header,
                             LPARAM param) {
  if (!info || !header) return -1;
  if (info->Reason != PROPSHEETUI_REASON_INIT) return OtherReason(info, header->pszPrinterName, param);
  CDEVMODE *environment = UiAllocRecord(mcb);
  if (!environment) return -5;
  GetDefaultEnvironment(mcb, header->hPrinter, environment);
  ENTERDEVMODE call{};
  call.printer = header->hPrinter;
  call.deviceName = header->pszPrinterName;
  call.out = &environment->dm;
  call.in = &environment->dm;
  call.mode = DM_PROMPT | kModeStorePrinterData;
  call.printerDataAllowed = TRUE;
  call.hostSheet = info->hComPropSheet;
  call.hostFunction = info->pfnComPropSheet;
  call.parameter = reinterpret_cast<LPARAM>(header);
  call.deviceSheet = TRUE;
  call.noPermission = (header->Flags & DPS_NOPERMISSION) != 0;
  call.ownedInput = environment;  // released with the sheet record
  return EnterDevMode(mcb, call);
}

VARKO5U_EXPORT LONG WINAPI DrvDocumentPropertySheets(PPROPSHEETUI_INFO info, LPARAM param) {
  const KeepLastError keep;
  auto *header = reinterpret_cast<DOCUMENTPROPERTYHEADER *>(HeaderOf(info, param));
  if (!header) return info ? -1 : 0;
  if (!HeaderIsSound(header->cbSize, sizeof(DOCUMENTPROPERTYHEADER), header->pszPrinterName)) return -1;
  MCB *mcb = UiGetModelControlBlock(header->pszPrinterName, header->pdmIn, header->hPrinter);
  keep.Restore();
  if (!mcb) return info ? -1 : 0;
  const LONG result = MdlDocumentPropertySheets(mcb, info, header, param);
  if (result > 0 && !info) keep.Restore();
  return result;
}

VARKO5U_EXPORT LONG WINAPI DrvDevicePropertySheets(PPROPSHEETUI_INFO info, LPARAM param) {
  const KeepLastError keep;
  auto *header = reinterpret_cast<DEVICEPROPERTYHEADER *>(HeaderOf(info, param));
  if (!info || !header) return -1;  // printer properties always need the host's record
  if (!HeaderIsSound(header->cbSize, sizeof(DEVICEPROPERTYHEADER), header->pszPrinterName)) return -1;
  MCB *mcb = UiGetModelControlBlock(header->pszPrinterName, nullptr, header->hPrinter);
  keep.Restore();
  if (!mcb) return -1;
  return MdlDevicePropertySheets(mcb, info, header, param);
}
