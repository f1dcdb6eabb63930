// The spooler's printers and drivers: adding, opening with access rights, the PRINTER_INFO
// and DRIVER_INFO levels with the two-call size protocol, SetPrinterW, forms.
#include <gtest/gtest.h>

#include <cstring>

#include <platform_test.h>

#include "spooler_fixture.h"

using spltest::SpoolerTest;

namespace {

// Checks the stored printers, drivers and forms through the public winspool calls, including the
// error code expected for each refused request. The set-up installs only the plain driver, whose
// DLL cannot be loaded, so what is read back comes from the store and not from driver code; each
// test adds its own printers. Records are mostly read with Get, which follows the two-call size
// protocol and returns the buffer that the record's pointers refer to. Printers outlive their
// handles, so tests often close the handle from AddPrinter and open the name again with the rights
// they need.
class SpoolerPrinters : public SpoolerTest {
 protected:
  void SetUp() override {
    SpoolerTest::SetUp();
    InstallPlainDriver();
  }
  // Asks for the size with no buffer, which must fail, then reads into a buffer of exactly that
  // size. The record at the front points to strings in the same buffer, so callers keep the vector
  // alive for as long as they use the record.
  std::vector<BYTE> Get(HANDLE h, DWORD level) {
    DWORD needed = 0;
    SetLastError(0);
    EXPECT_FALSE(GetPrinterW(h, level, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    std::vector<BYTE> buf(needed);
    EXPECT_TRUE(GetPrinterW(h, level, buf.data(), needed, &needed)) << GetLastError();
    return buf;
  }
  // Every pointer of a record lies inside the buffer.
  static void Inside(const std::vector<BYTE> &buf, const void *p) {
    // Null stands for an absent field and is accepted; a test that needs the field checks it
    // separately. Only the start of the data is tested against the buffer, not its length.
    if (!p) return;
    auto *b = static_cast<const BYTE *>(p);
    EXPECT_GE(b, buf.data());
    EXPECT_LT(b, buf.data() + buf.size());
  }
};

TEST_F(SpoolerPrinters, DriverDirectoryAndItsSizeProtocol) {
  DWORD needed = 0;
  EXPECT_FALSE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  std::u16string want = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86";
  // Sizes are in bytes and include the terminator: 40 characters give (40 + 1) * 2 = 82.
  EXPECT_EQ(needed, (want.size() + 1) * 2);
  std::vector<WCHAR> buf(needed / 2);
  // The environment name is given in lower case and must still match; the null used above stands
  // for the same environment.
  ASSERT_TRUE(GetPrinterDriverDirectoryW(nullptr, const_cast<LPWSTR>(u"windows nt x86"), 1,
                                         reinterpret_cast<LPBYTE>(buf.data()), needed, &needed));
  EXPECT_EQ(std::u16string(buf.data()), want);
  EXPECT_FALSE(GetPrinterDriverDirectoryW(nullptr, const_cast<LPWSTR>(u"Windows 4.0"), 1, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_ENVIRONMENT));
  EXPECT_FALSE(GetPrinterDriverDirectoryW(nullptr, nullptr, 2, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_LEVEL));
}

TEST_F(SpoolerPrinters, AddOpenCloseAndNamesWithoutCase) {
  HANDLE h = AddPrinter(u"Office Laser");
  ASSERT_NE(h, nullptr);
  // A value below 2^31 survives being kept in a signed 32-bit slot and widened again.
  EXPECT_LT(reinterpret_cast<uintptr_t>(h), uintptr_t(1) << 31);
  // Adding a printer also opens it, so the handle from AddPrinter counts and needs its own
  // ClosePrinter.
  EXPECT_EQ(plattest::OpenPrinterHandles(), 1u);
  EXPECT_FALSE(CloseHandle(h));  // printer handles close only with ClosePrinter
  EXPECT_TRUE(ClosePrinter(h));
  EXPECT_FALSE(ClosePrinter(h));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));

  HANDLE a = nullptr;
  EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"OFFICE laser"), &a, nullptr));
  std::vector<BYTE> b4 = Get(a, 4);
  // The lookup ignores case, but the record returns the name as it was first given.
  EXPECT_EQ(std::u16string(reinterpret_cast<PRINTER_INFO_4W *>(b4.data())->pPrinterName), u"Office Laser");
  EXPECT_TRUE(ClosePrinter(a));
  // A server prefix is accepted for this host name. Another host's prefix is refused below with
  // the same error as a printer that does not exist.
  EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"\\\\VARKOHOST\\Office Laser"), &a, nullptr));
  EXPECT_TRUE(ClosePrinter(a));
  // Back to zero, so neither the refused CloseHandle nor the second ClosePrinter upset the count.
  EXPECT_EQ(plattest::OpenPrinterHandles(), 0u);

  EXPECT_FALSE(OpenPrinterW(const_cast<LPWSTR>(u"No Such"), &a, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PRINTER_NAME));
  EXPECT_FALSE(OpenPrinterW(const_cast<LPWSTR>(u"\\\\OTHER\\Office Laser"), &a, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PRINTER_NAME));

  // The same name again, an unknown driver, a port that is no file.
  std::u16string n = u"office LASER", d = u"Plain Driver", p = u"C:\\TEMP\\x.prn", bad = u"Nope", lpt = u"LPT9:";
  PRINTER_INFO_2W info{};
  info.pPrinterName = n.data();
  info.pDriverName = d.data();
  info.pPortName = p.data();
  // The driver and port are valid here, so only the name, equal apart from case, can be the cause.
  EXPECT_EQ(AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_PRINTER_ALREADY_EXISTS));
  // A new name keeps the duplicate check from hiding the driver error, and the good driver is put
  // back before the port is made bad. Each refusal thus has a single cause.
  std::u16string n2 = u"Second";
  info.pPrinterName = n2.data();
  info.pDriverName = bad.data();
  EXPECT_EQ(AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_UNKNOWN_PRINTER_DRIVER));
  info.pDriverName = d.data();
  info.pPortName = lpt.data();
  EXPECT_EQ(AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_UNKNOWN_PORT));
  // The port is still unknown at this point, so ERROR_INVALID_LEVEL shows that the level is judged
  // before the contents.
  EXPECT_EQ(AddPrinterW(nullptr, 1, reinterpret_cast<LPBYTE>(&info)), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_LEVEL));
}

TEST_F(SpoolerPrinters, AccessRightsOfHandles) {
  ClosePrinter(AddPrinter(u"P"));
  // Pairs the access asked for at opening with whether changes are then allowed. Opening succeeds
  // for each of them; the difference appears when something is changed.
  struct Case {
    DWORD access;
    bool admin;
  } cases[] = {
      {PRINTER_READ, false},
      {PRINTER_ACCESS_USE, false},
      {PRINTER_ACCESS_ADMINISTER, true},
      {PRINTER_ALL_ACCESS, true},
      {0x10000000u /* GENERIC_ALL */, true},
  };
  for (const auto &c : cases) {
    HANDLE h = Open(u"P", c.access);
    DWORD one = 1;
    // The printer data functions return the error code itself, while SetPrinterW returns FALSE and
    // leaves the code in GetLastError.
    DWORD r = SetPrinterDataW(h, const_cast<LPWSTR>(u"V"), REG_DWORD, reinterpret_cast<LPBYTE>(&one), 4);
    EXPECT_EQ(r, c.admin ? DWORD(ERROR_SUCCESS) : DWORD(ERROR_ACCESS_DENIED)) << std::hex << c.access;
    EXPECT_EQ(DeletePrinterDataW(h, const_cast<LPWSTR>(u"V")),
              c.admin ? DWORD(ERROR_SUCCESS) : DWORD(ERROR_ACCESS_DENIED));
    PRINTER_INFO_4W p4{nullptr, nullptr, PRINTER_ATTRIBUTE_LOCAL};
    EXPECT_EQ(SetPrinterW(h, 4, reinterpret_cast<LPBYTE>(&p4), 0), c.admin ? TRUE : FALSE);
    if (!c.admin) {
      EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    }
    // Reading is open to every handle.
    DWORD type = 0, needed = 0;
    // The value is absent in each round: an administering handle has just deleted it, and the
    // others could not write it. ERROR_FILE_NOT_FOUND instead of ERROR_ACCESS_DENIED therefore
    // shows that the read passed the rights check.
    EXPECT_EQ(GetPrinterDataW(h, const_cast<LPWSTR>(u"V"), &type, nullptr, 0, &needed), DWORD(ERROR_FILE_NOT_FOUND));
    ClosePrinter(h);
  }
  // No defaults at all: PRINTER_ACCESS_USE.
  HANDLE h = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"P"), &h, nullptr));
  DWORD one = 1;
  EXPECT_EQ(SetPrinterDataW(h, const_cast<LPWSTR>(u"V"), REG_DWORD, reinterpret_cast<LPBYTE>(&one), 4),
            DWORD(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(DeletePrinter(h));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  ClosePrinter(h);
}

TEST_F(SpoolerPrinters, AdministerRefusedPerUserAndPrinter) {
  ClosePrinter(AddPrinter(u"P"));
  ClosePrinter(AddPrinter(u"Q"));
  plattest::SetUserName("alice");
  // Both names are given in another case than the printer and the user have, so the rule must
  // match without case.
  plattest::DenyPrinterAdminister(u"p", u"ALICE");
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE h = nullptr;
  // The refusal comes at opening, before any change is tried, and leaves the handle null.
  EXPECT_FALSE(OpenPrinterW(const_cast<LPWSTR>(u"P"), &h, &all));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  EXPECT_EQ(h, nullptr);
  // Using the printer is still allowed, and other printers and users are not affected.
  ClosePrinter(Open(u"P", PRINTER_ACCESS_USE));
  ClosePrinter(Open(u"Q", PRINTER_ALL_ACCESS));
  plattest::SetUserName("bob");
  // The same printer opens for another user, so the rule depends on the user name in force at the
  // time of opening.
  ClosePrinter(Open(u"P", PRINTER_ALL_ACCESS));
  plattest::SetUserName("alice");
  // The false argument withdraws the rule, after which the first user may administer the printer
  // again.
  plattest::DenyPrinterAdminister(u"p", u"alice", false);
  ClosePrinter(Open(u"P", PRINTER_ALL_ACCESS));
  // An empty user name refuses everyone.
  plattest::DenyPrinterAdminister(u"Q", u"");
  EXPECT_FALSE(OpenPrinterW(const_cast<LPWSTR>(u"Q"), &h, &all));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
}

TEST_F(SpoolerPrinters, Level2CarriesStringsAndTheWholeDevmodeInTheBuffer) {
  // A DEVMODE with a private part: the store keeps every byte.
  std::vector<BYTE> dm(sizeof(DEVMODEW) + 40);
  auto *d = reinterpret_cast<DEVMODEW *>(dm.data());
  // Seven characters and the terminator at two bytes each make 16.
  std::memcpy(d->dmDeviceName, u"Model X", 16);
  d->dmSpecVersion = DM_SPECVERSION;
  d->dmSize = sizeof(DEVMODEW);
  d->dmDriverExtra = 40;
  d->dmFields = DM_COPIES;
  d->dmCopies = 3;
  // A changing pattern, so that private bytes that were dropped, zeroed or shifted do not compare
  // equal. The last one is 39 * 7 = 273, which wraps to 17.
  for (int i = 0; i < 40; ++i) dm[sizeof(DEVMODEW) + i] = BYTE(i * 7);
  // The driver is named in lower case here; the record below gives the name under which it was
  // installed.
  HANDLE h = AddPrinter(u"Devmode Printer", u"plain driver", kPort, d);
  std::vector<BYTE> buf = Get(h, 2);
  auto *pi = reinterpret_cast<PRINTER_INFO_2W *>(buf.data());
  EXPECT_EQ(pi->pServerName, nullptr);
  EXPECT_EQ(std::u16string(pi->pPrinterName), u"Devmode Printer");
  EXPECT_EQ(std::u16string(pi->pPortName), kPort);
  EXPECT_EQ(std::u16string(pi->pDriverName), u"Plain Driver");
  // AddPrinter passes no data type, so this is the default.
  EXPECT_EQ(std::u16string(pi->pDatatype), u"RAW");
  EXPECT_TRUE(pi->Attributes & PRINTER_ATTRIBUTE_LOCAL);
  for (const void *p : {static_cast<const void *>(pi->pPrinterName), static_cast<const void *>(pi->pPortName),
                        static_cast<const void *>(pi->pDriverName), static_cast<const void *>(pi->pDevMode)})
    Inside(buf, p);
  ASSERT_NE(pi->pDevMode, nullptr);
  // The DEVMODE shares the buffer with strings of any length, so it needs aligning before its
  // fields can be read through the pointer.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(pi->pDevMode) % sizeof(void *), 0u);
  EXPECT_EQ(std::memcmp(pi->pDevMode, dm.data(), dm.size()), 0);
  // One byte less than needed is still too small; the needed size does not change.
  DWORD needed = 0;
  EXPECT_FALSE(GetPrinterW(h, 2, buf.data(), DWORD(buf.size() - 1), &needed));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(needed, buf.size());

  std::vector<BYTE> b5 = Get(h, 5);
  auto *p5 = reinterpret_cast<PRINTER_INFO_5W *>(b5.data());
  EXPECT_EQ(std::u16string(p5->pPortName), kPort);
  // PRINTER_INFO_2 has no timeout fields, so the value is a default and not something the test
  // stored.
  EXPECT_EQ(p5->DeviceNotSelectedTimeout, 15000u);
  std::vector<BYTE> b1 = Get(h, 1);
  EXPECT_EQ(std::u16string(reinterpret_cast<PRINTER_INFO_1W *>(b1.data())->pName), u"Devmode Printer");
  std::vector<BYTE> b8 = Get(h, 8);
  // Level 8 returns the printer's own DEVMODE, the same one as level 2, private bytes included.
  EXPECT_EQ(std::memcmp(reinterpret_cast<PRINTER_INFO_8W *>(b8.data())->pDevMode, dm.data(), dm.size()), 0);
  std::vector<BYTE> b9 = Get(h, 9);
  EXPECT_EQ(reinterpret_cast<PRINTER_INFO_9W *>(b9.data())->pDevMode, nullptr);  // no per-user DEVMODE yet
  EXPECT_FALSE(GetPrinterW(h, 3, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_LEVEL));
  ClosePrinter(h);
}

TEST_F(SpoolerPrinters, SetPrinterChangesPortDevmodeAndRecordsLevel7) {
  HANDLE h = AddPrinter(u"P");
  std::vector<BYTE> buf = Get(h, 2);
  auto *pi = reinterpret_cast<PRINTER_INFO_2W *>(buf.data());
  EXPECT_EQ(pi->pDevMode, nullptr);  // nothing stored and no driver to ask
  std::u16string port = u"C:\\TEMP\\other.prn", comment = u"by the window";
  DEVMODEW dm{};
  dm.dmSize = sizeof(DEVMODEW);
  dm.dmCopies = 2;
  dm.dmFields = DM_COPIES;
  // The record just read serves as input with three fields redirected to local data. The rest
  // still point into buf, so buf must stay alive and unchanged until SetPrinterW returns.
  pi->pPortName = port.data();
  pi->pComment = comment.data();
  pi->pDevMode = &dm;
  ASSERT_TRUE(SetPrinterW(h, 2, buf.data(), 0)) << GetLastError();
  // Read into a new buffer, because buf holds the pointers the test put there itself and would
  // prove nothing.
  std::vector<BYTE> again = Get(h, 2);
  pi = reinterpret_cast<PRINTER_INFO_2W *>(again.data());
  EXPECT_EQ(std::u16string(pi->pPortName), port);
  EXPECT_EQ(std::u16string(pi->pComment), comment);
  ASSERT_NE(pi->pDevMode, nullptr);
  EXPECT_EQ(pi->pDevMode->dmCopies, 2);

  PRINTER_INFO_7W p7{nullptr, DSPRINT_UPDATE};
  EXPECT_TRUE(SetPrinterW(h, 7, reinterpret_cast<LPBYTE>(&p7), 0));
  auto calls = plattest::SpoolerCalls("SetPrinterW");
  ASSERT_EQ(calls.size(), 2u);
  // The first recorded call is the level 2 change above. DSPRINT_UPDATE has the value 2, hence the
  // action, and the recorded result is 0 for a call that returned TRUE.
  EXPECT_EQ(calls[1].detail, u"level=7;command=0;action=2");
  EXPECT_EQ(calls[1].printer, u"P");
  EXPECT_EQ(calls[1].result, 0u);
  std::vector<BYTE> b7 = Get(h, 7);
  // Reading gives the publishing state, not the action last asked for: an update was sent and
  // DSPRINT_PUBLISH comes back.
  EXPECT_EQ(reinterpret_cast<PRINTER_INFO_7W *>(b7.data())->dwAction, DWORD(DSPRINT_PUBLISH));

  // Level 9 is the user's own DEVMODE.
  dm.dmCopies = 5;
  PRINTER_INFO_9W p9{&dm};
  EXPECT_TRUE(SetPrinterW(h, 9, reinterpret_cast<LPBYTE>(&p9), 0));
  std::vector<BYTE> b9 = Get(h, 9);
  EXPECT_EQ(reinterpret_cast<PRINTER_INFO_9W *>(b9.data())->pDevMode->dmCopies, 5);
  std::vector<BYTE> b8 = Get(h, 8);
  // Still 2 although the same dm now holds 5, so the store made a copy at level 2 and keeps the
  // user's DEVMODE apart from the printer's.
  EXPECT_EQ(reinterpret_cast<PRINTER_INFO_8W *>(b8.data())->pDevMode->dmCopies, 2);

  // Level 0 takes no record; the last argument carries the command.
  EXPECT_TRUE(SetPrinterW(h, 0, nullptr, PRINTER_CONTROL_PAUSE));
  // The vector from Get is a temporary that lives to the end of this statement, just long enough
  // for the pointer into it.
  EXPECT_TRUE(reinterpret_cast<PRINTER_INFO_2W *>(Get(h, 2).data())->Status & PRINTER_STATUS_PAUSED);
  EXPECT_FALSE(SetPrinterW(h, 0, nullptr, 77));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PRINTER_COMMAND));
  // Level 1 can be read, as other tests do, but not set.
  EXPECT_FALSE(SetPrinterW(h, 1, buf.data(), 0));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_LEVEL));
  ClosePrinter(h);
}

TEST_F(SpoolerPrinters, EnumPrintersLevelsAndSizes) {
  DWORD needed = 7, count = 7;
  // With no printers there is nothing to return, so a null buffer succeeds. Both outputs start at
  // 7 so that the zeros must have been written by the call.
  EXPECT_TRUE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count));
  EXPECT_EQ(needed, 0u);
  EXPECT_EQ(count, 0u);
  // Added in the reverse of the expected order, and with mixed case. "alpha" has to come before
  // "Beta" below, though by character code B (0x42) precedes a (0x61), so the listing sorts
  // without case.
  ClosePrinter(AddPrinter(u"Beta"));
  ClosePrinter(AddPrinter(u"alpha"));
  for (DWORD level : {1u, 2u, 4u, 5u}) {
    EXPECT_FALSE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, level, nullptr, 0, &needed, &count));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    // A call that fails for lack of space reports no records, only the size needed.
    EXPECT_EQ(count, 0u);
    std::vector<BYTE> buf(needed);
    ASSERT_TRUE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, level, buf.data(), needed, &needed, &count));
    ASSERT_EQ(count, 2u);
    if (level == 4) {
      // The records form an array at the front of the buffer, so p[1] is found by plain indexing
      // while its name lies elsewhere in the same buffer.
      auto *p = reinterpret_cast<PRINTER_INFO_4W *>(buf.data());
      EXPECT_EQ(std::u16string(p[0].pPrinterName), u"alpha");
      EXPECT_EQ(std::u16string(p[1].pPrinterName), u"Beta");
      Inside(buf, p[1].pPrinterName);
    }
  }
  EXPECT_FALSE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 3, nullptr, 0, &needed, &count));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_LEVEL));
}

TEST_F(SpoolerPrinters, DeletePrinterRemovesItAndItsData) {
  HANDLE h = AddPrinter(u"Gone");
  DWORD v = 5;
  EXPECT_EQ(SetPrinterDataW(h, const_cast<LPWSTR>(u"X"), REG_DWORD, reinterpret_cast<LPBYTE>(&v), 4), 0u);
  // Opened before the deletion, to see what becomes of a handle that someone else still holds.
  HANDLE other = Open(u"Gone", PRINTER_ACCESS_USE);
  EXPECT_TRUE(DeletePrinter(h));
  // Deleting does not close the handle used for it; ClosePrinter is still due and succeeds.
  EXPECT_TRUE(ClosePrinter(h));
  HANDLE x = nullptr;
  EXPECT_FALSE(OpenPrinterW(const_cast<LPWSTR>(u"Gone"), &x, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PRINTER_NAME));
  DWORD needed = 0;
  EXPECT_FALSE(GetPrinterW(other, 2, nullptr, 0, &needed));
  // The surviving handle is still recognised, so the error says that the printer is gone and not
  // that the handle is invalid.
  EXPECT_EQ(GetLastError(), DWORD(ERROR_PRINTER_DELETED));
  ClosePrinter(other);
  HKEY k = nullptr;
  // The printer's registry key must go as well, or its data could turn up under a later printer of
  // the same name.
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\Gone", 0,
                          KEY_READ, &k),
            ERROR_FILE_NOT_FOUND);
  // A printer of the same name starts empty.
  HANDLE again = AddPrinter(u"Gone");
  EXPECT_EQ(GetPrinterDataW(again, const_cast<LPWSTR>(u"X"), nullptr, nullptr, 0, &needed),
            DWORD(ERROR_FILE_NOT_FOUND));
  ClosePrinter(again);
}

TEST_F(SpoolerPrinters, DriverLevelsAndInstallRules) {
  HANDLE h = AddPrinter(u"P");
  for (DWORD level : {1u, 2u, 3u}) {
    DWORD needed = 0;
    EXPECT_FALSE(GetPrinterDriverW(h, nullptr, level, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    std::vector<BYTE> buf(needed);
    ASSERT_TRUE(GetPrinterDriverW(h, nullptr, level, buf.data(), needed, &needed));
    if (level == 1) {
      EXPECT_EQ(std::u16string(reinterpret_cast<DRIVER_INFO_1W *>(buf.data())->pName), u"Plain Driver");
    } else {
      // Serves for levels 2 and 3, because DRIVER_INFO_3W begins with the same fields as
      // DRIVER_INFO_2W.
      auto *d = reinterpret_cast<DRIVER_INFO_2W *>(buf.data());
      EXPECT_EQ(d->cVersion, 3u);
      EXPECT_EQ(std::u16string(d->pEnvironment), u"Windows NT x86");
      // The driver was installed with bare file names; reading it returns full paths in the
      // version directory.
      EXPECT_EQ(std::u16string(d->pDriverPath), u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\PLAIN.DLL");
      EXPECT_EQ(std::u16string(d->pConfigFile), u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\PLAINUI.DLL");
      EXPECT_EQ(std::u16string(d->pDataFile), u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\PLAIN.DAT");
    }
  }
  ClosePrinter(h);
  // Files must be in the version directory.
  std::u16string n = u"Missing", f = u"NOTHERE.DLL";
  DRIVER_INFO_2W info{3, n.data(), nullptr, f.data(), f.data(), f.data()};
  EXPECT_FALSE(AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
  // The files are still missing, so ERROR_INVALID_LEVEL shows that the level is checked before
  // them.
  EXPECT_FALSE(AddPrinterDriverW(nullptr, 1, reinterpret_cast<LPBYTE>(&info)));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_LEVEL));
}

TEST_F(SpoolerPrinters, DriverCopyOnAFullDiskLeavesNoTruncatedFileAndIsRetried) {
  // Driver files from a folder outside the version directory, copied in by the install.
  CreateDirectoryW(u"C:\\PKG", nullptr);
  const std::string big(200000, 'D');
  spltest::WriteFile(u"C:\\PKG\\COPY.DLL", big);
  spltest::WriteFile(u"C:\\PKG\\COPYUI.DLL", "ui");
  std::u16string n = u"Copied", d = u"C:\\PKG\\COPY.DLL", c = u"C:\\PKG\\COPYUI.DLL";
  // In this structure the data file comes before the configuration file, so COPY.DLL is both
  // driver and data file and COPYUI.DLL is the configuration file.
  DRIVER_INFO_2W info{3, n.data(), nullptr, d.data(), d.data(), c.data()};
  const std::u16string target = DriverDir3() + u"\\COPY.DLL";
  // One disk write passes and the later ones fail, so the error strikes after the install has
  // begun to write.
  plattest::FailCall("DiskWrite", 1, -1, ERROR_DISK_FULL);  // the disk fills during the copy
  SetLastError(0);
  EXPECT_FALSE(AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_DISK_FULL));
  plattest::ClearFailures();
  EXPECT_FALSE(spltest::FileExists(target));  // nothing half-written
  // With space again the install copies the whole file.
  ASSERT_TRUE(AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&info))) << GetLastError();
  EXPECT_EQ(spltest::Bytes(spltest::ReadFile(target)), big);
  // A target that differs from the package's file is replaced, one that matches is kept.
  spltest::WriteFile(target, "truncated");
  ASSERT_TRUE(AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)));
  EXPECT_EQ(spltest::Bytes(spltest::ReadFile(target)), big);
  // With each disk write failing, a successful install proves that matching targets are not
  // written again.
  plattest::FailCall("DiskWrite", 0, -1, ERROR_DISK_FULL);
  EXPECT_TRUE(AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)));  // nothing to copy
  plattest::ClearFailures();
}

TEST_F(SpoolerPrinters, BuiltInAndUserForms) {
  HANDLE h = AddPrinter(u"P");
  DWORD needed = 0;
  EXPECT_FALSE(GetFormW(h, const_cast<LPWSTR>(u"a4"), 1, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  std::vector<BYTE> buf(needed);
  ASSERT_TRUE(GetFormW(h, const_cast<LPWSTR>(u"a4"), 1, buf.data(), needed, &needed));
  auto *f = reinterpret_cast<FORM_INFO_1W *>(buf.data());
  EXPECT_EQ(std::u16string(f->pName), u"A4");
  // Form sizes are in thousandths of a millimetre: 210000 by 297000 is 210 mm by 297 mm.
  EXPECT_EQ(f->Size.cx, 210000);
  EXPECT_EQ(f->Size.cy, 297000);
  EXPECT_EQ(f->Flags, DWORD(FORM_BUILTIN));
  // The buffer already fits a form record, so the failure is about the name and not the size.
  EXPECT_FALSE(GetFormW(h, const_cast<LPWSTR>(u"Napkin"), 1, buf.data(), DWORD(buf.size()), &needed));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_FORM_NAME));

  std::u16string name = u"Napkin";
  // The user's form is 100 mm square, with an imageable area covering the whole sheet.
  FORM_INFO_1W napkin{FORM_USER, name.data(), {100000, 100000}, {0, 0, 100000, 100000}};
  EXPECT_TRUE(AddFormW(h, 1, reinterpret_cast<LPBYTE>(&napkin)));
  // Form names are unique, so adding the same form again fails.
  EXPECT_FALSE(AddFormW(h, 1, reinterpret_cast<LPBYTE>(&napkin)));
  DWORD count = 0;
  EnumFormsW(h, 1, nullptr, 0, &needed, &count);
  std::vector<BYTE> all(needed);
  ASSERT_TRUE(EnumFormsW(h, 1, all.data(), needed, &needed, &count));
  auto *forms = reinterpret_cast<FORM_INFO_1W *>(all.data());
  // User forms are listed after the built-in ones, which puts the only one here at the end.
  EXPECT_EQ(std::u16string(forms[count - 1].pName), u"Napkin");
  EXPECT_EQ(std::u16string(forms[0].pName), u"Letter");
  // 8.5 inches * 25.4 = 215.9 mm, in thousandths 215900.
  EXPECT_EQ(forms[0].Size.cx, 215900);
  // Built-in forms cannot be deleted, even through a handle that may administer the printer; the
  // user's form can, and its name is matched without case.
  EXPECT_FALSE(DeleteFormW(h, const_cast<LPWSTR>(u"Letter")));
  EXPECT_TRUE(DeleteFormW(h, const_cast<LPWSTR>(u"napkin")));
  ClosePrinter(h);
  HANDLE use = Open(u"P", PRINTER_ACCESS_USE);
  // The form was deleted above, so this refusal comes from the handle's rights and not from a
  // duplicate name.
  EXPECT_FALSE(AddFormW(use, 1, reinterpret_cast<LPBYTE>(&napkin)));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  ClosePrinter(use);
}

// Taking the address of each function makes the linker resolve it, so a function that is declared
// but not defined already stops the build. The loop only confirms the result at run time.
TEST_F(SpoolerPrinters, EveryTableFunctionIsAddressable) {
  // The 27 functions a driver copies into its spooler-function table.
  const void *table[] = {
      reinterpret_cast<const void *>(&AbortPrinter),       reinterpret_cast<const void *>(&AddFormW),
      reinterpret_cast<const void *>(&AddJobW),            reinterpret_cast<const void *>(&ClosePrinter),
      reinterpret_cast<const void *>(&DeleteFormW),        reinterpret_cast<const void *>(&DeletePrinter),
      reinterpret_cast<const void *>(&DeletePrinterDataW), reinterpret_cast<const void *>(&EndDocPrinter),
      reinterpret_cast<const void *>(&EndPagePrinter),     reinterpret_cast<const void *>(&EnumFormsW),
      reinterpret_cast<const void *>(&EnumJobsW),          reinterpret_cast<const void *>(&EnumPrinterDataW),
      reinterpret_cast<const void *>(&GetFormW),           reinterpret_cast<const void *>(&GetJobW),
      reinterpret_cast<const void *>(&GetPrinterW),        reinterpret_cast<const void *>(&GetPrinterDataW),
      reinterpret_cast<const void *>(&GetPrinterDriverW),  reinterpret_cast<const void *>(&ReadPrinter),
      reinterpret_cast<const void *>(&ResetPrinterW),      reinterpret_cast<const void *>(&ScheduleJob),
      reinterpret_cast<const void *>(&SetFormW),           reinterpret_cast<const void *>(&SetJobW),
      reinterpret_cast<const void *>(&SetPrinterDataW),    reinterpret_cast<const void *>(&StartDocPrinterW),
      reinterpret_cast<const void *>(&StartPagePrinter),   reinterpret_cast<const void *>(&WaitForPrinterChange),
      reinterpret_cast<const void *>(&WritePrinter),
  };
  for (const void *p : table) EXPECT_NE(p, nullptr);
  // The ones without work here fail the documented way on a good handle, and every one
  // rejects a bad handle.
  HANDLE h = AddPrinter(u"P");
  // Starts at 5 so that the expected 0 shows that the failing read also sets the count.
  DWORD read = 5;
  char b[4];
  EXPECT_FALSE(ReadPrinter(h, b, 4, &read));
  EXPECT_EQ(read, 0u);
  // This function returns the change that occurred, so 0 means failure and the reason is in
  // GetLastError.
  EXPECT_EQ(WaitForPrinterChange(h, PRINTER_CHANGE_ALL), 0u);
  EXPECT_NE(GetLastError(), 0u);
  EXPECT_TRUE(ResetPrinterW(h, nullptr));
  ClosePrinter(h);
  // A value that did not come from the spooler in this test. It is tried on both kinds of call:
  // those that return FALSE and set the last error, and GetPrinterDataW, which returns the code
  // directly.
  HANDLE bad = reinterpret_cast<HANDLE>(uintptr_t(0x7ff0));
  DWORD needed = 0;
  EXPECT_FALSE(GetPrinterW(bad, 2, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  EXPECT_EQ(GetPrinterDataW(bad, const_cast<LPWSTR>(u"x"), nullptr, nullptr, 0, &needed), DWORD(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(StartPagePrinter(bad));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

}  // namespace
