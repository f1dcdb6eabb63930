// The DrvSpl* exports: a job record per document with its own heap, the printer interface
// DLL bound at its start, and every output buffer either executed as a record stream or,
// when the job's first buffer is not one, passed through unchanged.
#include "exports.h"

#include "shim.h"

namespace {

constexpr SIZE_T kHeapInitial = 8192;

void FreeJob(DRVSPLJOB *job) {
  if (job->hHeap) HeapDestroy(job->hHeap);
  job->dwMagic = 0;
  GlobalFree(job);
}

}  // namespace

HANDLE WINAPI DrvSplStartDoc(HANDLE printer, DWORD jobId) {
  if (!printer) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  auto *job = static_cast<DRVSPLJOB *>(GlobalAlloc(GPTR, sizeof(DRVSPLJOB)));
  if (!job) return nullptr;
  job->dwMagic = DRVSPLJOB_MAGIC;
  job->dwJobId = jobId;
  job->dwFlags = DRVSPLJOB_STARTED;
  job->bOk = TRUE;
  job->hCapture = INVALID_HANDLE_VALUE;
  job->hPrinter = printer;
  job->hHeap = HeapCreate(0, kHeapInitial, 0);
  if (!job->hHeap) {
    // Without its heap the job cannot keep names or captures: the caller prints plainly.
    const DWORD err = GetLastError();
    FreeJob(job);
    SetLastError(err ? err : ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  job->hooks = SplBindInterfaceDll();
  job->hSplJob = printer;
  if (job->hooks.pfnStartDoc) {
    SPLFUNC functions;
    SplFillFunctions(&functions);
    job->hSplJob = job->hooks.pfnStartDoc(printer, jobId, &functions);
    if (!job->hSplJob) {
      // The DLL refused the job: every write through it would fail.
      const DWORD err = GetLastError();
      FreeJob(job);
      SetLastError(err ? err : ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
  }
  return job;
}

BOOL WINAPI DrvSplWritePrinter(HANDLE handle, LPVOID buffer, DWORD size, LPDWORD written) {
  if (written) *written = 0;
  DRVSPLJOB *job = SplJobFromHandle(handle);
  if (!job) return FALSE;
  if (!written || (!buffer && size)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const BYTE *bytes = static_cast<const BYTE *>(buffer);
  if (!job->bFirstSeen) {
    job->bFirstSeen = TRUE;
    if (size < SPLRECORD_HEADER_SIZE || SplGetRecord(bytes).dwTag != SPLRECORD_TAG) job->bPassThrough = TRUE;
  }
  if (job->bPassThrough) {
    job->bOk = SplSendToPrinter(job, bytes, size);
    if (job->bOk) *written = size;
    return job->bOk;
  }
  return SplExecuteBuffer(job, bytes, size, written);
}

BOOL WINAPI DrvSplStartPage(HANDLE handle) {
  DRVSPLJOB *job = SplJobFromHandle(handle);
  if (!job) return FALSE;
  return job->hooks.pfnStartPage ? job->hooks.pfnStartPage(job->hSplJob) : TRUE;
}

BOOL WINAPI DrvSplEndPage(HANDLE handle) {
  DRVSPLJOB *job = SplJobFromHandle(handle);
  if (!job) return FALSE;
  return job->hooks.pfnEndPage ? job->hooks.pfnEndPage(job->hSplJob) : TRUE;
}

BOOL WINAPI DrvSplEndDoc(HANDLE handle) {
  DRVSPLJOB *job = SplJobFromHandle(handle);
  if (!job) return FALSE;
  job->dwFlags |= DRVSPLJOB_ENDED;
  // A record cut off by the end of the stream never ran: the document is incomplete.
  const bool incomplete = SplTakeIncompleteRecord(job);
  BOOL ok = job->hooks.pfnEndDoc ? job->hooks.pfnEndDoc(job->hSplJob) : TRUE;
  if (incomplete) {
    SetLastError(ERROR_INVALID_DATA);
    ok = FALSE;
  }
  return ok;
}

BOOL WINAPI DrvSplAbort(HANDLE handle) {
  DRVSPLJOB *job = SplJobFromHandle(handle);
  if (!job) return FALSE;
  job->dwFlags |= DRVSPLJOB_ABORTED;
  SplTakeIncompleteRecord(job);
  return job->hooks.pfnAbortDoc ? job->hooks.pfnAbortDoc(job->hSplJob) : TRUE;
}

void WINAPI DrvSplClose(HANDLE handle) {
  if (!handle) return;
  DRVSPLJOB *job = SplJobFromHandle(handle);
  if (!job) return;
  SplTakeIncompleteRecord(job);
  SplCloseCaptures(job);
  FreeJob(job);
}
