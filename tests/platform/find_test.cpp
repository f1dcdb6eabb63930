// FindFirstFileW / FindNextFileW / FindClose: wildcards without case, the find data record,
// the end-of-list and no-match errors, and the search handle's own close.
#include <machine_test.h>
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <ctime>

#include "files/file_helpers.h"

using filetest::Posix;
using filetest::WriteBytes;

namespace {

static_assert(offsetof(WIN32_FIND_DATAW, ftCreationTime) == 4, "find data layout");
static_assert(offsetof(WIN32_FIND_DATAW, nFileSizeHigh) == 28, "find data layout");
static_assert(offsetof(WIN32_FIND_DATAW, cFileName) == 44, "find data layout");
static_assert(offsetof(WIN32_FIND_DATAW, cAlternateFileName) == 44 + 2 * MAX_PATH, "find data layout");
static_assert(sizeof(WIN32_FIND_DATAW) == 592, "find data layout");

class FindTest : public plattest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ::mkdir(Posix(u"C:\\ovl").c_str(), 0700);
    ::mkdir(Posix(u"C:\\ovl\\Sub").c_str(), 0700);
    for (const char *n : {"Alpha.OVL", "beta.ovl", "gamma.txt", "LongFileName.Overlay", "noext"})
      WriteBytes(root() + "/drive_c/ovl/" + n, n[0] == 'g' ? "12345" : "x");
  }
  // Every name the pattern finds, in order.
  static std::vector<std::u16string> Names(const char16_t *pattern) {
    std::vector<std::u16string> out;
    WIN32_FIND_DATAW d;
    HANDLE h = FindFirstFileW(pattern, &d);
    if (h == INVALID_HANDLE_VALUE) return out;
    do out.push_back(d.cFileName);
    while (FindNextFileW(h, &d));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(h));
    return out;
  }
  using List = std::vector<std::u16string>;
};

TEST_F(FindTest, WildcardsMatchWithoutCase) {
  struct Case {
    const char16_t *pattern;
    List names;
  };
  const Case cases[] = {
      {u"C:\\ovl\\*.ovl", {u"Alpha.OVL", u"beta.ovl"}},
      {u"C:\\OVL\\*.OVL", {u"Alpha.OVL", u"beta.ovl"}},
      {u"C:\\ovl\\?ETA.*", {u"beta.ovl"}},
      {u"C:\\ovl\\*a*.?v?", {u"Alpha.OVL", u"beta.ovl"}},
      {u"C:\\ovl\\g*", {u"gamma.txt"}},
      {u"C:\\ovl\\GAMMA.TXT", {u"gamma.txt"}},
      {u"C:\\ovl\\noext.*", {u"noext"}},
      {u"C:/ovl/*over*", {u"LongFileName.Overlay"}},
      {u"C:\\ovl\\*", {u".", u"..", u"Alpha.OVL", u"beta.ovl", u"gamma.txt", u"LongFileName.Overlay", u"noext",
                       u"Sub"}},
      {u"C:\\ovl\\*.*", {u".", u"..", u"Alpha.OVL", u"beta.ovl", u"gamma.txt", u"LongFileName.Overlay", u"noext",
                         u"Sub"}},
      {u"C:\\ovl", {u"ovl"}},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
    EXPECT_EQ(Names(cases[i].pattern), cases[i].names) << "case " << i;
}

TEST_F(FindTest, NoMatchAndMissingFoldersHaveTheirErrors) {
  WIN32_FIND_DATAW d;
  EXPECT_EQ(FindFirstFileW(u"C:\\ovl\\*.pdf", &d), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(FindFirstFileW(u"C:\\missing\\*", &d), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(FindFirstFileW(u"C:\\ovl\\", &d), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
}

TEST_F(FindTest, FindDataDescribesEachEntry) {
  WIN32_FIND_DATAW d;
  HANDLE h = FindFirstFileW(u"C:\\ovl\\gamma.txt", &d);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(d.dwFileAttributes, DWORD(FILE_ATTRIBUTE_ARCHIVE));
  EXPECT_EQ(d.nFileSizeLow, 5u);
  EXPECT_EQ(d.nFileSizeHigh, 0u);
  EXPECT_EQ(d.cAlternateFileName[0], 0);  // an 8.3 name has no separate short form
  // The write time is a FILETIME of about now: 100-ns ticks since 1601.
  uint64_t ticks = (uint64_t(d.ftLastWriteTime.dwHighDateTime) << 32) | d.ftLastWriteTime.dwLowDateTime;
  uint64_t now = (uint64_t(std::time(nullptr)) + 11644473600ull) * 10000000ull;
  EXPECT_LT(ticks > now ? ticks - now : now - ticks, 600ull * 10000000ull);
  EXPECT_FALSE(FindNextFileW(h, &d));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_MORE_FILES));
  EXPECT_TRUE(FindClose(h));

  h = FindFirstFileW(u"C:\\ovl\\Sub", &d);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(d.dwFileAttributes, DWORD(FILE_ATTRIBUTE_DIRECTORY));
  FindClose(h);

  h = FindFirstFileW(u"C:\\ovl\\long*", &d);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(std::u16string(d.cFileName), u"LongFileName.Overlay");
  EXPECT_EQ(std::u16string(d.cAlternateFileName), u"LONGFI~1.OVE");
  FindClose(h);
}

TEST_F(FindTest, DriveRootsHaveNoDotEntries) {
  List names = Names(u"C:\\*");
  ASSERT_FALSE(names.empty());
  for (auto &n : names) {
    EXPECT_NE(n, u".");
    EXPECT_NE(n, u"..");
  }
  EXPECT_NE(std::find(names.begin(), names.end(), u"WINDOWS"), names.end());
}

TEST_F(FindTest, SearchHandlesCloseWithFindCloseOnly) {
  WIN32_FIND_DATAW d;
  HANDLE h = FindFirstFileW(u"C:\\ovl\\*", &d);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(CloseHandle(h));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  EXPECT_TRUE(FindNextFileW(h, &d));  // still open
  EXPECT_TRUE(FindClose(h));
  EXPECT_FALSE(FindClose(h));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(FindNextFileW(h, &d));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));

  // A file handle is no search handle.
  HANDLE f = CreateFileW(u"C:\\ovl\\gamma.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(FindClose(f));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  EXPECT_TRUE(CloseHandle(f));
}

TEST_F(FindTest, TheListingIsTakenWhenTheSearchStarts) {
  WIN32_FIND_DATAW d;
  HANDLE h = FindFirstFileW(u"C:\\ovl\\*.ovl", &d);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(DeleteFileW(u"C:\\ovl\\beta.ovl"));
  // Deleting listed overlays while walking the list is safe.
  EXPECT_TRUE(FindNextFileW(h, &d));
  EXPECT_EQ(std::u16string(d.cFileName), u"beta.ovl");
  FindClose(h);
}

}  // namespace
