// Printer-data helpers on the spooler: chunked printer-sticky data (also read back by another
// process), the registered data files, and the write-if-changed helpers.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "machine_test.h"
#include "printer_setup.h"
#include "printerdata.h"

namespace {

class PrinterData : public plattest::MachineTest {
 protected:
  void SetUp() override {
    plattest::MachineTest::SetUp();
    ASSERT_TRUE(modeltest::InstallPrinter(u"Office", u"ZORVA VT-K820 PCL5e"));
    printer_ = modeltest::OpenForAdmin(u"Office");
    ASSERT_NE(printer_, nullptr);
  }
  void TearDown() override {
    if (printer_) ClosePrinter(printer_);
    plattest::MachineTest::TearDown();
  }
  // A stored value as the spooler holds it: its size, or -1 when missing.
  long long StoredSize(const char16_t *name) {
    std::u16string n = name;
    DWORD type = 0, needed = 0;
    const DWORD err = GetPrinterDataW(printer_, n.data(), &type, nullptr, 0, &needed);
    if (err == ERROR_FILE_NOT_FOUND) return -1;
    return needed;
  }
  size_t SetCalls() { return plattest::SpoolerCalls("SetPrinterDataW").size(); }
  HANDLE printer_ = nullptr;
};

std::vector<BYTE> Pattern(size_t n, BYTE seed) {
  std::vector<BYTE> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<BYTE>(seed + i * 7);
  return v;
}

TEST_F(PrinterData, ChunkedRoundTrips) {
  const struct {
    DWORD size;
    std::vector<long long> chunks;  // "PrinterData", then _1, _2 ...
  } cases[] = {{748, {748}}, {1024, {1024}}, {1025, {1024, 1}}, {2500, {1024, 1024, 452}}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.size);
    const std::vector<BYTE> data = Pattern(c.size, static_cast<BYTE>(c.size));
    ASSERT_TRUE(SavePrinterDataToRegistry(printer_, data.data(), c.size));
    EXPECT_EQ(StoredSize(u"PrinterDataSize"), 4);
    EXPECT_EQ(StoredSize(u"PrinterData"), c.chunks[0]);
    for (size_t i = 1; i < c.chunks.size(); ++i) {
      const std::u16string name = u"PrinterData_" + std::u16string(1, static_cast<char16_t>(u'0' + i));
      EXPECT_EQ(StoredSize(name.c_str()), c.chunks[i]);
    }
    DWORD size = 0;
    EXPECT_TRUE(GetPrinterDataFromRegistry(printer_, &size, nullptr));
    EXPECT_EQ(size, c.size);
    std::vector<BYTE> back(c.size + 10, 0xEE);
    size = static_cast<DWORD>(back.size());
    ASSERT_TRUE(GetPrinterDataFromRegistry(printer_, &size, back.data()));
    EXPECT_EQ(size, c.size);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), back.begin()));
    EXPECT_EQ(back[c.size], 0xEE);  // nothing beyond the stored part is written
  }
}

TEST_F(PrinterData, ChunkNamesReachTwoDigits) {
  const std::vector<BYTE> data = Pattern(12 * 1024 + 5, 3);
  ASSERT_TRUE(SavePrinterDataToRegistry(printer_, data.data(), static_cast<DWORD>(data.size())));
  EXPECT_EQ(StoredSize(u"PrinterData_11"), 1024);
  EXPECT_EQ(StoredSize(u"PrinterData_12"), 5);
  EXPECT_EQ(StoredSize(u"PrinterData_13"), -1);
  // More than "PrinterData" and 99 chunks can hold is refused before anything is written.
  const size_t calls = SetCalls();
  std::vector<BYTE> huge(100 * 1024 + 1);
  EXPECT_FALSE(SavePrinterDataToRegistry(printer_, huge.data(), static_cast<DWORD>(huge.size())));
  EXPECT_EQ(SetCalls(), calls);
}

TEST_F(PrinterData, ReadFailures) {
  DWORD size = 123;
  EXPECT_FALSE(GetPrinterDataFromRegistry(printer_, &size, nullptr));
  EXPECT_EQ(size, 0u);
  const std::vector<BYTE> data = Pattern(2500, 1);
  ASSERT_TRUE(SavePrinterDataToRegistry(printer_, data.data(), 2500));
  std::vector<BYTE> back(2500);
  // A buffer too small for the stored part is not written.
  size = 748;
  EXPECT_FALSE(GetPrinterDataFromRegistry(printer_, &size, back.data()));
  EXPECT_EQ(size, 2500u);
  // A chunk of the wrong size fails the read.
  std::u16string chunk = u"PrinterData_1";
  ASSERT_EQ(SetPrinterDataW(printer_, chunk.data(), REG_BINARY, back.data(), 1000), 0u);
  size = 2500;
  EXPECT_FALSE(GetPrinterDataFromRegistry(printer_, &size, back.data()));
  // A missing chunk too.
  ASSERT_EQ(DeletePrinterDataW(printer_, chunk.data()), 0u);
  EXPECT_FALSE(GetPrinterDataFromRegistry(printer_, &size, back.data()));
}

TEST_F(PrinterData, FailedSavePutsTheOldDataBack) {
  const std::vector<BYTE> old = Pattern(2500, 9), fresh = Pattern(2100, 77);
  ASSERT_TRUE(SavePrinterDataToRegistry(printer_, old.data(), 2500));
  plattest::FailCall("SetPrinterDataW", 2);  // size and first chunk written, then a failure
  EXPECT_FALSE(SavePrinterDataToRegistry(printer_, fresh.data(), 2100));
  plattest::ClearFailures();
  std::vector<BYTE> back(4096);
  DWORD size = static_cast<DWORD>(back.size());
  ASSERT_TRUE(GetPrinterDataFromRegistry(printer_, &size, back.data()));
  ASSERT_EQ(size, 2500u);
  EXPECT_TRUE(std::equal(old.begin(), old.end(), back.begin()));
}

TEST_F(PrinterData, SecondProcessReadsWhatWasSaved) {
  const std::vector<BYTE> data = Pattern(2500, 42);
  ASSERT_TRUE(SavePrinterDataToRegistry(printer_, data.data(), 2500));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    HANDLE h = modeltest::OpenForAdmin(u"Office");
    std::vector<BYTE> back(2500);
    DWORD size = 2500;
    const bool ok = h && GetPrinterDataFromRegistry(h, &size, back.data()) && size == 2500 && back == data;
    // Write something back for the parent to read.
    const std::vector<BYTE> reply = Pattern(1500, 5);
    const bool wrote = h && SavePrinterDataToRegistry(h, reply.data(), 1500);
    if (h) ClosePrinter(h);
    _exit(ok && wrote ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::vector<BYTE> back(1500);
  DWORD size = 1500;
  ASSERT_TRUE(GetPrinterDataFromRegistry(printer_, &size, back.data()));
  EXPECT_EQ(back, Pattern(1500, 5));
}

TEST_F(PrinterData, RegisteredDataFiles) {
  DWORD count = 99;
  EXPECT_TRUE(GetNumPrinterDataFiles(printer_, &count));
  EXPECT_EQ(count, 0u);
  EXPECT_TRUE(RegisterPrinterDataFile(printer_, u"C:\\Data\\One.ini", 0));
  EXPECT_TRUE(RegisterPrinterDataFile(printer_, u"C:\\Data\\Two.ini", 0));
  SetLastError(0);
  EXPECT_FALSE(RegisterPrinterDataFile(printer_, u"c:\\DATA\\one.INI", 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_REGISTERED));
  EXPECT_TRUE(GetNumPrinterDataFiles(printer_, &count));
  EXPECT_EQ(count, 2u);
  WCHAR path[MAX_PATH];
  ASSERT_TRUE(GetPrinterDataFileName(printer_, 1, path, MAX_PATH));
  EXPECT_EQ(std::u16string(path), u"C:\\Data\\Two.ini");
  std::u16string entry = u"QL4K_DataFile0";
  DWORD type = 0, needed = 0;
  EXPECT_EQ(GetPrinterDataW(printer_, entry.data(), &type, nullptr, 0, &needed), static_cast<DWORD>(ERROR_MORE_DATA));
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(needed, sizeof(u"C:\\Data\\One.ini"));
  // An error other than "missing" while reading the count is passed on.
  HANDLE bogus = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(0x7000));
  EXPECT_FALSE(RegisterPrinterDataFile(bogus, u"C:\\x.ini", 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(PrinterData, IniFileOfTheRecordsPrinter) {
  WCHAR windows[MAX_PATH];
  const UINT n = GetWindowsDirectoryW(windows, MAX_PATH);
  ASSERT_GT(n, 0u);
  WCHAR path[MAX_PATH];
  PrinterIniFilePath(u"WATERMK.INI", path);
  std::u16string want(windows, n);
  if (want.back() != u'\\') want += u'\\';
  EXPECT_EQ(std::u16string(path), want + u"WATERMK.INI");
  const std::u16string longName(400, u'n');
  PrinterIniFilePath(longName.c_str(), path);
  EXPECT_EQ(std::char_traits<char16_t>::length(path), static_cast<size_t>(MAX_PATH - 1));

  MCB mcb{};
  mcb.iOffsetPS = 2852;
  mcb.iOffsetSS = 3600;
  mcb.iFullSize = CDM_COMPLETE_SIZE;
  std::vector<BYTE> record(CDM_COMPLETE_SIZE, 0);
  CdmRunTime(record.data(), 3600)->hPrinter = static_cast<LONG>(reinterpret_cast<LONG_PTR>(printer_));
  ASSERT_TRUE(RegisterPrinterIniFile(&mcb, reinterpret_cast<CDEVMODE *>(record.data()), u"WATERMK.INI"));
  WCHAR got[MAX_PATH];
  ASSERT_TRUE(GetPrinterDataFileName(printer_, 0, got, MAX_PATH));
  EXPECT_EQ(std::u16string(got), want + u"WATERMK.INI");
}

TEST_F(PrinterData, WriteOnlyWhenChanged) {
  const BYTE a[] = {1, 2, 3}, b[] = {1, 2, 4};
  size_t calls = SetCalls();
  EXPECT_EQ(SetDataToRegistry(printer_, u"MacroData", a, 3), PRINTERDATA_WRITTEN);
  EXPECT_EQ(SetCalls(), calls + 1);
  EXPECT_EQ(SetDataToRegistry(printer_, u"MacroData", a, 3), PRINTERDATA_UNCHANGED);
  EXPECT_EQ(SetCalls(), calls + 1);
  EXPECT_EQ(SetDataToRegistry(printer_, u"MacroData", b, 3), PRINTERDATA_WRITTEN);
  EXPECT_EQ(SetDataToRegistry(printer_, u"MacroData", b, 2), PRINTERDATA_WRITTEN);
  calls = SetCalls();
  EXPECT_EQ(SetDataToRegistry(printer_, u"Missing", nullptr, 0), PRINTERDATA_UNCHANGED);  // empty = missing
  EXPECT_EQ(SetCalls(), calls);
  EXPECT_EQ(SetStringToRegistry(printer_, u"MacroDefaultDir", u"C:\\Macros"), PRINTERDATA_WRITTEN);
  EXPECT_EQ(SetStringToRegistry(printer_, u"MacroDefaultDir", u"C:\\Macros"), PRINTERDATA_UNCHANGED);
  DWORD size = 0;
  BYTE *block = GetDataFromRegistry(printer_, u"MacroDefaultDir", &size);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(size, sizeof(u"C:\\Macros"));
  EXPECT_EQ(std::memcmp(block, u"C:\\Macros", size), 0);
  GlobalFree(static_cast<HGLOBAL>(static_cast<void *>(block)));
  size = 77;
  EXPECT_EQ(GetDataFromRegistry(printer_, u"NotThere", &size), nullptr);
  EXPECT_EQ(size, 0u);
  // A failed write is told apart from "unchanged".
  plattest::FailCall("SetPrinterDataW");
  EXPECT_EQ(SetDataToRegistry(printer_, u"MacroData", a, 3), PRINTERDATA_FAILED);
  EXPECT_NE(GetLastError(), 0u);
}

}  // namespace
