// Test support of the model library's tests: installs a printer on the test machine through
// the spooler's own API (a driver whose files are placeholders, a port file), so printer
// handles, printer names and printer data are the real spooler's.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <string>

namespace modeltest {

inline bool WriteFileW(const std::u16string &path, const char *text) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok = WriteFile(f, text, static_cast<DWORD>(std::char_traits<char>::length(text)), &written, nullptr);
  CloseHandle(f);
  return ok != FALSE;
}

// Installs driver `driverName` (once per machine) and a printer `printerName` using it.
inline bool InstallPrinter(const std::u16string &printerName, const std::u16string &driverName) {
  CreateDirectoryW(u"C:\\drvsrc", nullptr);
  const std::u16string files[] = {u"C:\\drvsrc\\TESTGDI.DLL", u"C:\\drvsrc\\TESTUI.DLL", u"C:\\drvsrc\\TEST.DAT"};
  for (const auto &f : files)
    if (!WriteFileW(f, "placeholder")) return false;
  std::u16string name = driverName, path = files[0], config = files[1], data = files[2];
  DRIVER_INFO_2W di{};
  di.cVersion = 3;
  di.pName = name.data();
  di.pDriverPath = path.data();
  di.pConfigFile = config.data();
  di.pDataFile = data.data();
  if (!AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&di))) return false;
  std::u16string printer = printerName, port = u"C:\\" + printerName + u".prn", proc = u"WinPrint";
  PRINTER_INFO_2W pi{};
  pi.pPrinterName = printer.data();
  pi.pPortName = port.data();
  pi.pDriverName = name.data();
  pi.pPrintProcessor = proc.data();
  HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&pi));
  if (!h) return false;
  ClosePrinter(h);
  return true;
}

inline HANDLE OpenForAdmin(const std::u16string &printerName) {
  std::u16string n = printerName;
  PRINTER_DEFAULTSW d = {nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE h = nullptr;
  return OpenPrinterW(n.data(), &h, &d) ? h : nullptr;
}

}  // namespace modeltest
