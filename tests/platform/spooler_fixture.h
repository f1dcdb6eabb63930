// Shared set-up of the spooler tests: a fresh machine with a driver installed (the logging
// test printer interface DLL, or a driver whose DLL is not a module at all), printers on port
// files below C:\TEMP, and readers for port files and the test DLL's call log.
#pragma once

#include <machine_test.h>
#include <windows.h>
#include <winspool.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace spltest {

inline std::string Posix(const std::u16string &win) {
  std::string p;
  DWORD err = 0;
  EXPECT_TRUE(plattest::MapToPosix(win, p, &err)) << err;
  return p;
}

inline std::vector<BYTE> ReadFile(const std::u16string &win) {
  std::ifstream in(Posix(win), std::ios::binary);
  return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool FileExists(const std::u16string &win) { return std::ifstream(Posix(win)).good(); }

inline void WriteFile(const std::u16string &win, const std::string &bytes) {
  std::ofstream out(Posix(win), std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::string Bytes(const std::vector<BYTE> &v) { return std::string(v.begin(), v.end()); }

class SpoolerTest : public plattest::MachineTest {
 protected:
  static constexpr const char16_t *kPort = u"C:\\TEMP\\port1.prn";

  std::u16string DriverDir3() {
    WCHAR dir[MAX_PATH];
    DWORD needed = 0;
    EXPECT_TRUE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(dir), sizeof(dir), &needed));
    return std::u16string(dir) + u"\\3";
  }

  // A driver whose files exist but whose configuration file is no module: the store works,
  // nothing is called.
  void InstallPlainDriver(const std::u16string &name = u"Plain Driver") {
    std::u16string dir = DriverDir3();
    WriteFile(dir + u"\\PLAIN.DLL", "not a module");
    WriteFile(dir + u"\\PLAINUI.DLL", "not a module");
    WriteFile(dir + u"\\PLAIN.DAT", "data");
    Install(name, u"PLAIN.DLL", u"PLAINUI.DLL", u"PLAIN.DAT");
  }

  // The logging test DLL as graphics driver, configuration and data file.
  void InstallTestDriver(const std::u16string &name = u"Test Driver") {
    std::u16string dir = DriverDir3();
    std::ifstream in(std::string(SPOOLDRV_DIR) + "/SPOOLDRV.DLL", std::ios::binary);
    ASSERT_TRUE(in.good());
    std::ofstream out(Posix(dir + u"\\SPOOLDRV.DLL"), std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
    out.close();
    Install(name, u"SPOOLDRV.DLL", u"SPOOLDRV.DLL", u"SPOOLDRV.DLL");
  }

  void Install(const std::u16string &name, const std::u16string &driver, const std::u16string &config,
               const std::u16string &data) {
    std::u16string n = name, d = driver, c = config, f = data, env = u"Windows NT x86";
    DRIVER_INFO_3W info{};
    info.cVersion = 3;
    info.pName = n.data();
    info.pEnvironment = env.data();
    info.pDriverPath = d.data();
    info.pConfigFile = c.data();
    info.pDataFile = f.data();
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info))) << GetLastError();
  }

  HANDLE AddPrinter(const std::u16string &name, const std::u16string &driver = u"Plain Driver",
                    const std::u16string &port = kPort, DEVMODEW *dm = nullptr, DWORD attributes = 0) {
    std::u16string n = name, d = driver, p = port;
    PRINTER_INFO_2W info{};
    info.pPrinterName = n.data();
    info.pPortName = p.data();
    info.pDriverName = d.data();
    info.pDevMode = dm;
    info.Attributes = attributes;
    HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    EXPECT_NE(h, nullptr) << GetLastError();
    return h;
  }

  HANDLE Open(const std::u16string &name, DWORD access) {
    std::u16string n = name;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
    HANDLE h = nullptr;
    EXPECT_TRUE(OpenPrinterW(n.data(), &h, &defaults)) << GetLastError();
    return h;
  }

  // The test DLL's log, one call a line.
  std::vector<std::string> Log() {
    std::ifstream in(root() + "/spooldrv.log");
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  std::vector<std::string> LogOf(const std::string &call) {
    std::vector<std::string> out;
    for (auto &l : Log())
      if (l.compare(0, call.size() + 1, call + "|") == 0) out.push_back(l);
    return out;
  }
  void ClearLog() { std::ofstream(root() + "/spooldrv.log", std::ios::trunc); }

  // Prints one job of `data` and answers its id.
  DWORD Print(HANDLE h, const std::string &data, const char16_t *output = nullptr, const char16_t *doc = u"doc") {
    std::u16string d = doc, o = output ? output : u"";
    DOC_INFO_1W di{d.data(), output ? o.data() : nullptr, nullptr};
    DWORD job = StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&di));
    EXPECT_NE(job, 0u) << GetLastError();
    EXPECT_TRUE(StartPagePrinter(h));
    DWORD written = 0;
    EXPECT_TRUE(WritePrinter(h, const_cast<char *>(data.data()), DWORD(data.size()), &written));
    EXPECT_EQ(written, data.size());
    EXPECT_TRUE(EndPagePrinter(h));
    EXPECT_TRUE(EndDocPrinter(h));
    return job;
  }
};

}  // namespace spltest
