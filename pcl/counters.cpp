// Page counters of a device context, mirrored into the run-time settings where the command
// scripts read them, and the ordinary-job query of module slot 49.
#include "lifecycle.h"
#include "model_access.h"

void pdlUpdatePageCounters(PDEV *pdev, LONG pages, BOOL reset) {
  PDEVCOUNTERS &c = pdev->counters;
  CDEVMODE_SS *ss = PdevRunTime(pdev);
  if (pages != 0) {
    c.iPhysicalPage += pages;
    c.iJobPage += pages;
  } else if (reset) {
    c.iInstructionPage = 0;
    c.iSavedJobPage = -1;
    c.iPhysicalPage = 1;
    c.iJobPage = 1;
    c.iTotalJobPages = 0;
    c.iTotalPhysicalPages = 0;
    c.iCopyNumber = 1;
    c.iInsertedBlankPage = 0;
    c.fBanded = 0;
    pdev->cBands = 0;
    ss->iInstructionPageNumber = c.iInstructionPage;
    ss->iTotalJobPages = c.iTotalJobPages;
    ss->iTotalPhysicalPages = c.iTotalPhysicalPages;
    ss->iCopyNumber = c.iCopyNumber;
    ss->iInsertedBlankPage = c.iInsertedBlankPage;
  }
  ss->iPhysicalPageNumber = c.iPhysicalPage;
  ss->iJobPageNumber = c.iJobPage;
}

BOOL pdlIsOrdinaryJob(MCB *, const CDEVMODE *settings, LONG_PTR, LONG *pfNotOrdinary) {
  BOOL ordinary = TRUE;
  if (!settings) {
    ordinary = FALSE;
  } else if (settings->fDownloadingFont != 0) {
    ordinary = FALSE;
  } else if (settings->iMacroMode >= 2 && settings->iMacroMode <= 4) {
    ordinary = FALSE;
  }
  if (pfNotOrdinary) *pfNotOrdinary = ordinary ? 0 : 1;
  return ordinary;
}
