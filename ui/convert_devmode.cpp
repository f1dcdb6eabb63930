// DrvConvertDevMode: the spooler's DEVMODE conversions for this driver's printers (convert a
// stored or incoming DEVMODE, convert for an older client, the driver default).
#include <winddiui.h>

#include <cstring>

#include "devmode_map.h"
#include "environment.h"
#include "exports.h"

namespace {

// The printer's record with `in` merged (when given) and the result mapped back into the
// public fields, copied into `out`: the caller's size, but never more than the whole record.
BOOL ConvertInto(MCB *mcb, CDEVMODE *record, const WCHAR *printerName, const DEVMODEW *in, DEVMODEW *out,
                 LONG size) {
  HANDLE printer = UiOpenPrinter(printerName, PRINTER_READ);
  GetPrinterEnvironment(mcb, printer, record);
  if (in) {
    ModelMergeEnvironment(mcb, record, in);
    // The merged public fields reach the settings before the settings are mapped back, so an
    // application's copies, paper or orientation survive the conversion.
    ModelDMtoUICB(mcb, record);
    ModelUICBtoDM(mcb, record);
  }
  if (printer) ClosePrinter(printer);
  if (!out) return TRUE;
  const DWORD count = static_cast<DWORD>(size) < mcb->iFullSize ? static_cast<DWORD>(size) : mcb->iFullSize;
  std::memcpy(out, record, count);
  // A buffer shorter than the DEVMODE part gets a DEVMODE that claims only the bytes it holds.
  const DWORD claimed = static_cast<DWORD>(record->dm.dmSize) + record->dm.dmDriverExtra;
  if (count < claimed && count >= record->dm.dmSize)
    out->dmDriverExtra = static_cast<WORD>(count - record->dm.dmSize);
  return TRUE;
}

BOOL InsufficientBuffer(const MCB *mcb, PLONG size) {
  *size = static_cast<LONG>(mcb->iOffsetPS);
  SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return FALSE;
}

}  // namespace

VARKO5U_EXPORT BOOL WINAPI DrvConvertDevMode(LPWSTR printerName, PDEVMODEW in, PDEVMODEW out, PLONG size,
                                             DWORD mode) {
  const KeepLastError keep;
  if (!printerName) return FALSE;
  MCB *mcb = UiGetModelControlBlock(printerName, nullptr, nullptr);
  if (!mcb || (mode != CDM_CONVERT && mode != CDM_CONVERT351 && mode != CDM_DRIVER_DEFAULT)) {
    keep.Restore();
    return FALSE;
  }
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  CDEVMODE *record = UiAllocRecord(mcb);
  if (!record) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  BOOL ok = FALSE;
  const bool usable = out && *size >= static_cast<LONG>(CDM_PUBLIC_SIZE);
  switch (mode) {
    case CDM_CONVERT:
      if (usable) ok = ConvertInto(mcb, record, printerName, in, out, *size);
      else SetLastError(ERROR_INVALID_PARAMETER);
      break;
    case CDM_CONVERT351:
      if (usable) ok = ConvertInto(mcb, record, printerName, in, out, *size);
      else ok = InsufficientBuffer(mcb, size);
      break;
    default:  // CDM_DRIVER_DEFAULT
      if (*size < static_cast<LONG>(mcb->iOffsetPS)) ok = InsufficientBuffer(mcb, size);
      else ok = ConvertInto(mcb, record, printerName, in, out, *size);
      break;
  }
  UiFreeRecord(record);
  if (ok) keep.Restore();
  return ok;
}
