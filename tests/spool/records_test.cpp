// Every record type of the stream executed by the shim, with the bytes arriving in the
// printer's port file through the stand-in printer interface DLL and the spooler.
#include "spool_fixture.h"

namespace spooltest {
namespace {

using RecordsTest = ShimTest;

std::string Bytes1234() { return std::string(1234, 'x'); }

TEST_F(RecordsTest, EachRecordTypeReachesThePortAsItsOpSays) {
  LoadShim();
  ASSERT_TRUE(WriteAll(u"C:\\PAGEOVER\\file.txt", "FILE-BYTES"));
  ASSERT_TRUE(WriteAll(u"C:\\PAGEOVER\\big.bin", Bytes1234()));
  struct Case {
    const char *what;
    Stream stream;
    std::string port;
  };
  const std::string raw1234("\xD2\x04\x00\x00", 4);
  const Case cases[] = {
      {"data", Stream().Data("hello"), "hello"},
      {"direct data", Stream().Direct("dl"), "dl"},
      {"empty data header", Stream().Rec(SPLOP_DATA, 0).Data("x"), "x"},
      {"copy file", Stream().Data("<").Named(SPLOP_COPYFILE, u"C:\\PAGEOVER\\file.txt").Data(">"), "<FILE-BYTES>"},
      {"copy file, missing", Stream().Data("<").Named(SPLOP_COPYFILE, u"C:\\PAGEOVER\\none.txt").Data(">"), "<>"},
      {"file size", Stream().Named(SPLOP_FILESIZE, u"C:\\PAGEOVER\\big.bin"), "1234"},
      {"file size plus", Stream().SizePlus(u"C:\\PAGEOVER\\big.bin", 16), "1250"},
      {"file size plus, negative", Stream().SizePlus(u"C:\\PAGEOVER\\big.bin", -1300), "-66"},
      {"file size binary", Stream().Named(SPLOP_FILESIZEBINARY, u"C:\\PAGEOVER\\big.bin"), raw1234},
      {"file size of a missing file", Stream().Named(SPLOP_FILESIZE, u"C:\\PAGEOVER\\none.bin").Data("."), "."},
      {"file size without payload", Stream().Rec(SPLOP_FILESIZE, -1).Data("."), "."},
      {"copy file to capture, not capturing", Stream().Named(SPLOP_COPYFILETOCAPTURE, u"C:\\PAGEOVER\\file.txt"),
       "FILE-BYTES"},
      {"temporary capture, replayed", Stream().Rec(SPLOP_STARTCAPTURE, 0).Data("cap").Rec(SPLOP_ENDCAPTURE, 0)
                                          .Data("|").Rec(SPLOP_REPLAYCAPTURE, -1),
       "|cap"},
      {"direct data while capturing", Stream().Rec(SPLOP_STARTCAPTURE, 0).Data("c").Direct("D")
                                          .Rec(SPLOP_ENDCAPTURE, 0).Rec(SPLOP_REPLAYCAPTURE, -1),
       "Dc"},
      {"file size into the capture", Stream().Rec(SPLOP_STARTCAPTURE, 0).Named(SPLOP_FILESIZE, u"C:\\PAGEOVER\\big.bin")
                                         .Rec(SPLOP_ENDCAPTURE, 0).Data("=").Rec(SPLOP_REPLAYCAPTURE, 1),
       "=1234"},
      {"copy file into the capture", Stream().Rec(SPLOP_STARTCAPTURE, 0)
                                         .Named(SPLOP_COPYFILETOCAPTURE, u"C:\\PAGEOVER\\file.txt")
                                         .Rec(SPLOP_ENDCAPTURE, 0).Data("=").Rec(SPLOP_REPLAYCAPTURE, -1),
       "=FILE-BYTES"},
      {"capture size", Stream().Rec(SPLOP_STARTCAPTURE, 0).Data("12345").Rec(SPLOP_ENDCAPTURE, 0)
                           .Rec(SPLOP_CAPTURESIZE, -1).Data(":").Rec(SPLOP_CAPTURESIZE, 1),
       "5:5"},
      {"capture size without captures", Stream().Rec(SPLOP_CAPTURESIZE, -1).Data("."), "."},
      {"replay without captures", Stream().Rec(SPLOP_REPLAYCAPTURE, -1).Data("."), "."},
      {"second of two captures", Stream().Rec(SPLOP_STARTCAPTURE, 0).Data("one").Rec(SPLOP_ENDCAPTURE, 0)
                                     .Rec(SPLOP_STARTCAPTURE, 0).Data("two").Rec(SPLOP_ENDCAPTURE, 0)
                                     .Rec(SPLOP_REPLAYCAPTURE, 2).Rec(SPLOP_REPLAYCAPTURE, 1)
                                     .Rec(SPLOP_REPLAYCAPTURE, 3),
       "twoone"},
      {"discard the first, replay the rest", Stream().Rec(SPLOP_STARTCAPTURE, 0).Data("one").Rec(SPLOP_ENDCAPTURE, 0)
                                                 .Rec(SPLOP_STARTCAPTURE, 0).Data("two").Rec(SPLOP_ENDCAPTURE, 0)
                                                 .Rec(SPLOP_DISCARDCAPTURE, 1).Rec(SPLOP_REPLAYCAPTURE, 1)
                                                 .Rec(SPLOP_DISCARDCAPTURE, 7).Rec(SPLOP_REPLAYCAPTURE, -1),
       "twotwo"},
      {"local and unknown ops do nothing", Stream().Rec(10, 5).Rec(11, 1).Rec(12, 1).Rec(13, 1).Rec(14, 3)
                                               .Rec(99, 1000).Data("ok"),
       "ok"},
      {"set file cleared", Stream().Named(SPLOP_SETFILE, u"C:\\PAGEOVER\\named.bin").Rec(SPLOP_SETFILE, 0)
                               .Rec(SPLOP_STARTCAPTURE, 0).Data("t").Rec(SPLOP_ENDCAPTURE, 0)
                               .Rec(SPLOP_REPLAYCAPTURE, -1),
       "t"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    bool ok = false;
    EXPECT_EQ(RunJob(c.stream, &ok), c.port);
    EXPECT_TRUE(ok);
  }
  EXPECT_FALSE(Exists(u"C:\\PAGEOVER\\named.bin"));
  EXPECT_EQ(TempCaptures(), 0);
}

TEST_F(RecordsTest, NamedCaptureHoldsExactlyTheCapturedData) {
  Begin();
  ASSERT_FALSE(HasFatalFailure());
  const std::string data = "\x1b" "&f1y0X" + std::string(5000, 'm') + "\x1b" "&f1X";
  EXPECT_TRUE(Write(Stream().Named(SPLOP_SETFILE, u"C:\\PAGEOVER\\overlay.bin").Rec(SPLOP_STARTCAPTURE, 0)
                        .Data(data).Rec(SPLOP_ENDCAPTURE, 0).Data("after")));
  EXPECT_EQ(Finish(), "after");
  EXPECT_EQ(Text(ReadAll(u"C:\\PAGEOVER\\overlay.bin")), data);
  EXPECT_EQ(TempCaptures(), 0);
}

TEST_F(RecordsTest, DataRecordSplitOverBuffersStreamsThrough) {
  Begin();
  ASSERT_FALSE(HasFatalFailure());
  // A 10000-byte download: its header sent alone, then the bytes in three buffers, then more.
  const std::string payload(10000, 'd');
  Stream header;
  header.Rec(SPLOP_DIRECTDATA, 10000);
  DWORD written = 0;
  EXPECT_TRUE(Write(header, &written));
  EXPECT_EQ(written, SPLRECORD_HEADER_SIZE);
  std::vector<BYTE> a(payload.begin(), payload.begin() + 4000), b(payload.begin() + 4000, payload.begin() + 9990);
  std::vector<BYTE> c(payload.begin() + 9990, payload.end());
  EXPECT_TRUE(Write(a, &written));
  EXPECT_EQ(written, 4000u);
  EXPECT_TRUE(Write(b));
  Stream tail;
  tail.Raw(c).Data("+end");
  EXPECT_TRUE(Write(tail, &written));
  EXPECT_EQ(written, tail.bytes.size());
  EXPECT_TRUE(endDoc_(job_));
  EXPECT_EQ(Finish(), payload + "+end");
}

TEST_F(RecordsTest, NameRecordSplitOverBuffersIsCollected) {
  Begin();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(WriteAll(u"C:\\PAGEOVER\\file.txt", "FILE-BYTES"));
  Stream s;
  s.Named(SPLOP_COPYFILE, u"C:\\PAGEOVER\\file.txt");
  const std::vector<BYTE> first(s.bytes.begin(), s.bytes.begin() + 17), second(s.bytes.begin() + 17, s.bytes.end());
  EXPECT_TRUE(Write(first));
  EXPECT_TRUE(Write(second));
  EXPECT_EQ(Finish(), "FILE-BYTES");
}

TEST_F(RecordsTest, PagesAndEndsReachTheInterfaceDll) {
  Begin();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(startPage_(job_));  // the DLL has no page hooks: TRUE
  EXPECT_TRUE(Write(Stream().Data("p")));
  EXPECT_TRUE(endPage_(job_));
  const LONG *counts = StandInCounts();
  ASSERT_NE(counts, nullptr);
  EXPECT_EQ(counts[0], 1);  // SPLStartDoc
  EXPECT_EQ(counts[3], 1);  // SPLWritePrinter
  EXPECT_EQ(counts[5], static_cast<LONG>(sizeof(SPLFUNC)));
  EXPECT_EQ(Finish(), "p");
  EXPECT_EQ(counts[1], 1);  // SPLEndDoc
  EXPECT_EQ(counts[2], 0);
  EXPECT_EQ(counts[6], 0);  // its job record freed
}

TEST_F(RecordsTest, AbortReachesTheInterfaceDll) {
  Begin();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(Write(Stream().Data("p")));
  const LONG *counts = StandInCounts();
  ASSERT_NE(counts, nullptr);
  Finish(true);
  EXPECT_EQ(counts[1], 0);
  EXPECT_EQ(counts[2], 1);  // SPLAbortDoc
  EXPECT_EQ(counts[6], 0);
}

TEST_F(RecordsTest, FirstBufferThatIsNoRecordStreamPassesThroughUnchanged) {
  LoadShim();
  // Eight bytes, and a longer buffer without the tag: both make the whole job plain data.
  const std::vector<std::vector<BYTE>> jobs[] = {
      {{'E', '\x1b', 'E', 'x', 'y', 'z', '1', '2'}},
      {std::vector<BYTE>(20, 'P')},
  };
  for (const auto &buffers : jobs) {
    std::vector<std::vector<BYTE>> all = buffers;
    Stream later;
    later.Data("z");  // a record-looking buffer later in the job is plain data too
    all.push_back(later.bytes);
    std::string expected;
    for (const auto &b : all) expected += Text(b);
    bool ok = false;
    EXPECT_EQ(RunJob(all, &ok), expected);
    EXPECT_TRUE(ok);
  }
}

}  // namespace
}  // namespace spooltest
