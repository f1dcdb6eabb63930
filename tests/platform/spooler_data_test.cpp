// Printer data: exact bytes and types, the size protocols of reading and enumerating, the
// registry key that is the same store, Ex keys, failure on demand, the write spy, and two
// processes writing at once.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "spooler_fixture.h"

using spltest::SpoolerTest;

namespace {

const char16_t kKey[] = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\Data Printer\\PrinterDriverData";

class SpoolerData : public SpoolerTest {
 protected:
  void SetUp() override {
    SpoolerTest::SetUp();
    InstallPlainDriver();
    h_ = AddPrinter(u"Data Printer");
  }
  void TearDown() override {
    ClosePrinter(h_);
    SpoolerTest::TearDown();
  }
  DWORD Set(const char16_t *name, DWORD type, const void *data, DWORD size) {
    return SetPrinterDataW(h_, const_cast<LPWSTR>(name), type, static_cast<LPBYTE>(const_cast<void *>(data)), size);
  }
  HANDLE h_ = nullptr;
};

TEST_F(SpoolerData, ValuesKeepExactBytesAndTypes) {
  DWORD dw = 0x12345678;
  BYTE bin[300];
  for (int i = 0; i < 300; ++i) bin[i] = BYTE(i);
  const char16_t sz[] = u"VARKO5S.DLL";
  struct Case {
    const char16_t *name;
    DWORD type;
    const void *data;
    DWORD size;
  } cases[] = {
      {u"PrinterDataSize", REG_DWORD, &dw, 4},
      {u"PrinterData", REG_BINARY, bin, sizeof(bin)},
      {u"SPLUserModePrinterDriver", REG_SZ, sz, sizeof(sz)},
      {u"Empty", REG_BINARY, nullptr, 0},
  };
  for (const auto &c : cases) ASSERT_EQ(Set(c.name, c.type, c.data, c.size), 0u);
  for (const auto &c : cases) {
    DWORD type = 99, needed = 0;
    std::vector<BYTE> buf(400, 0xEE);
    ASSERT_EQ(GetPrinterDataW(h_, const_cast<LPWSTR>(c.name), &type, buf.data(), DWORD(buf.size()), &needed), 0u);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(needed, c.size);
    if (c.size) {
      EXPECT_EQ(std::memcmp(buf.data(), c.data, c.size), 0);
    }
  }
  // A too-small buffer: ERROR_MORE_DATA with the needed size; nothing missing is invented.
  DWORD type = 0, needed = 0;
  BYTE small[16];
  EXPECT_EQ(GetPrinterDataW(h_, const_cast<LPWSTR>(u"printerdata"), &type, small, 16, &needed),
            DWORD(ERROR_MORE_DATA));
  EXPECT_EQ(needed, 300u);
  EXPECT_EQ(type, DWORD(REG_BINARY));
  EXPECT_EQ(GetPrinterDataW(h_, const_cast<LPWSTR>(u"Nothing"), &type, small, 16, &needed),
            DWORD(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
  // Deleting: once, then not found.
  EXPECT_EQ(DeletePrinterDataW(h_, const_cast<LPWSTR>(u"Empty")), 0u);
  EXPECT_EQ(DeletePrinterDataW(h_, const_cast<LPWSTR>(u"Empty")), DWORD(ERROR_FILE_NOT_FOUND));
}

TEST_F(SpoolerData, PrinterDataIsTheRegistryKeyBothWays) {
  DWORD dw = 42;
  ASSERT_EQ(Set(u"FromSpooler", REG_DWORD, &dw, 4), 0u);
  HKEY k = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_ALL_ACCESS, &k), ERROR_SUCCESS);
  DWORD type = 0, got = 0, size = 4;
  ASSERT_EQ(RegQueryValueExW(k, u"FromSpooler", nullptr, &type, reinterpret_cast<LPBYTE>(&got), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, DWORD(REG_DWORD));
  EXPECT_EQ(got, 42u);
  const char16_t text[] = u"C:\\overlays";
  ASSERT_EQ(RegSetValueExW(k, u"MacroDefaultDir", 0, REG_SZ, reinterpret_cast<const BYTE *>(text), sizeof(text)),
            ERROR_SUCCESS);
  RegCloseKey(k);
  char16_t back[32] = {};
  DWORD needed = 0;
  ASSERT_EQ(GetPrinterDataW(h_, const_cast<LPWSTR>(u"MacroDefaultDir"), &type, reinterpret_cast<LPBYTE>(back),
                            sizeof(back), &needed),
            0u);
  EXPECT_EQ(type, DWORD(REG_SZ));
  EXPECT_EQ(needed, sizeof(text));
  EXPECT_EQ(std::u16string(back), text);
}

TEST_F(SpoolerData, ExKeysLiveBelowThePrinterKey) {
  DWORD dw = 7;
  ASSERT_EQ(SetPrinterDataExW(h_, u"PrinterDriverData", u"Plain", REG_DWORD, reinterpret_cast<LPBYTE>(&dw), 4), 0u);
  DWORD type = 0, got = 0, needed = 0;
  EXPECT_EQ(GetPrinterDataW(h_, const_cast<LPWSTR>(u"Plain"), &type, reinterpret_cast<LPBYTE>(&got), 4, &needed), 0u);
  EXPECT_EQ(got, 7u);
  ASSERT_EQ(SetPrinterDataExW(h_, u"DsSpooler\\Extra", u"Deep", REG_DWORD, reinterpret_cast<LPBYTE>(&dw), 4), 0u);
  EXPECT_EQ(GetPrinterDataW(h_, const_cast<LPWSTR>(u"Deep"), &type, reinterpret_cast<LPBYTE>(&got), 4, &needed),
            DWORD(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(GetPrinterDataExW(h_, u"dsspooler\\EXTRA", u"deep", &type, reinterpret_cast<LPBYTE>(&got), 4, &needed),
            0u);
  HKEY k = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                          u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\Data Printer\\DsSpooler\\Extra", 0,
                          KEY_READ, &k),
            ERROR_SUCCESS);
  RegCloseKey(k);
  EXPECT_EQ(GetPrinterDataExW(h_, u"", u"deep", &type, nullptr, 0, &needed), DWORD(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(DeletePrinterDataExW(h_, u"DsSpooler\\Extra", u"Deep"), 0u);
  EXPECT_EQ(GetPrinterDataExW(h_, u"DsSpooler\\Extra", u"Deep", &type, nullptr, 0, &needed),
            DWORD(ERROR_FILE_NOT_FOUND));
}

TEST_F(SpoolerData, EnumerationAndItsSizeProtocol) {
  DWORD n = 0, d = 0;
  EXPECT_EQ(EnumPrinterDataW(h_, 0, nullptr, 0, &n, nullptr, nullptr, 0, &d), DWORD(ERROR_NO_MORE_ITEMS));
  DWORD dw = 1;
  BYTE big[50] = {};
  ASSERT_EQ(Set(u"B", REG_DWORD, &dw, 4), 0u);
  ASSERT_EQ(Set(u"LongerName", REG_BINARY, big, 50), 0u);
  ASSERT_EQ(Set(u"A", REG_SZ, u"x", 4), 0u);
  // Both sizes 0: the largest name and data.
  ASSERT_EQ(EnumPrinterDataW(h_, 5, nullptr, 0, &n, nullptr, nullptr, 0, &d), 0u);
  EXPECT_EQ(n, sizeof(u"LongerName"));
  EXPECT_EQ(d, 50u);
  // In the order first written, each with its type.
  const char16_t *names[] = {u"B", u"LongerName", u"A"};
  DWORD types[] = {REG_DWORD, REG_BINARY, REG_SZ};
  for (DWORD i = 0; i < 3; ++i) {
    char16_t name[32];
    BYTE data[64];
    DWORD type = 0;
    ASSERT_EQ(EnumPrinterDataW(h_, i, name, sizeof(name), &n, &type, data, sizeof(data), &d), 0u);
    EXPECT_EQ(std::u16string(name), names[i]);
    EXPECT_EQ(type, types[i]);
  }
  char16_t tiny[2];
  BYTE data[64];
  EXPECT_EQ(EnumPrinterDataW(h_, 1, tiny, sizeof(tiny), &n, nullptr, data, sizeof(data), &d), DWORD(ERROR_MORE_DATA));
  EXPECT_EQ(n, sizeof(u"LongerName"));
  EXPECT_EQ(d, 50u);
  EXPECT_EQ(EnumPrinterDataW(h_, 3, tiny, sizeof(tiny), &n, nullptr, data, sizeof(data), &d),
            DWORD(ERROR_NO_MORE_ITEMS));
}

TEST_F(SpoolerData, WritesFailOnDemandAndAreCounted) {
  DWORD dw = 1;
  plattest::FailCall("SetPrinterDataW", 1, 1, ERROR_DISK_FULL);
  EXPECT_EQ(Set(u"One", REG_DWORD, &dw, 4), 0u);
  EXPECT_EQ(Set(u"Two", REG_DWORD, &dw, 4), DWORD(ERROR_DISK_FULL));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_DISK_FULL));
  EXPECT_EQ(Set(u"Three", REG_DWORD, &dw, 4), 0u);
  DWORD needed = 0;
  EXPECT_EQ(GetPrinterDataW(h_, const_cast<LPWSTR>(u"Two"), nullptr, nullptr, 0, &needed),
            DWORD(ERROR_FILE_NOT_FOUND));
  auto calls = plattest::SpoolerCalls("SetPrinterDataW");
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].detail, u"One");
  EXPECT_EQ(calls[1].result, DWORD(ERROR_DISK_FULL));
  EXPECT_EQ(calls[2].printer, u"Data Printer");
}

TEST_F(SpoolerData, TwoProcessesWriteAtOnceAndNothingIsLost) {
  constexpr int kPerProcess = 40;
  pid_t kids[2];
  for (int p = 0; p < 2; ++p) {
    kids[p] = fork();
    ASSERT_GE(kids[p], 0);
    if (kids[p] == 0) {
      HANDLE h = nullptr;
      PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
      int bad = OpenPrinterW(const_cast<LPWSTR>(u"Data Printer"), &h, &all) ? 0 : 1;
      for (int i = 0; i < kPerProcess && h; ++i) {
        std::u16string name = u"P" + std::u16string(1, char16_t(u'0' + p)) + u"_" +
                              std::u16string(1, char16_t(u'A' + i / 26)) + std::u16string(1, char16_t(u'a' + i % 26));
        BYTE data[64];
        std::memset(data, p * 100 + i, sizeof(data));
        if (SetPrinterDataW(h, name.data(), REG_BINARY, data, sizeof(data)) != 0) ++bad;
      }
      ClosePrinter(h);
      _exit(bad);
    }
  }
  for (pid_t k : kids) {
    int status = 0;
    ASSERT_EQ(waitpid(k, &status, 0), k);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  for (int p = 0; p < 2; ++p)
    for (int i = 0; i < kPerProcess; ++i) {
      std::u16string name = u"P" + std::u16string(1, char16_t(u'0' + p)) + u"_" +
                            std::u16string(1, char16_t(u'A' + i / 26)) + std::u16string(1, char16_t(u'a' + i % 26));
      BYTE data[64];
      DWORD needed = 0, type = 0;
      ASSERT_EQ(GetPrinterDataW(h_, name.data(), &type, data, sizeof(data), &needed), 0u);
      EXPECT_EQ(needed, 64u);
      EXPECT_EQ(data[63], BYTE(p * 100 + i));
    }
}

}  // namespace
