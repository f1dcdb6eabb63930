// Share modes between open handles, in one process and across processes, and OpenFile with
// its exclusive mode (a real lock another process runs into).
#include <machine_test.h>
#include <windows.h>

#include <cstring>

#include "files/file_helpers.h"

using filetest::ChildHolder;
using filetest::Hex;
using filetest::Posix;
using filetest::ReadBytes;
using filetest::RunChild;
using filetest::WriteBytes;

namespace {

constexpr DWORD R = GENERIC_READ, W = GENERIC_WRITE;
constexpr DWORD SR = FILE_SHARE_READ, SW = FILE_SHARE_WRITE, SD = FILE_SHARE_DELETE;

class SharingTest : public plattest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    WriteBytes(Posix(kFile), "shared contents");
  }
  static HANDLE Open(DWORD access, DWORD share, DWORD disposition = OPEN_EXISTING) {
    return CreateFileW(kFile, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  static std::vector<std::string> ChildOpen(const char *cmd, DWORD access, DWORD share) {
    return {cmd, "C:\\lock.dat", Hex(access), Hex(share)};
  }
  static constexpr const char16_t *kFile = u"C:\\lock.dat";
};

struct ShareCase {
  DWORD first_access, first_share, second_access, second_share;
  bool second_opens;
};

// Each open must be allowed by every other open's share mode, and must itself share what the
// others already do.
const ShareCase kShareCases[] = {
    {R, SR, R, SR, true},
    {R, SR, W, SR | SW, false},       // the first does not share writing
    {R, SR | SW, W, SR | SW, true},
    {W, SR, R, SR, false},            // the second refuses to share the first's writing
    {W, SR | SW, R, SR, false},
    {R, 0, R, SR | SW, false},        // exclusive
    {R, SR, R, 0, false},             // the second wants exclusive while the first reads
    {R | W, SR, R, SR | SW, true},
    {R, SR | SW, R | W, SR, true},
    {W, SW, W, SW, true},
    {0, 0, R, 0, true},               // an open without data access constrains nobody
    {R, 0, 0, 0, true},
    {R, SR, R | DELETE, SR, false},   // deleting needs FILE_SHARE_DELETE
    {R, SR | SD, R | DELETE, SR, true},
};

TEST_F(SharingTest, SecondOpensInOneProcessFollowTheShareModes) {
  for (size_t i = 0; i < sizeof kShareCases / sizeof kShareCases[0]; ++i) {
    const ShareCase &c = kShareCases[i];
    HANDLE a = Open(c.first_access, c.first_share);
    ASSERT_NE(a, INVALID_HANDLE_VALUE) << "case " << i;
    SetLastError(0);
    HANDLE b = Open(c.second_access, c.second_share);
    if (c.second_opens) {
      EXPECT_NE(b, INVALID_HANDLE_VALUE) << "case " << i;
    } else {
      EXPECT_EQ(b, INVALID_HANDLE_VALUE) << "case " << i;
      EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION)) << "case " << i;
    }
    if (b != INVALID_HANDLE_VALUE) CloseHandle(b);
    CloseHandle(a);
    // With the first handle gone the second open always succeeds.
    b = Open(c.second_access, c.second_share);
    EXPECT_NE(b, INVALID_HANDLE_VALUE) << "case " << i;
    CloseHandle(b);
  }
}

TEST_F(SharingTest, SecondOpensInAnotherProcessFollowTheShareModes) {
  for (size_t i = 0; i < sizeof kShareCases / sizeof kShareCases[0]; ++i) {
    const ShareCase &c = kShareCases[i];
    HANDLE a = Open(c.first_access, c.first_share);
    ASSERT_NE(a, INVALID_HANDLE_VALUE) << "case " << i;
    int status = RunChild(ChildOpen("open", c.second_access, c.second_share));
    EXPECT_EQ(status, c.second_opens ? 0 : int(ERROR_SHARING_VIOLATION)) << "case " << i;
    CloseHandle(a);
  }
}

TEST_F(SharingTest, AHandleOfAnotherProcessBlocksOpensHereUntilItCloses) {
  ChildHolder child(ChildOpen("hold", R, 0));
  ASSERT_EQ(child.result(), 0);
  EXPECT_EQ(Open(R, SR | SW), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
  // A refused CREATE_ALWAYS must not have truncated the file.
  EXPECT_EQ(Open(W, SR | SW, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
  EXPECT_EQ(ReadBytes(Posix(kFile)), "shared contents");
  EXPECT_FALSE(DeleteFileW(kFile));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
  child.Release();
  HANDLE h = Open(R, 0);
  EXPECT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
}

TEST_F(SharingTest, OpenFileExclusiveFailsWhileAnyHandleHoldsTheFile) {
  OFSTRUCT ofs;
  HANDLE h = Open(R, SR | SW);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(OpenFile("C:\\lock.dat", &ofs, OF_READWRITE | OF_SHARE_EXCLUSIVE), HFILE_ERROR);
  EXPECT_EQ(ofs.nErrCode, WORD(ERROR_SHARING_VIOLATION));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
  CloseHandle(h);

  HFILE f = OpenFile("C:\\lock.dat", &ofs, OF_READWRITE | OF_SHARE_EXCLUSIVE);
  ASSERT_NE(f, HFILE_ERROR);
  EXPECT_EQ(ofs.nErrCode, 0);
  // Held exclusively, it admits no other open of any kind.
  OFSTRUCT other;
  EXPECT_EQ(OpenFile("C:\\lock.dat", &other, OF_READ | OF_SHARE_DENY_NONE), HFILE_ERROR);
  EXPECT_EQ(Open(R, SR | SW | SD), INVALID_HANDLE_VALUE);
  EXPECT_EQ(RunChild({"openfile", "C:\\lock.dat", Hex(OF_READ | OF_SHARE_DENY_NONE)}), int(ERROR_SHARING_VIOLATION));
  EXPECT_EQ(_lclose(f), 0);
  EXPECT_EQ(_lclose(f), HFILE_ERROR);
  EXPECT_EQ(RunChild({"openfile", "C:\\lock.dat", Hex(OF_READWRITE | OF_SHARE_EXCLUSIVE)}), 0);
}

TEST_F(SharingTest, OpenFileExclusiveFailsWhileAnotherProcessHoldsIt) {
  ChildHolder child({"holdopenfile", "C:\\lock.dat", Hex(OF_READWRITE | OF_SHARE_EXCLUSIVE)});
  ASSERT_EQ(child.result(), 0);
  OFSTRUCT ofs;
  EXPECT_EQ(OpenFile("C:\\lock.dat", &ofs, OF_READWRITE | OF_SHARE_EXCLUSIVE), HFILE_ERROR);
  EXPECT_EQ(ofs.nErrCode, WORD(ERROR_SHARING_VIOLATION));
  child.Release();
  HFILE f = OpenFile("C:\\lock.dat", &ofs, OF_READWRITE | OF_SHARE_EXCLUSIVE);
  EXPECT_NE(f, HFILE_ERROR);
  _lclose(f);
}

TEST_F(SharingTest, OpenFileDenyWriteAdmitsReadersOnly) {
  OFSTRUCT ofs;
  HFILE f = OpenFile("C:\\lock.dat", &ofs, OF_READ | OF_SHARE_DENY_WRITE);
  ASSERT_NE(f, HFILE_ERROR);
  EXPECT_EQ(RunChild(ChildOpen("open", R, SR)), 0);
  EXPECT_EQ(RunChild(ChildOpen("open", R | W, SR | SW)), int(ERROR_SHARING_VIOLATION));
  _lclose(f);
}

TEST_F(SharingTest, OpenFileCreatesTestsExistenceAndFillsTheRecord) {
  OFSTRUCT ofs;
  std::memset(&ofs, 0x55, sizeof ofs);
  // The status-monitor pattern: create the lock file when missing, then open it exclusively.
  EXPECT_EQ(OpenFile("C:\\TEMP\\monitor.lck", &ofs, OF_EXIST), HFILE_ERROR);
  EXPECT_EQ(ofs.nErrCode, WORD(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(ofs.cBytes, sizeof(OFSTRUCT));
  HFILE f = OpenFile("C:\\TEMP\\monitor.lck", &ofs, OF_CREATE | OF_WRITE);
  ASSERT_NE(f, HFILE_ERROR);
  EXPECT_GT(f, 0);
  EXPECT_STREQ(ofs.szPathName, "C:\\TEMP\\monitor.lck");
  EXPECT_EQ(_lclose(f), 0);
  EXPECT_NE(OpenFile("C:\\TEMP\\monitor.lck", &ofs, OF_EXIST), HFILE_ERROR);
  // OF_EXIST leaves nothing open: an exclusive open succeeds right after it.
  f = OpenFile("C:\\TEMP\\monitor.lck", &ofs, OF_READWRITE | OF_SHARE_EXCLUSIVE);
  ASSERT_NE(f, HFILE_ERROR);
  _lclose(f);

  // OF_CREATE truncates an existing file.
  WriteBytes(Posix(u"C:\\TEMP\\monitor.lck"), "stale");
  f = OpenFile("C:\\TEMP\\monitor.lck", &ofs, OF_CREATE | OF_READWRITE);
  ASSERT_NE(f, HFILE_ERROR);
  _lclose(f);
  EXPECT_EQ(ReadBytes(Posix(u"C:\\TEMP\\monitor.lck")), "");
}

TEST_F(SharingTest, OpenFileFindsBareNamesInTheWindowsFolder) {
  WriteBytes(Posix(u"C:\\WINDOWS\\Varko5.INI"), "[x]\r\n");
  OFSTRUCT ofs;
  HFILE f = OpenFile("varko5.ini", &ofs, OF_READ);
  ASSERT_NE(f, HFILE_ERROR);
  EXPECT_STREQ(ofs.szPathName, "C:\\WINDOWS\\varko5.ini");
  _lclose(f);
  EXPECT_TRUE(OpenFile("varko5.ini", &ofs, OF_DELETE));
  EXPECT_EQ(GetFileAttributesW(u"C:\\WINDOWS\\Varko5.INI"), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
