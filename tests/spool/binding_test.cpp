// The shim's binding of the printer interface DLL and its job record: the spooler-function
// table handed to SPLStartDoc, writing with WritePrinter on the job's printer when the DLL
// has no SPLWritePrinter or there is no DLL, and one heap per job, gone when the job closes.
#include "spool_fixture.h"

#include "shim.h"

namespace spooltest {
namespace {

using BindingTest = ShimTest;

TEST_F(BindingTest, WithoutSplWritePrinterTheJobsPrinterIsWritten) {
  for (const char *folder : {"nowrite", "none"}) {
    SCOPED_TRACE(folder);
    LoadShim(folder);
    ASSERT_FALSE(HasFatalFailure());
    bool ok = false;
    EXPECT_EQ(RunJob(Stream().Data("plain").Rec(SPLOP_STARTCAPTURE, 0).Data("c").Rec(SPLOP_ENDCAPTURE, 0)
                         .Rec(SPLOP_REPLAYCAPTURE, -1),
                     &ok),
              "plainc");
    EXPECT_TRUE(ok);
    FreeLibrary(shim_);
    shim_ = nullptr;
  }
}

TEST_F(BindingTest, InterfaceDllSeesEveryJobStartWithTheSpoolerTable) {
  LoadShim();
  EXPECT_EQ(RunJob(Stream().Data("1")), "1");
  EXPECT_EQ(RunJob(Stream().Data("2")), "2");
  const LONG *counts = StandInCounts();
  ASSERT_NE(counts, nullptr);
  EXPECT_EQ(counts[0], 2);
  EXPECT_EQ(counts[1], 2);
  EXPECT_EQ(counts[5], static_cast<LONG>(sizeof(SPLFUNC)));
}

TEST_F(BindingTest, SpoolerTableHoldsTheSpoolerFunctionsInOrder) {
  SPLFUNC f;
  SplFillFunctions(&f);
  EXPECT_EQ(f.cbSize, sizeof(SPLFUNC));
  EXPECT_EQ(f.pfnAbortPrinter, &AbortPrinter);
  EXPECT_EQ(f.pfnClosePrinter, &ClosePrinter);
  EXPECT_EQ(f.pfnGetPrinterW, &GetPrinterW);
  EXPECT_EQ(f.pfnSetPrinterDataW, &SetPrinterDataW);
  EXPECT_EQ(f.pfnWaitForPrinterChange, &WaitForPrinterChange);
  EXPECT_EQ(f.pfnWritePrinter, &WritePrinter);
  const void *const *slots = reinterpret_cast<const void *const *>(&f.pfnAbortPrinter);
  for (int i = 0; i < 27; ++i) EXPECT_NE(slots[i], nullptr) << i;
}

TEST_F(BindingTest, EachJobHasItsOwnHeapDestroyedAtClose) {
  Begin();
  ASSERT_FALSE(HasFatalFailure());
  HANDLE second = start_(printer_, jobId_);
  ASSERT_NE(second, nullptr);
  auto *a = static_cast<DRVSPLJOB *>(job_);
  auto *b = static_cast<DRVSPLJOB *>(second);
  EXPECT_EQ(a->dwMagic, DRVSPLJOB_MAGIC);
  EXPECT_EQ(memcmp(&a->dwMagic, "GSRD", 4), 0);
  EXPECT_EQ(a->dwJobId, jobId_);
  EXPECT_EQ(a->dwFlags, static_cast<DWORD>(DRVSPLJOB_STARTED));
  EXPECT_EQ(a->hCapture, INVALID_HANDLE_VALUE);
  ASSERT_NE(a->hHeap, nullptr);
  EXPECT_NE(a->hHeap, b->hHeap);
  HANDLE heapA = a->hHeap, heapB = b->hHeap;
  // The job's names and captures live in its heap.
  EXPECT_TRUE(Write(Stream().Named(SPLOP_SETFILE, u"C:\\PAGEOVER\\n.bin").Rec(SPLOP_STARTCAPTURE, 0).Data("x")
                        .Rec(SPLOP_ENDCAPTURE, 0).Rec(SPLOP_STARTCAPTURE, 0).Data("y")));
  EXPECT_NE(HeapSize(heapA, 0, a->pszName), static_cast<SIZE_T>(-1));
  EXPECT_TRUE(endDoc_(job_));
  EXPECT_EQ(a->dwFlags, static_cast<DWORD>(DRVSPLJOB_STARTED | DRVSPLJOB_ENDED));
  close_(job_);
  job_ = nullptr;
  SetLastError(0);
  EXPECT_EQ(HeapAlloc(heapA, 0, 16), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  void *p = HeapAlloc(heapB, 0, 16);  // the other job's heap is untouched
  EXPECT_NE(p, nullptr);
  HeapFree(heapB, 0, p);
  EXPECT_TRUE(abort_(second));
  EXPECT_EQ(b->dwFlags, static_cast<DWORD>(DRVSPLJOB_STARTED | DRVSPLJOB_ABORTED));
  close_(second);
  EXPECT_EQ(HeapAlloc(heapB, 0, 16), nullptr);
  Finish();
  EXPECT_EQ(TempCaptures(), 0);
}

TEST_F(BindingTest, NoHeapNoJob) {
  LoadShim();
  StartSpoolerJob();
  plattest::FailCall("HeapCreate");
  EXPECT_EQ(start_(printer_, jobId_), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_EQ(GetModuleHandleW(u"VARKO5U.DLL"), nullptr);  // not even loaded
  const LONG *counts = StandInCounts();
  ASSERT_NE(counts, nullptr);
  EXPECT_EQ(counts[0], 0);  // the DLL never saw the job
  Finish();
}

}  // namespace
}  // namespace spooltest
