// The output buffer of a device context and the record stream it carries for the spooler
// shim (SPLRECORD), the capture states that scripts' record operations keep, the reset levels,
// and the binding of the spooler shim at every document start. Without a shim the buffer
// holds plain printer data written with WritePrinter.
#pragma once

#include <windows.h>

#include "pdev.h"
#include "splrecord.h"  // the record layout, shared with the spooler shim

constexpr DWORD OUTPUT_BUFFER_SIZE = 4096;

// Allocates the buffer and decides record mode (once per device context; a device context
// that continues a document keeps the mode it took over). FALSE when the buffer cannot be had.
BOOL pdlInitOutput(PDEV *pdev);
// The script levels of a new device context: reset levels 1, refresh at replay, direct level 3.
void pdlInitScriptLevels(PDEV *pdev);
// At a reset in mid-document: flushes the old device context's buffer, then gives the new one
// its record mode, data type, script levels, spooler-shim job and capture states. FALSE when
// the capture states cannot be copied.
BOOL pdlCarryOutputState(PDEV *pdevNew, PDEV *pdevOld);
// Appends printer data as the current data type; the length, or 0 when a send failed.
LONG pdlBufferData(PDEV *pdev, const void *data, DWORD size);
// Starts a record (ops 0 to 9); dropped (0) outside record mode. Ops 0, 5, 6 and 7 carry
// `payload` of `n` bytes when n > 0.
LONG pdlWriteRecord(PDEV *pdev, LONG op, LONG n, const void *payload);
// Sends the buffer and restarts it; the send result (1 when nothing was sent).
LONG pdlFlushOutput(PDEV *pdev);
// A failed send on a full disk: the failure is reported as ERROR_DISK_FULL, not as a write fault.
constexpr DWORD PDEV_FLAG_DISKFULL = 0x40000000;
// Sets the last error for output that failed: ERROR_DISK_FULL or ERROR_WRITE_FAULT.
void pdlReportWriteFailure(const PDEV *pdev);
// Download data (16) when asked, with the direct level above 2 and record mode on; else 15.
void pdlSetOutputDataType(PDEV *pdev, BOOL download);
// Hands bytes on: the bound shim's DrvSplWritePrinter, else WritePrinter.
BOOL pdlSendOutput(PDEV *pdev, const void *data, DWORD size);

// Capture states.
struct CAPTURENODE {
  LONG cRefs;
  CAPTURENODE *pPrev;
  CAPTURENODE *pNext;
  DWORD cbSettings;
  // the settings copy follows
  BYTE *Settings() { return reinterpret_cast<BYTE *>(this + 1); }
};
BOOL pdlPushCaptureState(PDEV *pdev, const CDEVMODE *settings);
CDEVMODE *pdlGetCaptureState(PDEV *pdev, LONG n);
void pdlDropCaptureState(PDEV *pdev, LONG n);
BOOL pdlCopyCaptureStates(PDEV *pdevNew, PDEV *pdevOld);
void pdlFreeCaptureStates(PDEV *pdev);
// The node a stack entry (1-based) refers to, for tests; nullptr out of range.
const CAPTURENODE *pdlCaptureNode(PDEV *pdev, LONG n);
LONG pdlCaptureNodeCount(PDEV *pdev);

// Reset levels: 1 and 2 release the job's temporary soft fonts, 3 and 4 all soft fonts; every
// level then resets the remembered printer state.
enum : int { RESET_END_CAPTURE = 0, RESET_START_CAPTURE = 1, RESET_REPLAY = 2 };
void pdlApplyResetLevel(PDEV *pdev, LONG level);
void pdlSetResetLevel(PDEV *pdev, int which, LONG level);
void pdlSetDirectLevel(PDEV *pdev, LONG level);

// The spooler shim: its entry points and the binding.
typedef DRVSPLSTARTDOC_FN *PFN_DRVSPLSTARTDOC;
typedef DRVSPLJOB_FN *PFN_DRVSPLJOB;
typedef DRVSPLCLOSE_FN *PFN_DRVSPLCLOSE;
typedef DRVSPLWRITEPRINTER_FN *PFN_DRVSPLWRITEPRINTER;
enum : int {
  SHIM_ABORT = 0,
  SHIM_CLOSE = 1,
  SHIM_ENDDOC = 2,
  SHIM_ENDPAGE = 3,
  SHIM_STARTDOC = 4,
  SHIM_STARTPAGE = 5,
  SHIM_WRITEPRINTER = 6,
};
// A bound entry point as its own type; null when the shim lacks it.
template <class F>
inline F ShimEntry(const PDEV *pdev, int which) {
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(pdev->shim.apfn[which]));
}
constexpr WCHAR SHIM_PRINTER_DATA_NAME[] = u"SPLUserModePrinterDriver";
// A name that may be loaded as the shim: a bare file name (no folder, drive or "..").
bool pdlIsBareModuleName(const WCHAR *name, size_t maxUnits);
void pdlBindSpoolerShim(PDEV *pdev, DWORD jobId);
void pdlReleaseSpoolerShim(PDEV *pdev, BOOL aborted);
BOOL pdlShimStartPage(PDEV *pdev);
BOOL pdlShimEndPage(PDEV *pdev);
