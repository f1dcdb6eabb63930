// The spooler-shim hooks: the job record keeps its own printer handle, the process keeps one
// spooler table (the last one handed in), writes pass the spooler's answer through unchanged,
// and tables of another size are refused.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>

#include "exports.h"

namespace {

struct WriteLog {
  int table = 0;
  HANDLE printer = nullptr;
  DWORD count = 0;
};
WriteLog g_log;

template <int Table>
BOOL WINAPI FakeWrite(HANDLE printer, LPVOID, DWORD count, LPDWORD written) {
  g_log = {Table, printer, count};
  if (written) *written = count - Table;  // a short write the hook must not correct
  SetLastError(Table == 2 ? ERROR_DISK_FULL : ERROR_SUCCESS);
  return Table == 2 ? FALSE : TRUE;
}

SPLFUNC Table(decltype(&::WritePrinter) write) {
  SPLFUNC t;
  std::memset(&t, 0, sizeof(t));
  t.cbSize = sizeof(SPLFUNC);
  t.pfnWritePrinter = write;
  return t;
}

HANDLE H(LONG_PTR v) { return reinterpret_cast<HANDLE>(v); }

TEST(SplHooks, TwoJobsOneTableEachWithItsPrinter) {
  const SPLFUNC first = Table(&FakeWrite<1>), second = Table(&FakeWrite<2>);
  HANDLE a = SPLStartDoc(H(0x111), 1, &first);
  HANDLE b = SPLStartDoc(H(0x222), 2, &second);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(SPLGetPrinter(a), H(0x111));
  EXPECT_EQ(SPLGetPrinter(b), H(0x222));

  // the second start replaced the process's table: both jobs write through it
  BYTE data[10] = {};
  DWORD written = 0;
  EXPECT_FALSE(SPLWritePrinter(a, data, 10, &written));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
  EXPECT_EQ(g_log.table, 2);
  EXPECT_EQ(g_log.printer, H(0x111));
  EXPECT_EQ(written, 8u);

  const SPLFUNC third = Table(&FakeWrite<1>);
  HANDLE c = SPLStartDoc(H(0x333), 3, &third);
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(SPLWritePrinter(b, data, 10, &written));
  EXPECT_EQ(g_log.table, 1);
  EXPECT_EQ(g_log.printer, H(0x222));
  EXPECT_EQ(g_log.count, 10u);
  EXPECT_EQ(written, 9u);

  EXPECT_EQ(SPLEndDoc(a), TRUE);
  EXPECT_EQ(SPLAbortDoc(b), TRUE);
  EXPECT_EQ(SPLEndDoc(c), TRUE);
}

TEST(SplHooks, RefusesTablesItCannotTrust) {
  SPLFUNC wrongSize = Table(&FakeWrite<1>);
  wrongSize.cbSize = 112 + (sizeof(void *) == 4 ? 4 : 0);  // another build's size
  SPLFUNC noWrite = Table(nullptr);
  const SPLFUNC *tables[] = {nullptr, &wrongSize, &noWrite};
  for (const SPLFUNC *t : tables) {
    SetLastError(0);
    EXPECT_EQ(SPLStartDoc(H(0x111), 1, t), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
}

TEST(SplHooks, BadJobHandles) {
  BYTE data[4] = {};
  DWORD written = 0;
  EXPECT_FALSE(SPLWritePrinter(nullptr, data, 4, &written));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(SPLGetPrinter(nullptr), nullptr);
  EXPECT_EQ(SPLEndDoc(nullptr), TRUE);
  EXPECT_EQ(SPLAbortDoc(nullptr), TRUE);
}

TEST(SplHooks, TableLayout) {
  EXPECT_EQ(offsetof(SPLFUNC, pfnAbortPrinter), sizeof(void *));
  EXPECT_EQ(offsetof(SPLFUNC, pfnWritePrinter), sizeof(void *) * 27);
  EXPECT_EQ(sizeof(SPLFUNC), sizeof(void *) * 28);
}

}  // namespace
