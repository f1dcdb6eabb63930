// Test support: installs one of the test printer drivers (its graphics DLL and the test
// interface DLL) and a printer of it on a port file, as the spooler's own API does it.
#pragma once

#include <gtest/gtest.h>
#include <platform_test.h>
#include <windows.h>
#include <winspool.h>

#include <string>

namespace plattest {

// POSIX paths of the DLLs and of the port file; fails with the call and its last error.
inline ::testing::AssertionResult InstallTestPrinter(std::u16string driver, const std::string &gdiPath,
                                                     const std::string &uiPath, std::u16string printer,
                                                     const std::string &portFile) {
  std::u16string gdi = MapToWindows(gdiPath), ui = MapToWindows(uiPath);
  DRIVER_INFO_3W di{};
  di.cVersion = 3;
  di.pName = driver.data();
  di.pDriverPath = gdi.data();
  di.pDataFile = gdi.data();
  di.pConfigFile = ui.data();
  if (!AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&di)))
    return ::testing::AssertionFailure() << "AddPrinterDriverW: " << GetLastError();
  std::u16string port = MapToWindows(portFile);
  std::u16string processor = u"WinPrint", datatype = u"RAW";
  PRINTER_INFO_2W pi{};
  pi.pPrinterName = printer.data();
  pi.pPortName = port.data();
  pi.pDriverName = driver.data();
  pi.pPrintProcessor = processor.data();
  pi.pDatatype = datatype.data();
  HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&pi));
  if (!h) return ::testing::AssertionFailure() << "AddPrinterW: " << GetLastError();
  ClosePrinter(h);
  return ::testing::AssertionSuccess();
}

}  // namespace plattest
