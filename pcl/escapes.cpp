// The escapes the PCL core answers (module slot 18): the standard ones it supports
// (QUERYESCSUPPORT, SETCOPYCOUNT, PASSTHROUGH, GETTECHNOLOGY), the full-settings escapes of the
// printer interface DLL and the page-counter escapes of the journal player. Every input and
// output is checked against the sizes the caller passed before a byte is read or written.
#include <winspool.h>

#include <cstring>

#include "channel.h"
#include "devfonts.h"
#include "hooks.h"
#include "lifecycle.h"
#include "model_access.h"
#include "record_stream.h"
#include "sanitize.h"
#include "sequencing.h"

namespace {

constexpr ULONG kQueryEscSupport = 8;
constexpr ULONG kSetCopyCount = 17;
constexpr ULONG kPassThrough = 19;
constexpr ULONG kGetTechnology = 20;
enum : ULONG {
  ESC_GETSETTINGS = 15000,
  ESC_SETSETTINGS = 15001,
  ESC_GETSETTINGSSIZE = 15002,
  ESC_CANCELJOB = 15003,
  ESC_GETPAGENUMBER = 15004,
  ESC_OUTLINEMODE = 15005,
  ESC_DOWNLOADFONT = 15011,
  ESC_DOWNLOADFONTDB = 15012,
  ESC_SETLOGICALPAGECOUNT = 15200,
  ESC_SETPHYSICALPAGECOUNT = 15201,
  ESC_MANUALDUPLEXPAUSE = 15202,
  ESC_SETINSTRUCTIONPAGE = 15203,
  ESC_SETSHEETINFO = 15204,
  ESC_SETPAGEOPTION = 15208,
  ESC_QUERYPOLYDRAW = 15210,
};
constexpr ULONG kNotHandled = static_cast<ULONG>(-1);

bool Word(ULONG cjIn, const void *pvIn, ULONG index, LONG *value) {
  if (!pvIn || cjIn < 4 * (index + 1)) return false;
  memcpy(value, static_cast<const BYTE *>(pvIn) + 4 * index, 4);
  return true;
}

ULONG PassThrough(PDEV *pdev, ULONG cjIn, const void *pvIn) {
  if (!pvIn || cjIn < 2) return 0;
  WORD length;
  memcpy(&length, pvIn, 2);
  // The length inside the input never reaches past the buffer the caller passed.
  const DWORD n = length <= cjIn - 2 ? length : cjIn - 2;
  const BYTE *bytes = static_cast<const BYTE *>(pvIn) + 2;
  if (pdev->iPassthrough != 0 || (pdev->dwFlags & PDEV_FLAG_WRITEFAILED)) return n;
  if (pdev->dwFlags & PDEV_FLAG_INDOC) {
    pdlOutput(pdev, LANG_PCL, bytes, n);
    return n;
  }
  DWORD written = 0;
  if (!pdev->hPrinter || !WritePrinter(pdev->hPrinter, const_cast<BYTE *>(bytes), n, &written))
    return kNotHandled;
  return written;
}

void SetSettings(PDEV *pdev, ULONG cjIn, const void *pvIn) {
  if (!pvIn) return;
  CDEVMODE *rec = PdevSettings(pdev);
  MCB *mcb = pdev->head.pMCB;
  CDEVMODE_SS *ss = pdlRunTimePart(mcb, rec);
  // The printer handle and the page counters belong to the device context, not the caller.
  const LONG printer = ss->hPrinter;
  const DWORD n = cjIn < pdev->cbSettings ? cjIn : pdev->cbSettings;
  memcpy(rec, pvIn, n);
  ModelSanitizeSettings(mcb, rec, SANITIZE_ALL);
  ss->hPrinter = printer;
  const PDEVCOUNTERS &c = pdev->counters;
  ss->iPhysicalPageNumber = c.iPhysicalPage;
  ss->iJobPageNumber = c.iJobPage;
  ss->iInstructionPageNumber = c.iInstructionPage;
  ss->iTotalJobPages = c.iTotalJobPages;
  ss->iTotalPhysicalPages = c.iTotalPhysicalPages;
  ss->iCopyNumber = c.iCopyNumber;
  ss->iInsertedBlankPage = c.iInsertedBlankPage;
}

}  // namespace

ULONG APIENTRY pdlEscape(SURFOBJ *pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut) {
  void *p = pso ? static_cast<void *>(pso->dhpdev) : nullptr;
  if (!pdlValidatePDEV(p)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  PDEV *pdev = static_cast<PDEV *>(p);
  CDEVMODE_SS *ss = pdlRunTimePart(pdev->head.pMCB, PdevSettings(pdev));
  PDEVCOUNTERS &c = pdev->counters;
  LONG a = 0, b = 0;
  switch (iEsc) {
    case kQueryEscSupport: {
      if (!Word(cjIn, pvIn, 0, &a)) return 0;
      switch (static_cast<ULONG>(a)) {
        case kSetCopyCount: return 10000;
        case kQueryEscSupport:
        case kGetTechnology: return 1;
        case kPassThrough: return pdev->iPassthrough != 2 ? 1 : 0;
        default: return 0;
      }
    }
    case kSetCopyCount: {
      if (!Word(cjIn, pvIn, 0, &a)) return kNotHandled;
      LONG count = a > 9999 ? 10000 : (a < 1 ? 1 : a);
      pdev->cCopies = count;
      if (pvOut && cjOut >= 4) memcpy(pvOut, &count, 4);
      return 1;
    }
    case kPassThrough:
      return PassThrough(pdev, cjIn, pvIn);
    case kGetTechnology: {
      static const BYTE kPcl[12] = {0x50, 0, 0x43, 0, 0x4C, 0, 0, 0, 0, 0, 0, 0};
      if (!pvOut || cjOut < sizeof kPcl) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
      }
      memcpy(pvOut, kPcl, sizeof kPcl);
      return 1;
    }
    case ESC_GETSETTINGS: {
      if (!pvOut) return 0;
      memcpy(pvOut, PdevSettings(pdev), cjOut < pdev->cbSettings ? cjOut : pdev->cbSettings);
      return 1;
    }
    case ESC_SETSETTINGS:
      if (!pvIn) return 0;
      SetSettings(pdev, cjIn, pvIn);
      return 1;
    case ESC_GETSETTINGSSIZE:
      return pdev->head.pMCB ? pdev->head.pMCB->iFullSize : pdev->cbSettings;
    case ESC_CANCELJOB:
      pdev->head.fCancelled = 1;
      return 1;
    case ESC_GETPAGENUMBER:
      return static_cast<ULONG>(pdev->cPages + ((pdev->dwFlags & PDEV_FLAG_PAGEBEGUN) ? 0 : 1));
    case ESC_OUTLINEMODE: {
      if (!pvIn || cjIn != 12) return 0;
      LONG mode, width, rop;
      Word(cjIn, pvIn, 0, &mode);
      Word(cjIn, pvIn, 1, &width);
      Word(cjIn, pvIn, 2, &rop);
      if (rop < 1 || rop > 16) rop = 13;
      pdev->chan.iOutlineMode = mode;
      pdev->chan.iOutlinePenWidth = width;
      pdev->chan.abOutlineRop[0] = static_cast<BYTE>(rop);
      pdev->chan.abOutlineRop[1] = static_cast<BYTE>(rop);
      return 1;
    }
    case ESC_DOWNLOADFONT:
    case ESC_DOWNLOADFONTDB: {
      // A soft-font file: its fonts join the font table when device fonts are in use (the
      // font database also in a font-download job). The answer is the number added.
      const bool database = iEsc == ESC_DOWNLOADFONTDB;
      if (!pvIn || cjIn < FONTFILE_FIRST_HEADER + 4) return 0;
      const bool deviceFonts = pdlUseDeviceFonts(pdev->head.pMCB, PdevSettings(pdev)) != 0;
      const bool downloadJob = database && PdevSettings(pdev)->fDownloadingFont == 1;
      if (!deviceFonts && !downloadJob) return 0;
      return static_cast<ULONG>(pdlAddFontFile(pdev, static_cast<const BYTE *>(pvIn), cjIn, database));
    }
    case ESC_SETLOGICALPAGECOUNT:
      if (!Word(cjIn, pvIn, 0, &a)) return 0;
      c.iTotalPhysicalPages = a;
      ss->iTotalPhysicalPages = a;
      return 1;
    case ESC_SETPHYSICALPAGECOUNT:
      if (!Word(cjIn, pvIn, 0, &a)) return 0;
      c.iTotalJobPages = a;
      ss->iTotalJobPages = a;
      return 1;
    case ESC_MANUALDUPLEXPAUSE: {
      static const BYTE kZeros[128] = {};
      pdlOutput(pdev, LANG_NONE, kZeros, sizeof kZeros);
      pdlFlushDeferred(pdev);
      pdlOutputFlush(pdev);
      return 1;
    }
    case ESC_SETINSTRUCTIONPAGE:
      if (!Word(cjIn, pvIn, 0, &a)) return 0;
      if (a != 0) {
        c.iInstructionPage = a;
        c.iSavedJobPage = c.iJobPage;
        c.iJobPage = 0;
      } else {
        c.iInstructionPage = 0;
        c.iJobPage = c.iSavedJobPage;
        c.iSavedJobPage = -1;
      }
      ss->iInstructionPageNumber = c.iInstructionPage;
      ss->iJobPageNumber = c.iJobPage;
      return 1;
    case ESC_SETSHEETINFO:
      if (!Word(cjIn, pvIn, 0, &a) || !Word(cjIn, pvIn, 1, &b)) return 0;
      c.iJobPage = b;
      ss->iRepeatNumber = a;
      ss->iJobPageNumber = b;
      return 1;
    case ESC_SETPAGEOPTION:
      if (!Word(cjIn, pvIn, 0, &a) || !Word(cjIn, pvIn, 1, &b)) return 0;
      if (a == 0) {
        c.iCopyNumber = b;
        ss->iCopyNumber = b;
        return 1;
      }
      if (a == 1) {
        c.iInsertedBlankPage = b;
        ss->iInsertedBlankPage = b;
        return 1;
      }
      return 0;
    case ESC_QUERYPOLYDRAW:
      return pdev->cBands > 1 ? 1 : 0;
    default:
      return kNotHandled;
  }
}
