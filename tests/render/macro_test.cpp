// The overlay rules of enabling and resetting: with the model's overlay configuration, a job
// that creates or uses an overlay gets EMF spooling switched off in a copy of its DEVMODE (the
// caller's stays as it was), and a reset after the overlay review carries the overlay fields
// over to the new device context.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "driver.h"
#include "macroinfo.h"
#include "machine_test.h"
#include "modeldata.h"

namespace {

class Macro : public plattest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    mcb_ = ::CreateModelControlBlock(0);
    ASSERT_NE(mcb_, nullptr);
  }
  // The DEVMODE part of the model's default record.
  std::vector<BYTE> Devmode() {
    const BYTE *d = reinterpret_cast<const BYTE *>(mcb_->pDefaultDM);
    return std::vector<BYTE>(d, d + mcb_->iOffsetPS);
  }
  MCB *mcb_ = nullptr;
};

TEST_F(Macro, TheModelHasAnOverlayConfiguration) {
  const auto *info = static_cast<const NEWMACROINFO *>(ModelDataPointer(mcb_->pModelData, MDT_MACRO_INFO));
  ASSERT_EQ(info, &NewMacroInfo);
  EXPECT_EQ(info->idFirstLine, 351);
  EXPECT_EQ(info->idCaptureCaption, 6545);
  ASSERT_EQ(info->cDestinations, 5);
  EXPECT_EQ(info->pDestinations[0].delete_mark.iSection, MACROFIELD_RUN_TIME);
  EXPECT_EQ(info->pDestinations[0].delete_mark.iOffset, 828);
  EXPECT_EQ(info->pDestinations[4].idName, 6508);
  ASSERT_EQ(info->cListBoxes, 1);
  EXPECT_EQ(info->pListBoxes[0].path.iOffset, 708);
  EXPECT_EQ(info->pListBoxes[0].iCallback, 355);
  EXPECT_EQ(info->dwOptions, 7u);
  EXPECT_EQ(info->iDeleteMark2, 364);
}

TEST_F(Macro, OverlayJobsGetEmfSpoolingOff) {
  struct Case {
    LONG mode, id;
    bool copied;
  } cases[] = {{0, 0, false}, {1, 0, true}, {0, 5, true}, {2, 0, false}, {1, 3, true}};
  for (const Case &c : cases) {
    std::vector<BYTE> dm = Devmode();
    auto *rec = reinterpret_cast<CDEVMODE *>(dm.data());
    rec->iMacroMode = c.mode;
    rec->iMacroID = c.id;
    rec->fEMFEnabled = TRUE;
    const std::vector<BYTE> before = dm;
    HGLOBAL copy = nullptr;
    DEVMODEW *used = render::MacroEnablePDEV(mcb_, &rec->dm, nullptr, &copy);
    EXPECT_EQ(dm, before) << "the caller's DEVMODE stays";
    if (!c.copied) {
      EXPECT_EQ(used, &rec->dm) << c.mode << "/" << c.id;
      EXPECT_EQ(copy, nullptr);
      continue;
    }
    ASSERT_NE(copy, nullptr) << c.mode << "/" << c.id;
    ASSERT_NE(used, &rec->dm);
    EXPECT_EQ(reinterpret_cast<CDEVMODE *>(used)->fEMFEnabled, FALSE);
    EXPECT_EQ(reinterpret_cast<CDEVMODE *>(used)->iMacroMode, c.mode);
    GlobalFree(copy);
  }
  // A DEVMODE of another size is not this driver's document part: left alone.
  std::vector<BYTE> dm = Devmode();
  auto *rec = reinterpret_cast<CDEVMODE *>(dm.data());
  rec->iMacroMode = 1;
  rec->dm.dmDriverExtra = 4;
  HGLOBAL copy = nullptr;
  EXPECT_EQ(render::MacroEnablePDEV(mcb_, &rec->dm, nullptr, &copy), &rec->dm);
  EXPECT_EQ(copy, nullptr);
}

TEST_F(Macro, ResetCarriesTheOverlayFieldsAfterTheReview) {
  std::vector<BYTE> a(mcb_->iFullSize), b(mcb_->iFullSize);
  std::memcpy(a.data(), mcb_->pDefaultDM, a.size());
  std::memcpy(b.data(), mcb_->pDefaultDM, b.size());
  auto *oldRec = reinterpret_cast<CDEVMODE *>(a.data());
  oldRec->iMacroMode = 3;
  oldRec->iMacroID = 9;
  oldRec->iMacroDest = 2;
  oldRec->fMacroQuery = 1;
  const char16_t path[] = u"C:\\OV\\logo.ov5";
  std::memcpy(oldRec->szMacro, path, sizeof(path));
  PDEVHEAD oldPdev{}, newPdev{};
  oldPdev.pMCB = newPdev.pMCB = mcb_;
  oldPdev.pSettings = oldRec;
  newPdev.pSettings = reinterpret_cast<CDEVMODE *>(b.data());
  // Before the review nothing is carried but the flag.
  EXPECT_TRUE(render::MacroResetPDEV(&oldPdev, &newPdev));
  EXPECT_EQ(newPdev.pSettings->iMacroMode, reinterpret_cast<const CDEVMODE *>(mcb_->pDefaultDM)->iMacroMode);
  oldPdev.fMacroReviewed = 1;
  EXPECT_TRUE(render::MacroResetPDEV(&oldPdev, &newPdev));
  EXPECT_EQ(newPdev.fMacroReviewed, 1);
  EXPECT_EQ(newPdev.pSettings->iMacroMode, 3);
  EXPECT_EQ(newPdev.pSettings->iMacroID, 9);
  EXPECT_EQ(newPdev.pSettings->iMacroDest, 2);
  EXPECT_EQ(newPdev.pSettings->fMacroQuery, 1);
  EXPECT_EQ(std::u16string(newPdev.pSettings->szMacro), std::u16string(path));
}

}  // namespace
