// The byte-exact rules of text output and soft-font download that need no device context:
// heights rounded to a quarter point, selection strings with the size put in (and edited for
// simulated faces, bounded), the transform table of PCL text and labels, the codes of
// downloaded glyphs and the class-2 encoding of glyph bitmaps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "softfont_download.h"
#include "text.h"

namespace {

std::string Select(const char *sel, LONG value, BOOL sim = FALSE, BOOL bold = FALSE, BOOL italic = FALSE,
                   DWORD limit = 512) {
  char out[512];
  const DWORD n = pdlFormatSelection(out, sizeof out, sel, limit, value, sim, bold, italic);
  return std::string(out, n);
}

TEST(TextRules, HeightsAreRoundedToAQuarterPoint) {
  struct Case {
    LONG hundredths, quarter;
    const char *sent;
  };
  for (const Case &c : {Case{1200, 1200, "12.00"}, Case{1210, 1200, "12.00"}, Case{1213, 1225, "12.25"},
                        Case{1238, 1250, "12.50"}, Case{1237, 1225, "12.25"}, Case{825, 825, "8.25"}, Case{1000, 1000, "10.00"}}) {
    SCOPED_TRACE(c.hundredths);
    EXPECT_EQ(pdlQuarterPoint(c.hundredths), c.quarter);
    EXPECT_EQ(Select("\x1b(s1p%d.%d%dv0s0b4101T", pdlQuarterPoint(c.hundredths)),
              std::string("\x1b(s1p") + c.sent + "v0s0b4101T");
  }
  // An em of 100 pixels at 600 dpi is 12 points; Courier's 50-pixel advance at 600 dpi is 12 pitch.
  EXPECT_EQ(pdlFontHeight(100, 600), 1200);
  EXPECT_EQ(pdlFontPitch(600, 50), 1200);
  EXPECT_EQ(pdlFontPitch(600, 0), 0);
}

TEST(TextRules, SelectionStringsAreFormattedWithinTheirBounds) {
  // "%%" stands for '%', other conversions for their character, never reading an argument.
  EXPECT_EQ(Select("\x1b(s%d.%d%dv%%%s%xT", 1225), "\x1b(s12.25v%sxT");
  // Simulated faces: the digit before B/b becomes 3 or 0, before S/s 1 or 0, after "\e(s" only.
  EXPECT_EQ(Select("\x1b(s1p%d.%d%dv0s0b4101T", 1000, TRUE, TRUE, FALSE), "\x1b(s1p10.00v0s3b4101T");
  EXPECT_EQ(Select("\x1b(s1p%d.%d%dv0s3b4101T", 1000, TRUE, FALSE, TRUE), "\x1b(s1p10.00v1s0b4101T");
  EXPECT_EQ(Select("\x1b(8U3b\x1b(s0S", 0, TRUE, TRUE, TRUE), "\x1b(8U3b\x1b(s1S");
  // The record's bound cuts a string without its terminator.
  const char unterminated[6] = {'\x1b', '(', 's', '3', 'B', 'X'};
  EXPECT_EQ(Select(unterminated, 0, FALSE, FALSE, FALSE, 5), "\x1b(s3B");
  // A long string is cut at the buffer.
  std::string longer(2000, 'A');
  EXPECT_EQ(Select(longer.c_str(), 0).size(), 511u);
}

TEST(TextRules, TheTransformDecidesBetweenPclTextAndLabels) {
  struct Case {
    const char *name;
    double m11, m12, m21, m22;
    BOOL labels;
    BOOL pcl;
    LONG rotation;
    BOOL charSize;
  };
  const double s = 0.05, r = 0.0353553;  // a scale, and 45 degrees of it
  const Case cases[] = {
      {"identity", 1, 0, 0, 1, TRUE, TRUE, 0, FALSE},
      {"equal scale", s, 0, 0, s, TRUE, TRUE, 0, FALSE},
      {"unequal scale", 2 * s, 0, 0, s, TRUE, FALSE, 0, TRUE},
      {"90 degrees", 0, -s, s, 0, TRUE, TRUE, 90, FALSE},
      {"180 degrees", -s, 0, 0, -s, TRUE, TRUE, 180, FALSE},
      {"270 degrees", 0, s, -s, 0, TRUE, TRUE, 270, FALSE},
      {"90 degrees, unequal", 0, -2 * s, s, 0, TRUE, FALSE, 0, TRUE},
      {"90 degrees, unequal, no labels", 0, -2 * s, s, 0, FALSE, TRUE, 90, TRUE},
      {"45 degrees", r, -r, r, r, TRUE, FALSE, 0, TRUE},
      {"mirrored", -s, 0, 0, s, TRUE, FALSE, 0, FALSE},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const TEXTXFORMCLASS k = pdlClassifyTextTransform(c.m11, c.m12, c.m21, c.m22, c.labels, 2048, 600, 600);
    EXPECT_EQ(k.fPclAllowed, c.pcl);
    if (c.pcl) {
      EXPECT_EQ(k.iRotation, c.rotation);
    }
    EXPECT_EQ(k.fCharSize, c.charSize);
  }
}

TEST(TextRules, DownloadedGlyphsTakeThePrintableCodesOfTheirPclFont) {
  struct Case {
    ULONG glyph;
    BYTE code;
  };
  for (const Case &c : {Case{0, 1}, Case{30, 31}, Case{31, 33}, Case{157, 159}, Case{158, 161}, Case{252, 255},
                        Case{253, 1}, Case{283, 31}, Case{505, 255}}) {
    SCOPED_TRACE(c.glyph);
    EXPECT_EQ(pdlSoftFontCode(c.glyph), c.code);
  }
  // Unicode-mapped fonts: the space glyph is 32, others skip DEL.
  EXPECT_EQ(pdlUnicodeMappedValue(3, 3, 0), 32u);
  EXPECT_EQ(pdlUnicodeMappedValue(0, 3, 0), 33u);
  EXPECT_EQ(pdlUnicodeMappedValue(93, 3, 0), 126u);
  EXPECT_EQ(pdlUnicodeMappedValue(94, 3, 0), 128u);
  EXPECT_EQ(pdlUnicodeMappedValue(3, 3, 0x400000), 3u);
}

TEST(TextRules, ClassTwoEncodesRepeatedRowsAndAlternatingRuns) {
  // 300 zeros then 12 ones: 255, 0, 45 zeros, 12 ones, after the repeat count 0.
  std::vector<BYTE> row((312 + 7) / 8, 0);
  for (int x = 300; x < 312; ++x) row[static_cast<size_t>(x / 8)] |= static_cast<BYTE>(0x80 >> (x % 8));
  BYTE out[64];
  DWORD n = pdlCompressGlyphRows(row.data(), 312, 1, out, sizeof out);
  EXPECT_EQ(std::vector<BYTE>(out, out + n), (std::vector<BYTE>{0, 255, 0, 45, 12}));
  // Three equal rows (differing only in unused bits) and a different one.
  const BYTE rows[4] = {0xF1, 0xF0, 0xF3, 0x0F};
  n = pdlCompressGlyphRows(rows, 5, 4, out, sizeof out);
  EXPECT_EQ(std::vector<BYTE>(out, out + n), (std::vector<BYTE>{2, 0, 4, 1, 0, 4, 1}));
  EXPECT_EQ(pdlCountRepeatedRows(rows, 5, 4, 0), 2);
  // Past the limit the encoding fails.
  EXPECT_EQ(pdlCompressGlyphRows(rows, 5, 4, out, 3), 0u);
}

}  // namespace
