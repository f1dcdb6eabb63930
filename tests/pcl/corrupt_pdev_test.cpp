// A device context whose trailing signature was overwritten, reached through the graphics
// driver as GDI reaches it: the graphics driver checks only the shared head, so every call
// arrives at the PCL core, and each of the PCL core's hooks refuses it with
// ERROR_INVALID_PARAMETER without touching anything.
#include <gtest/gtest.h>
#include <windows.h>
#include <winddi.h>
#include <winspool.h>

#include <functional>
#include <string>
#include <vector>

#include "e2e_page.h"
#include "pdev.h"

namespace {

class CorruptPdev : public e2etest::PrinterTest {
 protected:
  void SetUp() override {
    PrinterTest::SetUp();
    std::u16string name = printdoc::kDefaultPrinter;
    ASSERT_TRUE(OpenPrinterW(name.data(), &printer_, nullptr));
    DWORD needed = 0;
    GetPrinterDriverW(printer_, nullptr, 3, nullptr, 0, &needed);
    std::vector<BYTE> info(needed ? needed : 1);
    ASSERT_TRUE(GetPrinterDriverW(printer_, nullptr, 3, info.data(), needed, &needed));
    // the installed graphics driver, which loads the PCL core from its own folder
    driver_ = LoadLibraryW(reinterpret_cast<DRIVER_INFO_3W *>(info.data())->pDriverPath);
    ASSERT_NE(driver_, nullptr);
    auto enable = reinterpret_cast<BOOL(APIENTRY *)(ULONG, ULONG, DRVENABLEDATA *)>(
        reinterpret_cast<void (*)()>(GetProcAddress(driver_, "DrvEnableDriver")));
    ASSERT_NE(enable, nullptr);
    DRVENABLEDATA ded{};
    ASSERT_TRUE(enable(DDI_DRIVER_VERSION_NT5, sizeof ded, &ded));
    for (ULONG i = 0; i < ded.c; ++i) fn_[ded.pdrvfn[i].iFunc] = ded.pdrvfn[i].pfn;
  }
  void TearDown() override {
    if (printer_) ClosePrinter(printer_);
    if (driver_) FreeLibrary(driver_);
    PrinterTest::TearDown();
  }
  template <class F>
  F Fn(ULONG index) {
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(fn_[index]));
  }

  HANDLE printer_ = nullptr;
  HMODULE driver_ = nullptr;
  PFN fn_[INDEX_LAST] = {};
};

TEST_F(CorruptPdev, EveryHookOfThePclCoreRefusesIt) {
  GDIINFO gdi{};
  DEVINFO devinfo{};
  HSURF patterns[HS_DDI_MAX] = {};
  WCHAR device[] = u"ZORVA VT-K820 PCL5e";
  auto enablePdev = Fn<PFN_DrvEnablePDEV>(INDEX_DrvEnablePDEV);
  ASSERT_NE(enablePdev, nullptr);
  DHPDEV d = enablePdev(nullptr, nullptr, HS_DDI_MAX, patterns, sizeof gdi, reinterpret_cast<ULONG *>(&gdi),
                        sizeof devinfo, &devinfo, reinterpret_cast<HDEV>(static_cast<LONG_PTR>(0x77)), device,
                        printer_);
  ASSERT_NE(d, nullptr) << GetLastError();
  PDEV *pdev = AsPdev(d);
  ASSERT_EQ(pdev->dwSignature2, PDEV_SIGNATURE) << "the graphics driver hands out the PCL core's device context";
  const DWORD saved = pdev->dwSignature2;
  pdev->dwSignature2 = 0x12345678;

  SURFOBJ so{};
  so.dhpdev = d;
  so.iType = STYPE_DEVICE;
  POINTL point{};
  ULONG dither[8] = {};
  ULONG page = 0;
  struct Case {
    const char *name;
    ULONG index;
    std::function<LONG_PTR()> call;
    LONG_PTR refused;  // the answer of a refusal (a dither colour is left to the engine)
  };
  const Case cases[] = {
      {"DrvCompletePDEV", INDEX_DrvCompletePDEV, [&] { Fn<PFN_DrvCompletePDEV>(INDEX_DrvCompletePDEV)(d, nullptr); return LONG_PTR(0); }, 0},
      {"DrvResetPDEV", INDEX_DrvResetPDEV, [&] { return LONG_PTR(Fn<PFN_DrvResetPDEV>(INDEX_DrvResetPDEV)(d, d)); }, 0},
      {"DrvEnableSurface", INDEX_DrvEnableSurface, [&] { return LONG_PTR(Fn<PFN_DrvEnableSurface>(INDEX_DrvEnableSurface)(d)); }, 0},
      {"DrvDisableSurface", INDEX_DrvDisableSurface, [&] { Fn<PFN_DrvDisableSurface>(INDEX_DrvDisableSurface)(d); return LONG_PTR(0); }, 0},
      {"DrvTextOut", INDEX_DrvTextOut, [&] { return LONG_PTR(Fn<PFN_DrvTextOut>(INDEX_DrvTextOut)(&so, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0)); }, 0},
      {"DrvQueryFont", INDEX_DrvQueryFont, [&] { return LONG_PTR(Fn<PFN_DrvQueryFont>(INDEX_DrvQueryFont)(d, 0, 0, nullptr)); }, 0},
      {"DrvQueryFontTree", INDEX_DrvQueryFontTree, [&] { return LONG_PTR(Fn<PFN_DrvQueryFontTree>(INDEX_DrvQueryFontTree)(d, 0, 1, 1, nullptr)); }, 0},
      {"DrvQueryFontData", INDEX_DrvQueryFontData, [&] { return LONG_PTR(Fn<PFN_DrvQueryFontData>(INDEX_DrvQueryFontData)(d, nullptr, 1, 0, nullptr, nullptr, 0)); }, -1},
      {"DrvGetGlyphMode", INDEX_DrvGetGlyphMode, [&] { return LONG_PTR(Fn<PFN_DrvGetGlyphMode>(INDEX_DrvGetGlyphMode)(d, nullptr)); }, 0},
      {"DrvQueryAdvanceWidths", INDEX_DrvQueryAdvanceWidths, [&] { return LONG_PTR(Fn<PFN_DrvQueryAdvanceWidths>(INDEX_DrvQueryAdvanceWidths)(d, nullptr, 1, nullptr, nullptr, 0)); }, 0},
      {"DrvStartDoc", INDEX_DrvStartDoc, [&] { return LONG_PTR(Fn<PFN_DrvStartDoc>(INDEX_DrvStartDoc)(&so, nullptr, 1)); }, 0},
      {"DrvStartPage", INDEX_DrvStartPage, [&] { return LONG_PTR(Fn<PFN_DrvStartPage>(INDEX_DrvStartPage)(&so)); }, 0},
      {"DrvSendPage", INDEX_DrvSendPage, [&] { return LONG_PTR(Fn<PFN_DrvSendPage>(INDEX_DrvSendPage)(&so)); }, 0},
      {"DrvEndDoc", INDEX_DrvEndDoc, [&] { return LONG_PTR(Fn<PFN_DrvEndDoc>(INDEX_DrvEndDoc)(&so, 0)); }, 0},
      {"DrvStartBanding", INDEX_DrvStartBanding, [&] { return LONG_PTR(Fn<PFN_DrvStartBanding>(INDEX_DrvStartBanding)(&so, &point)); }, 0},
      {"DrvNextBand", INDEX_DrvNextBand, [&] { return LONG_PTR(Fn<PFN_DrvNextBand>(INDEX_DrvNextBand)(&so, &point)); }, 0},
      {"DrvEscape", INDEX_DrvEscape, [&] { return LONG_PTR(Fn<PFN_DrvEscape>(INDEX_DrvEscape)(&so, 15004, 0, nullptr, sizeof page, &page)); }, 0},
      {"DrvRealizeBrush", INDEX_DrvRealizeBrush, [&] { return LONG_PTR(Fn<PFN_DrvRealizeBrush>(INDEX_DrvRealizeBrush)(nullptr, &so, nullptr, nullptr, nullptr, 0)); }, 0},
      {"DrvDitherColor", INDEX_DrvDitherColor, [&] { return LONG_PTR(Fn<PFN_DrvDitherColor>(INDEX_DrvDitherColor)(d, 0, 0, dither)); }, DCR_HALFTONE},
      {"DrvBitBlt", INDEX_DrvBitBlt, [&] { return LONG_PTR(Fn<PFN_DrvBitBlt>(INDEX_DrvBitBlt)(&so, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0xCCCC)); }, 0},
      {"DrvStretchBlt", INDEX_DrvStretchBlt, [&] { return LONG_PTR(Fn<PFN_DrvStretchBlt>(INDEX_DrvStretchBlt)(&so, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0)); }, 0},
      {"DrvCopyBits", INDEX_DrvCopyBits, [&] { return LONG_PTR(Fn<PFN_DrvCopyBits>(INDEX_DrvCopyBits)(&so, nullptr, nullptr, nullptr, nullptr, nullptr)); }, 0},
      {"DrvPaint", INDEX_DrvPaint, [&] { return LONG_PTR(Fn<PFN_DrvPaint>(INDEX_DrvPaint)(&so, nullptr, nullptr, nullptr, 0)); }, 0},
      {"DrvStrokePath", INDEX_DrvStrokePath, [&] { return LONG_PTR(Fn<PFN_DrvStrokePath>(INDEX_DrvStrokePath)(&so, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0)); }, 0},
      {"DrvFillPath", INDEX_DrvFillPath, [&] { return LONG_PTR(Fn<PFN_DrvFillPath>(INDEX_DrvFillPath)(&so, nullptr, nullptr, nullptr, nullptr, 0, 0)); }, 0},
      {"DrvStrokeAndFillPath", INDEX_DrvStrokeAndFillPath, [&] { return LONG_PTR(Fn<PFN_DrvStrokeAndFillPath>(INDEX_DrvStrokeAndFillPath)(&so, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0)); }, 0},
      {"DrvFontManagement", INDEX_DrvFontManagement, [&] { return LONG_PTR(Fn<PFN_DrvFontManagement>(INDEX_DrvFontManagement)(&so, nullptr, 256, 0, nullptr, 0, nullptr)); }, 0},
      {"DrvGradientFill", INDEX_DrvGradientFill, [&] { return LONG_PTR(Fn<PFN_DrvGradientFill>(INDEX_DrvGradientFill)(&so, nullptr, nullptr, nullptr, 0, nullptr, 0, nullptr, nullptr, 0)); }, 0},
      {"DrvStretchBltROP", INDEX_DrvStretchBltROP, [&] { return LONG_PTR(Fn<PFN_DrvStretchBltROP>(INDEX_DrvStretchBltROP)(&so, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0xCCCC)); }, 0},
      // last: a refused disable leaves the device context alone
      {"DrvDisablePDEV", INDEX_DrvDisablePDEV, [&] { Fn<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)(d); return LONG_PTR(0); }, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(fn_[c.index], nullptr) << "the graphics driver hooks it";
    SetLastError(0);
    EXPECT_EQ(c.call(), c.refused);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(pdev->dwSignature2, 0x12345678u);
    EXPECT_EQ(pdev->head.dwSignature, PDEV_SIGNATURE);
  }
  // mended, the device context is whole and goes away normally
  pdev->dwSignature2 = saved;
  Fn<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)(d);
}

}  // namespace
