// The Windows path space: drives, separators, case and length limits.
#include <machine_test.h>
#include <windows.h>


#include <fstream>
#include <sys/stat.h>

using plattest::MachineTest;

class PathsTest : public MachineTest {};

TEST_F(PathsTest, DriveCIsTheStateDriveAndZIsThePosixRoot) {
  std::string p;
  DWORD err = 0;
  ASSERT_TRUE(plattest::MapToPosix(u"C:\\WINDOWS\\system32", p, &err));
  EXPECT_EQ(p, root() + "/drive_c/WINDOWS/system32");
  ASSERT_TRUE(plattest::MapToPosix(u"z:/etc/hostname", p, &err));
  EXPECT_EQ(p, "/etc/hostname");
  EXPECT_FALSE(plattest::MapToPosix(u"Q:\\x", p, &err));
  EXPECT_EQ(err, DWORD(ERROR_INVALID_DRIVE));
}

TEST_F(PathsTest, ExistingNamesAreFoundWithoutCase) {
  std::string dir = root() + "/drive_c/Spool";
  ::mkdir(dir.c_str(), 0700);
  std::ofstream(dir + "/Job.Tmp") << "x";
  std::string p;
  ASSERT_TRUE(plattest::MapToPosix(u"c:\\SPOOL\\job.tmp", p, nullptr));
  EXPECT_EQ(p, dir + "/Job.Tmp");
  // A missing last component keeps its spelling, so it can be created.
  ASSERT_TRUE(plattest::MapToPosix(u"C:\\spool\\New.txt", p, nullptr));
  EXPECT_EQ(p, dir + "/New.txt");
}

TEST_F(PathsTest, DotsAndMixedSeparatorsAreResolved) {
  std::string p;
  ASSERT_TRUE(plattest::MapToPosix(u"C:\\a\\.\\b\\..\\c/d", p, nullptr));
  EXPECT_EQ(p, root() + "/drive_c/a/c/d");
}

TEST_F(PathsTest, LongPathsAndBadNamesFail) {
  std::u16string longp = u"C:\\" + std::u16string(256, u'a');
  std::string p;
  DWORD err = 0;
  EXPECT_EQ(longp.size(), 259u);
  EXPECT_TRUE(plattest::MapToPosix(longp, p, &err));
  longp += u'a';
  EXPECT_FALSE(plattest::MapToPosix(longp, p, &err));
  EXPECT_EQ(err, DWORD(ERROR_FILENAME_EXCED_RANGE));
  EXPECT_FALSE(plattest::MapToPosix(u"C:\\a|b", p, &err));
  EXPECT_EQ(err, DWORD(ERROR_INVALID_NAME));
  EXPECT_FALSE(plattest::MapToPosix(u"\\\\server\\share", p, &err));
  EXPECT_EQ(err, DWORD(ERROR_BAD_PATHNAME));
}

TEST_F(PathsTest, PosixPathsMapBackToWindowsNames) {
  EXPECT_EQ(plattest::MapToWindows(root() + "/drive_c/WINDOWS/system32"), u"C:\\WINDOWS\\system32");
  EXPECT_EQ(plattest::MapToWindows("/usr/lib"), u"Z:\\usr\\lib");
}
