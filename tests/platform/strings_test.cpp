// The string helpers (counting, copying, comparing, case mapping, stepping through
// characters) and MulDiv.
#include <machine_test.h>
#include <windows.h>

#include <climits>
#include <cstring>
#include <string>

using plattest::MachineTest;

class StringsTest : public MachineTest {};

TEST_F(StringsTest, LengthsCountUnitsAndTolerateNull) {
  EXPECT_EQ(lstrlenW(u"Printer"), 7);
  EXPECT_EQ(lstrlenW(u"\U0001F5A8"), 2);  // a surrogate pair is two units
  EXPECT_EQ(lstrlenW(nullptr), 0);
  EXPECT_EQ(lstrlenA("abc"), 3);
  EXPECT_EQ(lstrlenA(nullptr), 0);
}

TEST_F(StringsTest, CopyAndConcatenate) {
  WCHAR buf[32];
  EXPECT_EQ(lstrcpyW(buf, u"Letter"), buf);
  EXPECT_EQ(std::u16string(buf), u"Letter");
  EXPECT_EQ(lstrcatW(buf, u" Small"), buf);
  EXPECT_EQ(std::u16string(buf), u"Letter Small");
  char a[16];
  lstrcpyA(a, "A4");
  lstrcatA(a, " Plus");
  EXPECT_STREQ(a, "A4 Plus");
  EXPECT_EQ(lstrcpyW(nullptr, u"x"), nullptr);
}

TEST_F(StringsTest, CopynTruncatesAndAlwaysTerminates) {
  struct Case {
    int max;
    const char16_t *want;
  } cases[] = {{1, u""}, {2, u"L"}, {6, u"Lette"}, {7, u"Letter"}, {100, u"Letter"}};
  for (auto &c : cases) {
    WCHAR buf[16];
    std::fill(std::begin(buf), std::end(buf), u'#');
    EXPECT_EQ(lstrcpynW(buf, u"Letter", c.max), buf);
    EXPECT_EQ(std::u16string(buf), c.want) << c.max;
    EXPECT_EQ(buf[std::char_traits<char16_t>::length(c.want) + 1], u'#') << c.max;  // nothing beyond
  }
  // No room even for the terminator: nothing is written.
  WCHAR untouched[2] = {u'#', u'#'};
  lstrcpynW(untouched, u"abc", 0);
  EXPECT_EQ(untouched[0], u'#');
  char a[4];
  lstrcpynA(a, "abcdef", sizeof a);
  EXPECT_STREQ(a, "abc");
}

TEST_F(StringsTest, ExactComparisonGoesByCodeUnit) {
  EXPECT_EQ(lstrcmpW(u"abc", u"abc"), 0);
  EXPECT_LT(lstrcmpW(u"ABC", u"abc"), 0);   // 'A' (0x41) before 'a' (0x61)
  EXPECT_GT(lstrcmpW(u"abd", u"abc"), 0);
  EXPECT_LT(lstrcmpW(u"ab", u"abc"), 0);
  EXPECT_GT(lstrcmpW(u"\u00e9", u"z"), 0);  // no locale collation
  EXPECT_LT(lstrcmpA("a", "\xe9"), 0);      // bytes compare unsigned
}

TEST_F(StringsTest, CaseInsensitiveComparison) {
  EXPECT_EQ(lstrcmpiW(u"msctls_trackbar32", u"MSCTLS_TRACKBAR32"), 0);
  EXPECT_EQ(lstrcmpiW(u".CHM", u".chm"), 0);
  EXPECT_EQ(lstrcmpiW(u"\u00c9TAT", u"\u00e9tat"), 0);  // Latin-1 letters fold too
  EXPECT_LT(lstrcmpiW(u"apple", u"BANANA"), 0);
  EXPECT_EQ(lstrcmpiA("Static", "STATIC"), 0);
  struct Case {
    DWORD flags;
    const char16_t *a;
    int an;
    const char16_t *b;
    int bn;
    int want;
  } cases[] = {
      {NORM_IGNORECASE, u"ComboBox", -1, u"combobox", -1, CSTR_EQUAL},
      {0, u"ComboBox", -1, u"combobox", -1, CSTR_LESS_THAN},
      {NORM_IGNORECASE, u"static", -1, u"STATICX", 6, CSTR_EQUAL},
      {NORM_IGNORECASE, u"b", -1, u"A", -1, CSTR_GREATER_THAN},
      {NORM_IGNORECASE, u"port1", 4, u"PORT2", 4, CSTR_EQUAL},
      {NORM_IGNORECASE | NORM_IGNORESYMBOLS, u"a-b c", -1, u"ABC", -1, CSTR_EQUAL},
  };
  for (auto &c : cases)
    EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, c.flags, c.a, c.an, c.b, c.bn), c.want)
        << std::string(c.a, c.a + std::char_traits<char16_t>::length(c.a));
  EXPECT_EQ(CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, "Tab", -1, "TAB", -1), CSTR_EQUAL);
  EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, 0, nullptr, -1, u"a", -1), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, 0x40000000, u"a", -1, u"a", -1), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_FLAGS));
}

TEST_F(StringsTest, CharUpperAndLowerTakeAStringOrOneCharacter) {
  WCHAR s[] = u"Dialog \u00e9t\u00e9";
  EXPECT_EQ(CharUpperW(s), s);
  EXPECT_EQ(std::u16string(s), u"DIALOG \u00c9T\u00c9");
  EXPECT_EQ(CharLowerW(s), s);
  EXPECT_EQ(std::u16string(s), u"dialog \u00e9t\u00e9");
  // A pointer whose upper bits are zero carries one character in its low word.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(CharUpperW(reinterpret_cast<LPWSTR>(uintptr_t(u'q')))), uintptr_t(u'Q'));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(CharLowerW(reinterpret_cast<LPWSTR>(uintptr_t(0xC4)))), uintptr_t(0xE4));
  WCHAR b[] = u"abcdef";
  EXPECT_EQ(CharUpperBuffW(b, 3), 3u);
  EXPECT_EQ(std::u16string(b), u"ABCdef");
  EXPECT_EQ(CharLowerBuffW(b, 2), 2u);
  EXPECT_EQ(std::u16string(b), u"abCdef");
}

TEST_F(StringsTest, CharNextStepsWholeCharacters) {
  const WCHAR *w = u"a\U0001F5A8b";
  EXPECT_EQ(CharNextW(w), w + 1);
  EXPECT_EQ(CharNextW(w + 1), w + 3);  // the surrogate pair is one step
  EXPECT_EQ(CharNextW(w + 4), w + 4);  // the terminator stays put
  EXPECT_EQ(CharPrevW(w, w + 3), w + 1);
  const char *a = "ab";
  EXPECT_EQ(CharNextA(a), a + 1);
  EXPECT_EQ(CharNextA(a + 2), a + 2);
  // A double-byte page steps a lead byte with its trail byte.
  plattest::SetCodePage(932);
  const char *sj = "\x8a\xbf" "A\xb1";  // a kanji, 'A', a half-width katakana
  EXPECT_EQ(CharNextA(sj), sj + 2);
  EXPECT_EQ(CharNextA(sj + 2), sj + 3);
  EXPECT_EQ(CharNextA(sj + 3), sj + 4);
  EXPECT_EQ(CharPrevA(sj, sj + 2), sj);
  EXPECT_EQ(CharPrevA(sj, sj + 4), sj + 3);
  EXPECT_EQ(CharPrevA(sj, sj), sj);
  // A lead byte cut off by the terminator stands alone.
  const char *cut = "A\x8a";
  EXPECT_EQ(CharNextA(cut + 1), cut + 2);
  // The same bytes on a single-byte page are single characters.
  plattest::SetCodePage(1252);
  EXPECT_EQ(CharNextA(sj), sj + 1);
}

TEST_F(StringsTest, CharacterClasses) {
  EXPECT_TRUE(IsCharAlphaW(u'a'));
  EXPECT_TRUE(IsCharAlphaW(0x05D0));  // Hebrew alef
  EXPECT_TRUE(IsCharAlphaW(0x6F22));  // a kanji
  EXPECT_FALSE(IsCharAlphaW(u'5'));
  EXPECT_FALSE(IsCharAlphaW(u'-'));
  EXPECT_TRUE(IsCharAlphaNumericW(u'5'));
  EXPECT_FALSE(IsCharAlphaNumericW(u' '));
}

TEST_F(StringsTest, MulDivRoundsHalvesAwayFromZero) {
  struct Case {
    int a, b, c, want;
  } cases[] = {
      {1162, 254, 300, 984},  // custom paper: 98.35 rounds down
      {18, 96, 72, 24},       // point size to pixels
      {10, 1, 4, 3},          // 2.5 rounds up
      {-10, 1, 4, -3},        // -2.5 rounds away from zero
      {10, -1, 4, -3},
      {-10, -1, -4, -3},
      {-10, 1, -4, 3},
      {7, 1, 4, 2},           // 1.75
      {-7, 1, 4, -2},
      {5, 1, 4, 1},           // 1.25
      {-5, 1, 4, -1},
      {1, 1, 3, 0},
      {2, 1, 3, 1},
      {INT_MAX, INT_MAX, INT_MAX, INT_MAX},  // the intermediate needs 64 bits
      {INT_MIN, 1, 1, INT_MIN},
      {INT_MIN, -1, 1, -1},   // overflow
      {INT_MAX, 2, 1, -1},    // overflow
      {100, 200, 0, -1},      // zero divisor
      {0, 5, 7, 0},
  };
  for (auto &c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.want) << c.a << " * " << c.b << " / " << c.c;
}
