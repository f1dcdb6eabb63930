// The set-printer-data record: a REG_BINARY value stored on the printer of the record's own
// job, with the rights of the job's user. The stream names a printer, but only the job's
// printer is ever written, and the shim never switches to the spooler's own identity for
// it: a print stream must not be able to change another printer's data, nor do with the
// spooler's rights what its user could not.
#include <winspool.h>

#include "shim.h"

namespace {

// The job's printer name from the spooler (level 2), in the job's heap; nullptr when the
// spooler cannot tell.
WCHAR *JobPrinterName(DRVSPLJOB *job) {
  DWORD needed = 0;
  GetPrinterW(job->hPrinter, 2, nullptr, 0, &needed);
  if (needed < sizeof(PRINTER_INFO_2W) || needed > 0x100000) return nullptr;
  BYTE *info = static_cast<BYTE *>(HeapAlloc(job->hHeap, HEAP_ZERO_MEMORY, needed));
  if (!info) return nullptr;
  WCHAR *name = nullptr;
  if (GetPrinterW(job->hPrinter, 2, info, needed, &needed)) {
    const WCHAR *src = reinterpret_cast<PRINTER_INFO_2W *>(info)->pPrinterName;
    if (src) {
      DWORD units = 0;
      while (src[units]) ++units;
      name = static_cast<WCHAR *>(HeapAlloc(job->hHeap, 0, (units + 1) * sizeof(WCHAR)));
      if (name)
        for (DWORD i = 0; i <= units; ++i) name[i] = src[i];
    }
  }
  HeapFree(job->hHeap, 0, info);
  return name;
}

}  // namespace

void SplSetPrinterData(DRVSPLJOB *job, const BYTE *payload, DWORD size) {
  DWORD valueBytes = 0, printerBytes = 0;
  WCHAR *valueName = SplPayloadName(job, payload, size, &valueBytes);
  WCHAR *printerName = valueName ? SplPayloadName(job, payload + valueBytes, size - valueBytes, &printerBytes) : nullptr;
  WCHAR *jobPrinter = printerName ? JobPrinterName(job) : nullptr;
  DWORD err = ERROR_SUCCESS;
  if (!printerName) {
    err = ERROR_INVALID_DATA;  // the names are not both there, each with its terminator
  } else if (!jobPrinter || lstrcmpiW(jobPrinter, printerName) != 0) {
    err = ERROR_ACCESS_DENIED;  // not the printer this job prints on
  } else {
    // Opened by the job's own printer name as the job's user: without that user's right to
    // administer the printer the value is not written.
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
    HANDLE printer = nullptr;
    if (!OpenPrinterW(jobPrinter, &printer, &defaults)) {
      err = GetLastError() ? GetLastError() : ERROR_ACCESS_DENIED;
    } else {
      const DWORD dataBytes = size - valueBytes - printerBytes;
      BYTE empty = 0;
      BYTE *data = dataBytes ? const_cast<BYTE *>(payload + valueBytes + printerBytes) : &empty;
      err = SetPrinterDataW(printer, valueName, REG_BINARY, data, dataBytes);
      ClosePrinter(printer);
    }
  }
  if (jobPrinter) HeapFree(job->hHeap, 0, jobPrinter);
  if (printerName) HeapFree(job->hHeap, 0, printerName);
  if (valueName) HeapFree(job->hHeap, 0, valueName);
  // The job's output goes on either way: the record carries settings, not printer data.
  SetLastError(err);
}
