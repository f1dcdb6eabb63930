// The document and page hooks of a recorded job: the job starts only with a journal name set
// for it, the header goes out at the first page, pages close at DrvSendPage, and the end of
// the job writes the directory, the job-finish record and the trailer. A job that was aborted
// or cancelled gets no trailer, so nothing can play it.
#include <cstring>

#include "recorder.h"

namespace {

void WriteCounters(PDEV *pdev, JFSTATE *s) {
  jfSetUICBValue(pdev, ITEM_iInstructionPageNumber, s->iInstructionPage);
  jfSetUICBValue(pdev, ITEM_iJobPageNumber, s->iJobPage);
  jfSetUICBValue(pdev, ITEM_iPhysicalPageNumber, s->iPhysicalPage);
}

}  // namespace

extern "C" BOOL APIENTRY jfStartDoc(SURFOBJ *pso, LPWSTR, DWORD) {
  PDEV *pdev = JfPdevOf(pso);
  JFSTATE *s = JfState(pdev);
  if (!s) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  s->dwFlags &= ~JFST_CANCELLED;
  if (s->dwFlags & JFST_HEADER_WRITTEN) return TRUE;
  if (s->fJournalNameSet) {
    // Every document starts from the block as it was built, not from the last job's
    // completed one.
    s->settings = s->built;
    jfResetJobCounters(pdev);
    pdev->counters.iPhysicalPage = 1;
    return TRUE;
  }
  s->dwFlags |= JFST_CANCELLED;
  jfSetError(s, JF_ERROR_NO_JOURNAL);
  SetLastError(ERROR_PRINT_CANCELLED);
  return FALSE;
}

extern "C" BOOL APIENTRY jfStartPage(SURFOBJ *pso) {
  PDEV *pdev = JfPdevOf(pso);
  JFSTATE *s = JfState(pdev);
  if (!s || s->dwError) return FALSE;
  return jfEnsureDocHead(pdev, FALSE);
}

extern "C" BOOL APIENTRY jfSendPage(SURFOBJ *pso) {
  PDEV *pdev = JfPdevOf(pso);
  JFSTATE *s = JfState(pdev);
  if (!s || s->dwError) return FALSE;
  // A page sent before any StartPage still needs the header in front of it.
  if (!jfEnsureDocHead(pdev, FALSE)) return FALSE;
  const LONG r = jfClosePageNode(pdev, pdev->head.pMCB);
  ++s->iPhysicalPage;
  if (s->iJobPage != 0) ++s->iJobPage;
  WriteCounters(pdev, s);
  return r == 0 ? TRUE : FALSE;
}

extern "C" BOOL APIENTRY jfStartBanding(SURFOBJ *pso, POINTL *pptl) {
  PDEV *pdev = JfPdevOf(pso);
  JFSTATE *s = JfState(pdev);
  if (pptl) pptl->x = pptl->y = 0;
  return s && !s->dwError ? TRUE : FALSE;
}

extern "C" BOOL APIENTRY jfEndDoc(SURFOBJ *pso, FLONG fl) {
  PDEV *pdev = JfPdevOf(pso);
  JFSTATE *s = JfState(pdev);
  if (!s) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  MCB *mcb = pdev->head.pMCB;
  if (fl & ED_ABORTDOC) s->dwFlags |= JFST_CANCELLED;
  if (pdev->head.fCancelled) s->dwFlags |= JFST_CANCELLED;
  jfFreeObjectTables(s);
  DWORD error = s->dwError;
  // Only a job that ended normally is completed: an aborted or cancelled one gets no
  // trailer, so no player can take it for a whole job.
  if ((s->dwFlags & JFST_HEADER_WRITTEN) && !(s->dwFlags & JFST_CANCELLED)) error = jfWriteJobTrailer(pdev, mcb);
  jfFlushJournal(pdev);
  if (!error) error = s->dwError;
  jfFreePageNodes(pdev, mcb);
  jfFreeJobBuffers(s);
  s->fPageOpen = 0;
  s->dwOffset = 0;
  s->dwFlags &= ~JFST_HEADER_WRITTEN;
  s->fJournalNameSet = 0;
  std::memset(PdevLastSent(pdev), 0xFF, pdev->cbSettings);
  if (error) {
    SetLastError(error);
    return FALSE;
  }
  return TRUE;
}
