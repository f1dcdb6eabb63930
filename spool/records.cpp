// Execution of the record stream: each buffer is walked header by header, every record is
// executed with its payload, and a record whose payload continues in the next buffer is
// carried over (printer data streams through; a name or a printer-data value is collected
// first). A stream that breaks its format stops the job's output, as a failed write does.
#include "shim.h"

#include <cstring>

namespace {

// The stream lost its format (a cut header, a wrong tag, a payload beyond any sane size):
// nothing after this point can be trusted to be a record.
void Malformed(DRVSPLJOB *job) {
  job->bMalformed = TRUE;
  job->bOk = FALSE;
  SetLastError(ERROR_INVALID_DATA);
}

void WriteDirect(DRVSPLJOB *job, const BYTE *data, DWORD size) {
  if (!SplSendToPrinter(job, data, size)) job->bOk = FALSE;
}

// Printer data of a data record, whole or in pieces.
void DataPiece(DRVSPLJOB *job, LONG op, const BYTE *data, DWORD size) {
  if (size == 0) return;
  if (op == SPLOP_DIRECTDATA) WriteDirect(job, data, size);
  else SplWriteData(job, data, size);
}

// A record with its whole payload.
void Execute(DRVSPLJOB *job, LONG op, LONG value, const BYTE *payload, DWORD size) {
  switch (op) {
    case SPLOP_SETFILE: SplSetFile(job, payload, size ? static_cast<LONG>(size) : value); break;
    case SPLOP_STARTCAPTURE: SplStartCapture(job); break;
    case SPLOP_ENDCAPTURE: SplEndCapture(job); break;
    case SPLOP_DISCARDCAPTURE: SplDiscardCapture(job, value); break;
    case SPLOP_REPLAYCAPTURE: SplReplayCapture(job, value); break;
    case SPLOP_COPYFILE: SplCopyFile(job, payload, size, false); break;
    case SPLOP_FILESIZE:
    case SPLOP_FILESIZEPLUS:
    case SPLOP_FILESIZEBINARY: SplFileSize(job, op, payload, size); break;
    case SPLOP_CAPTURESIZE: SplCaptureSize(job, value); break;
    case SPLOP_DATA:
    case SPLOP_DIRECTDATA: DataPiece(job, op, payload, size); break;
    case SPLOP_SETPRINTERDATA: SplSetPrinterData(job, payload, size); break;
    case SPLOP_COPYFILETOCAPTURE: SplCopyFile(job, payload, size, true); break;
    default: break;  // the module's local ops and unknown ones: nothing
  }
}

void DropCollect(DRVSPLJOB *job) {
  if (job->pCollect) HeapFree(job->hHeap, 0, job->pCollect);
  job->pCollect = nullptr;
  job->cbCollect = job->cbCollected = 0;
  job->bPending = FALSE;
  job->iPendingOp = 0;
  job->cbPending = 0;
}

// Continues a pending record with the start of a buffer; the bytes it took.
DWORD ContinuePending(DRVSPLJOB *job, const BYTE *buffer, DWORD size) {
  const DWORD take = size < job->cbPending ? size : job->cbPending;
  const LONG op = job->iPendingOp;
  job->cbPending -= take;
  if (SplOpIsData(op)) {
    if (job->cbPending == 0) job->bPending = FALSE;
    DataPiece(job, op, buffer, take);
    return take;
  }
  memcpy(job->pCollect + job->cbCollected, buffer, take);
  job->cbCollected += take;
  if (job->cbPending == 0) {
    BYTE *payload = job->pCollect;
    const DWORD payloadSize = job->cbCollect;
    const LONG value = job->lPendingValue;
    job->pCollect = nullptr;
    DropCollect(job);
    Execute(job, op, value, payload, payloadSize);
    HeapFree(job->hHeap, 0, payload);
  }
  return take;
}

}  // namespace

void SplWriteData(DRVSPLJOB *job, const void *data, DWORD size) {
  if (size == 0) return;
  if (!job->bCapturing) {
    WriteDirect(job, static_cast<const BYTE *>(data), size);
    return;
  }
  DWORD written = 0;
  const BOOL ok = job->hCapture != INVALID_HANDLE_VALUE &&
                  WriteFile(job->hCapture, data, size, &written, nullptr) && written == size;
  if (ok) return;
  const DWORD err = job->hCapture == INVALID_HANDLE_VALUE ? ERROR_INVALID_HANDLE
                    : GetLastError() ? GetLastError()
                                     : ERROR_WRITE_FAULT;
  job->bOk = FALSE;
  if (job->hCapture != INVALID_HANDLE_VALUE) {
    // A capture with a hole in it must not survive: a temporary one goes with its handle,
    // a named one is deleted.
    CloseHandle(job->hCapture);
    job->hCapture = INVALID_HANDLE_VALUE;
    if (job->pszName && job->pszName[0]) {
      WCHAR path[MAX_PATH];
      if (SplConfineJobName(job, job->pszName, path, MAX_PATH)) DeleteFileW(path);
      job->pszName[0] = 0;
    }
  }
  SetLastError(err);
}

bool SplTakeIncompleteRecord(DRVSPLJOB *job) {
  const bool incomplete = job->bPending != FALSE;
  DropCollect(job);
  return incomplete;
}

BOOL SplExecuteBuffer(DRVSPLJOB *job, const BYTE *buffer, DWORD size, DWORD *written) {
  *written = 0;
  if (!job->bOk) {
    // An earlier write failed or the stream broke: nothing of the job is processed any more.
    SetLastError(job->bMalformed ? ERROR_INVALID_DATA : ERROR_WRITE_FAULT);
    return FALSE;
  }
  DWORD pos = 0;
  if (job->bPending) pos = ContinuePending(job, buffer, size);
  DWORD done = job->bOk ? pos : 0;
  while (pos < size && job->bOk) {
    if (size - pos < SPLRECORD_HEADER_SIZE) {
      Malformed(job);
      break;
    }
    const SPLRECORD r = SplGetRecord(buffer + pos);
    if (r.dwTag != SPLRECORD_TAG) {
      Malformed(job);
      break;
    }
    const LONG op = static_cast<LONG>(r.dwOp);
    const DWORD payload = SplPayloadSize(r);
    const BYTE *p = buffer + pos + SPLRECORD_HEADER_SIZE;
    const DWORD avail = size - pos - SPLRECORD_HEADER_SIZE;
    if (payload <= avail) {
      Execute(job, op, r.lValue, p, payload);
      pos += SPLRECORD_HEADER_SIZE + payload;
      if (job->bOk) done = pos;
      continue;
    }
    // The payload goes on in the next buffer.
    if (SplOpIsData(op)) {
      job->bPending = TRUE;
      job->iPendingOp = op;
      job->cbPending = payload - avail;
      DataPiece(job, op, p, avail);
    } else {
      if (payload > MAX_RECORD_PAYLOAD) {
        Malformed(job);
        break;
      }
      job->pCollect = static_cast<BYTE *>(HeapAlloc(job->hHeap, 0, payload));
      if (!job->pCollect) {
        job->bOk = FALSE;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        break;
      }
      memcpy(job->pCollect, p, avail);
      job->cbCollect = payload;
      job->cbCollected = avail;
      job->lPendingValue = r.lValue;
      job->bPending = TRUE;
      job->iPendingOp = op;
      job->cbPending = payload - avail;
    }
    pos = size;
    if (job->bOk) done = pos;
  }
  if (!job->bOk) DropCollect(job);
  *written = done;
  return job->bOk;
}
