// A device context replacing another: what a document in progress carries over, what is
// copied in every case, and the refusals.
#include "pcl_fixture.h"

using pcltest::PclTest;

TEST_F(PclTest, ResetMidDocumentCarriesTheDocumentOver) {
  PDEV *old = Enable();
  ASSERT_NE(old, nullptr);
  old->dwFlags = PDEV_FLAG_INDOC | PDEV_FLAG_WRITEFAILED | 0x8;  // 0x8 is not carried
  old->cPages = 3;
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
  EXPECT_EQ(PdevRunTime(pdev)->iCopyNumber, 2);
  EXPECT_EQ(PdevRunTime(pdev)->iRepeatNumber, 1);
  EXPECT_EQ(PdevRunTime(pdev)->iJobFinishType, 2);
  EXPECT_EQ(pdev->cBands, 4);
  EXPECT_EQ(pdev->iLanguage, 2);
  EXPECT_STREQ(pdev->szDocName, "Report");
  EXPECT_EQ(PdevLastSent(pdev)[10], 0x42);
  EXPECT_EQ(pdev->dwFlags, PDEV_FLAG_CONTINUED | PDEV_FLAG_INDOC | PDEV_FLAG_WRITEFAILED);
  EXPECT_EQ(pdev->shim.hJob, reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(0x88)));
  EXPECT_EQ(old->shim.hJob, nullptr);  // the job moved: the old context no longer owns it
  // The next page goes on counting.
  pdlUpdatePageCounters(pdev, 1, FALSE);
  EXPECT_EQ(PdevRunTime(pdev)->iPhysicalPageNumber, 4);
  Disable(old);
  Disable(pdev);
}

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

TEST_F(PclTest, ResetRefusals) {
  PDEV *old = Enable();
  PDEV *pdev = Enable();
  ASSERT_TRUE(old && pdev);
  old->dwFlags = PDEV_FLAG_INDOC;
  old->head.iJobMode = PDEV_JOB_RECORDING;
  SetLastError(0);
  EXPECT_FALSE(pdlResetPDEV(reinterpret_cast<DHPDEV>(old), reinterpret_cast<DHPDEV>(pdev)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  old->head.iJobMode = PDEV_JOB_ORDINARY;
  old->dwSignature2 = 1;
  SetLastError(0);
  EXPECT_FALSE(pdlResetPDEV(reinterpret_cast<DHPDEV>(old), reinterpret_cast<DHPDEV>(pdev)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(pdlResetPDEV(nullptr, reinterpret_cast<DHPDEV>(pdev)));
  old->dwSignature2 = PDEV_SIGNATURE;
  Disable(old);
  Disable(pdev);
}
