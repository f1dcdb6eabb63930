// Test support of the PCL core's tests: a fresh machine, a model control block of device 0
// whose font-resource module is the tests' own (PCLFONTS.DLL, symbol sets only), a DEVMODE of
// the driver built from the block's default record, and enable/disable through the module's
// own table.
#pragma once

#include <gtest/gtest.h>
#include <machine_test.h>
#include <windows.h>
#include <winddi.h>

#include <cstring>
#include <string>
#include <vector>

#include "lifecycle.h"
#include "mcb.h"
#include "model_access.h"
#include "pdev.h"
#include "pool.h"

namespace pcltest {

class PclTest : public plattest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    fonts_ = LoadLibraryW(plattest::MapToWindows(std::string(PCL_FIXTURE_DIR) + "/PCLFONTS.DLL").c_str());
    ASSERT_NE(fonts_, nullptr);
    mcb_ = CreateModelControlBlock(0);
    ASSERT_NE(mcb_, nullptr);
    mcb_->hFontRes = fonts_;
    ResetDevmode();
  }
  void TearDown() override {
    if (mcb_) mcb_->hFontRes = nullptr;
    if (fonts_) FreeLibrary(fonts_);
    MachineTest::TearDown();
  }

  // The default record's document part as the driver's own DEVMODE, on A4. The buffer holds
  // the whole record, so tests can also hand it to functions that take a full settings record;
  // as a DEVMODE it still claims only its document part.
  void ResetDevmode() {
    dmBytes_.assign(reinterpret_cast<const BYTE *>(mcb_->pDefaultDM),
                    reinterpret_cast<const BYTE *>(mcb_->pDefaultDM) + mcb_->iFullSize);
    Dm()->dm.dmSize = sizeof(DEVMODEW);
    Dm()->dm.dmDriverExtra = static_cast<WORD>(mcb_->iOffsetPS - sizeof(DEVMODEW));
    Dm()->dm.dmPaperSize = 9;  // A4
    Dm()->iPrinterIndex = 0;
    Dm()->iDevModeCheck = CDM_DEVMODE_CHECK;
  }
  CDEVMODE *Dm() { return reinterpret_cast<CDEVMODE *>(dmBytes_.data()); }

  PDEV *Enable(GDIINFO *gi = nullptr, DEVINFO *di = nullptr, HANDLE printer = nullptr) {
    GDIINFO g{};
    DEVINFO d{};
    HSURF patterns[HS_DDI_MAX];
    for (auto &p : patterns) p = reinterpret_cast<HSURF>(this);
    DHPDEV h = pdlEnablePDEV(mcb_, &Dm()->dm, nullptr, HS_DDI_MAX, patterns, sizeof g, reinterpret_cast<ULONG *>(&g),
                             sizeof d, &d, nullptr, nullptr, printer);
    if (h) {
      for (auto &p : patterns) EXPECT_EQ(p, nullptr);
    }
    if (gi) *gi = g;
    if (di) *di = d;
    return AsPdev(h);
  }
  void Disable(PDEV *pdev) { pdlDisablePDEV(reinterpret_cast<DHPDEV>(pdev)); }

  HMODULE fonts_ = nullptr;
  MCB *mcb_ = nullptr;
  std::vector<BYTE> dmBytes_;
};

}  // namespace pcltest
