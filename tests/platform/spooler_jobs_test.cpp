// Jobs: bytes to the port file and to output files exactly, AbortPrinter, WritePrinter
// failures, job records (levels 1 and 2), AddJobW/ScheduleJob, and two processes printing on
// one printer at once without interleaving.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include <platform_test.h>

#include "spooler_fixture.h"

using spltest::Bytes;
using spltest::ReadFile;
using spltest::SpoolerTest;

namespace {

// Runs print jobs through the winspool calls on a fresh machine and compares what lands in the
// port file or output file byte for byte. The set-up installs the driver before adding the
// printer, because the printer names its driver, and the open handle in h_ is shared by the tests
// and passed to the inherited Print helper. A job goes from StartDocPrinter through WritePrinter
// to EndDocPrinter, which delivers it, or to AbortPrinter, which drops it. Faults are injected
// with plattest::FailCall, which takes the number of calls to let pass, the number to fail (-1
// until ClearFailures) and the error to report.
class SpoolerJobs : public SpoolerTest {
 protected:
  void SetUp() override {
    SpoolerTest::SetUp();
    InstallPlainDriver();
    h_ = AddPrinter(u"Job Printer");
  }
  // The printer handle is closed before the base class takes the machine down.
  void TearDown() override {
    ClosePrinter(h_);
    SpoolerTest::TearDown();
  }
  HANDLE h_ = nullptr;
};

// Gives n repeatable bytes, (i * 31 + seed) mod 256. As 31 is odd, any 256 neighbouring bytes hold
// all 256 values, so NUL, CR and LF occur and a text-mode translation or a stop at NUL would show.
// With seed 1 the bytes start 1, 32, 63, and at i = 9 the sum 280 wraps to 24.
std::string Binary(size_t n, int seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = char((i * 31 + seed) & 0xFF);
  return s;
}

TEST_F(SpoolerJobs, JobsAppendToThePortFileByteExact) {
  // The literal is split because "\x1bE" would read E as a further hex digit. The explicit length
  // 2 and the separate NUL make b 7 bytes long with a zero in the middle.
  std::string a = Binary(10000, 1), b = std::string("\x1b" "E", 2) + std::string(1, '\0') + "tail";
  DWORD j1 = Print(h_, a);
  EXPECT_EQ(Bytes(ReadFile(kPort)), a);  // complete before EndDocPrinter returned
  DWORD j2 = Print(h_, b, kPort);        // the port's own name is the printer
  EXPECT_GT(j2, j1);
  EXPECT_EQ(Bytes(ReadFile(kPort)), a + b);
  // A delivered job leaves no spool file behind.
  std::vector<BYTE> kept;
  EXPECT_FALSE(plattest::JobBytes(j1, &kept));
  EXPECT_FALSE(plattest::JobBytes(j2, &kept));
  EXPECT_TRUE(plattest::TruncatePortFile(kPort));
  EXPECT_TRUE(ReadFile(kPort).empty());
  // Printed jobs leave the queue.
  DWORD needed = 0, count = 5;
  // An empty queue needs no buffer, so the null one succeeds. The count starts at 5 so that the 0
  // must have come from the call.
  EXPECT_TRUE(EnumJobsW(h_, 0, 100, 1, nullptr, 0, &needed, &count));
  EXPECT_EQ(count, 0u);
}

TEST_F(SpoolerJobs, APrinterThatKeepsPrintedJobsKeepsTheirBytes) {
  HANDLE keeper = AddPrinter(u"Keeper", u"Plain Driver", kPort, nullptr, PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS);
  ASSERT_NE(keeper, nullptr);
  const DWORD job = Print(keeper, "kept bytes");
  std::vector<BYTE> bytes;
  ASSERT_TRUE(plattest::JobBytes(job, &bytes));
  EXPECT_EQ(Bytes(bytes), "kept bytes");
  DWORD needed = 0, count = 0;
  // This call only finds the size; its result is left unchecked because the call with the real
  // buffer is the one asserted.
  EnumJobsW(keeper, 0, 100, 1, nullptr, 0, &needed, &count);
  std::vector<BYTE> list(needed ? needed : 1);
  ASSERT_TRUE(EnumJobsW(keeper, 0, 100, 1, list.data(), needed, &needed, &count));
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(reinterpret_cast<JOB_INFO_1W *>(list.data())->JobId, job);
  // Status is a set of flags, so only the one bit is tested.
  EXPECT_TRUE(reinterpret_cast<JOB_INFO_1W *>(list.data())->Status & JOB_STATUS_PRINTED);
  ClosePrinter(keeper);
}

TEST_F(SpoolerJobs, AFullDiskFailsTheJobWithDiskFullAndTheNextJobPrints) {
  std::u16string doc = u"d";
  DOC_INFO_1W di{doc.data(), nullptr, nullptr};
  const DWORD job = StartDocPrinterW(h_, 1, reinterpret_cast<LPBYTE>(&di));
  ASSERT_NE(job, 0u);
  DWORD written = 0;
  EXPECT_TRUE(WritePrinter(h_, const_cast<char *>("before"), 6, &written));
  // No write passes first and each one fails until ClearFailures, so the fault covers the failing
  // WritePrinter and also the AbortPrinter after it, which must succeed without disk space.
  plattest::FailCall("DiskWrite", 0, -1, ERROR_DISK_FULL);
  SetLastError(0);
  EXPECT_FALSE(WritePrinter(h_, const_cast<char *>("lost"), 4, &written));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_DISK_FULL));
  EXPECT_TRUE(AbortPrinter(h_));
  plattest::ClearFailures();
  std::vector<BYTE> bytes;
  EXPECT_FALSE(plattest::JobBytes(job, &bytes));  // nothing half-written stays
  EXPECT_TRUE(ReadFile(kPort).empty());
  // The same handle takes a new document after the abort. An exact "after" also shows that neither
  // "before" nor "lost" reached the port.
  Print(h_, "after");
  EXPECT_EQ(Bytes(ReadFile(kPort)), "after");
  // The port file itself on a full disk: the job fails with the same error.
  plattest::FailCall("DiskWrite", 1, -1, ERROR_DISK_FULL);  // the spool file takes its write
  const DWORD full = StartDocPrinterW(h_, 1, reinterpret_cast<LPBYTE>(&di));
  ASSERT_NE(full, 0u);
  // This write uses up the one disk write that is let through, which moves the failure to the
  // delivery inside EndDocPrinter.
  EXPECT_TRUE(WritePrinter(h_, const_cast<char *>("x"), 1, &written));
  SetLastError(0);
  EXPECT_FALSE(EndDocPrinter(h_));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_DISK_FULL));
  plattest::ClearFailures();
}

TEST_F(SpoolerJobs, OutputFileGetsExactlyTheJob) {
  const char16_t out[] = u"c:\\temp\\JOURNAL.BIN";
  spltest::WriteFile(out, "old contents that are longer");
  std::string data = Binary(5000, 9);
  Print(h_, data, out);
  // Read back under another spelling of the path, so the output name must resolve without regard
  // to case.
  EXPECT_EQ(Bytes(ReadFile(u"C:\\TEMP\\journal.bin")), data);
  EXPECT_TRUE(ReadFile(kPort).empty());
  // One byte goes over the 5000 of the previous job. The comparison holds only if the file is cut
  // to zero length first, not overwritten from the start.
  Print(h_, "x", out);
  EXPECT_EQ(Bytes(ReadFile(out)), "x");
}

TEST_F(SpoolerJobs, FilePortNeedsAnOutputFile) {
  HANDLE f = AddPrinter(u"To File", u"Plain Driver", u"FILE:");
  std::u16string doc = u"d";
  DOC_INFO_1W di{doc.data(), nullptr, nullptr};
  // The port gives no path and the document names none, so no job id is handed out. The same
  // handle prints below once an output file is given.
  EXPECT_EQ(StartDocPrinterW(f, 1, reinterpret_cast<LPBYTE>(&di)), 0u);
  EXPECT_NE(GetLastError(), 0u);
  Print(f, "to a file", u"C:\\TEMP\\f.out");
  EXPECT_EQ(Bytes(ReadFile(u"C:\\TEMP\\f.out")), "to a file");
  ClosePrinter(f);
}

TEST_F(SpoolerJobs, DataTypeIsRawWithoutCase) {
  std::u16string doc = u"d", raw = u"raw", emf = u"NT EMF 1.008";
  DOC_INFO_1W di{doc.data(), nullptr, raw.data()};
  DWORD job = StartDocPrinterW(h_, 1, reinterpret_cast<LPBYTE>(&di));
  ASSERT_NE(job, 0u);
  // A second document on the same handle waits for the first to end.
  EXPECT_EQ(StartDocPrinterW(h_, 1, reinterpret_cast<LPBYTE>(&di)), 0u);
  EXPECT_TRUE(EndDocPrinter(h_));
  di.pDatatype = emf.data();
  EXPECT_EQ(StartDocPrinterW(h_, 1, reinterpret_cast<LPBYTE>(&di)), 0u);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_DATATYPE));
  // di still carries the refused data type, so getting ERROR_INVALID_LEVEL shows that the level is
  // checked first.
  EXPECT_EQ(StartDocPrinterW(h_, 2, reinterpret_cast<LPBYTE>(&di)), 0u);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_LEVEL));
}

TEST_F(SpoolerJobs, AbortDiscardsTheJob) {
  Print(h_, "kept");
  std::u16string doc = u"d";
  DOC_INFO_1W di{doc.data(), nullptr, nullptr};
  DWORD job = StartDocPrinterW(h_, 1, reinterpret_cast<LPBYTE>(&di));
  DWORD w = 0;
  EXPECT_TRUE(WritePrinter(h_, const_cast<char *>("discarded"), 9, &w));
  EXPECT_TRUE(AbortPrinter(h_));
  EXPECT_EQ(Bytes(ReadFile(kPort)), "kept");
  std::vector<BYTE> bytes;
  EXPECT_FALSE(plattest::JobBytes(job, &bytes));
  // The abort ended the document, so the handle is back to having none: a write and a second abort
  // both fail.
  EXPECT_FALSE(WritePrinter(h_, const_cast<char *>("x"), 1, &w));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_SPL_NO_STARTDOC));
  EXPECT_FALSE(AbortPrinter(h_));
}

TEST_F(SpoolerJobs, WritePrinterFailures) {
  // Starts at 9 so that the 0 expected below proves that a failing write also sets the count.
  DWORD w = 9;
  EXPECT_FALSE(WritePrinter(h_, const_cast<char *>("x"), 1, &w));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_SPL_NO_STARTDOC));
  EXPECT_EQ(w, 0u);
  EXPECT_FALSE(EndDocPrinter(h_));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_SPL_NO_STARTDOC));
  EXPECT_FALSE(StartPagePrinter(h_));
  std::u16string doc = u"d";
  DOC_INFO_1W di{doc.data(), nullptr, nullptr};
  ASSERT_NE(StartDocPrinterW(h_, 1, reinterpret_cast<LPBYTE>(&di)), 0u);
  EXPECT_TRUE(WritePrinter(h_, const_cast<char *>("ab"), 2, &w));
  // Fails just the next WritePrinter. The document stays open after it, so "ab" and "ef" arrive
  // and "cd" is missing: "abef".
  plattest::FailCall("WritePrinter", 0, 1, ERROR_NOT_ENOUGH_MEMORY);
  SetLastError(0);
  EXPECT_FALSE(WritePrinter(h_, const_cast<char *>("cd"), 2, &w));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_EQ(w, 0u);
  EXPECT_TRUE(WritePrinter(h_, const_cast<char *>("ef"), 2, &w));
  // Writing zero bytes is a success even with a null pointer, and adds nothing to the job.
  EXPECT_TRUE(WritePrinter(h_, nullptr, 0, &w));
  EXPECT_EQ(w, 0u);
  EXPECT_TRUE(EndDocPrinter(h_));
  EXPECT_EQ(Bytes(ReadFile(kPort)), "abef");
}

TEST_F(SpoolerJobs, JobRecordsWhileQueued) {
  plattest::SetUserName("carol");
  std::u16string doc = u"Quarterly report";
  DOC_INFO_1W di{doc.data(), nullptr, nullptr};
  DWORD job = StartDocPrinterW(h_, 1, reinterpret_cast<LPBYTE>(&di));
  ASSERT_NE(job, 0u);
  StartPagePrinter(h_);
  DWORD w = 0;
  WritePrinter(h_, const_cast<char *>("12345"), 5, &w);
  EndPagePrinter(h_);
  for (DWORD level : {1u, 2u}) {
    DWORD needed = 0;
    EXPECT_FALSE(GetJobW(h_, job, level, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    std::vector<BYTE> buf(needed);
    ASSERT_TRUE(GetJobW(h_, job, level, buf.data(), needed, &needed));
    if (level == 1) {
      auto *j = reinterpret_cast<JOB_INFO_1W *>(buf.data());
      EXPECT_EQ(j->JobId, job);
      EXPECT_EQ(std::u16string(j->pDocument), doc);
      EXPECT_EQ(std::u16string(j->pUserName), u"carol");
      EXPECT_EQ(std::u16string(j->pPrinterName), u"Job Printer");
      EXPECT_EQ(std::u16string(j->pDatatype), u"RAW");
      EXPECT_TRUE(j->Status & JOB_STATUS_SPOOLING);
      // One page comes from the single StartPagePrinter and EndPagePrinter pair above.
      EXPECT_EQ(j->TotalPages, 1u);
      EXPECT_EQ(j->Position, 1u);
    } else {
      auto *j = reinterpret_cast<JOB_INFO_2W *>(buf.data());
      // The size is counted in bytes written so far, here the five of "12345", while the document
      // is still open.
      EXPECT_EQ(j->Size, 5u);
      EXPECT_EQ(std::u16string(j->pDriverName), u"Plain Driver");
    }
  }
  std::u16string renamed = u"Renamed";
  JOB_INFO_1W change{};
  change.pDocument = renamed.data();
  // Command 0 changes the record without controlling the job. Only the document name is filled in;
  // the other fields stay null or zero.
  EXPECT_TRUE(SetJobW(h_, job, 1, reinterpret_cast<LPBYTE>(&change), 0));
  DWORD needed = 0, count = 0;
  EnumJobsW(h_, 0, 10, 1, nullptr, 0, &needed, &count);
  std::vector<BYTE> buf(needed);
  ASSERT_TRUE(EnumJobsW(h_, 0, 10, 1, buf.data(), needed, &needed, &count));
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(std::u16string(reinterpret_cast<JOB_INFO_1W *>(buf.data())->pDocument), renamed);
  // The buffer is large enough for a record, so the error can only concern the unknown job id.
  EXPECT_FALSE(GetJobW(h_, job + 100, 1, buf.data(), DWORD(buf.size()), &needed));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  // A cancelled job is not printed at its end.
  EXPECT_TRUE(SetJobW(h_, job, 0, nullptr, JOB_CONTROL_CANCEL));
  EXPECT_FALSE(EndDocPrinter(h_));
  EXPECT_TRUE(ReadFile(kPort).empty());
}

TEST_F(SpoolerJobs, AddJobAndScheduleJob) {
  DWORD needed = 0;
  EXPECT_FALSE(AddJobW(h_, 1, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  std::vector<BYTE> buf(needed);
  ASSERT_TRUE(AddJobW(h_, 1, buf.data(), needed, &needed));
  auto *info = reinterpret_cast<ADDJOB_INFO_1W *>(buf.data());
  // AddJobW hands out a path and the caller writes the job there itself, without StartDocPrinterW
  // or WritePrinter. ScheduleJob then delivers that file.
  spltest::WriteFile(info->Path, "written by the caller");
  // A wrong id is refused without using up the pending job, which the next line still schedules.
  EXPECT_FALSE(ScheduleJob(h_, info->JobId + 1));
  EXPECT_TRUE(ScheduleJob(h_, info->JobId));
  EXPECT_EQ(Bytes(ReadFile(kPort)), "written by the caller");
  EXPECT_FALSE(ScheduleJob(h_, info->JobId));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_SPL_NO_ADDJOB));
}

TEST_F(SpoolerJobs, TwoProcessesPrintWithoutInterleaving) {
  constexpr int kJobs = 12;
  constexpr size_t kSize = 70000;  // several writes per job
  pid_t kids[2];
  for (int p = 0; p < 2; ++p) {
    // Real processes are needed to test locking between them. Each child opens the printer by name
    // for a handle of its own and does not use the inherited h_.
    kids[p] = fork();
    ASSERT_GE(kids[p], 0);
    if (kids[p] == 0) {
      HANDLE h = nullptr;
      int bad = OpenPrinterW(const_cast<LPWSTR>(u"Job Printer"), &h, nullptr) ? 0 : 1;
      for (int j = 0; j < kJobs && h; ++j) {
        std::u16string doc = u"d";
        DOC_INFO_1W di{doc.data(), nullptr, nullptr};
        if (!StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&di))) ++bad;
        // Each job gets a letter of its own: A to L for process 0, M to X for process 1. Its 70000
        // bytes go out in 70 writes, which leaves many points where the other process could cut
        // in.
        std::string chunk(1000, char('A' + p * kJobs + j));
        for (size_t done = 0; done < kSize; done += chunk.size()) {
          DWORD w = 0;
          if (!WritePrinter(h, chunk.data(), DWORD(chunk.size()), &w) || w != chunk.size()) ++bad;
        }
        if (!EndDocPrinter(h)) ++bad;
      }
      ClosePrinter(h);
      // _exit leaves without running the test framework's and the fixture's clean-up a second time
      // in the child. The failure count travels as the exit status, since expectations checked in
      // a child would not reach the parent's results.
      _exit(bad);
    }
  }
  for (pid_t k : kids) {
    int status = 0;
    ASSERT_EQ(waitpid(k, &status, 0), k);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::string port = Bytes(ReadFile(kPort));
  // 2 * 12 * 70000 = 1680000 bytes, so no job is lost or cut short.
  ASSERT_EQ(port.size(), 2 * kJobs * kSize);
  // Each job is one run of its own letter; every job appears once.
  std::string seen;
  for (size_t at = 0; at < port.size(); at += kSize) {
    char c = port[at];
    // The first byte that differs from c must sit exactly at the next job's start, or nowhere for
    // the last job. The search for c in seen then rejects a letter that comes back later, as it
    // would if a job were split.
    EXPECT_EQ(port.find_first_not_of(c, at), at + kSize == port.size() ? std::string::npos : at + kSize);
    EXPECT_EQ(seen.find(c), std::string::npos);
    seen += c;
  }
  EXPECT_EQ(seen.size(), size_t(2 * kJobs));
}

}  // namespace
