// Page counters mirrored into the run-time settings, the ordinary-job query, and the validity
// test of the device context.
#include "pcl_fixture.h"

using pcltest::PclTest;

TEST_F(PclTest, PageCountersAdvanceAndReset) {
  PDEV *pdev = Enable();
  ASSERT_NE(pdev, nullptr);
  CDEVMODE_SS *ss = PdevRunTime(pdev);
  pdlUpdatePageCounters(pdev, 1, FALSE);
  pdlUpdatePageCounters(pdev, 2, TRUE);  // pages given: reset does not apply
  EXPECT_EQ(ss->iPhysicalPageNumber, 4);
  EXPECT_EQ(ss->iJobPageNumber, 4);
  pdev->counters.iCopyNumber = 3;
  ss->iTotalPhysicalPages = 9;
  pdlUpdatePageCounters(pdev, 0, FALSE);  // nothing changes but the mirror
  EXPECT_EQ(pdev->counters.iCopyNumber, 3);
  EXPECT_EQ(ss->iPhysicalPageNumber, 4);
  pdlUpdatePageCounters(pdev, 0, TRUE);
  EXPECT_EQ(ss->iPhysicalPageNumber, 1);
  EXPECT_EQ(ss->iJobPageNumber, 1);
  EXPECT_EQ(ss->iCopyNumber, 1);
  EXPECT_EQ(ss->iTotalPhysicalPages, 0);
  EXPECT_EQ(ss->iTotalJobPages, 0);
  EXPECT_EQ(ss->iInstructionPageNumber, 0);
  EXPECT_EQ(ss->iInsertedBlankPage, 0);
  EXPECT_EQ(pdev->counters.iSavedJobPage, -1);
  EXPECT_EQ(pdev->cBands, 0);
  Disable(pdev);
}

TEST(OrdinaryJob, Table) {
  struct Case {
    BOOL downloading;
    LONG macroMode;
    BOOL ordinary;
  } cases[] = {{0, 0, TRUE},  {0, 1, TRUE},  {0, 2, FALSE}, {0, 3, FALSE},
               {0, 4, FALSE}, {0, 5, TRUE},  {1, 0, FALSE}, {3, 1, FALSE}};
  std::vector<BYTE> bytes(sizeof(CDEVMODE), 0);
  auto *rec = reinterpret_cast<CDEVMODE *>(bytes.data());
  for (const Case &c : cases) {
    rec->fDownloadingFont = c.downloading;
    rec->iMacroMode = c.macroMode;
    LONG out = 7;
    EXPECT_EQ(pdlIsOrdinaryJob(nullptr, rec, 12345, &out), c.ordinary) << c.downloading << " " << c.macroMode;
    EXPECT_EQ(out, c.ordinary ? 0 : 1) << c.downloading << " " << c.macroMode;
  }
  // Without an out flag the answer still comes (the last case: a font-download job).
  EXPECT_FALSE(pdlIsOrdinaryJob(nullptr, rec, 0, nullptr));
}

TEST_F(PclTest, ValidationNeedsBothSignatures) {
  PDEV *pdev = Enable();
  ASSERT_NE(pdev, nullptr);
  EXPECT_TRUE(pdlValidatePDEV(pdev));
  pdev->dwSignature2 = 0x004D564C;
  SetLastError(0);
  EXPECT_FALSE(pdlValidatePDEV(pdev));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  pdlDisablePDEV(reinterpret_cast<DHPDEV>(pdev));  // refused: still there
  EXPECT_GT(pdlPoolLiveBlocks(), 0);
  pdev->dwSignature2 = PDEV_SIGNATURE;
  pdev->head.dwSignature = 0;
  EXPECT_FALSE(pdlValidatePDEV(pdev));
  EXPECT_FALSE(pdlValidatePDEV(nullptr));
  pdev->head.dwSignature = PDEV_SIGNATURE;
  Disable(pdev);
  EXPECT_EQ(pdlPoolLiveBlocks(), 0);
}
