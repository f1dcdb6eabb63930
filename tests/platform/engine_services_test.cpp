// Engine services a driver calls besides drawing: recursive semaphores shared between threads,
// the code-page conversions with their byte counts and truncation, the current code pages, and
// the notional-to-device transform of a font as an XFORMOBJ.
#include <machine_test.h>
#include <platform_test_ddi.h>
#include <windows.h>
#include <winddi.h>

#include <atomic>
#include <string>
#include <thread>

using plattest::MachineTest;

namespace {

using EngineServiceTest = MachineTest;

TEST_F(EngineServiceTest, SemaphoresAreRecursiveAndExcludeOtherThreads) {
  HSEMAPHORE s = EngCreateSemaphore();
  ASSERT_NE(s, nullptr);
  EXPECT_LT(reinterpret_cast<ULONG_PTR>(s), 0x80000000ull) << "a handle of the table";
  EngAcquireSemaphore(s);
  EngAcquireSemaphore(s);  // the owner may take it again
  std::atomic<bool> got{false};
  std::thread other([&] {
    EngAcquireSemaphore(s);
    got = true;
    EngReleaseSemaphore(s);
  });
  Sleep(50);
  EXPECT_FALSE(got) << "held by this thread";
  EngReleaseSemaphore(s);
  Sleep(20);
  EXPECT_FALSE(got) << "still held once";
  EngReleaseSemaphore(s);
  other.join();
  EXPECT_TRUE(got);
  // Two threads counting under it lose nothing.
  long counter = 0;
  auto work = [&] {
    for (int i = 0; i < 20000; ++i) {
      EngAcquireSemaphore(s);
      ++counter;
      EngReleaseSemaphore(s);
    }
  };
  std::thread a(work), b(work);
  a.join();
  b.join();
  EXPECT_EQ(counter, 40000);
  EngDeleteSemaphore(s);
  EngAcquireSemaphore(s);  // a deleted handle is ignored
  EngReleaseSemaphore(s);
}

TEST_F(EngineServiceTest, HebrewRoundTripsThroughCodePage1255) {
  std::u16string hebrew;
  for (char16_t c = 0x05D0; c <= 0x05EA; ++c) hebrew += c;
  char bytes[64] = {0};
  const INT n = EngWideCharToMultiByte(1255, &hebrew[0], static_cast<INT>(hebrew.size() * 2), bytes, sizeof bytes);
  ASSERT_EQ(n, static_cast<INT>(hebrew.size()));
  for (INT i = 0; i < n; ++i) EXPECT_EQ(static_cast<unsigned char>(bytes[i]), 0xE0 + i);
  WCHAR back[64] = {0};
  EXPECT_EQ(EngMultiByteToWideChar(1255, back, sizeof back, bytes, n), n * 2);
  EXPECT_EQ(std::u16string(back, static_cast<size_t>(n)), hebrew);
  // A character the page lacks becomes its default character.
  WCHAR cyr[2] = {0x0416, u'A'};
  EXPECT_EQ(EngWideCharToMultiByte(1255, cyr, 4, bytes, sizeof bytes), 2);
  EXPECT_EQ(bytes[0], '?');
  EXPECT_EQ(bytes[1], 'A');
  // Bad arguments.
  EXPECT_EQ(EngWideCharToMultiByte(1255, nullptr, 4, bytes, 4), -1);
  EXPECT_EQ(EngMultiByteToWideChar(1255, back, 4, nullptr, 4), -1);
}

TEST_F(EngineServiceTest, ConversionsTruncateToWholeCharacters) {
  std::u16string text = u"abcdef";
  char bytes[8];
  memset(bytes, 'x', sizeof bytes);
  EXPECT_EQ(EngWideCharToMultiByte(1252, &text[0], 12, bytes, 3), 3);
  EXPECT_EQ(std::string(bytes, 4), "abcx");
  // The N forms use the system's ANSI code page and report what they wrote.
  ULONG written = 99;
  EngUnicodeToMultiByteN(bytes, 4, &written, &text[0], 12);
  EXPECT_EQ(written, 4u);
  EXPECT_EQ(std::string(bytes, 4), "abcd");
  WCHAR wide[8] = {0};
  EngMultiByteToUnicodeN(wide, 6, &written, const_cast<PCHAR>("hello"), 5);
  EXPECT_EQ(written, 6u) << "three whole characters fit in six bytes";
  EXPECT_EQ(std::u16string(wide, 3), u"hel");
  // A double-byte character is never cut in half.
  plattest::SetCodePage(932);
  WCHAR kana[2] = {0x3042, 0x3044};  // two characters of two bytes each
  EngUnicodeToMultiByteN(bytes, 3, &written, kana, 4);
  EXPECT_EQ(written, 2u);
  EngMultiByteToUnicodeN(wide, 8, &written, bytes, 2);
  EXPECT_EQ(written, 2u);
  EXPECT_EQ(wide[0], 0x3042);
}

TEST_F(EngineServiceTest, CurrentCodePageIsTheMachines) {
  USHORT oem = 0, ansi = 0;
  EngGetCurrentCodePage(&oem, &ansi);
  EXPECT_EQ(ansi, GetACP());
  EXPECT_EQ(oem, GetOEMCP());
  plattest::SetCodePage(1255);
  EngGetCurrentCodePage(&oem, &ansi);
  EXPECT_EQ(ansi, 1255);
}

TEST_F(EngineServiceTest, FontTransformClasses) {
  struct Case {
    const char *what;
    FD_XFORM xform;
    ULONG cls;
  } cases[] = {
      {"identity", {1, 0, 0, 1}, GX_IDENTITY},
      {"scaled", {0.5f, 0, 0, 0.5f}, GX_SCALE},
      {"stretched", {0.8f, 0, 0, 0.4f}, GX_SCALE},
      {"rotated by 90 degrees", {0, -0.5f, 0.5f, 0}, GX_GENERAL},
      {"rotated by 30 degrees", {0.866f, -0.5f, 0.5f, 0.866f}, GX_GENERAL},
  };
  for (const Case &c : cases) {
    plattest::TestFontSpec spec;
    spec.xform = c.xform;
    FONTOBJ *f = plattest::CreateTestFont(spec);
    ASSERT_NE(f, nullptr);
    XFORMOBJ *xo = FONTOBJ_pxoGetXform(f);
    ASSERT_NE(xo, nullptr) << c.what;
    EXPECT_EQ(FONTOBJ_pxoGetXform(f), xo) << "owned by the font";
    XFORML m{};
    EXPECT_EQ(XFORMOBJ_iGetXform(xo, &m), c.cls) << c.what;
    EXPECT_FLOAT_EQ(m.eM11, c.xform.eXX);
    EXPECT_FLOAT_EQ(m.eM12, c.xform.eXY);
    EXPECT_FLOAT_EQ(m.eM21, c.xform.eYX);
    EXPECT_FLOAT_EQ(m.eM22, c.xform.eYY);
    FLOATOBJ_XFORM fm{};
    EXPECT_EQ(XFORMOBJ_iGetFloatObjXform(xo, &fm), c.cls);
    EXPECT_FLOAT_EQ(fm.eM12, c.xform.eXY);
    plattest::DeleteTestFont(f);
  }
  // The 90-degree case in the signs text output reads: eM12 negative, eM21 positive; the
  // baseline goes up the page.
  plattest::TestFontSpec spec;
  spec.xform = {0, -2, 2, 0};
  FONTOBJ *f = plattest::CreateTestFont(spec);
  POINTL pt[2] = {{10, 0}, {0, 3}};
  ASSERT_TRUE(XFORMOBJ_bApplyXform(FONTOBJ_pxoGetXform(f), XF_LTOL, 2, pt, pt));
  EXPECT_EQ(pt[0].x, 0);
  EXPECT_EQ(pt[0].y, -20);
  EXPECT_EQ(pt[1].x, 6);
  EXPECT_EQ(pt[1].y, 0);
  plattest::DeleteTestFont(f);
}

TEST_F(EngineServiceTest, TestFontsAnswerGlyphsAndOutlines) {
  plattest::TestFontSpec spec;
  plattest::TestGlyph g;
  g.hg = 7;
  g.metrics.fxD = 160;
  g.origin = {1, -4};
  g.size = {3, 2};
  g.rows = {0xE0, 0xA0};
  g.outline = {{16, -64}, {64, -64}, {64, 0}, {16, -64}};
  g.figureEnds = {4};
  spec.glyphs.push_back(g);
  plattest::TestGlyph plain;
  plain.hg = 8;
  plain.size = {1, 1};
  plain.rows = {0x80};
  spec.glyphs.push_back(plain);
  FONTOBJ *f = plattest::CreateTestFont(spec);
  ASSERT_NE(f, nullptr);
  HGLYPH hg = 7;
  GLYPHDATA *gd = nullptr;
  ASSERT_EQ(FONTOBJ_cGetGlyphs(f, FO_GLYPHBITS, 1, &hg, reinterpret_cast<PVOID *>(&gd)), 1u);
  ASSERT_NE(gd->gdf.pgb, nullptr);
  EXPECT_EQ(gd->fxD, 160);
  EXPECT_EQ(gd->gdf.pgb->sizlBitmap.cx, 3);
  EXPECT_EQ(gd->gdf.pgb->ptlOrigin.y, -4);
  EXPECT_EQ(gd->gdf.pgb->aj[1], 0xA0);
  ASSERT_EQ(FONTOBJ_cGetGlyphs(f, FO_PATHOBJ, 1, &hg, reinterpret_cast<PVOID *>(&gd)), 1u);
  PATHOBJ *po = gd->gdf.ppo;
  ASSERT_NE(po, nullptr);
  RECTFX box{};
  PATHOBJ_vGetBounds(po, &box);
  EXPECT_EQ(box.xLeft, 16);
  EXPECT_EQ(box.yTop, -64);
  EXPECT_EQ(box.xRight, 64);
  EXPECT_EQ(box.yBottom, 0);
  PATHOBJ_vEnumStart(po);
  PATHDATA pd{};
  ULONG flags = 0;
  while (PATHOBJ_bEnum(po, &pd)) flags |= pd.flags;
  flags |= pd.flags;
  EXPECT_TRUE(flags & PD_CLOSEFIGURE);
  hg = 8;
  EXPECT_EQ(FONTOBJ_cGetGlyphs(f, FO_PATHOBJ, 1, &hg, reinterpret_cast<PVOID *>(&gd)), 0u) << "no outline";
  EXPECT_EQ(FONTOBJ_pfdg(f), nullptr) << "no glyph set given";
  hg = 9;
  EXPECT_EQ(FONTOBJ_cGetGlyphs(f, FO_GLYPHBITS, 1, &hg, reinterpret_cast<PVOID *>(&gd)), 0u) << "no such glyph";
  plattest::DeleteTestFont(f);

  // A glyph set of two runs.
  plattest::TestFontSpec withSet;
  withSet.iUniq = 77;
  withSet.glyphSet = {{u' ', 3}, {u'!', 4}, {u'A', 9}};
  f = plattest::CreateTestFont(withSet);
  const FD_GLYPHSET *gs = FONTOBJ_pfdg(f);
  ASSERT_NE(gs, nullptr);
  EXPECT_EQ(gs->cRuns, 2u);
  EXPECT_EQ(gs->cGlyphsSupported, 3u);
  EXPECT_EQ(gs->awcrun[0].wcLow, u' ');
  EXPECT_EQ(gs->awcrun[0].cGlyphs, 2);
  EXPECT_EQ(gs->awcrun[1].phg[0], 9u);
  HGLYPH all[4] = {};
  EXPECT_EQ(FONTOBJ_cGetAllGlyphHandles(f, all), 3u);
  EXPECT_EQ(all[2], 9u);
  EXPECT_EQ(f->iUniq, 77u);
  plattest::DeleteTestFont(f);
}

}  // namespace
