// The printer's settings record as the printer interface DLL builds it for every entry point:
// the model control block of a printer (with the DEVMODE mapping of the model library bound),
// the record as stored for the printer (defaults, printer-sticky data, the spooler's stored
// DEVMODE), the full record with a caller's DEVMODE merged, the test whether a stored DEVMODE
// is this driver's, the spooler's printer information, and the driver directory.
#pragma once

#include <windows.h>
#include <winspool.h>

#include "mcb.h"

// The printer's MCB by the first non-empty key (handle, name, DEVMODE), with the model
// library's merge and mapping callbacks in place and the default record mapped; nullptr when
// the printer is not one of this driver's.
MCB *UiGetModelControlBlock(const WCHAR *printerName, const DEVMODEW *devmode, HANDLE printer);

// A zeroed full record of the MCB's layout (GlobalFree it); nullptr when out of memory.
CDEVMODE *UiAllocRecord(const MCB *mcb);
void UiFreeRecord(CDEVMODE *record);

// The record as stored for the printer: the MCB's defaults, then the printer-sticky part from
// printer data when it has exactly that part's size, then the DEVMODE part of the spooler's
// stored DEVMODE when ValidateDevmode accepts it (each sanitised like any outside data), then
// the printer handle in hPrinter. Without a handle only the defaults.
BOOL GetPrinterEnvironment(MCB *mcb, HANDLE printer, CDEVMODE *record);

// GetPrinterEnvironment, then `devmode` merged and its public fields mapped into the settings.
// Opens the printer by name for the call when no handle is given and closes it again.
BOOL MdlGetFullDeviceMode(MCB *mcb, HANDLE printer, CDEVMODE *record, const WCHAR *printerName,
                          const DEVMODEW *devmode);

// A new GlobalAlloc'd copy of the spooler's printer information at `level`; nullptr on failure.
BYTE *GetPrinterInfo(HANDLE printer, DWORD level);

// 1 when `stored` is this driver's DEVMODE of the record's model: the four size and version
// words equal, and the device name equal ignoring case, or the private device name equal
// byte for byte.
BOOL ValidateDevmode(const DEVMODEW *stored, const CDEVMODE *record);

// The printer driver directory with the version folder ("\3\" or "\2\") of the printer's
// driver appended; `buffer` holds 520 bytes.
BOOL DrvGetPrinterDriverDir(const WCHAR *printerName, WCHAR *buffer);

// Opens a printer by name (access 0: without defaults); nullptr when it cannot be opened.
HANDLE UiOpenPrinter(const WCHAR *printerName, DWORD access);

// Keeps the caller's last error across the spooler calls an entry point makes on its behalf:
// an answer that sets no error of its own leaves the caller's code as it was.
class KeepLastError {
 public:
  KeepLastError() : saved_(GetLastError()) {}
  void Restore() const { SetLastError(saved_); }

 private:
  DWORD saved_;
};
