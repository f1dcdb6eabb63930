// Files through the path mapping: CreateFile dispositions and their last errors, reading,
// writing, the file pointer, size, delete-on-close, names in folders, attributes, mappings
// and the machine's folders.
#include <machine_test.h>
#include <windows.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "files/file_helpers.h"

using filetest::Exists;
using filetest::Posix;
using filetest::ReadBytes;
using filetest::WriteBytes;

namespace {

class FilesTest : public plattest::MachineTest {
 protected:
  HANDLE Open(const char16_t *name, DWORD access, DWORD share, DWORD disposition,
              DWORD flags = FILE_ATTRIBUTE_NORMAL) {
    return CreateFileW(name, access, share, nullptr, disposition, flags, nullptr);
  }
  void Put(const char16_t *name, const std::string &data) { WriteBytes(Posix(name), data); }
};

TEST_F(FilesTest, CreateNewFailsWhenTheFileExists) {
  SetLastError(77);
  HANDLE h = Open(u"C:\\new.bin", GENERIC_WRITE, 0, CREATE_NEW);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), 0u);
  EXPECT_LT(reinterpret_cast<uintptr_t>(h), uintptr_t(1) << 31);
  EXPECT_TRUE(CloseHandle(h));
  EXPECT_EQ(Open(u"C:\\new.bin", GENERIC_WRITE, 0, CREATE_NEW), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_EXISTS));
}

TEST_F(FilesTest, CreateAlwaysTruncatesAndSaysTheFileExisted) {
  Put(u"C:\\old.txt", "previous contents");
  HANDLE h = Open(u"C:\\old.txt", GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(GetFileSize(h, nullptr), 0u);
  CloseHandle(h);
  EXPECT_EQ(ReadBytes(Posix(u"C:\\old.txt")), "");

  h = Open(u"C:\\fresh.txt", GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), 0u);
  CloseHandle(h);
}

TEST_F(FilesTest, OpenAlwaysKeepsContentsAndSaysTheFileExisted) {
  Put(u"C:\\keep.txt", "abc");
  HANDLE h = Open(u"C:\\keep.txt", GENERIC_READ, 0, OPEN_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(GetFileSize(h, nullptr), 3u);
  CloseHandle(h);
  h = Open(u"C:\\made.txt", GENERIC_READ, 0, OPEN_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), 0u);
  CloseHandle(h);
  EXPECT_TRUE(Exists(Posix(u"C:\\made.txt")));
}

TEST_F(FilesTest, TruncateExistingEmptiesTheFile) {
  Put(u"C:\\t.txt", "0123456789");
  HANDLE h = Open(u"C:\\t.txt", GENERIC_WRITE, 0, TRUNCATE_EXISTING);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetFileSize(h, nullptr), 0u);
  CloseHandle(h);
}

struct OpenFailure {
  const char16_t *name;
  DWORD access;
  DWORD disposition;
  DWORD error;
};

TEST_F(FilesTest, FailedOpensGiveTheDocumentedErrors) {
  ::mkdir(Posix(u"C:\\folder").c_str(), 0700);
  const OpenFailure cases[] = {
      {u"C:\\missing.txt", GENERIC_READ, OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
      {u"C:\\missing.txt", GENERIC_WRITE, TRUNCATE_EXISTING, ERROR_FILE_NOT_FOUND},
      {u"C:\\no\\such\\folder\\x.txt", GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
      {u"C:\\no\\such\\folder\\x.txt", GENERIC_WRITE, CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
      {u"C:\\folder", GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
      {u"C:\\folder", GENERIC_READ, OPEN_ALWAYS, ERROR_ACCESS_DENIED},
      {u"C:\\folder", GENERIC_WRITE, CREATE_NEW, ERROR_FILE_EXISTS},
      {u"C:\\x.txt", GENERIC_READ, 0, ERROR_INVALID_PARAMETER},
      {u"C:\\x.txt", GENERIC_READ, 6, ERROR_INVALID_PARAMETER},
      {u"C:\\x.txt", GENERIC_READ, TRUNCATE_EXISTING, ERROR_INVALID_PARAMETER},
      {u"C:\\a|b.txt", GENERIC_READ, OPEN_EXISTING, ERROR_INVALID_NAME},
      {u"Q:\\x.txt", GENERIC_READ, OPEN_EXISTING, ERROR_INVALID_DRIVE},
  };
  Put(u"C:\\x.txt", "x");
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const auto &c = cases[i];
    SetLastError(0);
    HANDLE h = Open(c.name, c.access, FILE_SHARE_READ, c.disposition);
    EXPECT_EQ(h, INVALID_HANDLE_VALUE) << "case " << i;
    EXPECT_EQ(GetLastError(), c.error) << "case " << i;
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
}

TEST_F(FilesTest, AnySecurityAttributesAreAccepted) {
  SECURITY_ATTRIBUTES sa{};
  sa.nLength = 3;  // nonsense length: accepted all the same
  sa.bInheritHandle = TRUE;
  HANDLE h = CreateFileW(u"C:\\sa.txt", GENERIC_WRITE, 0, &sa, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  h = Open(u"C:\\sa.txt", GENERIC_READ, 0, OPEN_EXISTING, FILE_FLAG_RANDOM_ACCESS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
}

TEST_F(FilesTest, NamesAreFoundWithoutCaseAndEitherSeparator) {
  ::mkdir(Posix(u"C:\\Data").c_str(), 0700);
  Put(u"C:\\Data\\File.Txt", "payload");
  HANDLE h = Open(u"c:/DATA/file.TXT", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  char buf[16] = {};
  DWORD got = 0;
  EXPECT_TRUE(ReadFile(h, buf, sizeof buf, &got, nullptr));
  EXPECT_EQ(std::string(buf, got), "payload");
  CloseHandle(h);
}

TEST_F(FilesTest, ReadsAreExactAndShortOnlyAtTheEnd) {
  Put(u"C:\\r.bin", "0123456789");
  HANDLE h = Open(u"C:\\r.bin", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  char buf[32] = {};
  DWORD got = 99;
  ASSERT_TRUE(ReadFile(h, buf, 4, &got, nullptr));
  EXPECT_EQ(got, 4u);
  EXPECT_EQ(std::string(buf, 4), "0123");
  ASSERT_TRUE(ReadFile(h, buf, 20, &got, nullptr));  // short count at the end is no error
  EXPECT_EQ(got, 6u);
  EXPECT_EQ(std::string(buf, 6), "456789");
  ASSERT_TRUE(ReadFile(h, buf, 20, &got, nullptr));  // at the end: TRUE with nothing
  EXPECT_EQ(got, 0u);
  CloseHandle(h);
}

TEST_F(FilesTest, WritesLandExactlyAndTheHandleAccessIsChecked) {
  HANDLE w = Open(u"C:\\w.bin", GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS);
  ASSERT_NE(w, INVALID_HANDLE_VALUE);
  const char data[] = {'a', 0, 'b', '\r', '\n', char(0xFF)};
  DWORD put = 0;
  ASSERT_TRUE(WriteFile(w, data, sizeof data, &put, nullptr));
  EXPECT_EQ(put, sizeof data);
  char buf[4];
  DWORD got = 5;
  EXPECT_FALSE(ReadFile(w, buf, sizeof buf, &got, nullptr));  // write-only handle
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  EXPECT_EQ(got, 0u);
  EXPECT_TRUE(FlushFileBuffers(w));
  CloseHandle(w);
  EXPECT_EQ(ReadBytes(Posix(u"C:\\w.bin")), std::string(data, sizeof data));

  HANDLE r = Open(u"C:\\w.bin", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_NE(r, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(WriteFile(r, "x", 1, &put, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  EXPECT_EQ(put, 0u);
  EXPECT_FALSE(FlushFileBuffers(r));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(SetEndOfFile(r));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  CloseHandle(r);
}

TEST_F(FilesTest, WriteFailuresCanBeInjected) {
  HANDLE h = Open(u"C:\\full.bin", GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  plattest::FailCall("WriteFile", 1, 1, ERROR_DISK_FULL);  // the second write fails once
  DWORD put = 0;
  EXPECT_TRUE(WriteFile(h, "one", 3, &put, nullptr));
  put = 42;
  EXPECT_FALSE(WriteFile(h, "two", 3, &put, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_DISK_FULL));
  EXPECT_EQ(put, 0u);
  EXPECT_TRUE(WriteFile(h, "three", 5, &put, nullptr));
  CloseHandle(h);
  EXPECT_EQ(ReadBytes(Posix(u"C:\\full.bin")), "onethree");
}

TEST_F(FilesTest, FilePointerMovesFromEachOrigin) {
  Put(u"C:\\s.bin", "0123456789");
  HANDLE h = Open(u"C:\\s.bin", GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_END), 10u);
  EXPECT_EQ(SetFilePointer(h, -3, nullptr, FILE_CURRENT), 7u);
  char c = 0;
  DWORD got = 0;
  ASSERT_TRUE(ReadFile(h, &c, 1, &got, nullptr));
  EXPECT_EQ(c, '7');
  EXPECT_EQ(SetFilePointer(h, 2, nullptr, FILE_BEGIN), 2u);
  ASSERT_TRUE(ReadFile(h, &c, 1, &got, nullptr));
  EXPECT_EQ(c, '2');
  EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_BEGIN), 0u);  // rewind

  // A seek before the start fails and leaves the pointer where it was.
  SetFilePointer(h, 5, nullptr, FILE_BEGIN);
  EXPECT_EQ(SetFilePointer(h, -6, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NEGATIVE_SEEK));
  EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 5u);
  EXPECT_EQ(SetFilePointer(h, 0, nullptr, 7), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));

  // Seeking past the end and writing extends the file with zeros.
  EXPECT_EQ(SetFilePointer(h, 4, nullptr, FILE_END), 14u);
  DWORD put = 0;
  ASSERT_TRUE(WriteFile(h, "Z", 1, &put, nullptr));
  EXPECT_EQ(GetFileSize(h, nullptr), 15u);
  CloseHandle(h);
  EXPECT_EQ(ReadBytes(Posix(u"C:\\s.bin")), std::string("0123456789") + std::string(4, '\0') + "Z");
}

TEST_F(FilesTest, FilePointerUsesTheHighWordWhenGiven) {
  HANDLE h = Open(u"C:\\big.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  LONG high = 1;
  EXPECT_EQ(SetFilePointer(h, 16, &high, FILE_BEGIN), 16u);
  EXPECT_EQ(high, 1);
  high = 0;
  EXPECT_EQ(SetFilePointer(h, 0, &high, FILE_CURRENT), 16u);
  EXPECT_EQ(high, 1);
  // A low word equal to the failure value is a success told by a clear last error.
  high = 0;
  SetLastError(1234);
  EXPECT_EQ(SetFilePointer(h, LONG(0xFFFFFFFFu), &high, FILE_BEGIN), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), DWORD(NO_ERROR));
  EXPECT_EQ(high, 0);
  high = -1;  // distance -1 as a 64-bit value
  EXPECT_EQ(SetFilePointer(h, -1, &high, FILE_BEGIN), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NEGATIVE_SEEK));
  DWORD size_high = 7;
  EXPECT_EQ(GetFileSize(h, &size_high), 0u);  // moving the pointer does not grow the file
  EXPECT_EQ(size_high, 0u);
  CloseHandle(h);
}

TEST_F(FilesTest, SetEndOfFileCutsAtThePointer) {
  Put(u"C:\\cut.bin", "0123456789");
  HANDLE h = Open(u"C:\\cut.bin", GENERIC_WRITE, 0, OPEN_EXISTING);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  SetFilePointer(h, 4, nullptr, FILE_BEGIN);
  EXPECT_TRUE(SetEndOfFile(h));
  DWORD high = 9;
  EXPECT_EQ(GetFileSize(h, &high), 4u);
  EXPECT_EQ(high, 0u);
  CloseHandle(h);
  EXPECT_EQ(ReadBytes(Posix(u"C:\\cut.bin")), "0123");
}

TEST_F(FilesTest, ClosedAndForeignHandlesAreRefused) {
  HANDLE h = Open(u"C:\\c.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(CloseHandle(h));
  EXPECT_FALSE(CloseHandle(h));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  char c;
  DWORD n;
  EXPECT_FALSE(ReadFile(h, &c, 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(WriteFile(h, &c, 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  EXPECT_EQ(GetFileSize(h, nullptr), INVALID_FILE_SIZE);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  EXPECT_EQ(SetFilePointer(INVALID_HANDLE_VALUE, 0, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST_F(FilesTest, DeleteOnCloseRemovesTheFileAtItsLastClose) {
  HANDLE h = Open(u"C:\\doc.tmp", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, CREATE_ALWAYS,
                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD put = 0;
  ASSERT_TRUE(WriteFile(h, "gone soon", 9, &put, nullptr));
  EXPECT_TRUE(Exists(Posix(u"C:\\doc.tmp")));

  // A second handle keeps the file alive past the first close.
  HANDLE other = Open(u"C:\\doc.tmp", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      OPEN_EXISTING);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(CloseHandle(h));
  EXPECT_TRUE(Exists(Posix(u"C:\\doc.tmp")));
  // While its deletion is pending the file cannot be opened again.
  EXPECT_EQ(Open(u"C:\\doc.tmp", GENERIC_READ, 7, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  char buf[16];
  DWORD got = 0;
  EXPECT_TRUE(ReadFile(other, buf, sizeof buf, &got, nullptr));
  EXPECT_EQ(std::string(buf, got), "gone soon");
  EXPECT_TRUE(CloseHandle(other));
  EXPECT_FALSE(Exists(Posix(u"C:\\doc.tmp")));
}

TEST_F(FilesTest, DeleteFileRemovesAndReportsMissingFiles) {
  Put(u"C:\\del.txt", "x");
  EXPECT_TRUE(DeleteFileW(u"C:\\DEL.TXT"));
  EXPECT_FALSE(Exists(Posix(u"C:\\del.txt")));
  SetLastError(0);
  EXPECT_FALSE(DeleteFileW(u"C:\\del.txt"));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(DeleteFileW(u"C:\\nowhere\\del.txt"));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
  Put(u"C:\\dela.txt", "x");
  EXPECT_TRUE(DeleteFileA("C:\\dela.txt"));
  EXPECT_FALSE(DeleteFileA("C:\\dela.txt"));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
  ::mkdir(Posix(u"C:\\adir").c_str(), 0700);
  EXPECT_FALSE(DeleteFileW(u"C:\\adir"));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
}

TEST_F(FilesTest, DeleteFileRemovesOnlyFilesNeverDevicesOrPipes) {
  const std::string fifo = Posix(u"C:\\pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  SetLastError(0);
  EXPECT_FALSE(DeleteFileW(u"C:\\pipe"));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  struct stat st;
  EXPECT_EQ(::lstat(fifo.c_str(), &st), 0);
  // A link to the pipe is removed itself; the pipe stays.
  const std::string link = Posix(u"C:\\pipe.lnk");
  ASSERT_EQ(::symlink(fifo.c_str(), link.c_str()), 0);
  EXPECT_TRUE(DeleteFileW(u"C:\\pipe.lnk"));
  EXPECT_NE(::lstat(link.c_str(), &st), 0);
  EXPECT_EQ(::lstat(fifo.c_str(), &st), 0);
}

TEST_F(FilesTest, DeleteFileWhileOpenFollowsTheShareMode) {
  Put(u"C:\\busy.txt", "x");
  HANDLE h = Open(u"C:\\busy.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(DeleteFileW(u"C:\\busy.txt"));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
  CloseHandle(h);

  h = Open(u"C:\\busy.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, OPEN_EXISTING);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(DeleteFileW(u"C:\\busy.txt"));  // the name goes with the last handle
  EXPECT_TRUE(CloseHandle(h));
  EXPECT_FALSE(Exists(Posix(u"C:\\busy.txt")));
}

TEST_F(FilesTest, CopyFileHonoursFailIfExists) {
  Put(u"C:\\src.txt", "source text");
  Put(u"C:\\dst.txt", "old");
  EXPECT_FALSE(CopyFileW(u"C:\\src.txt", u"C:\\dst.txt", TRUE));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_EXISTS));
  EXPECT_EQ(ReadBytes(Posix(u"C:\\dst.txt")), "old");
  EXPECT_TRUE(CopyFileW(u"C:\\src.txt", u"C:\\dst.txt", FALSE));
  EXPECT_EQ(ReadBytes(Posix(u"C:\\dst.txt")), "source text");
  EXPECT_TRUE(CopyFileW(u"C:\\src.txt", u"C:\\new.txt", TRUE));
  EXPECT_EQ(ReadBytes(Posix(u"C:\\new.txt")), "source text");
  EXPECT_FALSE(CopyFileW(u"C:\\none.txt", u"C:\\x.txt", FALSE));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(Exists(Posix(u"C:\\x.txt")));
}

TEST_F(FilesTest, MoveFileRenamesButNeverReplaces) {
  Put(u"C:\\a.txt", "A");
  Put(u"C:\\b.txt", "B");
  EXPECT_FALSE(MoveFileW(u"C:\\a.txt", u"C:\\B.TXT"));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
  ::mkdir(Posix(u"C:\\sub").c_str(), 0700);
  EXPECT_TRUE(MoveFileW(u"C:\\a.txt", u"C:\\sub\\c.txt"));
  EXPECT_FALSE(Exists(Posix(u"C:\\a.txt")));
  EXPECT_EQ(ReadBytes(Posix(u"C:\\sub\\c.txt")), "A");
  EXPECT_FALSE(MoveFileW(u"C:\\a.txt", u"C:\\d.txt"));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
  // Changing only the case of a name is a rename, not a clash.
  EXPECT_TRUE(MoveFileW(u"C:\\b.txt", u"C:\\B.TXT"));
  EXPECT_TRUE(Exists(root() + "/drive_c/B.TXT"));
  EXPECT_FALSE(Exists(root() + "/drive_c/b.txt"));
}

TEST_F(FilesTest, DirectoriesAreCreatedAndRemoved) {
  EXPECT_TRUE(CreateDirectoryW(u"C:\\PAGEOVER", nullptr));
  SECURITY_ATTRIBUTES sa{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  EXPECT_FALSE(CreateDirectoryW(u"C:\\pageover", &sa));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
  EXPECT_FALSE(CreateDirectoryW(u"C:\\missing\\child", nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(GetFileAttributesW(u"C:\\PageOver"), DWORD(FILE_ATTRIBUTE_DIRECTORY));

  Put(u"C:\\PAGEOVER\\one.ovl", "x");
  EXPECT_FALSE(RemoveDirectoryW(u"C:\\PAGEOVER"));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_DIR_NOT_EMPTY));
  EXPECT_FALSE(RemoveDirectoryW(u"C:\\PAGEOVER\\one.ovl"));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_DIRECTORY));
  EXPECT_TRUE(DeleteFileW(u"C:\\PAGEOVER\\one.ovl"));
  EXPECT_TRUE(RemoveDirectoryW(u"C:\\PAGEOVER"));
  EXPECT_FALSE(RemoveDirectoryW(u"C:\\PAGEOVER"));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
}

TEST_F(FilesTest, AttributesTellFilesFoldersAndMissingNames) {
  Put(u"C:\\attr.txt", "x");
  EXPECT_EQ(GetFileAttributesW(u"C:\\attr.txt"), DWORD(FILE_ATTRIBUTE_ARCHIVE));
  EXPECT_EQ(GetFileAttributesA("c:\\ATTR.txt"), DWORD(FILE_ATTRIBUTE_ARCHIVE));
  EXPECT_EQ(GetFileAttributesW(u"C:\\WINDOWS\\system32"), DWORD(FILE_ATTRIBUTE_DIRECTORY));
  EXPECT_EQ(GetFileAttributesW(u"C:\\nothing.txt"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(GetFileAttributesW(u"C:\\nodir\\nothing.txt"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(GetFileAttributesW(u"C:\\attr.txt\\"), INVALID_FILE_ATTRIBUTES);

  EXPECT_TRUE(SetFileAttributesW(u"C:\\attr.txt", FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetFileAttributesW(u"C:\\attr.txt"), DWORD(FILE_ATTRIBUTE_NORMAL));
  EXPECT_TRUE(SetFileAttributesW(u"C:\\attr.txt", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
  EXPECT_EQ(GetFileAttributesW(u"C:\\attr.txt"), DWORD(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
  EXPECT_FALSE(SetFileAttributesW(u"C:\\nothing.txt", FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
}

TEST_F(FilesTest, ReadOnlyFilesRefuseWritingAndDeletion) {
  Put(u"C:\\ro.txt", "keep");
  ASSERT_TRUE(SetFileAttributesW(u"C:\\ro.txt", FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(Open(u"C:\\ro.txt", GENERIC_WRITE, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  EXPECT_EQ(Open(u"C:\\ro.txt", GENERIC_READ, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(DeleteFileW(u"C:\\ro.txt"));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  HANDLE h = Open(u"C:\\ro.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  EXPECT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  ASSERT_TRUE(SetFileAttributesW(u"C:\\ro.txt", FILE_ATTRIBUTE_NORMAL));
  EXPECT_TRUE(DeleteFileW(u"C:\\ro.txt"));
}

TEST_F(FilesTest, AnsiNamesGoThroughTheActiveCodePage) {
  // 0xE9 is e-acute in code page 1252, the machine's default.
  HANDLE h = CreateFileA("C:\\caf\xE9.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  EXPECT_TRUE(Exists(root() + "/drive_c/caf\xC3\xA9.txt"));
  EXPECT_NE(GetFileAttributesW(u"C:\\CAF\u00C9.TXT"), INVALID_FILE_ATTRIBUTES);
}

TEST_F(FilesTest, ReadOnlyMappingShowsTheWholeFile) {
  std::string data(70000, 'q');
  data[0] = 'H';
  data[69999] = 'T';
  Put(u"C:\\paper.dat", data);
  HANDLE f = Open(u"C:\\paper.dat", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  HANDLE m = CreateFileMappingW(f, nullptr, PAGE_READONLY, 0, 0, nullptr);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(MapViewOfFile(m, FILE_MAP_WRITE, 0, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  EXPECT_EQ(MapViewOfFile(m, FILE_MAP_READ, 0, 100, 0), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_MAPPED_ALIGNMENT));
  const char *view = static_cast<const char *>(MapViewOfFile(m, FILE_MAP_READ, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  // The view outlives both handles.
  EXPECT_TRUE(CloseHandle(m));
  EXPECT_TRUE(CloseHandle(f));
  EXPECT_EQ(std::memcmp(view, data.data(), data.size()), 0);
  EXPECT_TRUE(UnmapViewOfFile(view));
  EXPECT_FALSE(UnmapViewOfFile(view));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_ADDRESS));
}

TEST_F(FilesTest, MappingFailsOnEmptyFilesAndWrongHandles) {
  Put(u"C:\\empty.dat", "");
  HANDLE f = Open(u"C:\\empty.dat", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  EXPECT_EQ(CreateFileMappingW(f, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_INVALID));
  CloseHandle(f);

  Put(u"C:\\some.dat", "abc");
  HANDLE w = Open(u"C:\\some.dat", GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_NE(w, INVALID_HANDLE_VALUE);
  EXPECT_EQ(CreateFileMappingW(w, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  CloseHandle(w);
  EXPECT_EQ(CreateFileMappingW(w, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  EXPECT_EQ(MapViewOfFile(w, FILE_MAP_READ, 0, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

// Buffer rules shared by the functions that answer with a folder name.
template <class Fn>
void CheckFolderAnswer(Fn fn, const std::u16string &expected) {
  WCHAR buf[MAX_PATH];
  for (auto &c : buf) c = u'#';
  EXPECT_EQ(fn(nullptr, 0), expected.size() + 1);
  EXPECT_EQ(fn(buf, UINT(expected.size())), expected.size() + 1);  // no room for the terminator
  EXPECT_EQ(buf[0], u'#');                                           // and nothing written
  EXPECT_EQ(fn(buf, UINT(expected.size() + 1)), expected.size());
  EXPECT_EQ(std::u16string(buf), expected);
}

TEST_F(FilesTest, MachineFoldersFollowTheBufferSizeRules) {
  CheckFolderAnswer([](LPWSTR b, UINT n) { return GetSystemDirectoryW(b, n); }, u"C:\\WINDOWS\\system32");
  CheckFolderAnswer([](LPWSTR b, UINT n) { return GetWindowsDirectoryW(b, n); }, u"C:\\WINDOWS");
  char a[MAX_PATH];
  EXPECT_EQ(GetSystemDirectoryA(a, 5), 20u);
  EXPECT_EQ(GetSystemDirectoryA(a, MAX_PATH), 19u);
  EXPECT_STREQ(a, "C:\\WINDOWS\\system32");
  EXPECT_EQ(GetWindowsDirectoryA(a, MAX_PATH), 10u);
  EXPECT_STREQ(a, "C:\\WINDOWS");
  // The folders exist below drive C:.
  EXPECT_EQ(GetFileAttributesW(u"C:\\WINDOWS\\system32"), DWORD(FILE_ATTRIBUTE_DIRECTORY));
}

TEST_F(FilesTest, FullPathNamesResolveDotsAgainstTheCurrentFolder) {
  WCHAR buf[MAX_PATH];
  LPWSTR part = nullptr;
  DWORD n = GetFullPathNameW(u"C:\\a\\.\\b\\..\\c.txt", MAX_PATH, buf, &part);
  EXPECT_EQ(std::u16string(buf), u"C:\\a\\c.txt");
  EXPECT_EQ(n, 10u);
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(std::u16string(part), u"c.txt");
  EXPECT_EQ(GetFullPathNameW(u"C:\\a\\c.txt", 5, buf, &part), 11u);
  GetFullPathNameW(u"C:/x/y/", MAX_PATH, buf, &part);
  EXPECT_EQ(std::u16string(buf), u"C:\\x\\y\\");
  EXPECT_EQ(part, nullptr);

  WCHAR cwd[MAX_PATH];
  DWORD len = GetCurrentDirectoryW(MAX_PATH, cwd);
  ASSERT_GT(len, 2u);
  EXPECT_EQ(GetCurrentDirectoryW(0, nullptr), len + 1);
  GetFullPathNameW(u"rel.txt", MAX_PATH, buf, nullptr);
  std::u16string base(cwd);
  if (base.back() != u'\\') base += u'\\';
  EXPECT_EQ(std::u16string(buf), base + u"rel.txt");
}

}  // namespace
