// The output buffer, its record framing for the spooler shim, the capture states and the
// reset levels (see record_stream.h). The binding of the shim is shim_binding.cpp.
#include "record_stream.h"

#include "softfont.h"

#include <winspool.h>

#include <cstring>

#include "channel.h"
#include "hooks.h"
#include "model_access.h"
#include "pool.h"
#include "sequencing.h"

namespace {

// Headers are written and read through the shared layout's byte-wise helpers: a header lies
// at any offset of the buffer.
void PutHeader(BYTE *p, LONG op, DWORD n) { SplPutRecord(p, op, static_cast<LONG>(n)); }

LONG DataKind(const PDEV *pdev) {
  return pdev->output.iDataKind == SPLOP_DIRECTDATA ? SPLOP_DIRECTDATA : SPLOP_DATA;
}
LONG HeaderOp(const PDEV *pdev) { return static_cast<LONG>(SplGetRecord(pdev->output.pHeader).dwOp); }

// Starts a new header at the write position.
void StartHeader(PDEV *pdev, LONG op, DWORD n) {
  PDEVOUTPUT &o = pdev->output;
  o.pHeader = o.pBuffer + o.cbUsed;
  PutHeader(o.pHeader, op, n);
  o.cbUsed += SPLRECORD_HEADER_SIZE;
}

void Restart(PDEV *pdev) {
  pdev->output.cbUsed = 0;
  StartHeader(pdev, SPLOP_DATA, 0);
}

bool RecordModeWanted(PDEV *pdev) {
  MCB *mcb = pdev->head.pMCB;
  const MODELDATA *md = mcb ? mcb->pModelData : nullptr;
  if (!md) return false;
  const auto *spool = ModelDataTable<SPOOLINFO>(md, MDT_SPOOL_INFO);
  if (!spool || !spool->pNeedSpooling) return false;
  if (!md->pModules || md->iNumModules <= MODULE_ENTRY_SPOOLSHIM ||
      !ModuleHasFile(md->pModules[MODULE_ENTRY_SPOOLSHIM]))
    return false;
  return pdlEvaluateDependencies(mcb, spool->pNeedSpooling, PdevSettings(pdev),
                                 reinterpret_cast<CDEVMODE *>(PdevLastSent(pdev)), pdev->cPages) != 0;
}

}  // namespace

BOOL pdlInitOutput(PDEV *pdev) {
  PDEVOUTPUT &o = pdev->output;
  if (!o.pBuffer) {
    o.pBuffer = static_cast<BYTE *>(pdlPoolAllocZero(pdev->pPool, OUTPUT_BUFFER_SIZE));
    if (!o.pBuffer) return FALSE;
    o.cbCapacity = OUTPUT_BUFFER_SIZE;
    Restart(pdev);
  }
  if (!pdev->chan.fOutputReady) {
    pdev->chan.fOutputReady = 1;
    if (!(pdev->dwFlags & PDEV_FLAG_CONTINUED)) {
      o.fRecordMode = RecordModeWanted(pdev) ? 1 : 0;
      o.iDataKind = SPLOP_DATA;
    }
  }
  return TRUE;
}

void pdlInitScriptLevels(PDEV *pdev) {
  for (LONG &level : pdev->aiResetLevel) level = 1;
  pdev->fRefreshAtReplay = 1;
  pdev->iDirectLevel = 3;
}

BOOL pdlCarryOutputState(PDEV *pdevNew, PDEV *pdevOld) {
  // What the old device context buffered goes out through its own shim job before the job
  // moves on (a failed send is carried with the write-failed flag); a buffer holding only its
  // empty data record has nothing to send, and sending it would add a record to the stream.
  if (pdevOld->output.pBuffer && pdevOld->output.cbUsed > SPLRECORD_HEADER_SIZE) pdlFlushOutput(pdevOld);
  pdevNew->output.fRecordMode = pdevOld->output.fRecordMode;
  pdevNew->output.iDataKind = pdevOld->output.iDataKind;
  for (int i = 0; i < 3; ++i) pdevNew->aiResetLevel[i] = pdevOld->aiResetLevel[i];
  pdevNew->iDirectLevel = pdevOld->iDirectLevel;
  pdevNew->fRefreshAtReplay = pdevOld->fRefreshAtReplay;
  // The spooler shim's job moves to the new device context; the old one no longer owns it.
  pdevNew->shim = pdevOld->shim;
  pdevOld->shim = PDEVSHIM{};
  return pdlCopyCaptureStates(pdevNew, pdevOld);
}

LONG pdlBufferData(PDEV *pdev, const void *data, DWORD size) {
  if (!pdlInitOutput(pdev)) return 0;
  PDEVOUTPUT &o = pdev->output;
  const LONG t = DataKind(pdev);
  if (size == 0) return 0;
  auto need = [&]() -> unsigned long long {
    return static_cast<unsigned long long>(size) + (HeaderOp(pdev) != t ? SPLRECORD_HEADER_SIZE : 0);
  };
  if (o.cbUsed + need() > o.cbCapacity || (!o.fRecordMode && HeaderOp(pdev) != t)) {
    if (!pdlFlushOutput(pdev)) return 0;
  }
  if (o.cbUsed + need() <= o.cbCapacity) {
    if (HeaderOp(pdev) != t) StartHeader(pdev, t, 0);
    // data ops count their length unsigned
    PutHeader(o.pHeader, t, static_cast<DWORD>(SplGetRecord(o.pHeader).lValue) + size);
    memcpy(o.pBuffer + o.cbUsed, data, size);
    o.cbUsed += size;
    return static_cast<LONG>(size);
  }
  // Larger than the buffer: its own header, then the data, each sent at once.
  if (o.fRecordMode) {
    BYTE header[SPLRECORD_HEADER_SIZE];
    PutHeader(header, t, size);
    if (!pdlSendOutput(pdev, header, sizeof header)) return 0;
  }
  if (!pdlSendOutput(pdev, data, size)) return 0;
  return static_cast<LONG>(size);
}

LONG pdlWriteRecord(PDEV *pdev, LONG op, LONG n, const void *payload) {
  if (!pdlInitOutput(pdev)) return 0;
  PDEVOUTPUT &o = pdev->output;
  if (!o.fRecordMode || op < 0 || op > SPLOP_CAPTURESIZE) return 0;
  const bool carries = (op == SPLOP_SETFILE || op == SPLOP_COPYFILE || op == SPLOP_FILESIZE ||
                        op == SPLOP_FILESIZEPLUS) && n > 0 && payload;
  const DWORD bytes = carries ? static_cast<DWORD>(n) : 0;
  const DWORD recordSize = SPLRECORD_HEADER_SIZE + bytes;
  if (static_cast<unsigned long long>(o.cbUsed) + recordSize > o.cbCapacity) {
    if (!pdlFlushOutput(pdev)) return 0;
  }
  if (static_cast<unsigned long long>(o.cbUsed) + recordSize > o.cbCapacity) {
    // A payload larger than the buffer goes out on its own, after what is buffered.
    BYTE header[SPLRECORD_HEADER_SIZE];
    PutHeader(header, op, static_cast<DWORD>(n));
    if (!pdlFlushOutput(pdev) || !pdlSendOutput(pdev, header, sizeof header) ||
        !pdlSendOutput(pdev, payload, bytes))
      return 0;
    return 1;
  }
  StartHeader(pdev, op, static_cast<DWORD>(n));
  if (bytes) {
    memcpy(o.pBuffer + o.cbUsed, payload, bytes);
    o.cbUsed += bytes;
  }
  return 1;
}

LONG pdlFlushOutput(PDEV *pdev) {
  PDEVOUTPUT &o = pdev->output;
  if (!o.pBuffer) return 1;
  if (pdev->dwFlags & PDEV_FLAG_WRITEFAILED) {
    Restart(pdev);
    return 0;
  }
  BOOL ok = TRUE;
  if (o.fRecordMode) {
    ok = pdlSendOutput(pdev, o.pBuffer, o.cbUsed);
  } else if (o.cbUsed > SPLRECORD_HEADER_SIZE) {
    ok = pdlSendOutput(pdev, o.pBuffer + SPLRECORD_HEADER_SIZE, o.cbUsed - SPLRECORD_HEADER_SIZE);
  }
  Restart(pdev);
  if (!ok) {
    pdev->dwFlags |= PDEV_FLAG_WRITEFAILED;
    if (GetLastError() == ERROR_DISK_FULL) pdev->dwFlags |= PDEV_FLAG_DISKFULL;
    return 0;
  }
  return 1;
}

void pdlReportWriteFailure(const PDEV *pdev) {
  SetLastError((pdev->dwFlags & PDEV_FLAG_DISKFULL) ? ERROR_DISK_FULL : ERROR_WRITE_FAULT);
}

void pdlSetOutputDataType(PDEV *pdev, BOOL download) {
  const LONG t = (download && pdev->iDirectLevel > 2 && pdev->output.fRecordMode) ? SPLOP_DIRECTDATA : SPLOP_DATA;
  if (t == DataKind(pdev)) return;
  pdlSwitchLanguage(pdev, LANG_PCL);
  pdev->output.iDataKind = t;
}

BOOL pdlSendOutput(PDEV *pdev, const void *data, DWORD size) {
  if (size == 0) return TRUE;
  if (pdev->dwFlags & PDEV_FLAG_WRITEFAILED) return FALSE;
  DWORD written = 0;
  if (pdev->shim.hModule && pdev->shim.hJob && pdev->shim.apfn[SHIM_WRITEPRINTER]) {
    auto write = ShimEntry<PFN_DRVSPLWRITEPRINTER>(pdev, SHIM_WRITEPRINTER);
    return write(pdev->shim.hJob, const_cast<void *>(data), size, &written) && written == size;
  }
  if (!pdev->hPrinter) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // A refused or short write is a failure, whatever the last error says: the printer would
  // otherwise miss bytes without anyone knowing.
  return WritePrinter(pdev->hPrinter, const_cast<void *>(data), size, &written) && written == size;
}

// ---- capture states ------------------------------------------------------------------------

namespace {

bool StackReserve(PDEV *pdev) {
  PDEVCHANNEL &c = pdev->chan;
  if (c.cCaptureStack < c.cCaptureCapacity) return true;
  const LONG capacity = c.cCaptureCapacity + 25;
  auto **grown = static_cast<CAPTURENODE **>(pdlPoolAlloc(pdev->pPool, sizeof(CAPTURENODE *) * capacity));
  if (!grown) return false;
  if (c.ppCaptureStack) {
    memcpy(grown, c.ppCaptureStack, sizeof(CAPTURENODE *) * c.cCaptureStack);
    pdlPoolFree(pdev->pPool, c.ppCaptureStack);
  }
  c.ppCaptureStack = grown;
  c.cCaptureCapacity = capacity;
  return true;
}

void Unlink(PDEV *pdev, CAPTURENODE *node) {
  if (node->pPrev) node->pPrev->pNext = node->pNext;
  else pdev->chan.pCaptureList = node->pNext;
  if (node->pNext) node->pNext->pPrev = node->pPrev;
  pdlPoolFree(pdev->pPool, node);
}

}  // namespace

BOOL pdlPushCaptureState(PDEV *pdev, const CDEVMODE *settings) {
  if (!settings) return FALSE;
  const DWORD size = pdev->cbSettings;
  if (!StackReserve(pdev)) return FALSE;
  CAPTURENODE *node = pdev->chan.pCaptureList;
  for (; node; node = node->pNext)
    if (node->cbSettings == size && memcmp(node->Settings(), settings, size) == 0) break;
  if (!node) {
    node = static_cast<CAPTURENODE *>(pdlPoolAlloc(pdev->pPool, sizeof(CAPTURENODE) + size));
    if (!node) return FALSE;
    node->cRefs = 0;
    node->cbSettings = size;
    memcpy(node->Settings(), settings, size);
    node->pPrev = nullptr;
    node->pNext = pdev->chan.pCaptureList;
    if (node->pNext) node->pNext->pPrev = node;
    pdev->chan.pCaptureList = node;
  }
  ++node->cRefs;
  pdev->chan.ppCaptureStack[pdev->chan.cCaptureStack++] = node;
  return TRUE;
}

const CAPTURENODE *pdlCaptureNode(PDEV *pdev, LONG n) {
  const PDEVCHANNEL &c = pdev->chan;
  if (c.cCaptureStack == 0) return nullptr;
  if (n < 1) n = c.cCaptureStack;
  if (n > c.cCaptureStack) return nullptr;
  return c.ppCaptureStack[n - 1];
}

CDEVMODE *pdlGetCaptureState(PDEV *pdev, LONG n) {
  const CAPTURENODE *node = pdlCaptureNode(pdev, n);
  return node ? reinterpret_cast<CDEVMODE *>(const_cast<CAPTURENODE *>(node)->Settings()) : nullptr;
}

LONG pdlCaptureNodeCount(PDEV *pdev) {
  LONG n = 0;
  for (CAPTURENODE *node = pdev->chan.pCaptureList; node; node = node->pNext) ++n;
  return n;
}

void pdlDropCaptureState(PDEV *pdev, LONG n) {
  PDEVCHANNEL &c = pdev->chan;
  if (n <= 0) n = c.cCaptureStack;
  if (n < 1 || n > c.cCaptureStack) return;
  CAPTURENODE *node = c.ppCaptureStack[n - 1];
  for (LONG i = n; i < c.cCaptureStack; ++i) c.ppCaptureStack[i - 1] = c.ppCaptureStack[i];
  --c.cCaptureStack;
  if (--node->cRefs <= 0) Unlink(pdev, node);
}

void pdlFreeCaptureStates(PDEV *pdev) {
  PDEVCHANNEL &c = pdev->chan;
  while (c.pCaptureList) Unlink(pdev, c.pCaptureList);
  if (c.ppCaptureStack) pdlPoolFree(pdev->pPool, c.ppCaptureStack);
  c.ppCaptureStack = nullptr;
  c.cCaptureStack = 0;
  c.cCaptureCapacity = 0;
}

BOOL pdlCopyCaptureStates(PDEV *pdevNew, PDEV *pdevOld) {
  if (pdevNew == pdevOld) return TRUE;
  pdlFreeCaptureStates(pdevNew);
  for (LONG i = 1; i <= pdevOld->chan.cCaptureStack; ++i)
    if (!pdlPushCaptureState(pdevNew, pdlGetCaptureState(pdevOld, i))) return FALSE;
  pdevNew->chan.fCapturing = pdevOld->chan.fCapturing;
  return TRUE;
}

// ---- reset levels --------------------------------------------------------------------------

void pdlApplyResetLevel(PDEV *pdev, LONG level) {
  // Levels 1 and 2 release the job's temporary soft fonts, 3 and 4 all of them, with
  // printer deletes; every level then forgets the printer state.
  if (level >= 1 && level <= 4) pdlReleaseSoftFonts(pdev, level >= 3);
  pdlResetGraphicsState(pdev);
}

void pdlSetResetLevel(PDEV *pdev, int which, LONG level) {
  if (which >= 0 && which < 3) pdev->aiResetLevel[which] = level;
}

void pdlSetDirectLevel(PDEV *pdev, LONG level) { pdev->iDirectLevel = level; }
