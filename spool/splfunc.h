// The spooler-hook interface between the spooler shim and the printer interface DLL: the
// table of spooler functions (SPLFUNC) the shim fills and hands to SPLStartDoc, and the
// signatures of the SPL* exports the shim binds by name. One declaration for both modules.
#pragma once

#include <windows.h>
#include <winspool.h>

#include <cstddef>

// Size first (sizeof(SPLFUNC): the record holds pointers, so its size follows the platform),
// then the 27 spooler functions in this order. The receiver copies at most its own
// sizeof(SPLFUNC) bytes and never more than cbSize.
struct SPLFUNC {
  DWORD cbSize;
  BOOL(WINAPI *pfnAbortPrinter)(HANDLE);
  BOOL(WINAPI *pfnAddFormW)(HANDLE, DWORD, LPBYTE);
  BOOL(WINAPI *pfnAddJobW)(HANDLE, DWORD, LPBYTE, DWORD, LPDWORD);
  BOOL(WINAPI *pfnClosePrinter)(HANDLE);
  BOOL(WINAPI *pfnDeleteFormW)(HANDLE, LPWSTR);
  BOOL(WINAPI *pfnDeletePrinter)(HANDLE);
  DWORD(WINAPI *pfnDeletePrinterDataW)(HANDLE, LPWSTR);
  BOOL(WINAPI *pfnEndDocPrinter)(HANDLE);
  BOOL(WINAPI *pfnEndPagePrinter)(HANDLE);
  BOOL(WINAPI *pfnEnumFormsW)(HANDLE, DWORD, LPBYTE, DWORD, LPDWORD, LPDWORD);
  BOOL(WINAPI *pfnEnumJobsW)(HANDLE, DWORD, DWORD, DWORD, LPBYTE, DWORD, LPDWORD, LPDWORD);
  DWORD(WINAPI *pfnEnumPrinterDataW)(HANDLE, DWORD, LPWSTR, DWORD, LPDWORD, LPDWORD, LPBYTE, DWORD, LPDWORD);
  BOOL(WINAPI *pfnGetFormW)(HANDLE, LPWSTR, DWORD, LPBYTE, DWORD, LPDWORD);
  BOOL(WINAPI *pfnGetJobW)(HANDLE, DWORD, DWORD, LPBYTE, DWORD, LPDWORD);
  BOOL(WINAPI *pfnGetPrinterW)(HANDLE, DWORD, LPBYTE, DWORD, LPDWORD);
  DWORD(WINAPI *pfnGetPrinterDataW)(HANDLE, LPWSTR, LPDWORD, LPBYTE, DWORD, LPDWORD);
  BOOL(WINAPI *pfnGetPrinterDriverW)(HANDLE, LPWSTR, DWORD, LPBYTE, DWORD, LPDWORD);
  BOOL(WINAPI *pfnReadPrinter)(HANDLE, LPVOID, DWORD, LPDWORD);
  BOOL(WINAPI *pfnResetPrinterW)(HANDLE, LPPRINTER_DEFAULTSW);
  BOOL(WINAPI *pfnScheduleJob)(HANDLE, DWORD);
  BOOL(WINAPI *pfnSetFormW)(HANDLE, LPWSTR, DWORD, LPBYTE);
  BOOL(WINAPI *pfnSetJobW)(HANDLE, DWORD, DWORD, LPBYTE, DWORD);
  DWORD(WINAPI *pfnSetPrinterDataW)(HANDLE, LPWSTR, DWORD, LPBYTE, DWORD);
  DWORD(WINAPI *pfnStartDocPrinterW)(HANDLE, DWORD, LPBYTE);
  BOOL(WINAPI *pfnStartPagePrinter)(HANDLE);
  DWORD(WINAPI *pfnWaitForPrinterChange)(HANDLE, DWORD);
  BOOL(WINAPI *pfnWritePrinter)(HANDLE, LPVOID, DWORD, LPDWORD);
};
static_assert(offsetof(SPLFUNC, pfnAbortPrinter) == sizeof(void *), "functions follow the size word");
static_assert(offsetof(SPLFUNC, pfnWritePrinter) == sizeof(void *) * 27, "WritePrinter is the 27th function");
static_assert(sizeof(SPLFUNC) == sizeof(void *) * 28, "size word and 27 functions");

// The printer interface DLL's spooler hooks, bound by these names.
typedef HANDLE(WINAPI *PFN_SPLSTARTDOC)(HANDLE printer, DWORD jobId, SPLFUNC *functions);
typedef BOOL(WINAPI *PFN_SPLENDDOC)(HANDLE job);
typedef BOOL(WINAPI *PFN_SPLABORTDOC)(HANDLE job);
typedef BOOL(WINAPI *PFN_SPLSTARTPAGE)(HANDLE job);
typedef BOOL(WINAPI *PFN_SPLENDPAGE)(HANDLE job);
typedef BOOL(WINAPI *PFN_SPLWRITEPRINTER)(HANDLE job, LPVOID buffer, DWORD size, LPDWORD written);
typedef HANDLE(WINAPI *PFN_SPLGETPRINTER)(HANDLE job);
