// Characters without a set of their own: the first character of a Unicode page downloads the
// page's user-defined symbol set (its escape sequences and 530 bytes as download data) and
// selects it, later characters of the page only select it, a new document downloads again;
// the page designators; HP-GL/2 selection and the cross-reset of the other language's code;
// characters the default set prints go through its component.
#include "brush_fixture.h"
#include "devfonts.h"
#include "sequencing.h"
#include "unicode_pages.h"

namespace {

using brushtest::kEsc;
using brushtest::Output;
using brushtest::Writes;

using UnicodePageTest = brushtest::BrushTest;

TEST_F(UnicodePageTest, FirstCharacterOfAPageDownloadsItsSetThenSelectsIt) {
  ASSERT_NE(Start(), nullptr);
  pdev_->chan.iSymbolSetPCL = -1;
  EXPECT_EQ(pdlSelectUnicodePageSet(pdev_, 0x0416, FALSE), 0x16u);
  std::string def("\x00\x12\x06\x48\x03\x02\x00\x00\x00\xFF\x00\x00\x00\x00\x00\x00\x00\x01", 18);
  for (int i = 0; i < 256; ++i) def += std::string{static_cast<char>(0x04), static_cast<char>(i)};
  const std::string expect = kEsc + "*c1608R" + kEsc + "(f530W" + def + kEsc + "(50H";
  EXPECT_EQ(Output(), expect);
  // The definition went as download data, the selection as ordinary data.
  bool sawDownload = false;
  for (const auto &w : Writes())
    if (w.bytes.find("(f530W") != std::string::npos) sawDownload = w.dataKind == SPLOP_DIRECTDATA;
  EXPECT_TRUE(sawDownload);
  EXPECT_EQ(pdev_->chan.iSymbolSetPCL, 1608);
  EXPECT_EQ(pdev_->chan.iSymbolSetHPGL, -1);
  // The second character of the page sends nothing.
  Writes().clear();
  EXPECT_EQ(pdlSelectUnicodePageSet(pdev_, 0x0430, FALSE), 0x30u);
  EXPECT_EQ(Output(), "");
  // In HP-GL/2 the same set is selected by its number, and the PCL code is forgotten.
  EXPECT_EQ(pdlSelectUnicodePageSet(pdev_, 0x0431, TRUE), 0x31u);
  EXPECT_NE(Output().find("SD1,1608"), std::string::npos) << Output();
  EXPECT_EQ(Output().find("(f530W"), std::string::npos);
  EXPECT_EQ(pdev_->chan.iSymbolSetPCL, -1);
  EXPECT_EQ(pdev_->chan.iSymbolSetHPGL, 1608);
  // A new document downloads the page again.
  memset(pdev_->abUnicodePages, 0, sizeof pdev_->abUnicodePages);  // what DrvEndDoc does
  Writes().clear();
  pdlSelectUnicodePageSet(pdev_, 0x0416, FALSE);
  EXPECT_NE(Output().find(expect), std::string::npos);
}

TEST_F(UnicodePageTest, PageDesignators) {
  struct Case {
    LONG page;
    const char *designator;
  } cases[] = {{0, "50D"}, {4, "50H"}, {19, "50Y"}, {20, "51D"}, {255, "62S"}};
  for (const Case &c : cases) {
    const LONG v = pdlUnicodePageSetValue(c.page);
    EXPECT_EQ(std::to_string(v / 32) + static_cast<char>(v % 32 + 64), c.designator) << c.page;
  }
}

TEST_F(UnicodePageTest, TheDefaultSetsComponentPrintsWhatItHas) {
  mcb_->hFontRes = LoadLibraryW(plattest::MapToWindows(plattest::DriverDir() + "/VARKO5X.DLL").c_str());
  ASSERT_NE(mcb_->hFontRes, nullptr);
  ASSERT_NE(Start(), nullptr);
  pdev_->chan.iSymbolSetPCL = -1;
  // 'A' is in Windows Latin 1, the default set's first component.
  EXPECT_EQ(pdlSelectUnicodeChar(pdev_, u'A', FALSE), 0x41u);
  EXPECT_EQ(Output(), kEsc + "(19U");
  Writes().clear();
  EXPECT_EQ(pdlSelectUnicodeChar(pdev_, u'B', FALSE), 0x42u);
  EXPECT_EQ(Output(), "") << "the component is already selected";
  // A Cyrillic letter is in none of the printer's sets: its page set.
  EXPECT_EQ(pdlSelectUnicodeChar(pdev_, 0x0416, FALSE), 0x16u);
  EXPECT_NE(Output().find(kEsc + "(f530W"), std::string::npos);
  // With model flag 0x400000 the default set is skipped.
  pdev_->dwModelFlags |= 0x400000;
  Writes().clear();
  EXPECT_EQ(pdlSelectUnicodeChar(pdev_, u'A', FALSE), 0x41u);
  EXPECT_NE(Output().find(kEsc + "(f530W"), std::string::npos) << "page 0 downloaded";
  // A device glyph without a character: glyph 0 takes the default character.
  const BYTE *courier = pdev_->pFontTable[0].pMetrics;
  pdev_->dwModelFlags &= ~0x400000u;
  EXPECT_EQ(pdlSelectCharSymbolSet(pdev_, courier, 0, 0, FALSE), pdlFontIfi(courier)->wcDefaultChar);
  Disable(pdev_);
  pdev_ = nullptr;
  FreeLibrary(mcb_->hFontRes);
  mcb_->hFontRes = fonts_;
}

}  // namespace
