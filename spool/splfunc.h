// The spooler-hook interface between the spooler shim and the printer interface DLL: the table
// of spooler functions (SPLFUNC) the shim fills and hands to SPLStartDoc at each document
// start, the job record behind the handle SPLStartDoc returns (SPLJOB), and the shapes of the
// SPL* hooks the shim binds by name. Both DLLs include this one declaration, so the table's
// size and order cannot differ between them.
//
// SPLFUNC keeps the documented field order: a size word, then 27 functions. On the 32-bit
// system it is 112 bytes; here the pointers are native, so its size is sizeof(SPLFUNC) (the
// size word is padded up to the first pointer), and the receiver checks the size word against
// its own sizeof before it trusts any entry.
#pragma once

#include <windows.h>
#include <winspool.h>

#include <cstddef>

struct SPLFUNC {
  DWORD cbSize;  // sizeof(SPLFUNC)
  decltype(&::AbortPrinter) pfnAbortPrinter;
  decltype(&::AddFormW) pfnAddFormW;
  decltype(&::AddJobW) pfnAddJobW;
  decltype(&::ClosePrinter) pfnClosePrinter;
  decltype(&::DeleteFormW) pfnDeleteFormW;
  decltype(&::DeletePrinter) pfnDeletePrinter;
  decltype(&::DeletePrinterDataW) pfnDeletePrinterDataW;
  decltype(&::EndDocPrinter) pfnEndDocPrinter;
  decltype(&::EndPagePrinter) pfnEndPagePrinter;
  decltype(&::EnumFormsW) pfnEnumFormsW;
  decltype(&::EnumJobsW) pfnEnumJobsW;
  decltype(&::EnumPrinterDataW) pfnEnumPrinterDataW;
  decltype(&::GetFormW) pfnGetFormW;
  decltype(&::GetJobW) pfnGetJobW;
  decltype(&::GetPrinterW) pfnGetPrinterW;
  decltype(&::GetPrinterDataW) pfnGetPrinterDataW;
  decltype(&::GetPrinterDriverW) pfnGetPrinterDriverW;
  decltype(&::ReadPrinter) pfnReadPrinter;
  decltype(&::ResetPrinterW) pfnResetPrinterW;
  decltype(&::ScheduleJob) pfnScheduleJob;
  decltype(&::SetFormW) pfnSetFormW;
  decltype(&::SetJobW) pfnSetJobW;
  decltype(&::SetPrinterDataW) pfnSetPrinterDataW;
  decltype(&::StartDocPrinterW) pfnStartDocPrinterW;
  decltype(&::StartPagePrinter) pfnStartPagePrinter;
  decltype(&::WaitForPrinterChange) pfnWaitForPrinterChange;
  decltype(&::WritePrinter) pfnWritePrinter;
};
constexpr int SPLFUNC_ENTRIES = 27;
static_assert(offsetof(SPLFUNC, pfnAbortPrinter) == sizeof(void *), "functions follow the size word");
static_assert(offsetof(SPLFUNC, pfnWritePrinter) == sizeof(void *) * SPLFUNC_ENTRIES,
              "WritePrinter is the 27th function");
static_assert(sizeof(SPLFUNC) == sizeof(void *) * (SPLFUNC_ENTRIES + 1), "a size word and 27 functions");
static_assert(sizeof(void *) != 4 || sizeof(SPLFUNC) == 112, "112 bytes with 4-byte pointers");

// The job record behind an SPLStartDoc handle: a movable, zero-initialised global block whose
// first field is the printer handle; the other words are kept for the shim and unused.
struct SPLJOB {
  HANDLE hPrinter;
  DWORD dwReserved[4];
};

// The printer interface DLL's spooler hooks, bound by these names. Each one's type is declared
// once, here: the DLL declares its exports with these types and the shim calls through them,
// so a hook is never called through a pointer of another type.
typedef HANDLE WINAPI SPLSTARTDOC_FN(HANDLE printer, DWORD jobId, const SPLFUNC *functions);
typedef BOOL WINAPI SPLJOB_FN(HANDLE job);  // SPLEndDoc, SPLAbortDoc, SPLStartPage, SPLEndPage
typedef BOOL WINAPI SPLWRITEPRINTER_FN(HANDLE job, LPVOID buffer, DWORD size, LPDWORD written);
typedef HANDLE WINAPI SPLGETPRINTER_FN(HANDLE job);
typedef SPLSTARTDOC_FN *PFN_SPLSTARTDOC;
typedef SPLJOB_FN *PFN_SPLENDDOC;
typedef SPLJOB_FN *PFN_SPLABORTDOC;
typedef SPLJOB_FN *PFN_SPLSTARTPAGE;
typedef SPLJOB_FN *PFN_SPLENDPAGE;
typedef SPLWRITEPRINTER_FN *PFN_SPLWRITEPRINTER;
typedef SPLGETPRINTER_FN *PFN_SPLGETPRINTER;
