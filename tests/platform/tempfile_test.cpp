// The temporary folder (TMPDIR as a Windows name) and temporary file names: prefix, hex
// number, ".TMP", the file created empty and owner-only, unique across processes and the same
// sequence on every fresh machine.
#include <machine_test.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <set>

#include "files/file_helpers.h"

using filetest::Exists;
using filetest::Posix;
using filetest::WriteBytes;

namespace {

class TempFileTest : public plattest::MachineTest {
 protected:
  void SetUp() override {
    const char *t = std::getenv("TMPDIR");
    had_tmpdir_ = t != nullptr;
    if (t) saved_tmpdir_ = t;
    MachineTest::SetUp();
  }
  void TearDown() override {
    if (had_tmpdir_) setenv("TMPDIR", saved_tmpdir_.c_str(), 1);
    else unsetenv("TMPDIR");
    MachineTest::TearDown();
  }
  static std::u16string TempPath() {
    WCHAR buf[MAX_PATH + 1];
    DWORD n = GetTempPathW(MAX_PATH + 1, buf);
    return std::u16string(buf, n);
  }

 private:
  bool had_tmpdir_ = false;
  std::string saved_tmpdir_;
};

TEST_F(TempFileTest, TempPathFollowsTmpdirAsAWindowsName) {
  setenv("TMPDIR", "/tmp", 1);
  EXPECT_EQ(TempPath(), u"Z:\\tmp\\");
  setenv("TMPDIR", "/var/tmp/", 1);
  EXPECT_EQ(TempPath(), u"Z:\\var\\tmp\\");
  setenv("TMPDIR", (root() + "/drive_c/Spool").c_str(), 1);
  EXPECT_EQ(TempPath(), u"C:\\Spool\\");
  unsetenv("TMPDIR");
  EXPECT_EQ(TempPath(), u"C:\\TEMP\\");
  EXPECT_EQ(GetFileAttributesW(u"C:\\TEMP\\"), DWORD(FILE_ATTRIBUTE_DIRECTORY));
}

TEST_F(TempFileTest, TempPathTellsTheSizeItNeeds) {
  setenv("TMPDIR", "/tmp", 1);
  WCHAR buf[16];
  for (auto &c : buf) c = u'#';
  EXPECT_EQ(GetTempPathW(0, nullptr), 8u);  // "Z:\tmp\" and its terminator
  EXPECT_EQ(GetTempPathW(7, buf), 8u);
  EXPECT_EQ(buf[0], u'#');
  EXPECT_EQ(GetTempPathW(8, buf), 7u);
  EXPECT_EQ(std::u16string(buf), u"Z:\\tmp\\");
  char a[16];
  EXPECT_EQ(GetTempPathA(3, a), 8u);
  EXPECT_EQ(GetTempPathA(sizeof a, a), 7u);
  EXPECT_STREQ(a, "Z:\\tmp\\");
}

TEST_F(TempFileTest, NewNamesArePrefixHexAndTmpAndTheFileIsCreatedOwnerOnly) {
  WCHAR name[MAX_PATH];
  UINT n = GetTempFileNameW(u"C:\\TEMP\\", u"JOURNAL", 0, name);
  EXPECT_EQ(n, 1u);  // a fresh machine starts its numbering at 1
  EXPECT_EQ(std::u16string(name), u"C:\\TEMP\\JOU1.TMP");
  std::string posix = Posix(name);
  struct stat st;
  ASSERT_EQ(::stat(posix.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // Without a trailing backslash the folder is joined with one.
  n = GetTempFileNameW(u"C:\\TEMP", u"TT", 0, name);
  EXPECT_EQ(n, 2u);
  EXPECT_EQ(std::u16string(name), u"C:\\TEMP\\TT2.TMP");
  n = GetTempFileNameW(u"C:\\TEMP", u"", 0, name);
  EXPECT_EQ(std::u16string(name), u"C:\\TEMP\\3.TMP");
}

TEST_F(TempFileTest, NumbersSkipNamesThatExistInAnyCase) {
  WriteBytes(root() + "/drive_c/TEMP/ttr1.tmp", "taken");
  WCHAR name[MAX_PATH];
  EXPECT_EQ(GetTempFileNameW(u"C:\\TEMP\\", u"TTR", 0, name), 2u);
  EXPECT_EQ(std::u16string(name), u"C:\\TEMP\\TTR2.TMP");
  EXPECT_EQ(filetest::ReadBytes(root() + "/drive_c/TEMP/ttr1.tmp"), "taken");
}

TEST_F(TempFileTest, NamesAreHexAndRepeatOnAFreshMachine) {
  WCHAR name[MAX_PATH];
  std::vector<std::u16string> first;
  for (int i = 0; i < 12; ++i) {
    ASSERT_NE(GetTempFileNameW(u"C:\\TEMP\\", u"FOR", 0, name), 0u);
    first.push_back(name);
  }
  EXPECT_EQ(first[9], u"C:\\TEMP\\FORA.TMP");
  EXPECT_EQ(first[11], u"C:\\TEMP\\FORC.TMP");

  std::string other = plattest::FreshMachine();
  for (int i = 0; i < 12; ++i) {
    ASSERT_NE(GetTempFileNameW(u"C:\\TEMP\\", u"FOR", 0, name), 0u);
    EXPECT_EQ(std::u16string(name), first[size_t(i)]);
  }
  plattest::RemoveMachine(other);
}

TEST_F(TempFileTest, AGivenNumberOnlyBuildsTheName) {
  WCHAR name[MAX_PATH];
  EXPECT_EQ(GetTempFileNameW(u"C:\\TEMP\\", u"FORMAT", 0x1234A, name), 0x1234Au);
  EXPECT_EQ(std::u16string(name), u"C:\\TEMP\\FOR234A.TMP");  // only the low 16 bits count
  EXPECT_FALSE(Exists(Posix(name)));
  // The folder is not even looked at.
  EXPECT_EQ(GetTempFileNameW(u"C:\\nowhere", u"X", 7, name), 7u);
  EXPECT_EQ(std::u16string(name), u"C:\\nowhere\\X7.TMP");
}

TEST_F(TempFileTest, BadFoldersFail) {
  WCHAR name[MAX_PATH];
  SetLastError(0);
  EXPECT_EQ(GetTempFileNameW(u"C:\\nowhere\\", u"TTR", 0, name), 0u);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_DIRECTORY));
  std::u16string longpath = u"C:\\" + std::u16string(MAX_PATH - 16, u'a');
  EXPECT_EQ(GetTempFileNameW(longpath.c_str(), u"TTR", 0, name), 0u);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_BUFFER_OVERFLOW));
  EXPECT_EQ(GetTempFileNameW(nullptr, u"TTR", 0, name), 0u);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST_F(TempFileTest, AnsiFormWorksInEightBitText) {
  char name[MAX_PATH];
  EXPECT_EQ(GetTempFileNameA("C:\\TEMP", "TTRUE", 0, name), 1u);
  EXPECT_STREQ(name, "C:\\TEMP\\TTR1.TMP");
  EXPECT_TRUE(Exists(Posix(u"C:\\TEMP\\TTR1.TMP")));
}

TEST_F(TempFileTest, TheTempFolderTakesTemporaryFiles) {
  WCHAR dir[MAX_PATH + 1], name[MAX_PATH];
  setenv("TMPDIR", (root() + "/drive_c/Spool").c_str(), 1);
  ::mkdir((root() + "/drive_c/Spool").c_str(), 0700);
  ASSERT_GT(GetTempPathW(MAX_PATH + 1, dir), 0u);
  ASSERT_NE(GetTempFileNameW(dir, u"VKS", 0, name), 0u);
  EXPECT_EQ(std::u16string(name), u"C:\\Spool\\VKS1.TMP");
  EXPECT_TRUE(Exists(root() + "/drive_c/Spool/VKS1.TMP"));
}

TEST_F(TempFileTest, ProcessesRunningAtOnceNeverShareANumber) {
  std::string cmd = std::string("'") + FILES_CHILD + "' tempnames 'C:\\TEMP\\' VKS 25";
  FILE *a = ::popen(cmd.c_str(), "r");
  FILE *b = ::popen(cmd.c_str(), "r");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  std::multiset<unsigned> numbers;
  unsigned v;
  while (std::fscanf(a, "%u", &v) == 1) numbers.insert(v);
  while (std::fscanf(b, "%u", &v) == 1) numbers.insert(v);
  EXPECT_EQ(::pclose(a), 0);
  EXPECT_EQ(::pclose(b), 0);
  EXPECT_EQ(numbers.size(), 50u);
  EXPECT_EQ(std::set<unsigned>(numbers.begin(), numbers.end()).size(), 50u);
  // Both drew from the machine's one counter, which this process continues.
  WCHAR name[MAX_PATH];
  EXPECT_EQ(GetTempFileNameW(u"C:\\TEMP\\", u"VKS", 0, name), 51u);
}

}  // namespace
