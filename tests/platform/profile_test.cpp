// Profile (INI) files: reading keys, listing sections and keys, the cut rules of the buffers,
// defaults, integers, writing and deleting, encodings, WIN.INI's [Intl] keys, and writers in
// several processes at once.
#include <machine_test.h>
#include <windows.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "files/file_helpers.h"

using filetest::Posix;
using filetest::ReadBytes;
using filetest::WriteBytes;

namespace {

constexpr const char16_t *kIni = u"Varko5.INI";  // relative: lives in the Windows folder

class ProfileTest : public plattest::MachineTest {
 protected:
  void PutIni(const std::string &text) { WriteBytes(root() + "/drive_c/WINDOWS/Varko5.INI", text); }
  std::string IniBytes() { return ReadBytes(root() + "/drive_c/WINDOWS/Varko5.INI"); }
  static std::u16string Get(const char16_t *app, const char16_t *key, const char16_t *def = u"",
                            const char16_t *file = kIni) {
    WCHAR buf[256];
    DWORD n = GetPrivateProfileStringW(app, key, def, buf, 256, file);
    return std::u16string(buf, n);
  }
  // A double-NUL list as returned, without its final terminator.
  static std::u16string List(const WCHAR *buf, DWORD n) { return std::u16string(buf, n); }
};

TEST_F(ProfileTest, KeysAreFoundWithoutCaseAndTrimmed) {
  PutIni("; comment line\r\n[Device]\r\nName = VARKO 5\r\nQuoted=\"  spaced  \"\r\nSingle='x'\r\n"
         "Empty=\r\n\r\n[Other]\r\nName=other\r\n");
  EXPECT_EQ(Get(u"device", u"NAME"), u"VARKO 5");
  EXPECT_EQ(Get(u"DEVICE", u"quoted"), u"  spaced  ");  // one pair of quotes is removed
  EXPECT_EQ(Get(u"Device", u"Single"), u"x");
  EXPECT_EQ(Get(u"Device", u"Empty", u"dflt"), u"");   // present but empty is no default
  EXPECT_EQ(Get(u"Other", u"Name"), u"other");
  EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
}

TEST_F(ProfileTest, MissingKeysGiveTheDefaultWithoutTrailingBlanks) {
  PutIni("[Device]\r\nName=x\r\n");
  EXPECT_EQ(Get(u"Device", u"Item1", u"fallback  "), u"fallback");
  EXPECT_EQ(Get(u"Nope", u"Name", u" lead"), u" lead");
  WCHAR buf[8] = {u'#', u'#'};
  EXPECT_EQ(GetPrivateProfileStringW(u"Device", u"Item1", nullptr, buf, 8, kIni), 0u);
  EXPECT_EQ(buf[0], 0);
  EXPECT_EQ(Get(u"Device", u"Name", u"d", u"Missing.INI"), u"d");
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
}

TEST_F(ProfileTest, ValuesAreCutAtTheBufferSize) {
  PutIni("[S]\r\nK=abcdefghij\r\n");
  WCHAR buf[16];
  EXPECT_EQ(GetPrivateProfileStringW(u"S", u"K", u"", buf, 5, kIni), 4u);  // size - 1
  EXPECT_EQ(std::u16string(buf), u"abcd");
  EXPECT_EQ(GetPrivateProfileStringW(u"S", u"K", u"", buf, 11, kIni), 10u);
  EXPECT_EQ(std::u16string(buf), u"abcdefghij");
  EXPECT_EQ(GetPrivateProfileStringW(u"S", u"none", u"longdefault", buf, 5, kIni), 4u);
  EXPECT_EQ(std::u16string(buf), u"long");
  EXPECT_EQ(GetPrivateProfileStringW(u"S", u"K", u"", buf, 0, kIni), 0u);
}

TEST_F(ProfileTest, NullSectionListsSectionsAndNullKeyListsKeys) {
  PutIni("[one]\r\na=1\r\n[Two]\r\nB=2\r\nc = 3\r\n[Empty]\r\n");
  WCHAR buf[64];
  DWORD n = GetPrivateProfileStringW(nullptr, nullptr, u"", buf, 64, kIni);
  EXPECT_EQ(List(buf, n), std::u16string(u"one\0Two\0Empty\0", 14));
  EXPECT_EQ(buf[n], 0);
  n = GetPrivateProfileStringW(u"two", nullptr, u"", buf, 64, kIni);
  EXPECT_EQ(List(buf, n), std::u16string(u"B\0c\0", 4));
  EXPECT_EQ(buf[n], 0);
  // A section without keys lists nothing: the buffer holds two NULs.
  buf[0] = buf[1] = u'#';
  EXPECT_EQ(GetPrivateProfileStringW(u"Empty", nullptr, u"", buf, 64, kIni), 0u);
  EXPECT_EQ(buf[0], 0);
  EXPECT_EQ(buf[1], 0);
  // So does a missing section (answered with the empty default).
  EXPECT_EQ(GetPrivateProfileStringW(u"Gone", nullptr, u"", buf, 64, kIni), 0u);
  EXPECT_EQ(buf[0], 0);
}

TEST_F(ProfileTest, TruncatedListsEndInTwoNulsAndCountSizeMinusTwo) {
  PutIni("[alpha]\r\n[beta]\r\n[gamma]\r\n");
  WCHAR buf[32];
  for (auto &c : buf) c = u'#';
  EXPECT_EQ(GetPrivateProfileStringW(nullptr, nullptr, u"", buf, 9, kIni), 7u);
  EXPECT_EQ(std::u16string(buf, 6), std::u16string(u"alpha\0", 6));
  EXPECT_EQ(buf[6], u'b');
  EXPECT_EQ(buf[7], 0);
  EXPECT_EQ(buf[8], 0);
  EXPECT_EQ(buf[9], u'#');  // nothing past the buffer
  EXPECT_EQ(GetPrivateProfileSectionW(u"alpha", buf, 32, kIni), 0u);
}

TEST_F(ProfileTest, SectionsAreReadWhole) {
  PutIni("[Dev]\r\nA=1\r\n; skipped\r\nb = two words\r\nflag\r\n[Next]\r\nZ=9\r\n");
  WCHAR buf[64];
  DWORD n = GetPrivateProfileSectionW(u"dev", buf, 64, kIni);
  EXPECT_EQ(List(buf, n), std::u16string(u"A=1\0b=two words\0flag\0", 21));
  EXPECT_EQ(buf[n], 0);
  n = GetPrivateProfileSectionW(u"dev", buf, 8, kIni);
  EXPECT_EQ(n, 6u);
  EXPECT_EQ(buf[6], 0);
  EXPECT_EQ(buf[7], 0);
  EXPECT_EQ(GetPrivateProfileSectionW(u"absent", buf, 64, kIni), 0u);
}

TEST_F(ProfileTest, IntegersParseLeadingDigits) {
  PutIni("[List]\r\nNumberOfItems=12\r\nTrail=34abc\r\nWord=abc\r\nNeg=-3\r\nBlank=\r\n");
  EXPECT_EQ(GetPrivateProfileIntW(u"list", u"numberofitems", 0, kIni), 12u);
  EXPECT_EQ(GetPrivateProfileIntW(u"List", u"Trail", 0, kIni), 34u);
  EXPECT_EQ(GetPrivateProfileIntW(u"List", u"Word", 7, kIni), 0u);
  EXPECT_EQ(GetPrivateProfileIntW(u"List", u"Neg", 0, kIni), UINT(-3));
  EXPECT_EQ(GetPrivateProfileIntW(u"List", u"Blank", 5, kIni), 5u);
  EXPECT_EQ(GetPrivateProfileIntW(u"List", u"Missing", 0, kIni), 0u);
  EXPECT_EQ(GetPrivateProfileIntW(u"List", u"Missing", 42, kIni), 42u);
  EXPECT_EQ(GetPrivateProfileIntW(u"List", u"NumberOfItems", 9, u"NoSuch.ini"), 9u);
}

TEST_F(ProfileTest, FileNamesWithAFolderAreUsedAsGiven) {
  ::mkdir(Posix(u"C:\\data").c_str(), 0700);
  WriteBytes(Posix(u"C:\\data\\list.ini"), "[L]\r\nItem1=first\r\n");
  EXPECT_EQ(Get(u"L", u"Item1", u"", u"C:\\DATA\\LIST.INI"), u"first");
  EXPECT_EQ(Get(u"L", u"Item1", u"none", u"list.ini"), u"none");  // not in the Windows folder
}

TEST_F(ProfileTest, WritingCreatesTheFileAndKeepsOtherLines) {
  EXPECT_TRUE(WritePrivateProfileStringW(u"Device", u"Name", u"VARKO", kIni));
  EXPECT_EQ(IniBytes(), "[Device]\r\nName=VARKO\r\n");

  PutIni("; header comment\r\n[Device]\r\nname = old\r\nOther=1\r\n\r\n[Next]\r\nZ=9\r\n");
  EXPECT_TRUE(WritePrivateProfileStringW(u"DEVICE", u"Name", u"new", kIni));
  EXPECT_TRUE(WritePrivateProfileStringW(u"Device", u"Added", u"2", kIni));
  EXPECT_TRUE(WritePrivateProfileStringW(u"Third", u"K", u"v", kIni));
  EXPECT_EQ(IniBytes(),
            "; header comment\r\n[Device]\r\nname=new\r\nOther=1\r\nAdded=2\r\n\r\n[Next]\r\nZ=9\r\n[Third]\r\nK=v\r\n");
  EXPECT_EQ(Get(u"device", u"NAME"), u"new");
}

TEST_F(ProfileTest, NullValueDeletesTheKeyAndNullKeyTheSection) {
  PutIni("[Keep]\r\nA=1\r\n[Device]\r\nX=1\r\nY=2\r\n[Tail]\r\nB=2\r\n");
  EXPECT_TRUE(WritePrivateProfileStringW(u"device", u"x", nullptr, kIni));
  EXPECT_EQ(IniBytes(), "[Keep]\r\nA=1\r\n[Device]\r\nY=2\r\n[Tail]\r\nB=2\r\n");
  EXPECT_TRUE(WritePrivateProfileStringW(u"DEVICE", nullptr, nullptr, kIni));
  EXPECT_EQ(IniBytes(), "[Keep]\r\nA=1\r\n[Tail]\r\nB=2\r\n");
  WCHAR buf[8];
  EXPECT_EQ(GetPrivateProfileStringW(u"Device", nullptr, u"", buf, 8, kIni), 0u);
  // Deleting what is not there succeeds and creates nothing.
  EXPECT_TRUE(WritePrivateProfileStringW(u"Device", nullptr, nullptr, u"Absent.INI"));
  EXPECT_EQ(GetFileAttributesW(u"C:\\WINDOWS\\Absent.INI"), INVALID_FILE_ATTRIBUTES);
}

TEST_F(ProfileTest, WritesThatCannotHappenFail) {
  EXPECT_FALSE(WritePrivateProfileStringW(nullptr, u"K", u"v", kIni));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(WritePrivateProfileStringW(u"S", u"K", u"v", u"C:\\no\\such\\dir\\x.ini"));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
}

TEST_F(ProfileTest, EightBitAndUtf16FilesAreRead) {
  PutIni("[Intl]\r\nName=Caf\xE9\r\n");  // code page 1252
  EXPECT_EQ(Get(u"Intl", u"Name"), u"Caf\u00E9");
  EXPECT_TRUE(WritePrivateProfileStringW(u"Intl", u"Other", u"\u00FC", kIni));
  EXPECT_EQ(IniBytes(), "[Intl]\r\nName=Caf\xE9\r\nOther=\xFC\r\n");

  std::u16string text = u"[W]\r\nKey=\u0416\u00E9\r\n";
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    bytes += char(c & 0xFF);
    bytes += char(c >> 8);
  }
  PutIni(bytes);
  EXPECT_EQ(Get(u"w", u"key"), u"\u0416\u00E9");
  // A file read as UTF-16 is stored back as UTF-16, so nothing in it is lost.
  EXPECT_TRUE(WritePrivateProfileStringW(u"W", u"More", u"1", kIni));
  EXPECT_EQ(Get(u"w", u"key"), u"\u0416\u00E9");
  EXPECT_EQ(Get(u"w", u"more"), u"1");
  EXPECT_EQ(IniBytes().substr(0, 2), "\xFF\xFE");
}

TEST_F(ProfileTest, AnsiFormsConvertThroughTheCodePage) {
  EXPECT_TRUE(WritePrivateProfileStringA("Sec", "Key", "Gr\xFC\xDF", "Varko5.INI"));
  EXPECT_EQ(Get(u"SEC", u"KEY"), u"Gr\u00FC\u00DF");
  char buf[16];
  EXPECT_EQ(GetPrivateProfileStringA("sec", "key", "", buf, sizeof buf, "Varko5.INI"), 4u);
  EXPECT_STREQ(buf, "Gr\xFC\xDF");
  EXPECT_EQ(GetPrivateProfileStringA("sec", "key", "", buf, 3, "Varko5.INI"), 2u);
  EXPECT_STREQ(buf, "Gr");
  EXPECT_EQ(GetPrivateProfileStringA("sec", nullptr, "", buf, sizeof buf, "Varko5.INI"), 4u);
  EXPECT_EQ(std::string(buf, 5), std::string("Key\0\0", 5));
}

TEST_F(ProfileTest, DecimalSeparatorComesFromWinIniIntl) {
  WCHAR buf[10];
  // A fresh machine has no [Intl] in WIN.INI: the locale's separator answers.
  EXPECT_EQ(GetProfileStringW(u"Intl", u"sDecimal", u".", buf, 10), 1u);
  EXPECT_EQ(std::u16string(buf), u".");
  WriteBytes(root() + "/drive_c/WINDOWS/win.ini", "[intl]\r\nsDecimal=,\r\n");
  EXPECT_EQ(GetProfileStringW(u"Intl", u"sDecimal", u".", buf, 10), 1u);
  EXPECT_EQ(std::u16string(buf), u",");
  EXPECT_TRUE(WriteProfileStringW(u"Intl", u"sDecimal", u"'"));
  GetProfileStringW(u"intl", u"SDECIMAL", u".", buf, 10);
  EXPECT_EQ(std::u16string(buf), u"'");
  EXPECT_EQ(ReadBytes(root() + "/drive_c/WINDOWS/win.ini"), "[intl]\r\nsDecimal='\r\n");
  // Other sections of WIN.INI have no locale fallback.
  EXPECT_EQ(GetProfileStringW(u"windows", u"sDecimal", u"none", buf, 10), 4u);
}

TEST_F(ProfileTest, MeasureUnitDefaultsFromTheLocale) {
  EXPECT_EQ(GetProfileIntW(u"intl", u"iMeasure", 7), 1u);  // the default locale is U.S.
  EXPECT_TRUE(WriteProfileStringW(u"intl", u"iMeasure", u"0"));
  EXPECT_EQ(GetProfileIntW(u"Intl", u"iMeasure", 7), 0u);
  EXPECT_EQ(GetProfileIntW(u"Intl", u"iUnknown", 7), 7u);
}

TEST_F(ProfileTest, WritersInSeveralProcessesLoseNothing) {
  PutIni("[Base]\r\nKeep=1\r\n");
  const int kProcs = 4, kKeys = 15;
  std::vector<pid_t> kids;
  for (int p = 0; p < kProcs; ++p) {
    pid_t pid = ::fork();
    if (pid == 0) {
      int bad = 0;  // exit status: 0, or 0x80 | the low bits of a failed write's error
      for (int k = 0; k < kKeys; ++k) {
        std::string key = "P" + std::to_string(p) + "K" + std::to_string(k);
        std::u16string wkey(key.begin(), key.end());
        if (!WritePrivateProfileStringW(u"Shared", wkey.c_str(), u"v", kIni))
          bad = int(GetLastError() & 0x7f) | 0x80;
      }
      ::_exit(bad);
    }
    kids.push_back(pid);
  }
  for (pid_t pid : kids) {
    int st = 0;
    ::waitpid(pid, &st, 0);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << WEXITSTATUS(st);
  }
  for (int p = 0; p < kProcs; ++p)
    for (int k = 0; k < kKeys; ++k) {
      std::string key = "P" + std::to_string(p) + "K" + std::to_string(k);
      EXPECT_EQ(Get(u"Shared", std::u16string(key.begin(), key.end()).c_str()), u"v") << key;
    }
  EXPECT_EQ(Get(u"Base", u"Keep"), u"1");
  // No temporary file is left beside the INI file.
  WIN32_FIND_DATAW d;
  HANDLE h = FindFirstFileW(u"C:\\WINDOWS\\Varko5.INI*", &d);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(FindNextFileW(h, &d));
  FindClose(h);
}

}  // namespace
