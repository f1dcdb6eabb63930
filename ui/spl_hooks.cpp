// The hooks the spooler shim binds by name at every document start: the job record, the
// process-wide copy of the shim's spooler table, and the write that goes through it.
#include <cstring>
#include <mutex>

#include "exports.h"

namespace {

// One table per process, replaced at every document start. Every shim hands the same
// addresses, but jobs of several threads may start at once, so the copy is guarded.
std::mutex g_splLock;
SPLFUNC g_splFunc;

SPLJOB *LockJob(HANDLE job) {
  return job ? static_cast<SPLJOB *>(GlobalLock(static_cast<HGLOBAL>(job))) : nullptr;
}
void UnlockJob(HANDLE job) { GlobalUnlock(static_cast<HGLOBAL>(job)); }

BOOL FreeJob(HANDLE job) {
  if (job) GlobalFree(static_cast<HGLOBAL>(job));
  return TRUE;
}

}  // namespace

VARKO5U_EXPORT HANDLE WINAPI SPLStartDoc(HANDLE printer, DWORD jobId, const SPLFUNC *functions) {
  (void)jobId;
  // A table of another size is another build's: none of its entries can be trusted. Without a
  // write entry the job could not print; the shim then writes to the printer itself.
  if (!functions || functions->cbSize != sizeof(SPLFUNC) || !functions->pfnWritePrinter) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HGLOBAL block = GlobalAlloc(GHND, sizeof(SPLJOB));
  if (!block) return nullptr;
  SPLJOB *job = static_cast<SPLJOB *>(GlobalLock(block));
  if (!job) {
    GlobalFree(block);
    return nullptr;
  }
  job->hPrinter = printer;
  GlobalUnlock(block);
  std::lock_guard<std::mutex> lock(g_splLock);
  std::memcpy(&g_splFunc, functions, sizeof(SPLFUNC));
  return static_cast<HANDLE>(block);
}

VARKO5U_EXPORT BOOL WINAPI SPLWritePrinter(HANDLE job, LPVOID buffer, DWORD count, LPDWORD written) {
  SPLJOB *record = LockJob(job);
  if (!record) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  HANDLE printer = record->hPrinter;
  UnlockJob(job);
  decltype(&::WritePrinter) write = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_splLock);
    write = g_splFunc.pfnWritePrinter;
  }
  if (!write) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
  }
  // The spooler's answer and its byte count pass through unchanged.
  return write(printer, buffer, count, written);
}

VARKO5U_EXPORT HANDLE WINAPI SPLGetPrinter(HANDLE job) {
  SPLJOB *record = LockJob(job);
  if (!record) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  HANDLE printer = record->hPrinter;
  UnlockJob(job);
  return printer;
}

VARKO5U_EXPORT BOOL WINAPI SPLEndDoc(HANDLE job) { return FreeJob(job); }
VARKO5U_EXPORT BOOL WINAPI SPLAbortDoc(HANDLE job) { return FreeJob(job); }
