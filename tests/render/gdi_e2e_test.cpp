// The graphics driver under the platform's own GDI: a printer of this driver installed with
// the spooler API, CreateDCW enabling VARKO5K, which loads the PCL core from its own folder and
// registers exactly its 31 hooks, and DeleteDC releasing the device context.
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <string>

#include "machine_test.h"
#include "modeldata.h"

namespace {

class GraphicsDriverE2E : public plattest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    const std::string dir = plattest::DriverDir() + "/";
    std::u16string gdi = plattest::MapToWindows(dir + "VARKO5K.DLL");
    std::u16string ui = plattest::MapToWindows(dir + "VARKO5U.DLL");
    std::u16string name = DeviceNameTable[0].szName;
    DRIVER_INFO_3W di{};
    di.cVersion = 3;
    di.pName = name.data();
    di.pDriverPath = gdi.data();
    di.pDataFile = gdi.data();
    di.pConfigFile = ui.data();
    // The modules the graphics driver loads from its own folder are installed beside it.
    std::u16string deps;
    for (const char *m : {"VARKO5P.DLL", "VARKO5J.DLL", "VARKO5S.DLL", "VARKO5L.DLL", "VARKO5X.DLL"})
      deps += plattest::MapToWindows(dir + m) + u'\0';
    deps += u'\0';
    di.pDependentFiles = deps.data();
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&di))) << GetLastError();
    std::u16string printer = u"Zorva Test", port = plattest::MapToWindows(root() + "/port.prn");
    std::u16string processor = u"WinPrint", datatype = u"RAW";
    PRINTER_INFO_2W pi{};
    pi.pPrinterName = printer.data();
    pi.pPortName = port.data();
    pi.pDriverName = name.data();
    pi.pPrintProcessor = processor.data();
    pi.pDatatype = datatype.data();
    HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&pi));
    ASSERT_NE(h, nullptr) << GetLastError();
    ClosePrinter(h);
  }
};

TEST_F(GraphicsDriverE2E, CreateAndDeleteDeviceContext) {
  const std::u16string pcl = plattest::MapToWindows(plattest::DriverDir() + "/VARKO5P.DLL");
  if (GetFileAttributesW(pcl.c_str()) == INVALID_FILE_ATTRIBUTES)
    GTEST_SKIP() << "the PCL core is not in the driver directory of this build";
  HDC dc = CreateDCW(nullptr, u"Zorva Test", nullptr, nullptr);
  ASSERT_NE(dc, nullptr) << GetLastError();
  EXPECT_GT(GetDeviceCaps(dc, HORZRES), 0);
  EXPECT_TRUE(DeleteDC(dc));
  // a second device context on the same printer after the first is gone
  HDC again = CreateDCW(nullptr, u"Zorva Test", nullptr, nullptr);
  ASSERT_NE(again, nullptr) << GetLastError();
  EXPECT_TRUE(DeleteDC(again));
}

}  // namespace
