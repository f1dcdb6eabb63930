// Printer-data helpers over the spooler (GetPrinterDataW / SetPrinterDataW): the printer-sticky
// part of the settings record stored in chunks ("PrinterDataSize", "PrinterData",
// "PrinterData_1" ... "PrinterData_99", at most 1024 bytes each), the list of data files
// registered for a printer ("QL4K_NumDataFiles", "QL4K_DataFile%u"), and the read-a-value and
// write-only-if-changed helpers the model code uses for its own values.
#pragma once

#include <windows.h>

#include "mcb.h"

constexpr DWORD PRINTERDATA_CHUNK = 1024;
constexpr DWORD PRINTERDATA_MAX_CHUNKS = 100;  // "PrinterData" and chunks 1 to 99

// Writes "PrinterDataSize" and then the chunks; TRUE when every write succeeded. When a write
// fails the data stored before is written back, so a reader never finds a size that the chunks
// do not match (unless the spooler refuses that too).
BOOL SavePrinterDataToRegistry(HANDLE printer, const void *data, DWORD size);
// Reports the stored size in *size (0 when none is stored). Without a buffer: TRUE when a size
// is stored. With a buffer, *size on entry is its capacity: the chunks are read into it when
// the stored part fits (else FALSE); a chunk that is missing or of the wrong size fails.
BOOL GetPrinterDataFromRegistry(HANDLE printer, DWORD *size, void *buffer);

// Adds `path` to the printer's data files; ERROR_ALREADY_REGISTERED when it is listed already
// (ignoring case). Spooler errors pass into the last error.
BOOL RegisterPrinterDataFile(HANDLE printer, const WCHAR *path, DWORD reserved);
// Registers the file `fileName` of the Windows directory for the printer whose handle the
// record's run-time field hPrinter holds.
BOOL RegisterPrinterIniFile(const MCB *mcb, const CDEVMODE *record, const WCHAR *fileName);
// The INI-file path RegisterPrinterIniFile registers (Windows directory, a backslash when it
// has none, the name; cut to MAX_PATH - 1 characters). `out` holds MAX_PATH units.
void PrinterIniFilePath(const WCHAR *fileName, WCHAR *out);

// The list's count (a missing value counts as 0) and entries (at most MAX_PATH units).
BOOL GetNumPrinterDataFiles(HANDLE printer, DWORD *count);
BOOL SetNumPrinterDataFiles(HANDLE printer, DWORD count);
BOOL GetPrinterDataFileName(HANDLE printer, DWORD index, WCHAR *path, DWORD cchPath);
BOOL SetPrinterDataFileName(HANDLE printer, DWORD index, const WCHAR *path);

// A new zeroed global block (GlobalFree it) holding the value and its size; nullptr with size 0
// when the value is missing, empty or cannot be read.
BYTE *GetDataFromRegistry(HANDLE printer, const WCHAR *valueName, DWORD *size);

// Results of the write-if-changed helpers.
constexpr LONG PRINTERDATA_WRITTEN = 1;
constexpr LONG PRINTERDATA_UNCHANGED = 0;
constexpr LONG PRINTERDATA_FAILED = -1;   // last error: the spooler's code
// Writes the value unless the stored one has the same size and bytes (or both are empty or
// missing): PRINTERDATA_WRITTEN, PRINTERDATA_UNCHANGED (no SetPrinterDataW call) or
// PRINTERDATA_FAILED.
LONG MySetDataToRegistry(HANDLE printer, const WCHAR *valueName, DWORD type, const void *data,
                         DWORD size);
LONG SetDataToRegistry(HANDLE printer, const WCHAR *valueName, const void *data, DWORD size);
// REG_SZ with the text's terminator.
LONG SetStringToRegistry(HANDLE printer, const WCHAR *valueName, const WCHAR *text);
