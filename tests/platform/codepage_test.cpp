// Conversion between 8-bit text and UTF-16 through code pages 1252, 1255, 932, UTF-8 and
// the active page, with the documented length, termination and buffer-size rules.
#include <machine_test.h>
#include <windows.h>

#include <functional>
#include <string>
#include <utility>

using plattest::MachineTest;

class CodePageTest : public MachineTest {
 protected:
  static std::u16string ToWide(UINT cp, const std::string &s, DWORD flags = 0) {
    int n = MultiByteToWideChar(cp, flags, s.data(), int(s.size()), nullptr, 0);
    std::u16string out(size_t(n > 0 ? n : 0), u'\0');
    if (n > 0) {
      EXPECT_EQ(MultiByteToWideChar(cp, flags, s.data(), int(s.size()), &out[0], n), n);
    }
    return out;
  }
  static std::string ToBytes(UINT cp, const std::u16string &s, BOOL *used = nullptr) {
    int n = WideCharToMultiByte(cp, 0, s.data(), int(s.size()), nullptr, 0, nullptr, used);
    std::string out(size_t(n > 0 ? n : 0), '\0');
    if (n > 0) {
      EXPECT_EQ(WideCharToMultiByte(cp, 0, s.data(), int(s.size()), &out[0], n, nullptr, used), n);
    }
    return out;
  }
};

TEST_F(CodePageTest, ActiveCodePageIsSettable) {
  EXPECT_EQ(GetACP(), 1252u);
  EXPECT_EQ(GetOEMCP(), 437u);
  plattest::SetCodePage(1255);
  EXPECT_EQ(GetACP(), 1255u);
  EXPECT_EQ(ToWide(CP_ACP, "\xe0"), u"\u05d0");  // CP_ACP follows the machine
  plattest::SetCodePage(932);
  EXPECT_EQ(GetACP(), 932u);
  EXPECT_TRUE(IsDBCSLeadByte(0x81));
  EXPECT_EQ(GetOEMCP(), 932u);
}

TEST_F(CodePageTest, Cp1252RoundTrips) {
  struct Case {
    const char *bytes;
    const char16_t *wide;
  } cases[] = {
      {"\x80", u"\u20ac"},       // euro sign
      {"\x9f", u"\u0178"},       // Y with diaeresis
      {"\x85\x96\x97", u"\u2026\u2013\u2014"},
      {"\xe9t\xe9", u"\u00e9t\u00e9"},
      {"\x81\x8d", u"\u0081\u008d"},  // the empty slots survive a round trip
      {"plain", u"plain"},
  };
  for (auto &c : cases) {
    EXPECT_EQ(ToWide(1252, c.bytes), c.wide) << c.bytes;
    EXPECT_EQ(ToBytes(1252, c.wide), c.bytes) << c.bytes;
  }
}

TEST_F(CodePageTest, Cp1255HebrewLetters) {
  const std::string shalom = "\xf9\xec\xe5\xed";
  EXPECT_EQ(ToWide(1255, shalom), u"\u05e9\u05dc\u05d5\u05dd");
  EXPECT_EQ(ToBytes(1255, u"\u05e9\u05dc\u05d5\u05dd"), shalom);
  EXPECT_EQ(ToWide(1255, "\xa4\x80\xfd"), u"\u20aa\u20ac\u200e");  // sheqel, euro, LRM
  EXPECT_EQ(ToBytes(1255, u"\u05d0\u05ea"), "\xe0\xfa");
  // Latin-1 letters the Hebrew page lacks become the default character.
  BOOL used = FALSE;
  EXPECT_EQ(ToBytes(1255, u"\u00e9", &used), "?");
  EXPECT_TRUE(used);
}

TEST_F(CodePageTest, Cp932KanjiAndHalfWidthKatakana) {
  const std::string bytes = "\x8a\xbf\xb1" "A";  // U+6F22 kanji, U+FF71 half-width katakana A
  EXPECT_EQ(ToWide(932, bytes), u"\u6f22\uff71A");
  EXPECT_EQ(ToBytes(932, u"\u6f22\uff71A"), bytes);
  EXPECT_EQ(ToBytes(932, u"\u3042"), "\x82\xa0");  // hiragana a
  EXPECT_TRUE(IsDBCSLeadByteEx(932, 0x81));
  EXPECT_TRUE(IsDBCSLeadByteEx(932, 0x9F));
  EXPECT_TRUE(IsDBCSLeadByteEx(932, 0xE0));
  EXPECT_TRUE(IsDBCSLeadByteEx(932, 0xFC));
  EXPECT_FALSE(IsDBCSLeadByteEx(932, 0xA0));
  EXPECT_FALSE(IsDBCSLeadByteEx(932, 0xB1));
  EXPECT_FALSE(IsDBCSLeadByteEx(932, 0x41));
  EXPECT_FALSE(IsDBCSLeadByteEx(1252, 0x81));
  CPINFO info{};
  ASSERT_TRUE(GetCPInfo(932, &info));
  EXPECT_EQ(info.MaxCharSize, 2u);
  EXPECT_EQ(info.DefaultChar[0], '?');
  EXPECT_EQ(info.LeadByte[0], 0x81);
  EXPECT_EQ(info.LeadByte[1], 0x9F);
  EXPECT_EQ(info.LeadByte[2], 0xE0);
  EXPECT_EQ(info.LeadByte[3], 0xFC);
  EXPECT_EQ(info.LeadByte[4], 0);
  ASSERT_TRUE(GetCPInfo(1252, &info));
  EXPECT_EQ(info.MaxCharSize, 1u);
  EXPECT_EQ(info.LeadByte[0], 0);
}

TEST_F(CodePageTest, Cp932CutAtALeadByte) {
  // Input that ends in the middle of a double-byte character: the lone lead byte becomes
  // the page's default character (KATAKANA MIDDLE DOT), or fails when invalid input is
  // refused.
  const char text[] = "A\x8a\xbf\x8a";
  EXPECT_EQ(ToWide(932, std::string(text, 4)), u"A\u6f22\u30fb");
  WCHAR out[8];
  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, text, 4, out, 8), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_UNICODE_TRANSLATION));
  // Cutting the input before the pair leaves whole characters only.
  EXPECT_EQ(MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, text, 3, out, 8), 2);
  EXPECT_EQ(out[1], 0x6f22);
  // A lead byte before the terminator does not swallow it.
  EXPECT_EQ(MultiByteToWideChar(932, 0, "\x8a", -1, out, 8), 2);
  EXPECT_EQ(out[0], 0x30fb);
  EXPECT_EQ(out[1], 0);
  // An output buffer that ends inside a double-byte character is too small.
  char bytes[4];
  SetLastError(0);
  EXPECT_EQ(WideCharToMultiByte(932, 0, u"A\u6f22", 2, bytes, 2, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(WideCharToMultiByte(932, 0, u"A\u6f22", 2, bytes, 3, nullptr, nullptr), 3);
}

TEST_F(CodePageTest, Utf8RoundTripsAndRefusesDefaults) {
  const std::u16string wide = u"caf\u00e9 \u6f22 \U0001F5A8";
  std::string utf8 = ToBytes(CP_UTF8, wide);
  EXPECT_EQ(utf8, "caf\xc3\xa9 \xe6\xbc\xa2 \xf0\x9f\x96\xa8");
  EXPECT_EQ(ToWide(CP_UTF8, utf8), wide);
  // Ill-formed input: U+FFFD per bad byte, or a failure when asked to refuse it.
  EXPECT_EQ(ToWide(CP_UTF8, "a\xff" "b"), u"a\ufffdb");
  EXPECT_EQ(ToWide(CP_UTF8, "\xc0\xaf"), u"\ufffd\ufffd");  // overlong form
  WCHAR out[8];
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xff", 2, out, 8), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_UNICODE_TRANSLATION));
  BOOL used = FALSE;
  char bytes[8];
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a", 1, bytes, 8, nullptr, &used), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a", 1, bytes, 8, "?", nullptr), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "a", 1, out, 8), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_FLAGS));
}

TEST_F(CodePageTest, TerminatorIsCountedOnlyWithLengthMinusOne) {
  WCHAR out[16];
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", -1, nullptr, 0), 4);
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", 3, nullptr, 0), 3);
  std::fill(std::begin(out), std::end(out), u'#');
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", 3, out, 16), 3);
  EXPECT_EQ(out[3], u'#');  // nothing terminated
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", -1, out, 16), 4);
  EXPECT_EQ(out[3], 0);
  char bytes[16];
  EXPECT_EQ(WideCharToMultiByte(1252, 0, u"abc", -1, nullptr, 0, nullptr, nullptr), 4);
  EXPECT_EQ(WideCharToMultiByte(1252, 0, u"abc", 3, nullptr, 0, nullptr, nullptr), 3);
  EXPECT_EQ(WideCharToMultiByte(1252, 0, u"abc", -1, bytes, 16, nullptr, nullptr), 4);
  EXPECT_STREQ(bytes, "abc");
}

TEST_F(CodePageTest, BufferTooSmallAndBadParameters) {
  WCHAR out[3];
  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", -1, out, 3), 0);  // needs 4 with the terminator
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  char bytes[3];
  SetLastError(0);
  EXPECT_EQ(WideCharToMultiByte(1252, 0, u"abc", -1, bytes, 3, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  auto mb = [](UINT cp, DWORD f, const char *s, int n, LPWSTR o, int on) {
    return MultiByteToWideChar(cp, f, s, n, o, on);
  };
  auto wc = [](UINT cp, DWORD f, const char16_t *s, int n, LPSTR o, int on) {
    return WideCharToMultiByte(cp, f, s, n, o, on, nullptr, nullptr);
  };
  WCHAR w[8];
  char b[8];
  const std::pair<const char *, std::pair<std::function<int()>, DWORD>> cases[] = {
      {"null input", {[&] { return mb(1252, 0, nullptr, 3, w, 8); }, ERROR_INVALID_PARAMETER}},
      {"zero length", {[&] { return mb(1252, 0, "a", 0, w, 8); }, ERROR_INVALID_PARAMETER}},
      {"length below -1", {[&] { return mb(1252, 0, "a", -2, w, 8); }, ERROR_INVALID_PARAMETER}},
      {"size without buffer", {[&] { return mb(1252, 0, "a", 1, nullptr, 8); }, ERROR_INVALID_PARAMETER}},
      {"unknown page", {[&] { return mb(12345, 0, "a", 1, w, 8); }, ERROR_INVALID_PARAMETER}},
      {"unknown flag", {[&] { return mb(1252, 0x100, "a", 1, w, 8); }, ERROR_INVALID_FLAGS}},
      {"precomposed and composite", {[&] { return mb(1252, MB_PRECOMPOSED | MB_COMPOSITE, "a", 1, w, 8); },
                                     ERROR_INVALID_FLAGS}},
      {"wide null input", {[&] { return wc(1252, 0, nullptr, 1, b, 8); }, ERROR_INVALID_PARAMETER}},
      {"wide zero length", {[&] { return wc(1252, 0, u"a", 0, b, 8); }, ERROR_INVALID_PARAMETER}},
      {"wide unknown page", {[&] { return wc(12345, 0, u"a", 1, b, 8); }, ERROR_INVALID_PARAMETER}},
      {"discard without composite check", {[&] { return wc(1252, WC_DISCARDNS, u"a", 1, b, 8); },
                                           ERROR_INVALID_FLAGS}},
  };
  for (auto &c : cases) {
    SetLastError(0);
    EXPECT_EQ(c.second.first(), 0) << c.first;
    EXPECT_EQ(GetLastError(), c.second.second) << c.first;
  }
}

TEST_F(CodePageTest, DefaultCharacterAndItsReport) {
  char out[8];
  BOOL used = TRUE;
  EXPECT_EQ(WideCharToMultiByte(1252, 0, u"ab", 2, out, 8, nullptr, &used), 2);
  EXPECT_FALSE(used);
  EXPECT_EQ(WideCharToMultiByte(1252, 0, u"a\u05d0", 2, out, 8, nullptr, &used), 2);
  EXPECT_TRUE(used);
  EXPECT_EQ(std::string(out, 2), "a?");
  EXPECT_EQ(WideCharToMultiByte(1252, 0, u"a\u05d0", 2, out, 8, "*", &used), 2);
  EXPECT_EQ(std::string(out, 2), "a*");
  // A surrogate pair is one character the page lacks.
  EXPECT_EQ(WideCharToMultiByte(1252, 0, u"\U0001F5A8", 2, out, 8, nullptr, nullptr), 1);
  EXPECT_EQ(out[0], '?');
  // The composite check folds a letter and its accent into one character.
  EXPECT_EQ(WideCharToMultiByte(1252, WC_COMPOSITECHECK, u"e\u0301", 2, out, 8, nullptr, nullptr), 1);
  EXPECT_EQ(out[0], '\xe9');
}

TEST_F(CodePageTest, OtherPages) {
  EXPECT_EQ(ToWide(28591, "\x80\xff"), u"\u0080\u00ff");
  EXPECT_EQ(ToWide(CP_OEMCP, "\x82\xc9"), u"\u00e9\u2554");
  EXPECT_EQ(ToBytes(20127, u"a\u00e9"), "a?");
  EXPECT_TRUE(IsValidCodePage(1252));
  EXPECT_TRUE(IsValidCodePage(932));
  EXPECT_TRUE(IsValidCodePage(CP_UTF8));
  EXPECT_FALSE(IsValidCodePage(12345));
}
