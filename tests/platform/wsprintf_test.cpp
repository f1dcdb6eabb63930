// The system formatter: wsprintfW/wsprintfA and the bounded forms, with the system's rules
// for text widths, precisions on integers and the 1024-unit cap.
#include <machine_test.h>
#include <windows.h>

#include <string>

using plattest::MachineTest;

class WsprintfTest : public MachineTest {};

namespace {

template <class... A>
std::u16string W(const char16_t *format, A... args) {
  WCHAR buf[1100];
  int n = wsprintfW(buf, format, args...);
  std::u16string s(buf);
  EXPECT_EQ(size_t(n), s.size());
  return s;
}

template <class... A>
std::string N(const char *format, A... args) {
  char buf[1100];
  int n = wsprintfA(buf, format, args...);
  std::string s(buf);
  EXPECT_EQ(size_t(n), s.size());
  return s;
}

}  // namespace

TEST_F(WsprintfTest, IntegersWidthsPrecisionsAndFlags) {
  struct Case {
    const char16_t *format;
    int value;
    const char16_t *want;
  } cases[] = {
      {u"%d", -42, u"-42"},
      {u"%i", 7, u"7"},
      {u"%u", -1, u"4294967295"},
      {u"%x", 255, u"ff"},
      {u"%X", 255, u"FF"},
      {u"%02x", 5, u"05"},
      {u"\\%04X", 0xAB, u"\\00AB"},
      {u"%04d", 42, u"0042"},
      {u"%04d", -42, u"-042"},
      {u"%03d", 1234, u"1234"},
      {u"%5d", 42, u"   42"},
      {u"%-5d|", 42, u"42   |"},
      {u"%1.1d", 5, u"5"},
      {u"%3.3u", 7, u"007"},
      {u"%6.3d", -7, u"  -007"},
      {u"%#x", 255, u"0xff"},
      {u"%#X", 255, u"0XFF"},
      {u"%ld", -5, u"-5"},
      {u"%lu", 5, u"5"},
      {u"%lx", 0xbeef, u"beef"},
      {u"%hd", 65535, u"-1"},
      {u"%c", u'Z', u"Z"},
      {u"%%d", 0, u"%d"},
      {u"%y", 0, u"y"},  // not a conversion: the letter itself
  };
  for (auto &c : cases) EXPECT_EQ(W(c.format, c.value), c.want) << std::string(c.format, c.format + 6);
  EXPECT_EQ(W(u"%d.%d x %d.%d mm", 210, 0, 297, 5), u"210.0 x 297.5 mm");
  EXPECT_EQ(W(u" %s%02d%02d", u"V", 3, 7), u" V0307");
  EXPECT_EQ(W(u"%I64d", int64_t(-5000000000)), u"-5000000000");
}

TEST_F(WsprintfTest, TextWidthsFollowTheFunction) {
  EXPECT_EQ(W(u"About: %s", u"Varko"), u"About: Varko");
  EXPECT_EQ(W(u"%s (%s)", u"A4", u"210 x 297"), u"A4 (210 x 297)");
  EXPECT_EQ(W(u"%s%04d", u"Chunk", 12), u"Chunk0012");
  EXPECT_EQ(W(u"%S", "narrow"), u"narrow");
  EXPECT_EQ(W(u"%hs|%ls", "h", u"l"), u"h|l");
  EXPECT_EQ(W(u"%C", 'q'), u"q");
  EXPECT_EQ(N("%s", "eight"), "eight");
  EXPECT_EQ(N("%S", u"sixteen"), "sixteen");
  EXPECT_EQ(N("%ls|%hs", u"l", "h"), "l|h");
  EXPECT_EQ(N("%c%C", 'a', u'b'), "ab");
  EXPECT_EQ(W(u"%-6s|%6s|%.2s", u"ab", u"cd", u"efgh"), u"ab    |    cd|ef");
  EXPECT_EQ(W(u"%s", static_cast<const char16_t *>(nullptr)), u"(null)");
  // 8-bit text goes through the active code page.
  EXPECT_EQ(W(u"%S", "\x80"), u"\u20ac");
  plattest::SetCodePage(1255);
  EXPECT_EQ(W(u"%S", "\xe0"), u"\u05d0");
  EXPECT_EQ(N("%S", u"\u05d0"), "\xe0");
}

TEST_F(WsprintfTest, PointersInFullHexadecimal) {
  void *p = reinterpret_cast<void *>(uintptr_t(0x1234ABCD));
  EXPECT_EQ(W(u"%p", p), sizeof(void *) == 8 ? u"000000001234ABCD" : u"1234ABCD");
}

TEST_F(WsprintfTest, OutputIsCappedAt1024UnitsWithTheTerminator) {
  std::u16string longer(2000, u'x');
  WCHAR buf[1100];
  EXPECT_EQ(wsprintfW(buf, u"%s", longer.c_str()), 1023);
  EXPECT_EQ(buf[1023], 0);
  std::string narrow(1500, 'y');
  char nb[1100];
  EXPECT_EQ(wsprintfA(nb, "ab%s", narrow.c_str()), 1023);
  EXPECT_EQ(nb[1023], 0);
}

TEST_F(WsprintfTest, BoundedFormTruncatesAndTerminates) {
  WCHAR buf[8];
  std::fill(std::begin(buf), std::end(buf), u'#');
  EXPECT_EQ(wnsprintfW(buf, 5, u"%d-%s", 12, u"abcdef"), 4);
  EXPECT_EQ(std::u16string(buf), u"12-a");
  EXPECT_EQ(buf[5], u'#');
  EXPECT_EQ(wnsprintfW(buf, 8, u"%03d", 7), 3);
  EXPECT_EQ(std::u16string(buf), u"007");
  EXPECT_EQ(wnsprintfW(buf, 1, u"abc"), 0);
  EXPECT_EQ(buf[0], 0);
  EXPECT_LT(wnsprintfW(buf, 0, u"abc"), 0);
  EXPECT_LT(wnsprintfW(nullptr, 8, u"abc"), 0);
  // No cap of its own: the size given is the bound.
  std::u16string big(3000, u'z');
  std::u16string out(4000, u'#');
  EXPECT_EQ(wnsprintfW(&out[0], 4000, u"%s", big.c_str()), 3000);
  char nb[4];
  EXPECT_EQ(wnsprintfA(nb, 4, "%s", "abcdef"), 3);
  EXPECT_STREQ(nb, "abc");
}

TEST_F(WsprintfTest, VaListForms) {
  auto call = [](LPWSTR out, LPCWSTR format, ...) {
    va_list args;
    va_start(args, format);
    int n = wvsprintfW(out, format, args);
    va_end(args);
    return n;
  };
  WCHAR buf[64];
  EXPECT_EQ(call(buf, u"ASSERT %s %d\r\n", u"paper.c", 120), 20);
  EXPECT_EQ(std::u16string(buf), u"ASSERT paper.c 120\r\n");
}
