// The table of spooler functions the spooler shim hands to the printer interface DLL at each
// document start (SPLFUNC), the job record behind the handle SPLStartDoc returns (SPLJOB), and
// the shapes of the five SPL* hooks the shim binds by name. Both DLLs include this one
// declaration, so the table's size and order cannot differ between them.
//
// SPLFUNC keeps the documented field order: a size word, then 27 functions. On the 32-bit
// system it is 112 bytes; here the pointers are native, so its size is sizeof(SPLFUNC) (the
// size word is padded up to the first pointer), and the receiver checks the size word against
// sizeof before it trusts any entry.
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
static_assert(sizeof(SPLFUNC) == offsetof(SPLFUNC, pfnAbortPrinter) + SPLFUNC_ENTRIES * sizeof(void *),
              "a size word and 27 functions");
static_assert(sizeof(void *) != 4 || sizeof(SPLFUNC) == 112, "112 bytes with 4-byte pointers");

// The job record behind an SPLStartDoc handle: a movable, zero-initialised global block whose
// first field is the printer handle; the other words are kept for the shim and unused.
struct SPLJOB {
  HANDLE hPrinter;
  DWORD dwReserved[4];
};

// The hooks of the printer interface DLL, as the shim binds them by name.
typedef HANDLE(WINAPI *PFN_SPLStartDoc)(HANDLE printer, DWORD jobId, const SPLFUNC *functions);
typedef BOOL(WINAPI *PFN_SPLWritePrinter)(HANDLE job, LPVOID buffer, DWORD count, LPDWORD written);
typedef HANDLE(WINAPI *PFN_SPLGetPrinter)(HANDLE job);
typedef BOOL(WINAPI *PFN_SPLEndDoc)(HANDLE job);
typedef BOOL(WINAPI *PFN_SPLAbortDoc)(HANDLE job);
