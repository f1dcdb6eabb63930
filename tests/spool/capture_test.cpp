// Captures: a temporary capture replayed twice gives the same bytes and is deleted when
// discarded or at the end of the job; a named capture whose write fails is deleted; names
// that leave their folder are refused before anything is opened or created.
#include "spool_fixture.h"

namespace spooltest {
namespace {

using CaptureTest = ShimTest;

TEST_F(CaptureTest, TemporaryCaptureReplayedTwiceGivesTheSameBytes) {
  Begin();
  ASSERT_FALSE(HasFatalFailure());
  std::string captured;
  for (int i = 0; i < 3000; ++i) captured += static_cast<char>(i * 7);  // several replay pieces
  EXPECT_TRUE(Write(Stream().Rec(SPLOP_SETFILE, 0).Rec(SPLOP_STARTCAPTURE, 0).Data(captured.substr(0, 1000))));
  EXPECT_TRUE(Write(Stream().Data(captured.substr(1000)).Rec(SPLOP_ENDCAPTURE, 0)));
  EXPECT_EQ(TempCaptures(), 1);
  EXPECT_TRUE(Write(Stream().Rec(SPLOP_REPLAYCAPTURE, -1).Data("#")));
  EXPECT_TRUE(Write(Stream().Rec(SPLOP_REPLAYCAPTURE, -1)));
  EXPECT_TRUE(Write(Stream().Rec(SPLOP_DISCARDCAPTURE, -2)));
  EXPECT_EQ(TempCaptures(), 0);
  EXPECT_TRUE(Write(Stream().Rec(SPLOP_REPLAYCAPTURE, -1).Data("!")));  // nothing left to replay
  EXPECT_EQ(Finish(), captured + "#" + captured + "!");
}

TEST_F(CaptureTest, KeptCapturesAndAnOpenOneAreDeletedWhenTheJobCloses) {
  Begin();
  ASSERT_FALSE(HasFatalFailure());
  Stream s;
  for (int i = 0; i < 30; ++i) s.Rec(SPLOP_STARTCAPTURE, 0).Data("c").Rec(SPLOP_ENDCAPTURE, 0);  // array grows
  s.Rec(SPLOP_STARTCAPTURE, 0).Data("open");
  EXPECT_TRUE(Write(s));
  EXPECT_EQ(TempCaptures(), 31);
  EXPECT_TRUE(Write(Stream().Rec(SPLOP_DISCARDCAPTURE, -1)));
  EXPECT_EQ(TempCaptures(), 30);
  EXPECT_EQ(Finish(), "");
  EXPECT_EQ(TempCaptures(), 0);
}

TEST_F(CaptureTest, StartingACaptureWhileOneIsOpenKeepsTheFirst) {
  Begin();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(Write(Stream().Rec(SPLOP_STARTCAPTURE, 0).Data("first").Rec(SPLOP_STARTCAPTURE, 0).Data("second")
                        .Rec(SPLOP_REPLAYCAPTURE, 1).Data("|").Rec(SPLOP_REPLAYCAPTURE, 2)));
  EXPECT_EQ(Finish(), "first|second");
  EXPECT_EQ(TempCaptures(), 0);
}

TEST_F(CaptureTest, FailedWriteIntoANamedCaptureDeletesIt) {
  Begin();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(Write(Stream().Named(SPLOP_SETFILE, u"C:\\PAGEOVER\\overlay.bin").Rec(SPLOP_STARTCAPTURE, 0).Data("a")));
  EXPECT_TRUE(Exists(u"C:\\PAGEOVER\\overlay.bin"));
  plattest::FailCall("WriteFile", 0, 1, ERROR_DISK_FULL);
  Stream s;
  s.Data("b").Rec(SPLOP_ENDCAPTURE, 0).Data("never");
  DWORD written = 0;
  EXPECT_FALSE(Write(s, &written));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
  EXPECT_EQ(written, 0u);
  EXPECT_FALSE(Exists(u"C:\\PAGEOVER\\overlay.bin"));
  EXPECT_FALSE(Write(Stream().Data("later")));  // the job writes nothing more
  EXPECT_EQ(Finish(), "");
}

TEST_F(CaptureTest, TemporaryFileThatCannotBeMadeIsReportedAndItsDataFails) {
  Begin();
  ASSERT_FALSE(HasFatalFailure());
  plattest::TakeDebugOutput();
  plattest::FailCall("CreateFileW", 0, 1, ERROR_ACCESS_DENIED);
  DWORD written = 0;
  Stream s;
  s.Data("before").Rec(SPLOP_STARTCAPTURE, 0).Data("lost");
  EXPECT_FALSE(Write(s, &written));
  // The record that failed and what follows it are not processed.
  EXPECT_EQ(written, 18u + 12u);
  // No window manager in this process: the message goes to the debug output.
  const std::string debug = plattest::TakeDebugOutput();
  EXPECT_NE(debug.find("GetLastError: "), std::string::npos) << debug;
  EXPECT_EQ(TempCaptures(), 0);  // the name GetTempFileNameW made is not left behind
  EXPECT_EQ(Finish(), "before");
}

TEST_F(CaptureTest, NamesOutsideTheirFolderAreRefused) {
  LoadShim();
  ASSERT_TRUE(WriteAll(u"C:\\secret.txt", "SECRET"));
  ASSERT_TRUE(WriteAll(u"C:\\PAGEOVER\\file.txt", "FILE"));
  const std::u16string refused[] = {
      u"C:\\PAGEOVER\\..\\secret.txt", u"C:\\PAGEOVER\\.\\file.txt", u"..\\secret.txt", u"\\secret.txt",
      u"\\\\.\\C:\\secret.txt",    u"\\\\?\\C:\\secret.txt", u"C:secret.txt",   u"C:\\PAGEOVER\\file.txt:stream",
      u"C:\\PAGEOVER\\*.txt",          u"C:\\PAGEOVER\\",            u"C:\\PAGEOVER\\\\file.txt",
      // rooted names outside the overlay folder: a file elsewhere, the host's files, a share
      u"C:\\secret.txt", u"C:\\made.txt", plattest::MapToWindows(root() + "/drive_c/secret.txt"),
      u"\\\\server\\share\\secret.txt",
  };
  for (const auto &name : refused) {
    SCOPED_TRACE(std::string(name.begin(), name.end()));
    bool ok = false;
    // Copied, sized, or copied into a capture: nothing of the file reaches the printer.
    EXPECT_EQ(RunJob(Stream().Data("<").Named(SPLOP_COPYFILE, name).Named(SPLOP_FILESIZE, name)
                         .Named(SPLOP_COPYFILETOCAPTURE, name).Data(">"),
                     &ok),
              "<>");
    EXPECT_TRUE(ok);
    // As a capture's name it creates nothing, and the captured data fails instead of going
    // to the printer.
    const std::string port = RunJob(Stream().Named(SPLOP_SETFILE, name).Rec(SPLOP_STARTCAPTURE, 0).Data("cap")
                                        .Rec(SPLOP_ENDCAPTURE, 0),
                                    &ok);
    EXPECT_EQ(port, "");
    EXPECT_FALSE(ok);
  }
  EXPECT_EQ(Text(ReadAll(u"C:\\secret.txt")), "SECRET");
  EXPECT_FALSE(Exists(u"C:\\made.txt"));
  EXPECT_EQ(TempCaptures(), 0);
}

TEST_F(CaptureTest, RelativeNamesBelongToTheTemporaryFolder) {
  Begin();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(Write(Stream().Named(SPLOP_SETFILE, u"job.cap").Rec(SPLOP_STARTCAPTURE, 0).Data("rel")
                        .Rec(SPLOP_ENDCAPTURE, 0).Named(SPLOP_COPYFILE, u"job.cap")));
  EXPECT_EQ(Finish(), "rel");
  std::u16string tmp = WinPath(tmp_) + u"\\job.cap";
  EXPECT_EQ(Text(ReadAll(tmp)), "rel");
}

}  // namespace
}  // namespace spooltest
