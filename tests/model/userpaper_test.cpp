// The user paper store: papers stored in the printer data or in a .upm file, listed with their
// numbers, names, metrics and built-in equivalents; the store's limits and debug lines.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "machine_test.h"
#include "printer_setup.h"
#include "userpaper.h"

namespace {

UPM_PAPER Paper(const char16_t *name, LONG w, LONG l, DWORD equivalent) {
  UPM_PAPER p{};
  std::memcpy(p.szName, name, std::char_traits<char16_t>::length(name) * 2);
  p.portrait = {w, l, w - 100, l - 100, 50, 50};
  p.landscape = {l, w, l - 100, w - 100, 60, 60};
  p.dwPaperNumber = 12345;  // ignored on read
  p.dwEquivalent = equivalent;
  p.bEnvelope = 1;
  p.bUnits = 2;
  return p;
}

class UserPapers : public plattest::MachineTest {
 protected:
  void SetUp() override {
    plattest::MachineTest::SetUp();
    UPMFreeStorage();
    UPMhandler::SetConfigurationOverride(nullptr);
    ASSERT_TRUE(modeltest::InstallPrinter(u"Office", u"ZORVA VT-K820 PCL5e"));
    printer_ = modeltest::OpenForAdmin(u"Office");
    ASSERT_NE(printer_, nullptr);
    mcb_ = CreateModelControlBlock(0);
    ASSERT_NE(mcb_, nullptr);
    record_.assign(reinterpret_cast<BYTE *>(mcb_->pDefaultDM),
                   reinterpret_cast<BYTE *>(mcb_->pDefaultDM) + mcb_->iFullSize);
    CdmRunTime(record_.data(), mcb_->iOffsetSS)->hPrinter = static_cast<LONG>(reinterpret_cast<LONG_PTR>(printer_));
  }
  void TearDown() override {
    UPMFreeStorage();
    UPMhandler::SetConfigurationOverride(nullptr);
    GlobalFree(static_cast<HGLOBAL>(static_cast<void *>(mcb_)));
    ClosePrinter(printer_);
    plattest::MachineTest::TearDown();
  }
  void Store(const std::vector<UPM_PAPER> &papers, size_t extraBytes = 0) {
    std::vector<BYTE> bytes(papers.size() * sizeof(UPM_PAPER) + extraBytes, 0);
    if (!papers.empty()) std::memcpy(bytes.data(), papers.data(), papers.size() * sizeof(UPM_PAPER));
    std::u16string key = u"UserDefinedPaperMetrics";
    ASSERT_EQ(SetPrinterDataW(printer_, key.data(), REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size())), 0u);
  }
  CDEVMODE *rec() { return reinterpret_cast<CDEVMODE *>(record_.data()); }
  HANDLE printer_ = nullptr;
  MCB *mcb_ = nullptr;
  std::vector<BYTE> record_;
};

// The model's pages and dialogs carry none of the storage controls, so the scan of its tables
// keeps the defaults: 16 papers in the printer data.
TEST_F(UserPapers, ConfigurationFromTheTables) {
  const UPMCONFIG cfg = UPMhandler::ReadConfiguration(mcb_, rec());
  EXPECT_EQ(cfg.capacity, 16);
  EXPECT_EQ(cfg.storageKind, UPM_STORAGE_PRINTERDATA);
  EXPECT_EQ(cfg.third, 0);
  EXPECT_EQ(cfg.fileNameRef, 0u);
}

TEST_F(UserPapers, StoredInPrinterDataAndListed) {
  Store({Paper(u"Postcard", 1200, 1800, 1), Paper(u"Banner", 2400, 5000, 6)});
  EXPECT_EQ(UPMGetPaperCount(mcb_, rec()), 2);
  EXPECT_EQ(UPMGetBasePaperType(mcb_, rec()), 259);
  UPM_PAPER p;
  ASSERT_TRUE(UPMGetPaperMetrics(mcb_, rec(), 0, &p));
  EXPECT_EQ(p.dwPaperNumber, 259u);
  ASSERT_TRUE(UPMGetPaperMetrics(mcb_, rec(), 1, &p));
  EXPECT_EQ(p.dwPaperNumber, 260u);
  EXPECT_EQ(p.bEnvelope, 1);
  EXPECT_FALSE(UPMGetPaperMetrics(mcb_, rec(), 2, &p));
  EXPECT_FALSE(UPMGetPaperMetrics(mcb_, rec(), -1, &p));
  WCHAR name[64];
  ASSERT_TRUE(UPMGetPaperName(mcb_, rec(), 1, name, 64));
  EXPECT_EQ(std::u16string(name), u"Banner");
  ASSERT_TRUE(UPMGetPaperName(mcb_, rec(), 0, name, 5));
  EXPECT_EQ(std::u16string(name), u"Post");  // within the given size
  EXPECT_FALSE(UPMGetPaperName(mcb_, rec(), 2, name, 64));
  // Metrics by orientation.
  PAPERMETRICS m;
  ASSERT_TRUE(UPMGetMetric(mcb_, rec(), &m, 0));
  EXPECT_EQ(m.iWidth, 1200);
  rec()->dm.dmOrientation = DMORIENT_LANDSCAPE;
  ASSERT_TRUE(UPMGetMetric(mcb_, rec(), &m, 0));
  EXPECT_EQ(m.iWidth, 1800);
  EXPECT_FALSE(UPMGetMetric(mcb_, rec(), &m, 5));
  // Equivalents: model paper 1 is A4 (9), model paper 6 is Letter (1).
  EXPECT_EQ(UPMGetEquivalentPaperType(mcb_, rec(), 259), 9);
  EXPECT_EQ(UPMGetEquivalentPaperType(mcb_, rec(), 260), 1);
  EXPECT_EQ(UPMGetEquivalentPaperType(mcb_, rec(), 9), 9);     // below the base
  EXPECT_EQ(UPMGetEquivalentPaperType(mcb_, rec(), 261), 261); // beyond the store
  // A call without an MCB answers for the printer last seen with one.
  EXPECT_EQ(UPMGetPaperCount(nullptr, rec()), 2);
}

TEST_F(UserPapers, CapacityAndPartialRecords) {
  std::vector<UPM_PAPER> twenty;
  for (int i = 0; i < 20; ++i) twenty.push_back(Paper(u"P", 1000 + i, 2000, 1));
  Store(twenty);
  EXPECT_EQ(UPMGetPaperCount(mcb_, rec()), 16);
  UPMFreeStorage();
  Store({Paper(u"One", 1000, 2000, 1)}, 2);  // 190 bytes: the partial record is ignored
  EXPECT_EQ(UPMGetPaperCount(mcb_, rec()), 1);
}

TEST_F(UserPapers, CorruptEquivalentAndNameStayInBounds) {
  UPM_PAPER bad = Paper(u"Bad", 1000, 2000, 0xFFFFFFF0u);
  for (auto &c : bad.szName) c = u'x';  // no terminator
  Store({bad});
  EXPECT_EQ(UPMGetEquivalentPaperType(mcb_, rec(), 259), 259);
  WCHAR name[80];
  ASSERT_TRUE(UPMGetPaperName(mcb_, rec(), 0, name, 80));
  EXPECT_EQ(std::char_traits<char16_t>::length(name), 63u);
}

TEST_F(UserPapers, NotLoadedCases) {
  Store({Paper(u"A", 1000, 2000, 1)});
  // The MCB's own default record never loads a store.
  EXPECT_EQ(UPMGetPaperCount(mcb_, mcb_->pDefaultDM), 0);
  EXPECT_EQ(UPMGetBasePaperType(mcb_, mcb_->pDefaultDM), 257);
  UPMFreeStorage();
  // A call without an MCB before any with one: not loaded, and said so.
  plattest::TakeDebugOutput();
  EXPECT_EQ(UPMGetPaperCount(nullptr, rec()), 0);
  EXPECT_NE(plattest::TakeDebugOutput().find("ASSERT upmcbk 1318\r\n"), std::string::npos);
  // A record without a printer handle reads nothing yet, and is asked again later.
  CdmRunTime(record_.data(), mcb_->iOffsetSS)->hPrinter = 0;
  EXPECT_EQ(UPMGetPaperCount(mcb_, rec()), 0);
  CdmRunTime(record_.data(), mcb_->iOffsetSS)->hPrinter = static_cast<LONG>(reinterpret_cast<LONG_PTR>(printer_));
  EXPECT_EQ(UPMGetPaperCount(mcb_, rec()), 1);
}

TEST_F(UserPapers, AllocationFailureWritesTheDebugLine) {
  // Building the control block already mapped its default record through the store; start
  // from an empty store so the first allocation is the array of printer blocks.
  UPMFreeStorage();
  plattest::TakeDebugOutput();
  plattest::FailCall("GlobalAlloc");
  EXPECT_EQ(UPMGetPaperCount(mcb_, rec()), 0);
  plattest::ClearFailures();
  EXPECT_EQ(plattest::TakeDebugOutput(), "ASSERT upmcbk 1354\r\n");
  plattest::FailCall("GlobalAlloc", 1);  // the array, then the block
  EXPECT_EQ(UPMGetPaperCount(mcb_, rec()), 0);
  plattest::ClearFailures();
  EXPECT_EQ(plattest::TakeDebugOutput(), "ASSERT upmcbk 1505\r\n");
}

TEST_F(UserPapers, FileStorage) {
  // A store configured for a file named by a setting (here the record's szSettingName).
  const UPMCONFIG cfg = {16, UPM_STORAGE_FILE, 0, SREF_DOC(szSettingName)};
  UPMhandler::SetConfigurationOverride(&cfg);
  const char16_t setting[] = u"A/B\\C";
  std::memcpy(rec()->szSettingName, setting, sizeof(setting));
  WCHAR path[MAX_PATH];
  ASSERT_TRUE(UPMhandler::BuildDataBaseFileName(u"A/B\\C", path));
  WCHAR system[MAX_PATH];
  const UINT n = GetSystemDirectoryW(system, MAX_PATH);
  EXPECT_EQ(std::u16string(path), std::u16string(system, n) + u"\\A_B_C.upm");
  // No file yet: no papers; the printer data now names the file.
  EXPECT_EQ(UPMGetPaperCount(mcb_, rec()), 0);
  std::u16string key = u"UserDefinedPaperMetrics";
  WCHAR stored[64] = {};
  DWORD type = 0, needed = 0;
  ASSERT_EQ(GetPrinterDataW(printer_, key.data(), &type, reinterpret_cast<LPBYTE>(stored), sizeof(stored), &needed), 0u);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(std::u16string(stored), u"A/B\\C");
  // A short file: floor(size / 188) papers, once the DLL's store is read afresh.
  UPMFreeStorage();
  HANDLE f = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  std::vector<UPM_PAPER> three = {Paper(u"F1", 1000, 2000, 1), Paper(u"F2", 1100, 2100, 1),
                                  Paper(u"F3", 1200, 2200, 1)};
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(f, three.data(), 3 * sizeof(UPM_PAPER) - 10, &written, nullptr));
  CloseHandle(f);
  EXPECT_EQ(UPMGetPaperCount(mcb_, rec()), 2);
  WCHAR name[64];
  ASSERT_TRUE(UPMGetPaperName(mcb_, rec(), 1, name, 64));
  EXPECT_EQ(std::u16string(name), u"F2");
}

TEST_F(UserPapers, ConcurrentFirstUse) {
  Store({Paper(u"A", 1000, 2000, 1), Paper(u"B", 1000, 2000, 1), Paper(u"C", 1000, 2000, 1)});
  LONG counts[8] = {};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) threads.emplace_back([&, i] { counts[i] = UPMGetPaperCount(mcb_, rec()); });
  for (auto &t : threads) t.join();
  for (LONG c : counts) EXPECT_EQ(c, 3);
}

}  // namespace
