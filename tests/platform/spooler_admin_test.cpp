// The administration tool, run as a child process on the test's machine: it installs a
// driver directory, adds a printer (raising the printer event in the tool's process), and
// what it did is seen through the client API here.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "spooler_fixture.h"

using spltest::SpoolerTest;

namespace {

class SpoolerAdmin : public SpoolerTest {
 protected:
  // Runs the tool with `args` (already quoted); returns its exit status, output in *out.
  int Run(const std::string &args, std::string *out = nullptr) {
    std::string cmd = std::string("'") + SPOOLADM_PATH + "' " + args + " 2>&1";
    FILE *p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    std::string text;
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof(buf), p)) text.append(buf, n);
    int status = pclose(p);
    if (out) *out = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(SpoolerAdmin, HelpAndBadUsage) {
  std::string out;
  EXPECT_EQ(Run("--help", &out), 0);
  EXPECT_NE(out.find("install-driver"), std::string::npos);
  EXPECT_NE(out.find("add-printer"), std::string::npos);
  EXPECT_EQ(Run("frobnicate", &out), 2);
  EXPECT_EQ(Run("add-printer X --driver Nope --port 'C:\\TEMP\\x.prn'", &out), 1);
}

TEST_F(SpoolerAdmin, InstallsADriverDirectoryAndAddsAPrinter) {
  std::string out;
  ASSERT_EQ(Run(std::string("install-driver '") + SPOOLDRV_DIR +
                    "' --name 'Tool Driver' --driver-file SPOOLDRV.DLL --config-file spooldrv.dll",
                &out),
            0)
      << out;
  ASSERT_EQ(Run("add-printer 'Tool Printer' --driver 'tool driver' --port 'C:\\TEMP\\tool.prn'", &out), 0) << out;
  // The printer event ran in the tool's process, with the same machine.
  auto events = LogOf("DrvPrinterEvent");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0], "DrvPrinterEvent|Tool Printer|3|1|0");

  HANDLE h = Open(u"Tool Printer", PRINTER_ACCESS_USE);
  ASSERT_NE(h, nullptr);
  DWORD needed = 0;
  GetPrinterW(h, 2, nullptr, 0, &needed);
  std::vector<BYTE> buf(needed);
  ASSERT_TRUE(GetPrinterW(h, 2, buf.data(), needed, &needed));
  auto *pi = reinterpret_cast<PRINTER_INFO_2W *>(buf.data());
  EXPECT_EQ(std::u16string(pi->pDriverName), u"Tool Driver");
  EXPECT_EQ(std::u16string(pi->pPortName), u"C:\\TEMP\\tool.prn");
  GetPrinterDriverW(h, nullptr, 3, nullptr, 0, &needed);
  buf.assign(needed, 0);
  ASSERT_TRUE(GetPrinterDriverW(h, nullptr, 3, buf.data(), needed, &needed));
  auto *di = reinterpret_cast<DRIVER_INFO_3W *>(buf.data());
  EXPECT_EQ(di->cVersion, 3u);
  EXPECT_EQ(std::u16string(di->pConfigFile), u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\SPOOLDRV.DLL");
  EXPECT_TRUE(spltest::FileExists(di->pConfigFile));

  Print(h, "through the tool's printer");
  ClosePrinter(h);
  EXPECT_EQ(spltest::Bytes(spltest::ReadFile(u"C:\\TEMP\\tool.prn")), "through the tool's printer");

  EXPECT_EQ(Run("list-printers", &out), 0);
  EXPECT_EQ(out, "Tool Printer\tTool Driver\tC:\\TEMP\\tool.prn\n");
  EXPECT_EQ(Run("dump-data 'Tool Printer'", &out), 0);
  EXPECT_EQ(out, "SpoolDrvInit\tREG_DWORD\t1\n");
  EXPECT_EQ(Run("set-port 'Tool Printer' 'C:\\TEMP\\moved.prn'", &out), 0) << out;
  EXPECT_EQ(Run("list-printers", &out), 0);
  EXPECT_EQ(out, "Tool Printer\tTool Driver\tC:\\TEMP\\moved.prn\n");
  EXPECT_EQ(Run("list-jobs 'Tool Printer'", &out), 0);
  EXPECT_EQ(out, "");
  EXPECT_EQ(Run("delete-printer 'tool printer'", &out), 0) << out;
  HANDLE gone = nullptr;
  EXPECT_FALSE(OpenPrinterW(const_cast<LPWSTR>(u"Tool Printer"), &gone, nullptr));
}

TEST_F(SpoolerAdmin, RefusalsReachTheTool) {
  ASSERT_EQ(Run(std::string("install-driver '") + SPOOLDRV_DIR +
                "' --name D --driver-file SPOOLDRV.DLL --config-file SPOOLDRV.DLL"),
            0);
  ASSERT_EQ(Run("add-printer P --driver D --port 'C:\\TEMP\\p.prn'"), 0);
  plattest::DenyPrinterAdminister(u"P", u"");
  std::string out;
  EXPECT_EQ(Run("delete-printer P", &out), 1);
  EXPECT_NE(out.find("error 5"), std::string::npos) << out;
}

}  // namespace
