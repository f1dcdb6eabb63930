// Failure paths: a printer write that fails ends the job's output cleanly (the rest of the
// buffer and every later buffer unprocessed, the job still ends and releases everything),
// and streams that break their format (cut headers, wrong tags, records cut off by the end
// of the job, absurd lengths) fail without reading outside the buffer.
#include "spool_fixture.h"

namespace spooltest {
namespace {

using FailuresTest = ShimTest;

TEST_F(FailuresTest, FailingPrinterWriteEndsTheJobCleanly) {
  Begin();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(Write(Stream().Data("one")));
  plattest::FailCall("WritePrinter", 0, 1, ERROR_WRITE_FAULT);
  Stream s;
  s.Data("two").Data("three");
  DWORD written = 0xFFFF;
  EXPECT_FALSE(Write(s, &written));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WRITE_FAULT));
  EXPECT_EQ(written, 0u);
  // Later buffers are not processed, even though the printer would take them now.
  EXPECT_FALSE(Write(Stream().Data("four"), &written));
  EXPECT_EQ(written, 0u);
  const LONG *counts = StandInCounts();
  ASSERT_NE(counts, nullptr);
  EXPECT_TRUE(endDoc_(job_));
  close_(job_);
  job_ = nullptr;
  EXPECT_EQ(counts[1], 1);
  EXPECT_EQ(counts[6], 0);
  EXPECT_EQ(Finish(), "one");
}

TEST_F(FailuresTest, FailingWriteDuringAReplayStopsIt) {
  Begin();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(Write(Stream().Rec(SPLOP_STARTCAPTURE, 0).Data(std::string(9000, 'r')).Rec(SPLOP_ENDCAPTURE, 0)));
  plattest::FailCall("WritePrinter", 1, 1, ERROR_WRITE_FAULT);  // the second piece fails
  Stream s;
  s.Rec(SPLOP_REPLAYCAPTURE, -1).Data("after");
  DWORD written = 0;
  EXPECT_FALSE(Write(s, &written));
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(Finish(), std::string(4096, 'r'));
  EXPECT_EQ(TempCaptures(), 0);
}

TEST_F(FailuresTest, WrittenCountsTheRecordsProcessedBeforeTheFailure) {
  Begin();
  ASSERT_FALSE(HasFatalFailure());
  plattest::FailCall("WritePrinter", 1, 1, ERROR_WRITE_FAULT);
  Stream s;
  s.Data("ab").Rec(SPLOP_ENDCAPTURE, 0).Data("cd").Data("ef");
  DWORD written = 0;
  EXPECT_FALSE(Write(s, &written));
  EXPECT_EQ(written, 14u + 12u);
  EXPECT_EQ(Finish(), "ab");
}

TEST_F(FailuresTest, MalformedStreamsFailCleanly) {
  LoadShim();
  struct Case {
    const char *what;
    std::vector<std::vector<BYTE>> buffers;
    std::string port;      // what reached the printer
    bool endDocOk;         // DrvSplEndDoc's answer
  };
  auto bytes = [](Stream s) { return s.bytes; };
  auto cut = [](Stream s, size_t drop) {
    s.bytes.resize(s.bytes.size() - drop);
    return s.bytes;
  };
  std::vector<BYTE> wrongTag = bytes(Stream().Data("ok"));
  {
    Stream bad;
    bad.Data("x");
    bad.bytes[8] = 0xAD;  // the second header's tag is wrong
    wrongTag.insert(wrongTag.end(), bad.bytes.begin(), bad.bytes.end());
  }
  std::vector<BYTE> hugeName = bytes(Stream().Data("ok").Rec(SPLOP_SETFILE, 0x7FFFFFF0));
  std::vector<BYTE> hugeCopy = bytes(Stream().Data("ok").Rec(SPLOP_COPYFILE, 0x40000000));
  const Case cases[] = {
      {"header cut short", {cut(Stream().Data("ok").Rec(SPLOP_STARTCAPTURE, 0), 5)}, "ok", true},
      {"wrong tag", {wrongTag}, "ok", true},
      {"name longer than any record", {hugeName}, "ok", true},
      {"copy-file name longer than any record", {hugeCopy}, "ok", true},
      {"data record cut off by the end of the job", {cut(Stream().Data("ok").Data("abcdef"), 2)}, "okabcd", false},
      {"name record cut off by the end of the job",
       {cut(Stream().Data("ok").Named(SPLOP_COPYFILE, u"C:\\PAGEOVER\\file.txt"), 4)}, "ok", false},
      {"name without terminator", {bytes(Stream().Data("<").Payload(SPLOP_COPYFILE, {'C', 0, ':', 0}).Data(">"))},
       "<>", true},
      {"size-plus shorter than its number", {bytes(Stream().Data("<").Payload(SPLOP_FILESIZEPLUS, {0, 0, 1}).Data(">"))},
       "<>", true},
      {"set file of one byte", {bytes(Stream().Payload(SPLOP_SETFILE, {'A'}).Rec(SPLOP_STARTCAPTURE, 0).Data("t")
                                      .Rec(SPLOP_ENDCAPTURE, 0).Rec(SPLOP_REPLAYCAPTURE, -1))},
       "t", true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    plattest::TruncatePortFile(std::u16string(u"C:\\") + kPrinter + u".prn");
    StartSpoolerJob();
    job_ = start_(printer_, jobId_);
    ASSERT_NE(job_, nullptr);
    for (const auto &b : c.buffers) Write(b);
    SetLastError(0);
    EXPECT_EQ(endDoc_(job_) != FALSE, c.endDocOk);
    if (!c.endDocOk) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
    }
    close_(job_);
    job_ = nullptr;
    EXPECT_EQ(Finish(), c.port);
  }
  EXPECT_EQ(TempCaptures(), 0);
}

TEST_F(FailuresTest, BrokenStreamStopsTheRestOfTheJob) {
  Begin();
  ASSERT_FALSE(HasFatalFailure());
  Stream s;
  s.Data("ok");
  s.bytes.push_back('!');  // three stray bytes: no room for a header
  s.bytes.push_back('!');
  s.bytes.push_back('!');
  DWORD written = 0;
  EXPECT_FALSE(Write(s, &written));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
  EXPECT_EQ(written, 14u);
  EXPECT_FALSE(Write(Stream().Data("more"), &written));
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(Finish(), "ok");
}

TEST_F(FailuresTest, BadArgumentsAreRefused) {
  Begin();
  ASSERT_FALSE(HasFatalFailure());
  DWORD written = 7;
  EXPECT_FALSE(write_(nullptr, nullptr, 0, &written));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(written, 0u);
  EXPECT_FALSE(write_(job_, nullptr, 5, &written));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(endDoc_(nullptr));
  EXPECT_FALSE(abort_(nullptr));
  EXPECT_FALSE(startPage_(nullptr));
  close_(nullptr);  // ignored
  EXPECT_EQ(start_(nullptr, 1), nullptr);
  EXPECT_EQ(Finish(), "");
}

}  // namespace
}  // namespace spooltest
