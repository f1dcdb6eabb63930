// Internals of the spooler shim: the job record (DRVSPLJOB) behind the handle DrvSplStartDoc
// returns, the printer interface DLL's hooks bound for a job, and the services the record
// executor, the capture files and the printer-data record share.
#pragma once

#include <windows.h>

#include "splfunc.h"
#include "splrecord.h"

// The printer interface DLL's entry points, as bound at a document start (each null when
// the DLL lacks it or is not bound).
struct SPLHOOKS {
  HMODULE hModule;
  PFN_SPLSTARTDOC pfnStartDoc;
  PFN_SPLENDDOC pfnEndDoc;
  PFN_SPLABORTDOC pfnAbortDoc;
  PFN_SPLSTARTPAGE pfnStartPage;
  PFN_SPLENDPAGE pfnEndPage;
  PFN_SPLWRITEPRINTER pfnWritePrinter;
  PFN_SPLGETPRINTER pfnGetPrinter;
};

constexpr DWORD DRVSPLJOB_MAGIC = 0x44525347;  // "GSRD" in memory
enum : DWORD { DRVSPLJOB_STARTED = 1, DRVSPLJOB_ENDED = 2, DRVSPLJOB_ABORTED = 4 };
constexpr DWORD CAPTURE_GROWTH = 25;
// The largest payload of a record that is not printer data (names, printer data values):
// such a payload may be split over buffers and is collected, up to this size.
constexpr DWORD MAX_RECORD_PAYLOAD = 64 * 1024;

struct DRVSPLJOB {
  DWORD dwMagic;
  HANDLE hSplJob;        // what SPLStartDoc returned, or the printer when it is not bound
  DWORD dwJobId;
  DWORD dwFlags;
  BOOL bOk;              // the last printer or capture write; records stop while 0
  HANDLE hHeap;          // the job's own heap: every block below comes from it
  HANDLE hCapture;       // the open capture file, INVALID_HANDLE_VALUE when none
  DWORD cbName;          // size of the name buffer
  WCHAR *pszName;        // capture name set by SPLOP_SETFILE (empty: a temporary file)
  BOOL bCapturing;
  BOOL bFirstSeen;
  BOOL bPassThrough;
  DWORD cCaptures;
  DWORD cCaptureCapacity;
  HANDLE *phCaptures;    // kept temporary captures, numbered from 1
  LONG iPendingOp;       // a record whose payload continues in the next buffer, when bPending
  DWORD cbPending;       // payload bytes still to come
  // Beyond the classic record:
  HANDLE hPrinter;       // the job's printer, as DrvSplStartDoc received it
  SPLHOOKS hooks;        // the hooks bound at this job's start
  BOOL bNameRefused;     // SPLOP_SETFILE named a file outside its folder
  BYTE *pCollect;        // payload collected for a pending non-data record
  DWORD cbCollect;       // its full size
  DWORD cbCollected;     // bytes collected so far
  LONG lPendingValue;    // the pending record's second word
  BOOL bMalformed;       // the stream broke its format; nothing more is executed
  BOOL bPending;         // iPendingOp and cbPending describe a record still open
};

// ---- module state (binding.cpp) ----
void SplSetInstance(HINSTANCE instance);
HINSTANCE SplInstance();
// Loads the printer interface DLL named by string 1000 from the shim's folder and binds its
// hooks; all null when there is none. Called at every document start.
SPLHOOKS SplBindInterfaceDll();
// Process detach: releases the printer interface DLL.
void SplReleaseInterfaceDll();
// Fills the spooler-function table handed to SPLStartDoc.
void SplFillFunctions(SPLFUNC *functions);
// Writes bytes to the printer: SPLWritePrinter, or WritePrinter on the job's printer when
// the DLL has none. A refused or short write is a failure (FALSE, last error set).
BOOL SplSendToPrinter(DRVSPLJOB *job, const void *data, DWORD size);

// The job record behind a handle, or nullptr (ERROR_INVALID_HANDLE) when it is none.
DRVSPLJOB *SplJobFromHandle(HANDLE handle);

// ---- the record stream (records.cpp) ----
// Executes one buffer of a record stream; the bytes processed go to *written.
BOOL SplExecuteBuffer(DRVSPLJOB *job, const BYTE *buffer, DWORD size, DWORD *written);
// Printer data as SPLOP_DATA: into the capture while capturing, else to the printer.
void SplWriteData(DRVSPLJOB *job, const void *data, DWORD size);
// True (and the pending record dropped) when a record was cut off by the end of the stream.
bool SplTakeIncompleteRecord(DRVSPLJOB *job);

// ---- capture files and file records (capture.cpp) ----
void SplSetFile(DRVSPLJOB *job, const BYTE *payload, LONG value);
void SplStartCapture(DRVSPLJOB *job);
void SplEndCapture(DRVSPLJOB *job);
void SplDiscardCapture(DRVSPLJOB *job, LONG n);
void SplReplayCapture(DRVSPLJOB *job, LONG n);
// SPLOP_COPYFILE (toCapture false) and SPLOP_COPYFILETOCAPTURE (true).
void SplCopyFile(DRVSPLJOB *job, const BYTE *payload, DWORD size, bool toCapture);
// SPLOP_FILESIZE, SPLOP_FILESIZEPLUS and SPLOP_FILESIZEBINARY.
void SplFileSize(DRVSPLJOB *job, LONG op, const BYTE *payload, DWORD size);
void SplCaptureSize(DRVSPLJOB *job, LONG n);
// DrvSplClose: ends an open capture and discards every kept one.
void SplCloseCaptures(DRVSPLJOB *job);
// A name the shim may open or create: no "." or ".." part, no device namespace, no
// characters a file name cannot hold; a relative name belongs to the temporary folder, a
// rooted one (drive or share) must lie inside `overlayFolder`. Writes the name to open into
// `out` (capacity in units); false when it is refused.
bool SplConfineName(const WCHAR *name, const WCHAR *overlayFolder, WCHAR *out, DWORD outUnits);
// The overlay folder of the job's printer (its printer-sticky settings, else "C:\PAGEOVER").
void SplOverlayFolder(const DRVSPLJOB *job, WCHAR *folder, DWORD units);
// SplConfineName with the overlay folder of the job's printer.
inline bool SplConfineJobName(const DRVSPLJOB *job, const WCHAR *name, WCHAR *out, DWORD outUnits) {
  WCHAR folder[MAX_PATH];
  SplOverlayFolder(job, folder, MAX_PATH);
  return SplConfineName(name, folder, out, outUnits);
}
// A UTF-16 name from a payload: terminated within it. Copied into the job's heap (the
// caller frees it with HeapFree); nullptr when there is no terminated name.
WCHAR *SplPayloadName(DRVSPLJOB *job, const BYTE *payload, DWORD size, DWORD *bytesUsed);

// ---- the set-printer-data record (printer_data.cpp) ----
void SplSetPrinterData(DRVSPLJOB *job, const BYTE *payload, DWORD size);

// ---- messages (messages.cpp) ----
// The system text of the last error under the caption "GetLastError", without owner; a
// message box where the process has one, debug output otherwise. Keeps the last error.
void SplShowLastError();
