// Halftone patterns of solid colours over a job: black and white selected without a
// download, a gray's cell downloaded once per job (as download data, with the exact 12-byte
// header) and selected with "\e*c%dG\e*v4T", and downloaded again in the next job.
#include "brush_fixture.h"
#include "hooks.h"

namespace {

using brushtest::kEsc;
using brushtest::Output;
using brushtest::Writes;

class HalftoneTest : public brushtest::BrushTest {};

std::string Download(LONG id, const std::string &header, const BYTE *bits, size_t n) {
  return kEsc + "*c" + std::to_string(id) + "g" + std::to_string(n + 12) + "W" + header +
         std::string(reinterpret_cast<const char *>(bits), n);
}

TEST_F(HalftoneTest, BlackAndWhiteNeedNoDownload) {
  ASSERT_NE(Start(), nullptr);
  pdlSelectColourPattern(pdev_, 0x000000);
  pdlSelectColourPattern(pdev_, 0xFFFFFF);
  pdlSelectColourPattern(pdev_, 0xFFFFFF);
  EXPECT_EQ(Output(), kEsc + "*v0T" + kEsc + "*v1T");
  for (BYTE sent : pdev_->abPatternSent) EXPECT_EQ(sent, 0);
}

TEST_F(HalftoneTest, AGrayIsDownloadedOncePerJobWithItsExactBytes) {
  ASSERT_NE(Start(), nullptr);
  const HTRECORD *ht = pdev_->pHalftone;
  ASSERT_NE(ht, nullptr);
  ASSERT_EQ(ht->cCellWidth, 8);  // 600 dpi, default dither: the 8 x 8 cell
  ASSERT_EQ(pdev_->ulXRes, 600u);
  const LONG cell = ht->pLevels[pdlRgbToGray(pdev_, 0x808080)];
  const std::string header("\x14\x00\x01\x00\x00\x08\x00\x08\x02\x58\x02\x58", 12);
  const std::string select = kEsc + "*c" + std::to_string(cell) + "G" + kEsc + "*v4T";
  pdlSelectColourPattern(pdev_, 0x808080);
  EXPECT_EQ(Output(), Download(cell, header, ht->pCells + cell * ht->cCellBytes, 8) + select);
  // The download went as download data, the selection as ordinary data.
  for (const auto &w : Writes())
    EXPECT_EQ(w.dataKind, w.bytes == select ? SPLOP_DATA : SPLOP_DIRECTDATA) << w.bytes;
  EXPECT_EQ(pdev_->output.iDataKind, SPLOP_DATA);

  // Current: nothing; after black: only the selection.
  Writes().clear();
  pdlSelectColourPattern(pdev_, 0x808080);
  EXPECT_EQ(Output(), "");
  pdlSelectColourPattern(pdev_, 0x000000);
  pdlSelectColourPattern(pdev_, 0x808080);
  EXPECT_EQ(Output(), kEsc + "*v0T" + select);
}

TEST_F(HalftoneTest, TheNextJobDownloadsTheGrayAgain) {
  ASSERT_NE(Start(), nullptr);
  pdlSelectColourPattern(pdev_, 0x808080);
  const LONG cell = pdev_->pHalftone->pLevels[pdlRgbToGray(pdev_, 0x808080)];
  const std::string head = kEsc + "*c" + std::to_string(cell) + "g20W";
  ASSERT_EQ(Output().find(head), 0u);
  SURFOBJ so{};
  so.dhpdev = reinterpret_cast<DHPDEV>(pdev_);
  EXPECT_TRUE(pdlEndDoc(&so, 0));
  EXPECT_EQ(pdev_->abPatternSent[cell], 0);
  Writes().clear();
  pdev_->dwFlags |= PDEV_FLAG_PAGEBEGUN | PDEV_FLAG_JOBSTARTED | PDEV_FLAG_PAGESCRIPT | PDEV_FLAG_INDOC;
  pdev_->iLanguage = LANG_PCL;
  pdlSelectColourPattern(pdev_, 0x808080);
  EXPECT_NE(Output().find(head), std::string::npos) << Output();
}

TEST_F(HalftoneTest, EveryDarknessBetweenWhiteAndBlackHasADownloadableCell) {
  // Pattern numbers 0 and 255 mean solid black and white: no other darkness may take them.
  for (LONG resolution : {0, 1}) {
    for (LONG dither : {0, 1, 2}) {
      Dm()->iResolution = resolution;
      Dm()->iDitherType = dither;
      ASSERT_NE(Start(), nullptr);
      const HTRECORD *ht = pdev_->pHalftone;
      ASSERT_NE(ht, nullptr);
      for (LONG d = 0; d < 256; ++d) {
        const LONG cell = ht->pLevels[d];
        ASSERT_LT(cell, ht->cCells);
        if (cell != ht->pLevels[0] && cell != ht->pLevels[255]) {
          EXPECT_NE(cell, 0) << d;
          EXPECT_LT(cell, 255) << d;
        }
      }
      Disable(pdev_);
      pdev_ = nullptr;
    }
  }
}

}  // namespace
