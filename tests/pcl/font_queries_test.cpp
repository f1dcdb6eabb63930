// GDI's queries of the device fonts, through test FONTOBJs: advance widths (12.4, snapped to
// pixels, under identity, scaled and rotated transforms, fallbacks for zero widths and glyphs
// past the table), glyph data and device metrics with the external-leading rules and the
// vertical-metrics override, kerning pairs and the glyph set kept per font.
#include <cmath>

#include "devfonts_fixture.h"
#include "hooks.h"

namespace pcltest {
namespace {

// Each test gets its own device context from Open(), and the helpers wrap the driver's query
// functions around it. Font() makes FONTOBJs, Width() asks for one glyph's advance, and
// AddEdited() adds a changed copy of a resident font. FONTOBJs go back to the test platform in
// TearDown before the base fixture takes down its own state.
class FontQueryTest : public DeviceFontTest {
 protected:
  void SetUp() override {
    DeviceFontTest::SetUp();
    pdev_ = Open();
    // A fatal failure here makes the test framework skip the test body, so the helpers can use
    // pdev_ without checking it.
    ASSERT_NE(pdev_, nullptr);
  }
  void TearDown() override {
    for (FONTOBJ *f : made_) plattest::DeleteTestFont(f);
    DeviceFontTest::TearDown();
  }
  DHPDEV Dh() { return reinterpret_cast<DHPDEV>(pdev_); }
  // A FONTOBJ of font iFace under the transform (m11, m12, m21, m22).
  FONTOBJ *Font(ULONG iFace, FLOAT m11, FLOAT m12 = 0, FLOAT m21 = 0, FLOAT m22 = -1, FLONG type = FO_TYPE_DEVICE) {
    plattest::TestFontSpec spec;
    spec.iFace = iFace;
    spec.flFontType = type;
    // Leaving out m22 gives its default of -1, which is replaced by m11, so Font(1, s) is a
    // uniform scale by s. A negative m22 therefore cannot be requested through this helper.
    spec.xform = {m11, m12, m21, m22 < 0 ? m11 : m22};
    FONTOBJ *f = plattest::CreateTestFont(spec);
    made_.push_back(f);
    return f;
  }
  USHORT Width(FONTOBJ *f, HGLYPH g) {
    // The preset value shows up in the comparison if the query reports success without writing a
    // width.
    USHORT w = 0xBEEF;
    EXPECT_TRUE(pdlQueryAdvanceWidths(Dh(), f, QAW_GETWIDTHS, &g, &w, 1));
    return w;
  }
  // iFace counts from 1 while the table counts from 0. Passing 0 would read before the table, so
  // the bad-index tests go through Font() instead.
  const FONTENTRY &Entry(ULONG iFace) { return pdev_->pFontTable[iFace - 1]; }
  // Adds a copy of resident font `id`, edited, as a file font; answers its iFace.
  ULONG AddEdited(int id, void (*edit)(Bytes &)) {
    Bytes r = Resource(printer_, id, RT_FONTMETRICS);
    edit(r);
    // The bytes stay in the fixture until the test object is destroyed, so an entry that points
    // into them remains valid throughout the test.
    records_.push_back(BuildFontFile({r}));
    const Bytes &file = records_.back();
    EXPECT_EQ(pdlAddFontFile(pdev_, file.data(), static_cast<DWORD>(file.size()), FALSE), 1);
    // The new font is the last one, and file fonts are numbered after the device fonts, so the sum
    // of both counts after the add is its iFace. This holds only until the next font is added.
    return static_cast<ULONG>(pdev_->cDeviceFonts + pdev_->cFileFonts);
  }
  // Goes to sixteenths of a pixel, rounding up, and then to the nearest whole pixel. For example,
  // 49.81 pixels becomes 797 sixteenths; adding 8 gives 805, and clearing the low four bits leaves
  // 800, which is 50 pixels.
  static USHORT Snap(double pixels) { return static_cast<USHORT>((static_cast<LONG>(std::ceil(pixels * 16)) + 8) & ~15); }

  PDEV *pdev_ = nullptr;
  std::vector<FONTOBJ *> made_;
  std::vector<Bytes> records_;
};

// Widths are read at the position of 'A' in the font's symbol set, since glyph handles are those
// positions. Under a scale of 4 the advance would be 4916 pixels, or 78656 sixteenths, which does
// not fit in 16 bits; the answer stops at 0xFFF0, which is 4095 whole pixels.
TEST_F(FontQueryTest, AdvanceWidthsFollowTheTransformAndSnapToPixels) {
  const FONTENTRY &courier = Entry(1);
  const LONG pos = pdlSymbolSetPosition(courier.pSymbolSet, u'A');
  ASSERT_GE(pos, 0);
  const WORD w = pdlFontWidth(courier.pMetrics, courier.pSymbolSet, static_cast<DWORD>(pos));
  ASSERT_EQ(w, 1229);  // Liberation Mono's advance in its 2048 units
  // Ten points at 600 dpi is an em of 83 whole pixels over 2048 units. The advance is then 1229 x
  // 83 / 2048 = 49.81 pixels, which snaps to 50, or 800 in 12.4. Rotation must not change that
  // length, while doubling only the x scale gives 99.62 pixels and so 1600.
  const double s = 83.0 / 2048;
  const FLOAT fs = static_cast<FLOAT>(s);
  struct Case {
    const char *what;
    FLOAT m11, m12, m21, m22;
    USHORT expect;
  } cases[] = {
      {"identity", 1, 0, 0, 1, static_cast<USHORT>(1229 * 16)},
      {"ten points at 600 dpi", fs, 0, 0, fs, 800},
      {"rotated by 90 degrees", 0, -fs, fs, 0, 800},
      {"stretched twice as wide", 2 * fs, 0, 0, fs, Snap(1229 * 2 * static_cast<double>(fs))},
  };
  for (const Case &c : cases)
    EXPECT_EQ(Width(Font(1, c.m11, c.m12, c.m21, c.m22), static_cast<HGLYPH>(pos)), c.expect) << c.what;
  // Both modes answer; others, a bad index and no font fail; no glyphs succeed at once.
  FONTOBJ *f = Font(1, fs);
  HGLYPH g = static_cast<HGLYPH>(pos);
  USHORT out = 0;
  EXPECT_TRUE(pdlQueryAdvanceWidths(Dh(), f, QAW_GETEASYWIDTHS, &g, &out, 1));
  EXPECT_EQ(out, 800);
  // Cleared first so that the error code checked below can only come from the call with the
  // unknown mode.
  SetLastError(0);
  EXPECT_FALSE(pdlQueryAdvanceWidths(Dh(), f, 2, &g, &out, 1));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(pdlQueryAdvanceWidths(Dh(), Font(999, fs), QAW_GETWIDTHS, &g, &out, 1));
  EXPECT_FALSE(pdlQueryAdvanceWidths(Dh(), Font(0, fs), QAW_GETWIDTHS, &g, &out, 1));
  // The font index is bad here too, yet the call succeeds: a count of zero is answered before the
  // font is looked up.
  EXPECT_TRUE(pdlQueryAdvanceWidths(Dh(), Font(999, fs), QAW_GETWIDTHS, &g, &out, 0));
  // A width beyond 12.4 keeps the largest it can say.
  EXPECT_EQ(Width(Font(1, 4), static_cast<HGLYPH>(pos)), 0xFFF0);
}

TEST_F(FontQueryTest, ZeroWidthsAndGlyphsPastTheTableFallBack) {
  // Glyph 5 has width 0; the table has 40 widths; the width unit is 3600.
  const ULONG plain = AddEdited(5, [](Bytes &r) {
    // The word at 60 is the number of widths, and the dword at 48 is the offset of the width
    // table, two bytes per glyph. Cutting the count to 40 makes glyph 39 the last with a width of
    // its own.
    PutLe16(r, 60, 40);
    PutLe16(r, Le32(&r[48]) + 2 * 5, 0);
  });
  const ULONG units = AddEdited(5, [](Bytes &r) { PutLe16(r, 26, 3600); });
  const ULONG symbol = AddEdited(5, [](Bytes &r) {
    PutLe16(r, Le32(&r[48]) + 2 * 5, 0);
    // The metrics are copied out, changed and copied back because the record is a plain byte
    // buffer with no promise of alignment for the structure.
    IFIMETRICS ifi;
    memcpy(&ifi, &r[Le32(&r[52])], sizeof ifi);
    ifi.jWinCharSet = SYMBOL_CHARSET;
    memcpy(&r[Le32(&r[52])], &ifi, sizeof ifi);
  });
  const FONTENTRY &e = Entry(plain);
  // The expected answer under the identity transform: the stored width in sixteenths of a pixel,
  // cut to 16 bits as the query returns it.
  auto raw = [&](DWORD i) { return static_cast<USHORT>(pdlFontWidth(e.pMetrics, e.pSymbolSet, i) * 16); };
  EXPECT_EQ(Width(Font(plain, 1), 5), raw(0)) << "zero width: glyph 0's";
  EXPECT_EQ(Width(Font(plain, 1), 39), raw(39));
  EXPECT_EQ(Width(Font(plain, 1), 40), raw(0)) << "past the width count: glyph 0's";
  EXPECT_EQ(Width(Font(symbol, 1), 5), static_cast<USHORT>(pdlFontWidth(Entry(symbol).pMetrics, Entry(symbol).pSymbolSet, 32) * 16))
      << "a symbol font's zero width: glyph 32's";
  // With a width unit of 3600 the factor is 7200 / 3600 = 2, so the stored width counts double
  // before the conversion to sixteenths.
  EXPECT_EQ(Width(Font(units, 1), 7), static_cast<USHORT>(pdlFontWidth(Entry(units).pMetrics, Entry(units).pSymbolSet, 7) * 2 * 16))
      << "width x 7200 / units";
}

TEST_F(FontQueryTest, GlyphDataHasMetricsAndNoBitmap) {
  const FLOAT s = static_cast<FLOAT>(83.0 / 2048);
  FONTOBJ *f = Font(1, s);
  // With neither a GLYPHDATA nor a bitmap buffer the call still succeeds; 0 is the bitmap size, as
  // distinct from FD_ERROR.
  EXPECT_EQ(pdlQueryFontData(Dh(), f, QFD_GLYPHANDBITMAP, 40, nullptr, nullptr, 0), 0);
  GLYPHDATA gd{};
  EXPECT_EQ(pdlQueryFontData(Dh(), f, QFD_GLYPHANDBITMAP, 40, &gd, nullptr, 0), 0);
  EXPECT_EQ(gd.hg, 40u);
  EXPECT_EQ(gd.fxD, 800);
  EXPECT_EQ(gd.fxA, 0);
  EXPECT_EQ(gd.fxAB, 800);
  EXPECT_EQ(gd.fxD % 16, 0);
  EXPECT_GT(gd.fxInkTop, 0);
  EXPECT_LT(gd.fxInkBottom, 0);
  EXPECT_EQ(gd.gdf.pgb, nullptr);
  // ptqD is 32.32 fixed point, so dividing by 2^32 gives pixels. It keeps the unsnapped advance of
  // about 49.81, while fxD above holds the snapped 50.
  EXPECT_NEAR(static_cast<double>(gd.ptqD.x.QuadPart) / 4294967296.0, 1229 * s, 0.01);
  // Other modes, a bad index, a FONTOBJ without a transform: FD_ERROR.
  EXPECT_EQ(pdlQueryFontData(Dh(), f, QFD_GLYPHANDOUTLINE, 40, &gd, nullptr, 0), FD_ERROR);
  EXPECT_EQ(pdlQueryFontData(Dh(), Font(500, s), QFD_GLYPHANDBITMAP, 40, &gd, nullptr, 0), FD_ERROR);
  // A FONTOBJ the engine does not know (inside zeroed memory, as the engine's check reads
  // past the public part) has no transform.
  alignas(16) BYTE raw[1024] = {};
  auto *bare = reinterpret_cast<FONTOBJ *>(raw);
  bare->iFace = 1;
  EXPECT_EQ(pdlQueryFontData(Dh(), bare, QFD_GLYPHANDBITMAP, 40, &gd, nullptr, 0), FD_ERROR);
}

TEST_F(FontQueryTest, MaxExtentsAndExternalLeading) {
  // Em heights in pixels at 600 dpi for 12, 13 and 14 points.
  struct Case {
    const char *what;
    ULONG iFace;
    LONG points;
    LONG leadingPoints;  // -1: none (fixed pitch)
  } cases[] = {
      {"Roman at 12", 5, 12, 2},  {"Roman at 20", 5, 20, 2},  {"Swiss at 12", 13, 12, 2},
      {"Swiss at 13", 13, 13, 3}, {"Swiss at 14", 13, 14, 4}, {"fixed pitch", 1, 12, -1},
  };
  for (const Case &c : cases) {
    const IFIMETRICS *ifi = pdlFontIfi(Entry(c.iFace).pMetrics);
    // Integer division drops the fraction: 12 points give 100 pixels, 13 give 108, 14 give 116 and
    // 20 give 166. The cases at 12, 13 and 14 cover each step of the Swiss leading, from 2 to 4
    // points.
    const LONG h = c.points * 600 * 100 / 7200;  // points = h x 7200 / (600 x 100)
    // Scales the font so that its em is h pixels, whatever its units per em are.
    const FLOAT s = static_cast<FLOAT>(static_cast<double>(h) / ifi->fwdUnitsPerEm);
    FONTOBJ *f = Font(c.iFace, s);
    FD_DEVICEMETRICS dm{};
    GLYPHDATA gd{};
    ASSERT_EQ(pdlQueryFontData(Dh(), f, QFD_MAXEXTENTS, 0, &gd, &dm, sizeof dm), 124) << c.what;
    EXPECT_FLOAT_EQ(dm.pteBase.x, 1) << c.what;
    EXPECT_FLOAT_EQ(dm.pteBase.y, 0) << c.what;
    EXPECT_FLOAT_EQ(dm.pteSide.x, 0) << c.what;
    EXPECT_FLOAT_EQ(dm.pteSide.y, -1) << c.what;
    EXPECT_EQ(dm.cxMax, static_cast<ULONG>(std::ceil(ifi->fwdMaxCharInc * static_cast<double>(s)))) << c.what;
    EXPECT_EQ(dm.fxMaxAscender % 16, 0) << c.what;
    // lD carries the common advance of a fixed-pitch font and is 0 for the others. The fixed-pitch
    // case has no leading to work out, so it ends here.
    if (c.leadingPoints < 0) {
      EXPECT_EQ(dm.lD, static_cast<LONG>(dm.cxMax)) << c.what;
      EXPECT_EQ(dm.lNonLinearExtLeading, 0) << c.what;
      EXPECT_EQ(dm.lNonLinearIntLeading, 0) << c.what;
      continue;
    }
    EXPECT_EQ(dm.lD, 0) << c.what;
    // Internal leading is the part of the font box that is taller than the em, converted from font
    // units to pixels.
    const LONG internal = MulDiv(ifi->rclFontBox.top - ifi->rclFontBox.bottom - ifi->fwdUnitsPerEm, h, ifi->fwdUnitsPerEm);
    // The wanted leading in pixels at 600 dpi, less any internal leading the font already has, in
    // sixteenths. Two points round to 17 pixels, so an internal leading of 15 would leave 2
    // pixels, or 32. A negative internal leading counts as 0, and the result never goes below 0.
    LONG ext = (MulDiv(c.leadingPoints, 60000, 7200) - std::max(0L, static_cast<long>(internal))) * 16;
    if (ext < 0) ext = 0;
    EXPECT_EQ(dm.lNonLinearExtLeading, ext) << c.what;
    // Without a GLYPHDATA pointer the leading is not computed.
    FD_DEVICEMETRICS bare{};
    ASSERT_EQ(pdlQueryFontData(Dh(), f, QFD_MAXEXTENTS, 0, nullptr, &bare, sizeof bare), 124);
    EXPECT_EQ(bare.lNonLinearExtLeading, 0) << c.what;
  }
}

TEST_F(FontQueryTest, VerticalMetricsOverrideTheAscenderAndDescender) {
  const ULONG iFace = AddEdited(13, [](Bytes &r) {
    // A vertical-metrics block at the end: an entry for 100 pixels (yMax 90, yMin -21).
    const DWORD at = static_cast<DWORD>(r.size());
    // Room for a 16-byte header, a 4-byte group head and two 6-byte entries. Appending at the end
    // leaves the offsets already in the record valid.
    r.resize(at + 16 + 4 + 12, 0);
    PutLe32(r, at + 4, 1);
    PutLe32(r, at + 8, 16);
    PutLe32(r, at + 12, 16);
    PutLe16(r, at + 16, 2);
    // The group covers heights 50 to 100 but has entries only for those two. A height of 80 lies
    // inside the range and still finds no entry, which the last check relies on.
    r[at + 18] = 50, r[at + 19] = 100;
    // Each entry is three words: pixel height, yMax and yMin.
    PutLe16(r, at + 20, 50), PutLe16(r, at + 22, 45), PutLe16(r, at + 24, static_cast<WORD>(-10));
    PutLe16(r, at + 26, 100), PutLe16(r, at + 28, 90), PutLe16(r, at + 30, static_cast<WORD>(-21));
    // Offset 132 points the record at the new block, and the size at offset 0 is rewritten last,
    // once the record has its final length.
    PutLe32(r, 132, at);
    PutLe32(r, 0, static_cast<DWORD>(r.size()));
  });
  const IFIMETRICS *ifi = pdlFontIfi(Entry(iFace).pMetrics);
  FD_DEVICEMETRICS dm{};
  // The scale makes the em exactly 100 pixels, matching the second entry.
  FONTOBJ *at100 = Font(iFace, static_cast<FLOAT>(100.0 / ifi->fwdUnitsPerEm));
  ASSERT_EQ(pdlQueryFontData(Dh(), at100, QFD_MAXEXTENTS, 0, nullptr, &dm, sizeof dm), 124);
  EXPECT_EQ(dm.fxMaxAscender, 90 * 16);
  // The stored yMin of -21 comes back as a positive descender, 336 sixteenths.
  EXPECT_EQ(dm.fxMaxDescender, 21 * 16);
  FONTOBJ *at80 = Font(iFace, static_cast<FLOAT>(80.0 / ifi->fwdUnitsPerEm));
  ASSERT_EQ(pdlQueryFontData(Dh(), at80, QFD_MAXEXTENTS, 0, nullptr, &dm, sizeof dm), 124);
  EXPECT_NE(dm.fxMaxAscender, 90 * 16) << "no entry for 80 pixels: the font box";
}

TEST_F(FontQueryTest, GlyphSetIsKeptPerFontAndKerningAsStored) {
  // A nonzero start value shows that the query itself sets the identifier to 0, even when it
  // returns no data.
  ULONG_PTR id = 7;
  EXPECT_EQ(pdlQueryFontTree(Dh(), 0, 1, QFT_KERNPAIRS, &id), nullptr) << "the records hold no kerning pairs";
  EXPECT_EQ(id, 0u);
  const auto *gs = static_cast<const FD_GLYPHSET *>(pdlQueryFontTree(Dh(), 0, 1, QFT_GLYPHSET, &id));
  ASSERT_NE(gs, nullptr);
  // The size covers the header and the runs only; the glyph handle arrays that phg points to are
  // not counted in it.
  EXPECT_EQ(gs->cjThis, offsetof(FD_GLYPHSET, awcrun) + gs->cRuns * sizeof(WCRUN));
  EXPECT_GT(gs->cGlyphsSupported, 200u);
  // 'A' maps to its position in the font's set.
  const LONG pos = pdlSymbolSetPosition(Entry(1).pSymbolSet, u'A');
  bool found = false;
  ULONG total = 0;
  for (ULONG r = 0; r < gs->cRuns; ++r) {
    total += gs->awcrun[r].cGlyphs;
    if (u'A' >= gs->awcrun[r].wcLow && u'A' < gs->awcrun[r].wcLow + gs->awcrun[r].cGlyphs) {
      // phg is indexed by the distance from the run's first character, so a run starting at U+0020
      // would hold 'A' at index 33.
      EXPECT_EQ(gs->awcrun[r].phg[u'A' - gs->awcrun[r].wcLow], static_cast<HGLYPH>(pos));
      found = true;
    }
  }
  EXPECT_TRUE(found);
  EXPECT_EQ(total, gs->cGlyphsSupported);
  // The first glyph-set query above has already built the set. Ten thousand more must return the
  // same pointer and leave the pool's block count unchanged, so nothing is rebuilt or leaked per
  // call.
  const LONG blocks = pdlPoolLiveBlocks();
  for (int i = 0; i < 10000; ++i) ASSERT_EQ(pdlQueryFontTree(Dh(), 0, 1, QFT_GLYPHSET, &id), gs);
  EXPECT_EQ(pdlPoolLiveBlocks(), blocks);
  SetLastError(0);
  EXPECT_EQ(pdlQueryFontTree(Dh(), 0, 1, QFT_LIGATURES, &id), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(pdlQueryFontTree(Dh(), 0, 999, QFT_GLYPHSET, &id), nullptr);
  EXPECT_EQ(pdlGetGlyphMode(Dh(), nullptr), static_cast<ULONG>(FO_GLYPHBITS));
}

TEST_F(FontQueryTest, SpacingKerningAndTheGlyphSetsOwnTable) {
  // A spacing table (A and B per glyph), three kerning pairs, width 0 for glyph 5, and a
  // database font's own glyph-set table of two ranges.
  auto edit = [](Bytes &r) {
    // The glyph count sizes the spacing table, which has four bytes per glyph: A is 100 + i and B
    // is 900. Each new table goes at the current end of the record, and its offset is then stored
    // in the header.
    const DWORD n = Le16(&r[60]);
    PutLe16(r, Le32(&r[48]) + 2 * 5, 0);
    DWORD at = static_cast<DWORD>(r.size());
    r.resize(at + 4 * n, 0);
    for (DWORD i = 0; i < n; ++i) PutLe16(r, at + 4 * i, static_cast<WORD>(100 + i)), PutLe16(r, at + 4 * i + 2, 900);
    PutLe32(r, 128, at);
    at = static_cast<DWORD>(r.size());
    // Three kerning pairs of 6 bytes: first character, second character and amount. They are AV,
    // BV and CV with -50, -100 and -150; the count goes to offset 40 and the table's offset to 44.
    r.resize(at + 18, 0);
    for (int k = 0; k < 3; ++k)
      PutLe16(r, at + 6 * k, static_cast<WORD>(u'A' + k)), PutLe16(r, at + 6 * k + 2, u'V'),
          PutLe16(r, at + 6 * k + 4, static_cast<WORD>(-50 * (k + 1)));
    PutLe32(r, 40, 3);
    PutLe32(r, 44, at);
    at = static_cast<DWORD>(r.size());
    // A count word and two 6-byte ranges of first character, last character and first glyph: 'a'
    // to 'c' start at glyph 0, and 'x' alone is glyph 3.
    r.resize(at + 2 + 12, 0);
    PutLe16(r, at, 2);
    PutLe16(r, at + 2, u'a'), PutLe16(r, at + 4, u'c'), PutLe16(r, at + 6, 0);
    PutLe16(r, at + 8, u'x'), PutLe16(r, at + 10, u'x'), PutLe16(r, at + 12, 3);
    PutLe32(r, 56, at);
    PutLe32(r, 0, static_cast<DWORD>(r.size()));
  };
  Bytes r = Resource(printer_, 5, RT_FONTMETRICS);
  edit(r);
  records_.push_back(BuildFontFile({r}));
  // The same record is added twice, first with TRUE as a database font and then with FALSE as an
  // ordinary one, so the glyph sets below differ only because of that flag.
  ASSERT_EQ(pdlAddFontFile(pdev_, records_.back().data(), static_cast<DWORD>(records_.back().size()), TRUE), 1);
  const ULONG db = static_cast<ULONG>(pdev_->cDeviceFonts + pdev_->cFileFonts);
  records_.push_back(BuildFontFile({r}));
  ASSERT_EQ(pdlAddFontFile(pdev_, records_.back().data(), static_cast<DWORD>(records_.back().size()), FALSE), 1);
  const ULONG plain = db + 1;
  // fxA and fxAB from the spacing table, transformed.
  GLYPHDATA gd{};
  ASSERT_EQ(pdlQueryFontData(Dh(), Font(plain, 0.5f), QFD_GLYPHANDBITMAP, 7, &gd, nullptr, 0), 0);
  // A of glyph 7 is 107 units; at half scale that is 53.5 pixels or 856 sixteenths, which snaps to
  // 864, or 54 pixels.
  EXPECT_EQ(gd.fxA, ((107 * 8) + 8) & ~15);
  // fxAB is A plus B, 107 + 900 = 1007 units, and the sum is snapped rather than each part: 503.5
  // pixels become 504.
  EXPECT_EQ(gd.fxAB, ((1007 * 8) + 8) & ~15);
  // Kerning pairs as stored.
  ULONG_PTR id = 5;
  const auto *kp = static_cast<const FD_KERNINGPAIR *>(pdlQueryFontTree(Dh(), 0, plain, QFT_KERNPAIRS, &id));
  ASSERT_NE(kp, nullptr);
  EXPECT_EQ(id, 0u);
  EXPECT_EQ(kp[1].wcFirst, u'B');
  EXPECT_EQ(kp[2].fwdKern, -150);
  // An ordinary font's glyph set leaves out glyphs of width 0; a database font's is its table.
  const auto *gs = static_cast<const FD_GLYPHSET *>(pdlQueryFontTree(Dh(), 0, plain, QFT_GLYPHSET, &id));
  ASSERT_NE(gs, nullptr);
  const BYTE *set = Entry(plain).pSymbolSet;
  const DWORD n = pdlSymbolSetPositions(set);
  // Glyph 5 is the only one given width 0, so exactly one position is missing.
  EXPECT_EQ(gs->cGlyphsSupported, n - 1);
  for (ULONG k = 0; k < gs->cRuns; ++k)
    for (USHORT i = 0; i < gs->awcrun[k].cGlyphs; ++i) EXPECT_NE(gs->awcrun[k].phg[i], 5u);
  const auto *dbs = static_cast<const FD_GLYPHSET *>(pdlQueryFontTree(Dh(), 0, db, QFT_GLYPHSET, &id));
  ASSERT_NE(dbs, nullptr);
  ASSERT_EQ(dbs->cRuns, 2u);
  // Three characters from the first range and one from the second; the glyph of width 0 plays no
  // part here.
  EXPECT_EQ(dbs->cGlyphsSupported, 4u);
  EXPECT_EQ(dbs->awcrun[0].wcLow, u'a');
  EXPECT_EQ(dbs->awcrun[0].cGlyphs, 3);
  EXPECT_EQ(dbs->awcrun[1].wcLow, u'x');
  EXPECT_EQ(dbs->awcrun[1].phg[0], 3u);
}

TEST_F(FontQueryTest, DoubleByteWidthsAndSimulations) {
  // Set before the checks below, because a kind-2 symbol set is usable only when the model flags
  // allow double-byte sets.
  pdev_->dwModelFlags |= MODELFLAG_DOUBLEBYTE;
  // A kind-2 set: ten characters from U+4E00, the first printed as the single byte 0x41, the
  // others as two-byte codes.
  Bytes set(96, 0);
  PutLe32(set, 0, 2);
  PutLe32(set, 8, 96);
  PutLe16(set, 12, 1);
  PutLe32(set, 16, 0x80000000u);
  PutLe16(set, 26, 1);
  PutLe32(set, 28, 52);
  // One range, U+4E00 to U+4E09, starting at position 0. Its ten codes follow at offset 60, two
  // bytes each, and so end at 80, where the next part begins.
  PutLe16(set, 52, 0x4E00), PutLe16(set, 54, 0x4E09), PutLe16(set, 56, 0);
  PutLe32(set, 40, 60);
  PutLe16(set, 60, 0x41);
  for (int i = 1; i < 10; ++i) PutLe16(set, 60 + 2 * i, static_cast<WORD>(0x8140 + i));
  PutLe32(set, 48, 80);
  memcpy(&set[80], "19K", 3);
  PutLe32(set, 88, 0x80000000u);
  ASSERT_TRUE(pdlSymbolSetUsable(set.data(), 96, pdev_->dwModelFlags));
  // The set is registered before the font is added, so that the font's entry can be matched to it.
  // The entry keeps a pointer into this local buffer, as the check on pSymbolSet shows.
  ASSERT_TRUE(pdlAddSymbolSet(pdev_, set.data()));
  // Arial made double-byte, with bold, italic and bold-italic simulations of other widths.
  const ULONG iFace = AddEdited(13, [](Bytes &r) {
    r[8] |= 0x20;
    // The same bit as in the symbol set's dword at 16, which ties the font to that set.
    PutLe32(r, 16, 0x80000000u);
    PutLe32(r, 20, 0);
    const DWORD ifiAt = Le32(&r[52]);
    const DWORD simAt = static_cast<DWORD>(r.size());
    r.resize(simAt + 12 + 3 * 20, 0);
    // Offsets of the bold, italic and bold-italic blocks from the start of the simulation table:
    // 12 bytes of offsets, then 20 bytes per block. The word at 8 in each is its average width:
    // 1100, 1200 and 1300.
    PutLe32(r, simAt, 12), PutLe32(r, simAt + 4, 32), PutLe32(r, simAt + 8, 52);
    for (int k = 0; k < 3; ++k) PutLe16(r, simAt + 12 + 20 * k + 8, static_cast<WORD>(1100 + 100 * k));
    IFIMETRICS ifi;
    memcpy(&ifi, &r[ifiAt], sizeof ifi);
    // dpFontSim counts from the start of the IFIMETRICS, not of the record. cjThis is extended as
    // well, so that the structure's stated size covers the simulation table.
    ifi.dpFontSim = static_cast<PTRDIFF>(simAt - ifiAt);
    ifi.cjThis = static_cast<ULONG>(r.size() - ifiAt);
    memcpy(&r[ifiAt], &ifi, sizeof ifi);
    PutLe32(r, 0, static_cast<DWORD>(r.size()));
  });
  const FONTENTRY &e = Entry(iFace);
  ASSERT_EQ(e.pSymbolSet, set.data());
  const LONG avg = pdlFontIfi(e.pMetrics)->fwdAveCharWidth;
  // The width of a single-byte code is looked up by the code itself, 0x41, not by the glyph's
  // position 0.
  const LONG w41 = pdlFontWidth(e.pMetrics, e.pSymbolSet, 0x41);
  ASSERT_GT(w41, 0);
  // A simulation changes a single-byte width by the difference of the averages, w41 + 1100 - avg
  // for bold. A two-byte code takes twice the simulation's own average, so italic gives 2400 and
  // bold italic 2600, whatever the glyph.
  struct Case {
    const char *what;
    FLONG sim;
    HGLYPH glyph;
    LONG expect;
  } cases[] = {
      {"single-byte code: its width", 0, 0, w41},
      {"two-byte code: twice the average", 0, 3, 2 * avg},
      {"bold, single byte: the simulation's extra width", FO_SIM_BOLD, 0, w41 + 1100 - avg},
      {"italic, two bytes: twice the simulation's average", FO_SIM_ITALIC, 3, 2 * 1200},
      {"bold italic, two bytes", FO_SIM_BOLD | FO_SIM_ITALIC, 5, 2 * 1300},
  };
  for (const Case &c : cases)
    EXPECT_EQ(Width(Font(iFace, 1, 0, 0, 1, FO_TYPE_DEVICE | c.sim), c.glyph), static_cast<USHORT>(c.expect * 16))
        << c.what;
}

}  // namespace
}  // namespace pcltest
