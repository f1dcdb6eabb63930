// Paper mapping: unit conversions, DEVMODE -> setting by name, number and size, setting ->
// DEVMODE, validation with its fallback, user papers in both directions and orientations,
// and the generic callback's user-paper requests.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "machine_test.h"
#include "papers.h"
#include "printer_setup.h"
#include "tables.h"
#include "userpaper.h"

namespace {

class Papers : public plattest::MachineTest {
 protected:
  void SetUp() override {
    plattest::MachineTest::SetUp();
    UPMFreeStorage();
    ASSERT_TRUE(modeltest::InstallPrinter(u"Office", u"ZORVA VT-K820 PCL5e"));
    printer_ = modeltest::OpenForAdmin(u"Office");
    mcb_ = CreateModelControlBlock(0);
    ASSERT_TRUE(printer_ && mcb_);
    Reset();
  }
  void TearDown() override {
    UPMFreeStorage();
    GlobalFree(static_cast<HGLOBAL>(static_cast<void *>(mcb_)));
    ClosePrinter(printer_);
    plattest::MachineTest::TearDown();
  }
  void Reset() {
    record_.assign(reinterpret_cast<BYTE *>(mcb_->pDefaultDM),
                   reinterpret_cast<BYTE *>(mcb_->pDefaultDM) + mcb_->iFullSize);
    CdmRunTime(record_.data(), mcb_->iOffsetSS)->hPrinter = static_cast<LONG>(reinterpret_cast<LONG_PTR>(printer_));
    rec()->dm.dmFields = 0;
  }
  void StoreUserPapers() {
    UPM_PAPER p[2] = {};
    const char16_t n0[] = u"Postcard", n1[] = u"A very long user paper name beyond thirty-one";
    std::memcpy(p[0].szName, n0, sizeof(n0));
    std::memcpy(p[1].szName, n1, sizeof(n1));
    p[0].portrait = {1200, 1800, 1100, 1700, 50, 50};
    p[0].landscape = {1800, 1200, 1700, 1100, 50, 50};
    p[0].dwEquivalent = 1;  // A4
    p[1].portrait = {2000, 3000, 1900, 2900, 50, 50};
    p[1].landscape = {3000, 2000, 2900, 1900, 50, 50};
    p[1].dwEquivalent = 6;  // Letter
    p[1].bEnvelope = 1;
    p[1].bUnits = 2;
    std::u16string key = u"UserDefinedPaperMetrics";
    ASSERT_EQ(SetPrinterDataW(printer_, key.data(), REG_BINARY, reinterpret_cast<LPBYTE>(p), sizeof(p)), 0u);
  }
  CDEVMODE *rec() { return reinterpret_cast<CDEVMODE *>(record_.data()); }
  HANDLE printer_ = nullptr;
  MCB *mcb_ = nullptr;
  std::vector<BYTE> record_;
};

TEST(PaperUnits, Conversions) {
  EXPECT_EQ(PaperUnitsToTenthsMm(2480), 2100);   // A4 width
  EXPECT_EQ(PaperUnitsToTenthsMm(3507), 2969);   // A4 length
  EXPECT_EQ(PaperUnitsToTenthsMm(2550), 2159);   // Letter
  EXPECT_EQ(PaperUnitsToTenthsMm(3300), 2794);
  EXPECT_EQ(CustomUnitsToTenthsMm(3508, 300), 2970);
  EXPECT_EQ(CustomUnitsToTenthsMm(5100, 300), 4318);
  EXPECT_EQ(TenthsMmToCustomUnits(1000, 300), 1181);
  // The custom limits as the dialog shows them: 98.4 to 297.0 mm, 148.0 to 431.8 mm.
  EXPECT_EQ(PaperUnitsToTenthsMm(1162), 984);
  EXPECT_EQ(PaperUnitsToTenthsMm(3508), 2970);
  EXPECT_EQ(PaperUnitsToTenthsMm(1748), 1480);
  EXPECT_EQ(PaperUnitsToTenthsMm(5100), 4318);
}

TEST_F(Papers, DevmodeToSettingBySize) {
  const struct {
    const char *what;
    short length, width;
    LONG index;
    bool sizeBitsKept;
    LONG customW, customH, clamped;
  } cases[] = {
      {"A4 within 2 mm", 2970, 2100, 1, false, 0, 0, 0},
      {"exact Letter", 2794, 2159, 6, false, 0, 0, 0},
      {"nothing near: custom, length raised to the minimum", 1000, 1000, 19, true, 1181, 1748, 1},
      {"custom inside the limits", 2500, 2000, 19, true, 2362, 2953, 0},
  };
  for (const auto &c : cases) {
    Reset();
    rec()->dm.dmFields = DM_PAPERLENGTH | DM_PAPERWIDTH;
    rec()->dm.dmPaperLength = c.length;
    rec()->dm.dmPaperWidth = c.width;
    LONG clamped = 0;
    PaperSizeDmToUicb(mcb_, rec(), &clamped);
    EXPECT_EQ(rec()->iPaperSize, c.index) << c.what;
    EXPECT_EQ((rec()->dm.dmFields & (DM_PAPERLENGTH | DM_PAPERWIDTH)) != 0, c.sizeBitsKept) << c.what;
    EXPECT_EQ(clamped, c.clamped) << c.what;
    if (c.index == 19) {
      EXPECT_EQ(rec()->iPaperWidth, c.customW) << c.what;
      EXPECT_EQ(rec()->iPaperHeight, c.customH) << c.what;
    }
  }
}

TEST_F(Papers, DevmodeToDevmodeBySizeMirrorsTheSettingRule) {
  Reset();
  CDEVMODE other = *rec();
  other.dm.dmFields = DM_PAPERLENGTH | DM_PAPERWIDTH;
  other.dm.dmPaperLength = 2970;
  other.dm.dmPaperWidth = 2100;
  PaperSizeDmToDm(mcb_, rec(), &other, nullptr);
  EXPECT_EQ(rec()->dm.dmPaperSize, 9);  // an exact A4 size names A4, not the custom paper
  EXPECT_EQ(rec()->dm.dmPaperWidth, 2100);
  other.dm.dmPaperLength = 1500;
  other.dm.dmPaperWidth = 1500;
  PaperSizeDmToDm(mcb_, rec(), &other, nullptr);
  EXPECT_EQ(rec()->dm.dmPaperSize, 256);
  EXPECT_EQ(rec()->dm.dmPaperLength, 1500);
  EXPECT_EQ(rec()->dm.dmFields & (DM_PAPERLENGTH | DM_PAPERWIDTH), DM_PAPERLENGTH | DM_PAPERWIDTH);
}

TEST_F(Papers, SettingToDevmode) {
  const struct { LONG index; short number, width, length; } cases[] = {
      {1, 9, 2100, 2969}, {6, 1, 2159, 2794}, {0, 8, 2969, 4199}};
  for (const auto &c : cases) {
    Reset();
    rec()->iPaperSize = c.index;
    PaperSizeUicbToDm(mcb_, rec(), nullptr);
    EXPECT_EQ(rec()->dm.dmPaperSize, c.number);
    EXPECT_EQ(rec()->dm.dmPaperWidth, c.width);
    EXPECT_EQ(rec()->dm.dmPaperLength, c.length);
    EXPECT_EQ(rec()->dm.dmFields & (DM_PAPERSIZE | DM_FORMNAME), DM_PAPERSIZE | DM_FORMNAME);
  }
  Reset();
  rec()->iPaperSize = 19;
  rec()->iPaperWidth = 3508;
  rec()->iPaperHeight = 5100;
  LONG clamped = 0;
  PaperSizeUicbToDm(mcb_, rec(), &clamped);
  EXPECT_EQ(rec()->dm.dmPaperSize, 256);
  EXPECT_EQ(rec()->dm.dmPaperWidth, 2970);
  EXPECT_EQ(rec()->dm.dmPaperLength, 4318);
  EXPECT_EQ(clamped, 0);
  rec()->iPaperWidth = 9000;
  PaperSizeUicbToDm(mcb_, rec(), &clamped);
  EXPECT_EQ(rec()->dm.dmPaperWidth, 2970);
  EXPECT_EQ(clamped, 1);
}

TEST_F(Papers, ValidationFallsBackForChinesePapers) {
  LONG missing = 0;
  EXPECT_EQ(MapPaperValue(mcb_, rec(), 257, 2, 9, &missing), 9);
  EXPECT_EQ(missing, 1);
  EXPECT_EQ(MapPaperValue(mcb_, rec(), 5, 2, 9, &missing), 5);
  EXPECT_EQ(missing, 0);
  EXPECT_EQ(MapPaperValue(mcb_, rec(), 11, 0, 1, &missing), 9);  // index 11 (8K) invalid: default A4
  EXPECT_EQ(missing, 1);
  EXPECT_EQ(MapPaperValue(mcb_, rec(), 1, 1, 0, &missing), 6);   // Letter's index
  // Through the whole mapping: a DEVMODE asking for 8K gets the default, marked not found.
  Reset();
  CDEVMODE other = *rec();
  other.dm.dmFields = DM_PAPERSIZE;
  other.dm.dmPaperSize = 257;
  SHORT bin = 1;
  EXPECT_EQ(ModelGetPaperSize(mcb_, rec(), &other, PAPERMAP_DM_TO_DM, &bin, 9, &missing), 9);
  EXPECT_EQ(missing, 1);
  EXPECT_EQ(rec()->dm.dmPaperSize, 9);
  EXPECT_EQ(bin, 1);  // every bin of the model allows every paper: the source stays
}

TEST_F(Papers, UserPapersBothDirections) {
  StoreUserPapers();
  // Number -> setting -> number.
  rec()->dm.dmFields = DM_PAPERSIZE;
  rec()->dm.dmPaperSize = 260;
  PaperSizeDmToUicb(mcb_, rec(), nullptr);
  EXPECT_EQ(rec()->iPaperSize, 21);
  PaperSizeUicbToDm(mcb_, rec(), nullptr);
  EXPECT_EQ(rec()->dm.dmPaperSize, 260);
  EXPECT_EQ(rec()->dm.dmPaperWidth, PaperUnitsToTenthsMm(2000));
  EXPECT_EQ(std::u16string(rec()->dm.dmFormName).size(), 31u);
  // The truncated name still finds its own paper.
  rec()->dm.dmFields = DM_FORMNAME;
  rec()->iPaperSize = 0;
  PaperSizeDmToUicb(mcb_, rec(), nullptr);
  EXPECT_EQ(rec()->iPaperSize, 21);
  // Name first for DEVMODE -> setting, number first for DEVMODE -> DEVMODE.
  Reset();
  const char16_t postcard[] = u"Postcard";
  std::memcpy(rec()->dm.dmFormName, postcard, sizeof(postcard));
  rec()->dm.dmPaperSize = 1;
  rec()->dm.dmFields = DM_FORMNAME | DM_PAPERSIZE;
  CDEVMODE other = *rec();
  PaperSizeDmToUicb(mcb_, rec(), nullptr);
  EXPECT_EQ(rec()->iPaperSize, 20);
  PaperSizeDmToDm(mcb_, rec(), &other, nullptr);
  EXPECT_EQ(rec()->dm.dmPaperSize, 1);
  // The mapping gives a user paper as its built-in equivalent.
  Reset();
  rec()->iPaperSize = 20;
  LONG missing = 0;
  EXPECT_EQ(ModelGetPaperSize(mcb_, rec(), nullptr, PAPERMAP_UICB_TO_DM, nullptr, 9, &missing), 9);
  EXPECT_EQ(missing, 0);
  EXPECT_EQ(rec()->dm.dmPaperSize, 259);
  // Setting a user paper by number.
  PaperSizeSetUicb(mcb_, rec(), 260);
  EXPECT_EQ(rec()->iPaperSize, 21);
  EXPECT_EQ(rec()->iPaperWidth, 2000);
}

TEST_F(Papers, GenericCallbackUserPaperMetrics) {
  StoreUserPapers();
  PAPERMETRICS m{};
  MODELGENERICREQUEST req = {rec(), reinterpret_cast<LONG_PTR>(&m), nullptr};
  rec()->dm.dmPaperSize = 259;
  rec()->dm.dmOrientation = 1;
  EXPECT_EQ(ModelGenericCallBack(mcb_, 0, GENERIC_USERPAPERMETRICS, &req), 1);
  EXPECT_EQ(m.iWidth, 1200);
  rec()->dm.dmOrientation = DMORIENT_LANDSCAPE;
  EXPECT_EQ(ModelGenericCallBack(mcb_, 0, GENERIC_USERPAPERMETRICS, &req), 1);
  EXPECT_EQ(m.iWidth, 1800);
  rec()->dm.dmPaperSize = 9;
  EXPECT_EQ(ModelGenericCallBack(mcb_, 0, GENERIC_USERPAPERMETRICS, &req), 0);
  rec()->dm.dmPaperSize = 261;
  EXPECT_EQ(ModelGenericCallBack(mcb_, 0, GENERIC_USERPAPERMETRICS, &req), 0);

  PAPERMETRICS portrait{}, landscape{};
  DMPAPER paper{};
  paper.pPortrait = &portrait;
  paper.pLandscape = &landscape;
  paper.iNameId = 77;
  paper.pValid = DepPaperAvailable[0];
  req = {rec(), 21, &paper};
  EXPECT_EQ(ModelGenericCallBack(mcb_, 0, GENERIC_FULLMETRICS, &req), 1);
  EXPECT_EQ(paper.dmPaperSize, 260);
  EXPECT_EQ(paper.iNameId, 0);
  EXPECT_EQ(paper.bEnvelope, 1);
  EXPECT_EQ(paper.bUnits, 2);
  EXPECT_EQ(paper.pValid, nullptr);
  EXPECT_EQ(portrait.iLength, 3000);
  EXPECT_EQ(landscape.iLength, 2000);
  req.argument = 5;  // a built-in paper
  EXPECT_EQ(ModelGenericCallBack(mcb_, 0, GENERIC_FULLMETRICS, &req), 0);
  EXPECT_EQ(ModelGenericCallBack(mcb_, 0, 3, &req), 0);
}

}  // namespace
