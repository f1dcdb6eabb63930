// Building and ending a device context: the record's layout and first state, the settings it
// takes from the model, printer data and the DEVMODE, the symbol sets it needs, and failures
// at every allocation leaving nothing behind.
#include <winspool.h>

#include "../model/printer_setup.h"
#include "pcl_fixture.h"
#include "printerdata.h"
#include "symsets.h"

using pcltest::PclTest;

TEST_F(PclTest, EnableLaysOutTheRecord) {
  PDEV *pdev = Enable();
  ASSERT_NE(pdev, nullptr);
  EXPECT_TRUE(pdlValidatePDEV(pdev));
  EXPECT_EQ(pdev->head.dwSignature, PDEV_SIGNATURE);
  EXPECT_EQ(pdev->dwSignature2, PDEV_SIGNATURE);
  EXPECT_EQ(pdev->head.pMCB, mcb_);
  EXPECT_EQ(pdev->head.dwSettingsOffset, PDEV_FIXED_SIZE);
  EXPECT_EQ(reinterpret_cast<BYTE *>(pdev->head.pSettings), reinterpret_cast<BYTE *>(pdev) + PDEV_FIXED_SIZE);
  EXPECT_EQ(pdev->dwStickyOffset, PDEV_FIXED_SIZE + mcb_->iOffsetPS);
  EXPECT_EQ(pdev->cbSettings, mcb_->iFullSize);
  EXPECT_EQ(pdev->dwLastSentOffset, PDEV_FIXED_SIZE + mcb_->iFullSize);
  const BYTE *last = PdevLastSent(pdev);
  for (DWORD i = 0; i < pdev->cbSettings; ++i) ASSERT_EQ(last[i], 0xFF) << i;
  EXPECT_EQ(pdev->head.fCancelled, 0);
  EXPECT_EQ(pdev->head.pFuncTable, nullptr);  // the caller sets the forwarding table
  EXPECT_EQ(pdev->head.psoCurrent, nullptr);
  EXPECT_NE(pdev->pfnWriteDev, nullptr);
  EXPECT_EQ(pdev->fRefreshAtPage, 1);
  EXPECT_EQ(pdev->dwModelFlags, 0x4240u);
  EXPECT_EQ(pdev->dwGrayWeights, 0x1C974Du);
  EXPECT_EQ(pdev->iHPGLValue, 2);
  EXPECT_EQ(pdev->shim.fWanted, 1);
  EXPECT_NE(pdev->hpal, nullptr);
  const CDEVMODE_SS *ss = PdevRunTime(pdev);
  EXPECT_EQ(ss->iPhysicalPageNumber, 1);
  EXPECT_EQ(ss->iJobPageNumber, 1);
  EXPECT_EQ(ss->iCopyNumber, 1);
  EXPECT_EQ(ss->iTotalPhysicalPages, 0);
  EXPECT_EQ(ss->iInstructionPageNumber, 0);
  EXPECT_EQ(pdev->counters.iSavedJobPage, -1);
  // The run-time part comes from the model's default record, not zeros.
  EXPECT_EQ(ss->iPrinterClass, pdlRunTimePart(mcb_, mcb_->pDefaultDM)->iPrinterClass);
  Disable(pdev);
  EXPECT_EQ(pdlPoolLiveBlocks(), 0);
}

TEST_F(PclTest, SettingsTakeTheDevmodeAndScale) {
  // The public fields count only where dmFields names them; the resolution follows the
  // print quality, as the DEVMODE merge maps it.
  Dm()->dm.dmFields |= DM_SCALE | DM_COPIES | DM_PRINTQUALITY;
  Dm()->dm.dmScale = 50;
  Dm()->dm.dmCopies = 3;
  Dm()->dm.dmPrintQuality = 300;
  Dm()->iResolution = 1;  // 300 dpi
  PDEV *pdev = Enable();
  ASSERT_NE(pdev, nullptr);
  EXPECT_EQ(pdev->ulXRes, 300u);
  EXPECT_EQ(pdev->ulLogPixelsX, 150u);
  EXPECT_EQ(pdev->ulLogPixelsY, 150u);
  EXPECT_EQ(pdev->cCopies, 3);
  // The job's settings are the merge of the DEVMODE into the printer's record.
  EXPECT_EQ(PdevSettings(pdev)->dm.dmScale, 50);
  EXPECT_EQ(PdevSettings(pdev)->dm.dmCopies, 3);
  EXPECT_EQ(PdevSettings(pdev)->dm.dmPaperSize, 9);
  EXPECT_EQ(PdevSettings(pdev)->iResolution, 1);
  Disable(pdev);
}

TEST_F(PclTest, BadScaleIsTakenAsFullSize) {
  Dm()->dm.dmScale = 0;
  PDEV *pdev = Enable();
  ASSERT_NE(pdev, nullptr);
  EXPECT_EQ(PdevSettings(pdev)->dm.dmScale, 100);
  EXPECT_EQ(pdev->ulLogPixelsX, 600u);
  Disable(pdev);
}

TEST_F(PclTest, UserSizeWithoutUsableDimensionsTakesTheDefaultRecords) {
  struct Case {
    LONG width, height;
  };
  const Case cases[] = {{0, 0}, {-5, 2000}, {1500, 0}};
  const auto merge = mcb_->pfnMergeEnvironment;
  for (int round = 0; round < 2; ++round) {
    // with the model's merge, and with the device context's own fallback when it is absent
    mcb_->pfnMergeEnvironment = round == 0 ? merge : nullptr;
    for (const Case &c : cases) {
      SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << (round ? ", no merge" : ""));
      Dm()->dm.dmPaperSize = DMPAPER_USER;
      Dm()->iPaperWidth = c.width;
      Dm()->iPaperHeight = c.height;
      PDEV *pdev = Enable();
      ASSERT_NE(pdev, nullptr);
      // a dimension that is no size is the default record's; a good one stays
      EXPECT_EQ(PdevSettings(pdev)->iPaperWidth, c.width > 0 ? c.width : mcb_->pDefaultDM->iPaperWidth);
      EXPECT_EQ(PdevSettings(pdev)->iPaperHeight, c.height > 0 ? c.height : mcb_->pDefaultDM->iPaperHeight);
      Disable(pdev);
    }
  }
  mcb_->pfnMergeEnvironment = merge;
}

TEST_F(PclTest, HandleGoesIntoTheRunTimePart) {
  HANDLE fake = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(0x1234));
  PDEV *pdev = Enable(nullptr, nullptr, fake);
  ASSERT_NE(pdev, nullptr);
  EXPECT_EQ(pdev->hPrinter, fake);
  EXPECT_EQ(PdevRunTime(pdev)->hPrinter, 0x1234);
  Disable(pdev);
}

TEST_F(PclTest, SymbolSetsComeFromTheFontModule) {
  PDEV *pdev = Enable();
  ASSERT_NE(pdev, nullptr);
  // Id 1 has a wrong size field, the list ends at the gap before id 5: ids 2 and 3 remain.
  ASSERT_EQ(pdev->symbolSets.cSets, 2);
  ULONG size = 0;
  const auto *three = static_cast<const BYTE *>(EngFindResource(fonts_, 3, 263, &size));
  const auto *two = static_cast<const BYTE *>(EngFindResource(fonts_, 2, 263, &size));
  EXPECT_EQ(pdev->symbolSets.pDefault, three);
  EXPECT_EQ(pdev->symbolSets.pDefaultComponents, three + 84);
  EXPECT_EQ(pdlFindSymbolSet(pdev, 1, 0), two);
  EXPECT_EQ(pdlFindSymbolSet(pdev, 0x07FFFFFF, 0), three);
  EXPECT_EQ(pdlFindSymbolSet(pdev, 0, 0x10000000), three);
  EXPECT_EQ(pdlFindSymbolSet(pdev, 0, 0), nullptr);
  EXPECT_EQ(pdlFindSymbolSet(pdev, 2, 0), nullptr);  // id 5 was never loaded
  Disable(pdev);
}

TEST_F(PclTest, NoFontModuleNoDeviceContext) {
  mcb_->hFontRes = nullptr;
  EXPECT_EQ(Enable(), nullptr);
  EXPECT_EQ(pdlPoolLiveBlocks(), 0);
}

TEST_F(PclTest, UsableSymbolSetChecks) {
  ULONG size = 0;
  const auto *set = static_cast<const BYTE *>(EngFindResource(fonts_, 3, 263, &size));
  ASSERT_EQ(size, 100u);
  EXPECT_TRUE(pdlSymbolSetUsable(set, size, 0));
  EXPECT_FALSE(pdlSymbolSetUsable(set, size - 1, 0));  // size field disagrees
  std::vector<BYTE> copy(set, set + size);
  copy[48] = 90;  // component table past the end
  EXPECT_FALSE(pdlSymbolSetUsable(copy.data(), size, 0));
  copy.assign(set, set + size);
  copy[0] = 2;  // double-byte kind
  EXPECT_FALSE(pdlSymbolSetUsable(copy.data(), size, 0));
  EXPECT_TRUE(pdlSymbolSetUsable(copy.data(), size, 0x100000));
  copy[0] = 7;
  EXPECT_FALSE(pdlSymbolSetUsable(copy.data(), size, 0x100000));
}

TEST_F(PclTest, FontDownloadJobRendersAsVectors) {
  struct Case {
    BOOL downloading;
    LONG expectDeviceFonts;
  } cases[] = {{1, 0}, {2, 0}, {3, 1}};
  for (const Case &c : cases) {
    ResetDevmode();
    Dm()->iGraphicsMode = 0;  // raster asked for
    Dm()->fDownloadingFont = c.downloading;
    PDEV *pdev = Enable();
    ASSERT_NE(pdev, nullptr);
    EXPECT_EQ(pdev->iRenderMode, RENDER_VECTOR) << c.downloading;
    EXPECT_EQ(pdlUseDeviceFonts(mcb_, PdevSettings(pdev)), c.expectDeviceFonts) << c.downloading;
    Disable(pdev);
  }
}

TEST_F(PclTest, AllocationFailureAtEveryStepLeavesNothing) {
  // Fail each allocation of an enable in turn: whether the enable then fails or carries on
  // without what it could not get, nothing may stay allocated.
  plattest::ClearFailures();
  int failed = 0;
  for (int n = 0; n < 64; ++n) {
    plattest::FailCall("GlobalAlloc", n, 1);
    PDEV *pdev = Enable();
    plattest::ClearFailures();
    if (pdev) Disable(pdev);
    else ++failed;
    EXPECT_EQ(pdlPoolLiveBlocks(), 0) << "failure at allocation " << n;
  }
  EXPECT_GE(failed, 2);  // the pool head and the device context at least
  EXPECT_EQ(pdlPoolLiveBlocks(), 0);
}

TEST_F(PclTest, StoredPrinterStickyPartIsTakenOnlyWithItsSize) {
  ASSERT_TRUE(modeltest::InstallPrinter(u"PclPrinter", u"PCL Test Driver"));
  HANDLE printer = modeltest::OpenForAdmin(u"PclPrinter");
  ASSERT_NE(printer, nullptr);
  const DWORD size = mcb_->iOffsetSS - mcb_->iOffsetPS;
  std::vector<BYTE> sticky(reinterpret_cast<const BYTE *>(pdlStickyPart(mcb_, mcb_->pDefaultDM)),
                           reinterpret_cast<const BYTE *>(pdlStickyPart(mcb_, mcb_->pDefaultDM)) + size);
  reinterpret_cast<CDEVMODE_PS *>(sticky.data())->iPrinterMemory = 3;
  // Wrong size first: ignored.
  ASSERT_TRUE(SavePrinterDataToRegistry(printer, sticky.data(), size - 4));
  PDEV *pdev = Enable(nullptr, nullptr, printer);
  ASSERT_NE(pdev, nullptr);
  EXPECT_EQ(PdevSticky(pdev)->iPrinterMemory, pdlStickyPart(mcb_, mcb_->pDefaultDM)->iPrinterMemory);
  Disable(pdev);
  ASSERT_TRUE(SavePrinterDataToRegistry(printer, sticky.data(), size));
  pdev = Enable(nullptr, nullptr, printer);
  ASSERT_NE(pdev, nullptr);
  EXPECT_EQ(PdevSticky(pdev)->iPrinterMemory, 3);
  EXPECT_EQ(pdlGetPrinterMemory(mcb_, PdevSettings(pdev)), 9 * 1024 * 1024);
  Disable(pdev);
  ClosePrinter(printer);
}
