// The head of the PCL core's device context (PDEV): the fields that the graphics driver and
// the job-finishing core read and write in a device context built by the PCL core. It is the
// first member of the full record (pdev.h), so a DHPDEV handed out by the PCL core points at
// it. Every module that reads a device context includes this header; nothing hand-counts an
// offset into it.
#pragma once

#include <windows.h>
#include <winddi.h>

#include "cdevmode.h"
#include "functable.h"
#include "mcb.h"

// In the first dword of every device context, and in the last dword of its fixed part.
constexpr DWORD PDEV_SIGNATURE = 0x004D564B;

// Job modes (iJobMode, mirrored into the settings field iJobFinishType).
constexpr LONG PDEV_JOB_ORDINARY = 0;     // printed by the PCL core
constexpr LONG PDEV_JOB_RECORDING = 1;    // recorded into a journal by the job-finishing core
constexpr LONG PDEV_JOB_JOURNALCOPY = 2;  // second pass: a journal played by the journal player

struct PDEVHEAD {
  DWORD dwSignature;                        // PDEV_SIGNATURE
  MCB *pMCB;                                // the graphics driver's model control block
  const MODULE_FUNCTION_TABLE *pFuncTable;  // forwarding table; set at enable, whichever module
  DWORD dwSettingsOffset;                   // settings record from the start of the PDEV
  LONG fCancelled;                          // set by the cancel escape: drawing calls then fail
  LONG iJobMode;                            // PDEV_JOB_*
  CDEVMODE *pSettings;                      // the job's own settings record
  SURFOBJ *psoCurrent;                      // surface of the document/page/band call running
  LONG fMacroReviewed;                      // a page was started or the overlay review ended
};

// The readable extent the graphics driver checks before trusting a device context: from the
// signature up to and including the overlay-review flag.
constexpr size_t PDEV_HEAD_CHECKED_SIZE = offsetof(PDEVHEAD, fMacroReviewed) + sizeof(LONG);

inline PDEVHEAD *PdevHead(DHPDEV dhpdev) { return reinterpret_cast<PDEVHEAD *>(dhpdev); }
