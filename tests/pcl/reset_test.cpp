// A device context replacing another: what a document in progress carries over, what is
// copied in every case, and the refusals.
#include <string>
#include <vector>

#include "pcl_fixture.h"
#include "record_stream.h"

using pcltest::PclTest;

// Both contexts are alive at once: the old one is filled with values a fresh context would not
// have, the new one is enabled untouched, and only then does the reset run. A value found in the
// new context afterwards must therefore have come from the old one.
TEST_F(PclTest, ResetMidDocumentCarriesTheDocumentOver) {
  PDEV *old = Enable();
  ASSERT_NE(old, nullptr);
  old->dwFlags = PDEV_FLAG_INDOC | PDEV_FLAG_WRITEFAILED | 0x8;  // 0x8 is not carried
  old->cPages = 3;
  // Page numbers start at 1, so advancing by 2 gives the physical page 3 expected below. It
  // matches cPages by coincidence; the two are separate fields.
  pdlUpdatePageCounters(old, 2, FALSE);
  old->counters.iCopyNumber = 2;
  old->cBands = 4;
  old->iLanguage = 2;
  strcpy(old->szDocName, "Report");
  PdevLastSent(old)[10] = 0x42;
  PdevRunTime(old)->iJobFinishType = 2;
  PdevRunTime(old)->iRepeatNumber = 7;
  old->shim.fWanted = 0;
  old->shim.hJob = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(0x88));

  PDEV *pdev = Enable();
  ASSERT_NE(pdev, nullptr);
  ASSERT_TRUE(pdlResetPDEV(reinterpret_cast<DHPDEV>(old), reinterpret_cast<DHPDEV>(pdev)));
  EXPECT_EQ(pdev->cPages, 3);
  EXPECT_EQ(pdev->counters.iPhysicalPage, 3);
  EXPECT_EQ(PdevRunTime(pdev)->iPhysicalPageNumber, 3);
  EXPECT_EQ(PdevRunTime(pdev)->iJobPageNumber, 3);
  // The copy number was set only in the old counters, so finding 2 here shows that the carried
  // counters also reach the new run-time record.
  EXPECT_EQ(PdevRunTime(pdev)->iCopyNumber, 2);
  // The 7 stored in the old run-time record must not arrive: that record is not copied wholesale,
  // and the repeat number is 1 again.
  EXPECT_EQ(PdevRunTime(pdev)->iRepeatNumber, 1);
  EXPECT_EQ(PdevRunTime(pdev)->iJobFinishType, 2);
  EXPECT_EQ(pdev->cBands, 4);
  EXPECT_EQ(pdev->iLanguage, 2);
  EXPECT_STREQ(pdev->szDocName, "Report");
  EXPECT_EQ(PdevLastSent(pdev)[10], 0x42);
  // An exact comparison, so a stray bit fails too: the two document flags survive, 0x8 drops out
  // and PDEV_FLAG_CONTINUED is added.
  EXPECT_EQ(pdev->dwFlags, PDEV_FLAG_CONTINUED | PDEV_FLAG_INDOC | PDEV_FLAG_WRITEFAILED);
  EXPECT_EQ(pdev->shim.hJob, reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(0x88)));
  EXPECT_EQ(old->shim.hJob, nullptr);  // the job moved: the old context no longer owns it
  // The next page goes on counting.
  pdlUpdatePageCounters(pdev, 1, FALSE);
  EXPECT_EQ(PdevRunTime(pdev)->iPhysicalPageNumber, 4);
  Disable(old);
  Disable(pdev);
}

// With PDEV_FLAG_INDOC clear, the page count stays 0 and not even PDEV_FLAG_CONTINUED is set, yet
// the reset still succeeds.
TEST_F(PclTest, ResetWithoutDocumentCopiesOnlyTheJobKind) {
  PDEV *old = Enable();
  PDEV *pdev = Enable();
  ASSERT_TRUE(old && pdev);
  old->cPages = 5;
  PdevRunTime(old)->iJobFinishType = 2;
  old->head.iJobMode = PDEV_JOB_JOURNALCOPY;  // different modes do not matter here
  ASSERT_TRUE(pdlResetPDEV(reinterpret_cast<DHPDEV>(old), reinterpret_cast<DHPDEV>(pdev)));
  EXPECT_EQ(pdev->cPages, 0);
  EXPECT_EQ(pdev->dwFlags, 0u);
  EXPECT_EQ(PdevRunTime(pdev)->iJobFinishType, 2);
  Disable(old);
  Disable(pdev);
}

// Each refusal is provoked on its own, and the last error is zeroed before the calls that check
// it, so the code read back belongs to that call.
TEST_F(PclTest, ResetRefusals) {
  PDEV *old = Enable();
  PDEV *pdev = Enable();
  ASSERT_TRUE(old && pdev);
  old->dwFlags = PDEV_FLAG_INDOC;
  // The job mode counts here because the old context is in a document; the same kind of mismatch
  // passes in the test above.
  old->head.iJobMode = PDEV_JOB_RECORDING;
  SetLastError(0);
  EXPECT_FALSE(pdlResetPDEV(reinterpret_cast<DHPDEV>(old), reinterpret_cast<DHPDEV>(pdev)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // Undo the mode mismatch so that the damaged signature is the only reason left to refuse.
  old->head.iJobMode = PDEV_JOB_ORDINARY;
  old->dwSignature2 = 1;
  SetLastError(0);
  EXPECT_FALSE(pdlResetPDEV(reinterpret_cast<DHPDEV>(old), reinterpret_cast<DHPDEV>(pdev)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(pdlResetPDEV(nullptr, reinterpret_cast<DHPDEV>(pdev)));
  // Teardown needs an intact context, so the signature is put back first.
  old->dwSignature2 = PDEV_SIGNATURE;
  Disable(old);
  Disable(pdev);
}

namespace {

std::string g_shimBytes;
// Stands in for the shim's write entry. It ignores the handle, which lets the test use a made-up
// job, and reports the full size as written so that the send counts as complete. Successive sends
// run together in one string.
BOOL WINAPI KeepShimBytes(HANDLE, void *buffer, DWORD size, DWORD *written) {
  g_shimBytes.append(static_cast<const char *>(buffer), size);
  *written = size;
  return TRUE;
}

}  // namespace

// These levels are in place straight after Enable, with no pdlInitOutput call. The next test picks
// a different value for each of them, so a default cannot pass for a carried value.
TEST_F(PclTest, NewDeviceContextHasTheScriptLevelsBeforeAnyOutput) {
  PDEV *pdev = Enable();
  ASSERT_NE(pdev, nullptr);
  EXPECT_EQ(pdev->aiResetLevel[RESET_END_CAPTURE], 1);
  EXPECT_EQ(pdev->aiResetLevel[RESET_START_CAPTURE], 1);
  EXPECT_EQ(pdev->aiResetLevel[RESET_REPLAY], 1);
  EXPECT_EQ(pdev->iDirectLevel, 3);
  EXPECT_EQ(pdev->fRefreshAtReplay, 1);
  Disable(pdev);
}

TEST_F(PclTest, ResetMidDocumentCarriesTheOutputState) {
  PDEV *old = Enable();
  ASSERT_NE(old, nullptr);
  ASSERT_TRUE(pdlInitOutput(old));
  old->dwFlags = PDEV_FLAG_INDOC;
  old->output.fRecordMode = 1;
  // Data buffered from here on needs a direct-data record, which is why a second header follows
  // the empty data record that opens the buffer.
  old->output.iDataKind = SPLOP_DIRECTDATA;
  pdlSetResetLevel(old, RESET_END_CAPTURE, 0);
  pdlSetResetLevel(old, RESET_START_CAPTURE, 2);
  pdlSetResetLevel(old, RESET_REPLAY, 4);
  pdlSetDirectLevel(old, 1);
  old->fRefreshAtReplay = 0;
  // two captures of one settings record and one of another
  CDEVMODE *rec = PdevSettings(old);
  ASSERT_TRUE(pdlPushCaptureState(old, rec));
  // Pushing identical settings again adds a stack entry but no node: three pushes end as three
  // entries on two nodes, the first node holding two references.
  ASSERT_TRUE(pdlPushCaptureState(old, rec));
  // A full copy of cbSettings bytes, so the changed copy count is the only difference and is
  // enough to get a node of its own.
  std::vector<BYTE> other(reinterpret_cast<BYTE *>(rec), reinterpret_cast<BYTE *>(rec) + old->cbSettings);
  reinterpret_cast<CDEVMODE *>(other.data())->dm.dmCopies = 3;
  ASSERT_TRUE(pdlPushCaptureState(old, reinterpret_cast<CDEVMODE *>(other.data())));
  old->chan.fCapturing = 1;
  // bytes still buffered go out through the shim job before it moves
  const LONG_PTR fakeModule = 0x77, fakeJob = 0x88;
  old->shim.hModule = reinterpret_cast<HMODULE>(fakeModule);
  old->shim.hJob = reinterpret_cast<HANDLE>(fakeJob);
  old->shim.apfn[SHIM_WRITEPRINTER] = reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&KeepShimBytes));
  g_shimBytes.clear();
  // The three bytes must still be waiting in the buffer when the reset starts, so nothing may
  // flush between here and the reset.
  ASSERT_EQ(pdlBufferData(old, "xyz", 3), 3);

  PDEV *pdev = Enable();
  ASSERT_NE(pdev, nullptr);
  ASSERT_TRUE(pdlResetPDEV(reinterpret_cast<DHPDEV>(old), reinterpret_cast<DHPDEV>(pdev)));
  // the old buffer was sent whole: its empty data record, then the direct data
  ASSERT_EQ(g_shimBytes.size(), 2 * SPLRECORD_HEADER_SIZE + 3);
  const auto *sent = reinterpret_cast<const BYTE *>(g_shimBytes.data());
  EXPECT_EQ(SplGetRecord(sent).dwOp, static_cast<DWORD>(SPLOP_DATA));
  EXPECT_EQ(SplGetRecord(sent).lValue, 0);
  const SPLRECORD header = SplGetRecord(sent + SPLRECORD_HEADER_SIZE);
  EXPECT_EQ(header.dwOp, static_cast<DWORD>(SPLOP_DIRECTDATA));
  EXPECT_EQ(header.lValue, 3);
  EXPECT_EQ(g_shimBytes.substr(2 * SPLRECORD_HEADER_SIZE), "xyz");

  EXPECT_EQ(pdev->output.fRecordMode, 1);
  EXPECT_EQ(pdev->output.iDataKind, SPLOP_DIRECTDATA);
  EXPECT_EQ(pdev->aiResetLevel[RESET_END_CAPTURE], 0);
  EXPECT_EQ(pdev->aiResetLevel[RESET_START_CAPTURE], 2);
  EXPECT_EQ(pdev->aiResetLevel[RESET_REPLAY], 4);
  EXPECT_EQ(pdev->iDirectLevel, 1);
  EXPECT_EQ(pdev->fRefreshAtReplay, 0);
  EXPECT_EQ(pdev->chan.fCapturing, 1);
  // the captures are the new device context's own copies, shared as before
  ASSERT_EQ(pdev->chan.cCaptureStack, 3);
  EXPECT_EQ(pdlCaptureNodeCount(pdev), 2);
  EXPECT_EQ(pdlCaptureNode(pdev, 1), pdlCaptureNode(pdev, 2));
  EXPECT_EQ(pdlCaptureNode(pdev, 1)->cRefs, 2);
  // Capture numbers start at 1. The pointers must differ because each context is disabled
  // separately and cannot depend on the other's nodes.
  EXPECT_NE(pdlGetCaptureState(pdev, 1), pdlGetCaptureState(old, 1));
  EXPECT_EQ(pdlGetCaptureState(pdev, 3)->dm.dmCopies, 3);
  // the continued device context keeps what it took over when its output starts
  ASSERT_TRUE(pdlInitOutput(pdev));
  EXPECT_EQ(pdev->iDirectLevel, 1);
  EXPECT_EQ(pdev->output.fRecordMode, 1);
  EXPECT_EQ(pdev->shim.hJob, reinterpret_cast<HANDLE>(fakeJob));
  // The module and job handles are invented, so they are cleared before Disable could try to
  // release them.
  pdev->shim = PDEVSHIM{};
  Disable(old);
  Disable(pdev);
}
