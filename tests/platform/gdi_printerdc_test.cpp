// The common DC state on a printer DC (the logging test driver pair of tests/platform/printdrv,
// installed through the spooler): the page is the default clip, the fixed mapping modes
// follow the driver's resolution, objects select as on any DC, memory DCs made from the
// printer DC take its device, and the state survives ResetDCW.
#include <gtest/gtest.h>
#include <machine_test.h>
#include <platform_test.h>
#include <windows.h>
#include <winspool.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "test_printer.h"

namespace {

const char16_t kPrinter[] = u"StatePrinter";
const char16_t kDriverName[] = u"Test Logging Driver";

class GdiPrinterDcTest : public plattest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    setenv("PRINTDRV_LOG", (root() + "/calls.log").c_str(), 1);
    unsetenv("PRINTDRV_CONTROL");
    std::string dir = std::string(VARKO_TEST_BIN_DIR) + "/printdrv/";
    ASSERT_TRUE(plattest::InstallTestPrinter(kDriverName, dir + "TPRNGDI.DLL", dir + "TPRNUI.DLL", kPrinter,
                                             root() + "/port.prn"));
    dc_ = CreateDCW(nullptr, kPrinter, nullptr, nullptr);
    ASSERT_NE(dc_, nullptr) << GetLastError();
  }
  void TearDown() override {
    if (dc_) DeleteDC(dc_);
    unsetenv("PRINTDRV_LOG");
    MachineTest::TearDown();
  }
  HDC dc_ = nullptr;
};

bool Eq(RECT a, RECT b) { return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom; }

TEST_F(GdiPrinterDcTest, ThePageIsTheDefaultClip) {
  EXPECT_EQ(GetObjectType(dc_), static_cast<DWORD>(OBJ_DC));
  RECT box;
  EXPECT_EQ(GetClipBox(dc_, &box), SIMPLEREGION);
  EXPECT_TRUE(Eq(box, RECT{0, 0, GetDeviceCaps(dc_, HORZRES), GetDeviceCaps(dc_, VERTRES)}));
  EXPECT_EQ(ExcludeClipRect(dc_, 0, 0, 100, 100), COMPLEXREGION);
  EXPECT_FALSE(PtVisible(dc_, 50, 50));
  EXPECT_TRUE(PtVisible(dc_, 150, 50));
  EXPECT_FALSE(PtVisible(dc_, GetDeviceCaps(dc_, HORZRES), 50));
  EXPECT_EQ(SelectClipRgn(dc_, nullptr), SIMPLEREGION);
}

TEST_F(GdiPrinterDcTest, FixedModesFollowTheDriverResolution) {
  ASSERT_EQ(GetDeviceCaps(dc_, LOGPIXELSX), 300);
  struct Mode {
    int mode, per_inch;
  } modes[] = {{MM_LOMETRIC, 254}, {MM_HIMETRIC, 2540}, {MM_LOENGLISH, 100}, {MM_HIENGLISH, 1000}, {MM_TWIPS, 1440}};
  for (const Mode &m : modes) {
    SetMapMode(dc_, m.mode);
    POINT p{m.per_inch, -2 * m.per_inch};
    ASSERT_TRUE(LPtoDP(dc_, &p, 1));
    EXPECT_EQ(p.x, 300) << m.mode;
    EXPECT_EQ(p.y, 600) << m.mode;
  }
  // GetClipBox answers the page in the mode's units.
  SetMapMode(dc_, MM_LOENGLISH);
  RECT box;
  GetClipBox(dc_, &box);
  EXPECT_NEAR(box.right, GetDeviceCaps(dc_, HORZRES) / 3, 1);
  EXPECT_NEAR(box.bottom, -GetDeviceCaps(dc_, VERTRES) / 3, 1);
  SetMapMode(dc_, MM_TEXT);
}

TEST_F(GdiPrinterDcTest, ObjectsSelectAndMemoryDcsTakeThePrinterDevice) {
  HPEN pen = CreatePen(PS_SOLID, 5, RGB(0, 0, 0));
  EXPECT_EQ(SelectObject(dc_, pen), GetStockObject(BLACK_PEN));
  EXPECT_EQ(GetCurrentObject(dc_, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(GetCurrentObject(dc_, OBJ_FONT), GetStockObject(SYSTEM_FONT));
  EXPECT_FALSE(DeleteObject(pen));
  HBITMAP bm = CreateCompatibleBitmap(dc_, 16, 16);
  ASSERT_NE(bm, nullptr);
  BITMAP b{};
  GetObjectW(bm, sizeof b, &b);
  EXPECT_EQ(b.bmBitsPixel, 1);
  EXPECT_EQ(SelectObject(dc_, bm), nullptr);  // not a memory DC

  HDC mem = CreateCompatibleDC(dc_);
  ASSERT_NE(mem, nullptr);
  EXPECT_EQ(GetObjectType(mem), static_cast<DWORD>(OBJ_MEMDC));
  EXPECT_EQ(GetDeviceCaps(mem, LOGPIXELSX), 300);
  EXPECT_EQ(GetDeviceCaps(mem, BITSPIXEL), 1);
  EXPECT_EQ(GetDeviceCaps(mem, TECHNOLOGY), DT_RASPRINTER);
  EXPECT_NE(SelectObject(mem, bm), nullptr);
  EXPECT_TRUE(DeleteDC(mem));

  // Deleting the printer DC gives its objects back.
  EXPECT_TRUE(DeleteDC(dc_));
  dc_ = nullptr;
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_TRUE(DeleteObject(bm));
}

TEST_F(GdiPrinterDcTest, StateSurvivesDocumentsAndResetDc) {
  SetMapMode(dc_, MM_ANISOTROPIC);
  SetWindowExtEx(dc_, 10, 10, nullptr);
  SetViewportExtEx(dc_, 30, 30, nullptr);
  SetTextColor(dc_, RGB(1, 2, 3));
  EXPECT_EQ(SaveDC(dc_), 1);
  SetROP2(dc_, R2_NOP);
  DOCINFOW di{};
  di.cbSize = sizeof di;
  di.lpszDocName = u"State";
  ASSERT_GT(StartDocW(dc_, &di), 0);
  ASSERT_GT(StartPage(dc_), 0);
  ASSERT_GT(EndPage(dc_), 0);
  // Between pages the device may change; attributes stay.
  DEVMODEW dm{};
  std::memcpy(dm.dmDeviceName, kPrinter, sizeof kPrinter);
  dm.dmSpecVersion = DM_SPECVERSION;
  dm.dmSize = sizeof dm;
  dm.dmFields = DM_ORIENTATION;
  dm.dmOrientation = DMORIENT_LANDSCAPE;
  EXPECT_EQ(ResetDCW(dc_, &dm), dc_);
  POINT p{10, 10};
  LPtoDP(dc_, &p, 1);
  EXPECT_EQ(p.x, 30);
  EXPECT_EQ(GetTextColor(dc_), RGB(1, 2, 3));
  EXPECT_EQ(GetROP2(dc_), R2_NOP);
  EXPECT_TRUE(RestoreDC(dc_, -1));
  EXPECT_EQ(GetROP2(dc_), R2_COPYPEN);
  EXPECT_GT(EndDoc(dc_), 0);
}

}  // namespace
