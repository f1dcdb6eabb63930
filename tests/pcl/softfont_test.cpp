// The soft-font cache and the printer-memory budget, through test FONTOBJs and the real output
// channel: PCL font ids (253 glyphs per font), eviction of the least recently used temporary
// font with its printer deletes, failure when no temporary font is left, the budget's states
// and marks, charging past the budget, the record stream's reset levels, the end of a job, and
// the move of the cache to a new device context at DrvResetPDEV.
#include <platform_test_ddi.h>

#include "brush_fixture.h"
#include "lifecycle.h"
#include "record_stream.h"
#include "sequencing.h"
#include "softfont.h"
#include "truetype_builder.h"

namespace {

using brushtest::kEsc;
using brushtest::Output;
using brushtest::Writes;

class SoftFontTest : public brushtest::BrushTest {
 protected:
  void SetUp() override {
    BrushTest::SetUp();
    tttest::Font f;
    f.Head(2048, 0);
    f.Maxp(600);
    f.Metrics({1000, 1100}, 598);
    f.tables["cmap"] = tttest::Cmap({{3, 1, tttest::CmapFormat4({{0x20, 0x7E, -29, {}}})}});
    ttf_ = f.Build();
    ASSERT_NE(Start(), nullptr);
  }
  void TearDown() override {
    if (pdev_) pdlForgetSoftFonts(pdev_, TRUE);
    for (FONTOBJ *f : fonts_) plattest::DeleteTestFont(f);
    BrushTest::TearDown();
  }
  FONTOBJ *Font(ULONG uniq, bool trueType = true) {
    plattest::TestFontSpec spec;
    spec.iUniq = uniq;
    spec.iTTUniq = uniq + 1000;
    spec.flFontType = FO_TYPE_TRUETYPE;
    IFIMETRICS ifi{};
    ifi.cjThis = sizeof ifi;
    ifi.jWinCharSet = ANSI_CHARSET;
    ifi.fwdUnitsPerEm = 2048;
    ifi.fwdAveCharWidth = 1000;
    ifi.wcFirstChar = 0x20;
    ifi.wcDefaultChar = 0x1F;
    ifi.wcBreakChar = 0x20;
    spec.ifi.assign(reinterpret_cast<BYTE *>(&ifi), reinterpret_cast<BYTE *>(&ifi) + sizeof ifi);
    if (trueType) {
      spec.trueTypeFile = ttf_.data();
      spec.cjTrueTypeFile = static_cast<ULONG>(ttf_.size());
    }
    FONTOBJ *f = plattest::CreateTestFont(spec);
    fonts_.push_back(f);
    return f;
  }
  SOFTFONT *Create(ULONG glyphs, ULONG uniq, bool outline = true) {
    return pdlCreateSoftFont(pdev_, glyphs, Font(uniq), outline, nullptr);
  }
  static std::string Delete(LONG id) { return kEsc + "*c" + std::to_string(id) + "D" + kEsc + "*c2F"; }
  // Ids taken in the map.
  LONG IdsInUse() {
    LONG n = 0;
    for (LONG b = 0; b < SOFTFONT_ID_BITS; ++b) n += (pdev_->softFonts.abIdsInUse[b / 8] >> (b % 8)) & 1;
    return n;
  }

  tttest::Bytes ttf_;
  std::vector<FONTOBJ *> fonts_;
};

TEST_F(SoftFontTest, IdsPerFontAndTheirRelease) {
  SOFTFONT *a = Create(253, 1);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->cFonts, 1u);
  EXPECT_EQ(pdlSoftFontId(a, 0), 16382) << "the highest id used";
  EXPECT_EQ(a->flags & SOFTFONT_BITMAP, 0u) << "the file is readable: outlines";
  EXPECT_TRUE(a->fUnicodeMapped);
  EXPECT_TRUE(a->fGlyphIndex);
  EXPECT_EQ(a->iSpaceGlyph, 0x20 - 29);
  SOFTFONT *b = Create(254, 2);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->cFonts, 2u);
  EXPECT_EQ(pdlSoftFontId(b, 0), 16381);
  EXPECT_EQ(pdlSoftFontId(b, 1), 16380);
  EXPECT_EQ(IdsInUse(), 3);
  EXPECT_EQ(pdlFindSoftFont(pdev_, fonts_[0], TRUE), a);
  EXPECT_EQ(pdlFindSoftFont(pdev_, fonts_[1], FALSE), b);
  // Releasing the first frees exactly its id, which the next font of one PCL font takes.
  Writes().clear();
  pdlReleaseSoftFonts(pdev_, TRUE);
  EXPECT_EQ(Output(), Delete(16381) + Delete(16382));
  EXPECT_EQ(IdsInUse(), 0);
  EXPECT_EQ(pdlSoftFontCount(pdev_), 0);
  // Without a file, or not asked for outlines: bitmap glyphs, glyph-indexed.
  SOFTFONT *c = pdlCreateSoftFont(pdev_, 10, Font(3, false), TRUE, nullptr);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->flags & SOFTFONT_BITMAP, SOFTFONT_BITMAP);
  EXPECT_TRUE(c->fGlyphIndex);
  Writes().clear();
  pdlReleaseSoftFonts(pdev_, TRUE);
  EXPECT_EQ(Output(), "") << "bitmap fonts are not deleted one by one";
}

TEST_F(SoftFontTest, ExhaustedIdsEvictTheLeastRecentlyUsedTemporaryFont) {
  // Four fonts of 4000 PCL fonts each leave 381 ids.
  const ULONG big = 4000 * SOFTFONT_GLYPHS_PER_FONT;
  std::vector<SOFTFONT *> f;
  for (ULONG i = 0; i < 4; ++i) {
    f.push_back(Create(big, 10 + i));
    ASSERT_NE(f.back(), nullptr) << i;
  }
  ASSERT_EQ(IdsInUse(), 16000);
  // The first font is used again: the second is now the least recently used.
  ASSERT_TRUE(pdlRefreshSoftFont(pdev_, f[0], fonts_[0]));
  Writes().clear();
  SOFTFONT *next = Create(big, 20);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(Output(), Delete(pdlSoftFontId(next, 0))) << "the second font's place";
  EXPECT_EQ(pdlSoftFontCount(pdev_), 4);
  EXPECT_EQ(pdlFindSoftFont(pdev_, fonts_[1], TRUE), nullptr);
  EXPECT_NE(pdlFindSoftFont(pdev_, fonts_[0], TRUE), nullptr);
  // With every font permanent, nothing can make room.
  for (SOFTFONT *s = static_cast<SOFTFONT *>(pdev_->softFonts.pList); s; s = s->pNext) s->fTemporary = FALSE;
  EXPECT_EQ(Create(big, 30), nullptr);
  EXPECT_EQ(pdlSoftFontCount(pdev_), 4);
}

TEST_F(SoftFontTest, BudgetAndItsMarks) {
  struct Case {
    LONG usable;
    LONG recordMode;
    LONG budget, mark;
  } cases[] = {
      {1536 * 1024, 0, 1048576, 1048576},
      {768 * 1024, 0, 524288, 524288},
      {3 * 1048576 + 524288, 1, 3 * 1048576, 1048576},
      {1572864 + 524288, 1, 1572864, 1572864},  // a third is exactly 512 KB: the mark is the budget
  };
  for (const Case &c : cases) {
    pdev_->output.fRecordMode = c.recordMode;
    pdlSetFontMemory(pdev_, c.usable);
    EXPECT_EQ(pdev_->lSoftFontMemory, c.budget) << c.usable;
    EXPECT_EQ(pdlLowWaterMark(pdev_), c.mark) << c.usable;
    EXPECT_EQ(pdlMemoryState(pdev_), 2);
  }
  pdev_->output.fRecordMode = 1;
  pdlSetFontMemory(pdev_, 3 * 1048576 + 524288);
  EXPECT_EQ(pdlMemoryStateAfter(pdev_, 2 * 1048576), 2);
  EXPECT_EQ(pdlMemoryStateAfter(pdev_, 2 * 1048576 + 1), 1);
  EXPECT_EQ(pdlMemoryStateAfter(pdev_, 3 * 1048576), 0);
  EXPECT_EQ(pdev_->lSoftFontMemory, 3 * 1048576) << "asking takes nothing";
  EXPECT_EQ(pdlTakeMemory(pdev_, 2 * 1048576 + 1), 1);
  pdlGiveMemory(pdev_, 2 * 1048576 + 1);
  EXPECT_EQ(pdlMemoryState(pdev_), 2);
}

TEST_F(SoftFontTest, TemporaryOrPermanentByRecordModeAndState) {
  pdev_->output.fRecordMode = 1;
  pdev_->iRenderMode = RENDER_VECTOR;
  pdlSetFontMemory(pdev_, 3 * 1048576 + 524288);
  SOFTFONT *a = Create(100, 1);
  pdlChargeSoftFont(pdev_, a, 1000);
  EXPECT_FALSE(a->fTemporary) << "ample memory in record mode: permanent";
  EXPECT_EQ(pdev_->output.iDataKind, SPLOP_DIRECTDATA) << "its download goes as download data";
  SOFTFONT *b = Create(100, 2);
  pdlChargeSoftFont(pdev_, b, 2 * 1048576);
  EXPECT_TRUE(b->fTemporary) << "below the mark";
  EXPECT_EQ(pdev_->output.iDataKind, SPLOP_DATA);
  pdlSetOrdinaryData(pdev_);
  pdev_->output.fRecordMode = 0;
  SOFTFONT *c = Create(100, 3);
  pdlChargeSoftFont(pdev_, c, 10);
  EXPECT_TRUE(c->fTemporary) << "outside record mode every font is temporary";
  EXPECT_EQ(a->cbCharged, 1000);
  // The header charge takes the whole font when the budget stays ample.
  pdev_->output.fRecordMode = 1;
  SOFTFONT *d = Create(100, 4);
  const LONG before = pdev_->lSoftFontMemory;
  pdlChargeSoftFontHeader(pdev_, d, 100, 5000);
  EXPECT_EQ(before - pdev_->lSoftFontMemory, 100) << "state 1 after it: the header only";
  pdlForgetSoftFonts(pdev_, TRUE);
  pdlSetFontMemory(pdev_, 3 * 1048576 + 524288);
  SOFTFONT *e = Create(100, 5);
  pdlChargeSoftFontHeader(pdev_, e, 100, 5000);
  EXPECT_EQ(3 * 1048576 - pdev_->lSoftFontMemory, 5000);
}

TEST_F(SoftFontTest, ChargingPastTheBudgetEvictsThenDeletesTheFontsOwnFonts) {
  pdlSetFontMemory(pdev_, 768 * 1024);  // 512 KB
  SOFTFONT *old = Create(300, 1);
  const LONG oldId = pdlSoftFontId(old, 0);
  pdlChargeSoftFont(pdev_, old, 300000);
  old->pbFonts[0] = 3;  // both PCL fonts' headers downloaded
  SOFTFONT *cur = Create(300, 2);
  pdlChargeSoftFont(pdev_, cur, 200000);
  cur->pbFonts[0] = 1;
  cur->pbGlyphs[0] = 0xFF;
  Writes().clear();
  // 100 KB more than is left: the other font goes, with its printer deletes.
  pdlChargeSoftFont(pdev_, cur, 124288 + 100000);
  EXPECT_EQ(pdlFindSoftFont(pdev_, fonts_[0], TRUE), nullptr);
  const LONG id = pdlSoftFontId(cur, 0);
  const std::string reselect = kEsc + "*c" + std::to_string(id) + "D" + kEsc + "(0" + std::to_string(id) + "X";
  EXPECT_EQ(Output(), Delete(oldId) + reselect) << "the take spent the budget: the font is selected again";
  EXPECT_EQ(pdev_->lSoftFontMemory, 524288 - 200000 - 224288);
  // Past the budget with no other font: its own PCL fonts are deleted and it is selected again.
  Writes().clear();
  pdlChargeSoftFont(pdev_, cur, 600000);
  EXPECT_EQ(Output(), Delete(id) + reselect);
  EXPECT_EQ(cur->pbGlyphs[0], 0) << "its glyphs must be downloaded again";
  EXPECT_EQ(cur->pbFonts[0], 0);
  EXPECT_EQ(cur->cbCharged, 600000);
}

TEST_F(SoftFontTest, ResetLevelsReleaseTheRightFonts) {
  for (LONG level = 0; level <= 4; ++level) {
    SOFTFONT *temp = Create(10, 1);
    SOFTFONT *perm = Create(10, 2);
    perm->fTemporary = FALSE;
    const LONG tempId = pdlSoftFontId(temp, 0), permId = pdlSoftFontId(perm, 0);
    Writes().clear();
    pdlApplyResetLevel(pdev_, level);
    const LONG left = pdlSoftFontCount(pdev_);
    if (level == 0) {
      EXPECT_EQ(left, 2);
      EXPECT_EQ(Output().find("*c2F"), std::string::npos);
    } else if (level <= 2) {
      EXPECT_EQ(left, 1) << level;
      EXPECT_NE(Output().find(Delete(tempId)), std::string::npos) << level;
      EXPECT_EQ(Output().find(Delete(permId)), std::string::npos) << level;
    } else {
      EXPECT_EQ(left, 0) << level;
      EXPECT_NE(Output().find(Delete(permId)), std::string::npos) << level;
    }
    pdlForgetSoftFonts(pdev_, TRUE);
    EXPECT_EQ(IdsInUse(), 0);
  }
}

TEST_F(SoftFontTest, TheEndOfAJobForgetsEveryFont) {
  Create(10, 1);
  Create(10, 2)->fTemporary = FALSE;
  Writes().clear();
  pdlEndJob(pdev_);
  EXPECT_EQ(pdlSoftFontCount(pdev_), 0);
  EXPECT_EQ(IdsInUse(), 0);
  EXPECT_EQ(Output().find("*c2F"), std::string::npos) << "the job's end resets the printer";
  // The next document starts with an empty cache and the first ids again.
  SOFTFONT *again = Create(10, 3);
  EXPECT_EQ(pdlSoftFontId(again, 0), 16382);
}

TEST_F(SoftFontTest, ResetMovesTheCacheToTheNewDeviceContext) {
  SOFTFONT *a = Create(300, 1);
  pdlChargeSoftFont(pdev_, a, 5000);
  const LONG ids = IdsInUse();
  const LONG budget = pdev_->lSoftFontMemory;
  PDEV *next = Enable();
  ASSERT_NE(next, nullptr);
  next->pfnWriteDev = brushtest::Capture;
  pdev_->dwFlags |= PDEV_FLAG_INDOC;
  Writes().clear();
  ASSERT_TRUE(pdlResetPDEV(reinterpret_cast<DHPDEV>(pdev_), reinterpret_cast<DHPDEV>(next)));
  EXPECT_EQ(Output().find("*c2F"), std::string::npos) << "nothing deleted";
  EXPECT_EQ(pdlSoftFontCount(next), 1);
  EXPECT_EQ(pdlSoftFontCount(pdev_), 0);
  EXPECT_EQ(pdev_->softFonts.pList, nullptr);
  PDEV *keep = pdev_;
  pdev_ = next;
  EXPECT_EQ(IdsInUse(), ids) << "the same ids in use";
  EXPECT_EQ(pdlFindSoftFont(next, fonts_[0], TRUE), a);
  EXPECT_EQ(pdlSoftFontId(a, 0), 16382);
  EXPECT_EQ(next->lSoftFontMemory, budget);
  // The old context goes; the font lives on in the new one.
  Disable(keep);
  EXPECT_EQ(pdlFindSoftFont(next, fonts_[0], TRUE), a);
  SOFTFONT *b = Create(10, 2);
  EXPECT_EQ(pdlSoftFontId(b, 0), 16380) << "after the moved font's two ids";
}

}  // namespace
