// The render-side model control block with the stand-in PCL core in the driver's folder:
// identification by DEVMODE, one block per device shared by its printers and built once under
// concurrent first calls, the fields this side fills, and DrvEnablePDEV over it (module and
// job mode, the refusals); the choice of the output module for a printer with job finishing.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "render_fixture.h"
#include "tables.h"

namespace {

using namespace render;

class RenderMcb : public plattest::MachineTest {
 protected:
  static void SetUpTestSuite() {
    module_ = LoadLibraryW(rendertest::ModulePath("withpcl", "VARKO5P.DLL").c_str());
    ASSERT_NE(module_, nullptr);
    AttachDriverModule(module_);
    InitMCBList();
  }
  static int FakeCalls(int slot) {
    auto f = reinterpret_cast<int (*)(int)>(
        reinterpret_cast<void (*)()>(GetProcAddress(module_, "FakeCalls")));
    return f ? f(slot) : -1;
  }
  static int FakeLive() {
    auto f = reinterpret_cast<int (*)()>(
        reinterpret_cast<void (*)()>(GetProcAddress(module_, "FakeLiveDevices")));
    return f ? f() : -1;
  }
  static HMODULE module_;
};
HMODULE RenderMcb::module_ = nullptr;

std::vector<BYTE> DevmodeOf(int index, WORD driverExtra, const char16_t *name) {
  std::vector<BYTE> b(sizeof(CDEVMODE), 0);
  CDEVMODE *r = reinterpret_cast<CDEVMODE *>(b.data());
  r->dm.dmSize = 220;
  r->dm.dmDriverExtra = driverExtra;
  r->iPrinterIndex = index;
  if (name) std::memcpy(r->szDeviceName, name, std::char_traits<char16_t>::length(name) * 2);
  return b;
}

const DEVMODEW *Dm(const std::vector<BYTE> &b) { return reinterpret_cast<const DEVMODEW *>(b.data()); }

TEST_F(RenderMcb, IdentificationByDevmode) {
  const char16_t *name1 = DeviceNameTable[1].szName;
  const struct {
    const char *what;
    int index;
    WORD extra;
    const char16_t *name;
    bool found;
  } cases[] = {
      {"555 bytes", 1, 335, name1, false},
      {"556 bytes", 1, 336, name1, true},
      {"index 19", 19, 336, name1, false},
      {"name of another entry", 1, 336, DeviceNameTable[2].szName, false},
      {"case-different name", 1, 336, u"zorva VT-K820 PCL5e", false},
  };
  for (const auto &c : cases) {
    const std::vector<BYTE> dm = DevmodeOf(c.index, c.extra, c.name);
    MCB *mcb = render::GetModelDataControlBlock(u"ignored", Dm(dm), nullptr);
    EXPECT_EQ(mcb != nullptr, c.found) << c.what;
    if (mcb) {
      EXPECT_EQ(mcb->iPrinterIndex, c.index) << c.what;
    }
  }
  EXPECT_EQ(render::GetModelDataControlBlock(DeviceNameTable[1].szName, nullptr, nullptr), nullptr);
}

TEST_F(RenderMcb, OneBlockPerDeviceIndex) {
  const std::vector<BYTE> a = DevmodeOf(3, 336, DeviceNameTable[3].szName);
  const std::vector<BYTE> b = DevmodeOf(3, 2632, DeviceNameTable[3].szName);
  const std::vector<BYTE> c = DevmodeOf(4, 336, DeviceNameTable[4].szName);
  MCB *first = render::GetModelDataControlBlock(nullptr, Dm(a), nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(render::GetModelDataControlBlock(nullptr, Dm(b), nullptr), first);
  MCB *other = render::GetModelDataControlBlock(nullptr, Dm(c), nullptr);
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other, first);
}

TEST_F(RenderMcb, ConcurrentFirstCallsBuildOnce) {
  const LONG before = RenderControlBlocksBuilt();
  const std::vector<BYTE> dm = DevmodeOf(9, 336, DeviceNameTable[9].szName);
  std::atomic<MCB *> seen[8];
  std::vector<std::thread> threads;
  for (auto &s : seen) threads.emplace_back([&] { s = render::GetModelDataControlBlock(nullptr, Dm(dm), nullptr); });
  for (auto &t : threads) t.join();
  ASSERT_NE(seen[0].load(), nullptr);
  for (auto &s : seen) EXPECT_EQ(s.load(), seen[0].load());
  EXPECT_EQ(RenderControlBlocksBuilt() - before, 1);
}

TEST_F(RenderMcb, RenderSideFields) {
  const std::vector<BYTE> dm = DevmodeOf(0, 336, DeviceNameTable[0].szName);
  MCB *mcb = render::GetModelDataControlBlock(nullptr, Dm(dm), nullptr);
  ASSERT_NE(mcb, nullptr);
  EXPECT_EQ(mcb->dwTag, MCB_TAG);
  EXPECT_EQ(mcb->dwHeaderSize, sizeof(MCB));
  EXPECT_EQ(mcb->hDialogs, nullptr);
  EXPECT_EQ(mcb->apfnUIConfig, nullptr);
  EXPECT_EQ(mcb->apfnDrvConfig, nullptr);
  EXPECT_NE(mcb->hOutputModules[0], nullptr);
  ASSERT_NE(mcb->pPCLFuncTable, nullptr);
  EXPECT_EQ(mcb->lPCLEntry, 0);
  // no job-finishing description in these tables: the job-finishing core is not loaded
  EXPECT_EQ(mcb->hJFCore, nullptr);
  EXPECT_EQ(mcb->pJFFuncTable, nullptr);
  EXPECT_EQ(mcb->pJFData, nullptr);
  EXPECT_EQ(mcb->hSelf, module_);
  EXPECT_EQ(mcb->iStartDocReview, 0);
  EXPECT_EQ(mcb->pfnWriteCallBack, &ModelWriteCallBack);
  EXPECT_EQ(mcb->pfnOutputBitmap, &ModelOutputBitmap);
  EXPECT_EQ(mcb->pfnJobFinishCallBack, &ModelJobFinishCallBack);
  EXPECT_EQ(mcb->pfnRegisterDataFile, nullptr);
  EXPECT_EQ(mcb->pfnRegisterIniFile, nullptr);
  // the default record and the one add-on slot (the graphics member is absent)
  EXPECT_EQ(mcb->iOffsetPS, 2852u);
  EXPECT_EQ(mcb->iOffsetSS, 3600u);
  EXPECT_EQ(mcb->iFullSize, 4524u);
  EXPECT_EQ(mcb->pDefaultDM->dm.dmDriverExtra, 2632);
  ASSERT_EQ(mcb->iNumAddOns, 1);
  EXPECT_EQ(McbAddOns(mcb)[0].dwTag, ADDONENTRY_TAG);
  EXPECT_EQ(McbAddOns(mcb)[0].pTable, nullptr);
  // the EMF switch of a record of this layout
  EXPECT_EQ(reinterpret_cast<BYTE *>(ModelGetEMFEnabled(mcb, mcb->pDefaultDM, mcb->iFullSize)),
            reinterpret_cast<BYTE *>(mcb->pDefaultDM) + 700);
  EXPECT_EQ(ModelGetEMFEnabled(mcb, mcb->pDefaultDM, 700), nullptr);
}

TEST_F(RenderMcb, EnablePdevOnThePclCore) {
  std::vector<BYTE> dm = DevmodeOf(0, 336, DeviceNameTable[0].szName);
  ULONG caps[80] = {};
  DEVINFO info{};
  const int live = FakeLive();
  const int enables = FakeCalls(SLOT_ENABLEPDEV);
  DHPDEV d = DrvEnablePDEV(reinterpret_cast<DEVMODEW *>(dm.data()), nullptr, 0, nullptr,
                           sizeof(caps), caps, sizeof(info), &info, nullptr, nullptr, nullptr);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(FakeCalls(SLOT_ENABLEPDEV), enables + 1);
  PDEVHEAD *p = PdevHead(d);
  EXPECT_EQ(p->pFuncTable, PclTable(p->pMCB));
  EXPECT_EQ(p->iJobMode, PDEV_JOB_ORDINARY);
  EXPECT_EQ(p->pSettings->ss.iJobFinishType, 0);
  EXPECT_EQ(p->fMacroReviewed, 0);
  EXPECT_EQ(p->psoCurrent, nullptr);
  // the hooks now reach the module through the device context's table
  const int completes = FakeCalls(SLOT_COMPLETEPDEV);
  DrvCompletePDEV(d, nullptr);
  EXPECT_EQ(FakeCalls(SLOT_COMPLETEPDEV), completes + 1);
  DrvDisablePDEV(d);
  EXPECT_EQ(FakeLive(), live);

  // a DEVMODE that identifies no device: no MCB, no device context, the module never asked
  std::vector<BYTE> bad = DevmodeOf(0, 335, DeviceNameTable[0].szName);
  SetLastError(0);
  EXPECT_EQ(DrvEnablePDEV(reinterpret_cast<DEVMODEW *>(bad.data()), nullptr, 0, nullptr,
                          sizeof(caps), caps, sizeof(info), &info, nullptr, nullptr, nullptr),
            nullptr);
  EXPECT_NE(GetLastError(), 0u);
  EXPECT_EQ(FakeCalls(SLOT_ENABLEPDEV), enables + 1);
}

TEST(Routing, ModuleAndJobModeTable) {
  MODULE_FUNCTION_TABLE pcl = rendertest::RecordingTable(false);
  PFN jf[36] = {};
  jf[0] = pcl.apfn[0];
  MCB withJf{};
  withJf.pPCLFuncTable = &pcl;
  withJf.pJFFuncTable = jf;
  MCB withoutJf{};
  withoutJf.pPCLFuncTable = &pcl;

  auto marked = [](DWORD fields, const char *flags, const char *freq, WORD extra) {
    std::vector<BYTE> b(sizeof(DEVMODEW) + 64, 0);
    DEVMODEW *dm = reinterpret_cast<DEVMODEW *>(b.data());
    dm->dmSize = sizeof(DEVMODEW);
    dm->dmDriverExtra = extra;
    dm->dmFields = fields;
    std::memcpy(&dm->dmDisplayFlags, flags, 4);
    std::memcpy(&dm->dmDisplayFrequency, freq, 4);
    return b;
  };
  const struct {
    const char *what;
    const MCB *mcb;
    std::vector<BYTE> dm;
    bool pcl;
    LONG mode;
  } cases[] = {
      {"no job-finishing core", &withoutJf, marked(0x200000, "MVK ", "DSPL", 0), true, 0},
      {"marker, bit 0x200000", &withJf, marked(0x200000, "MVK ", "DSPL", 0), true, 2},
      {"marker, bit 0x400000", &withJf, marked(0x400000 | 1, "MVK ", "DSPL", 0), true, 2},
      {"marker without either bit", &withJf, marked(0x100000, "MVK ", "DSPL", 0), false, 1},
      {"wrong flags bytes", &withJf, marked(0x200000, "MVK_", "DSPL", 0), false, 1},
      {"wrong frequency bytes", &withJf, marked(0x200000, "MVK ", "DSPl", 0), false, 1},
      {"ordinary DEVMODE", &withJf, marked(0, "\0\0\0\0", "\0\0\0\0", 0), false, 1},
  };
  for (const auto &c : cases) {
    const MODULECHOICE m = ChooseOutputModule(c.mcb, reinterpret_cast<const DEVMODEW *>(c.dm.data()));
    EXPECT_EQ(m.pclCore, c.pcl) << c.what;
    EXPECT_EQ(m.jobMode, c.mode) << c.what;
    EXPECT_EQ(m.table, c.pcl ? static_cast<const PFN *>(pcl.apfn) : jf) << c.what;
  }
  EXPECT_FALSE(HasJournalMarker(nullptr));
  std::vector<BYTE> shortOne = marked(0x200000, "MVK ", "DSPL", 0);
  reinterpret_cast<DEVMODEW *>(shortOne.data())->dmSize = 200;
  EXPECT_FALSE(HasJournalMarker(reinterpret_cast<const DEVMODEW *>(shortOne.data())));
}

}  // namespace
