// The dispatch table and the driver's exported interface: which hooks are registered for a
// module table (exactly the PCL core's 31, in table order, with their standard indices),
// DrvEnableDriver with the stand-in PCL cores and its refusals, DrvQueryDriverInfo.
#include <gtest/gtest.h>

#include <set>

#include "render_fixture.h"

namespace {

using rendertest::ModulePath;

class DriverFolder : public plattest::MachineTest {
 protected:
  // The driver behaves as if it lay in `folder`: its PCL core is that folder's VARKO5P.DLL.
  void AttachIn(const std::string &folder, const std::string &anchor) {
    module_ = LoadLibraryW(ModulePath(folder, anchor).c_str());
    ASSERT_NE(module_, nullptr) << GetLastError();
    render::AttachDriverModule(module_);
  }
  void TearDown() override {
    if (module_) FreeLibrary(module_);
    plattest::MachineTest::TearDown();
  }
  HMODULE module_ = nullptr;
};

TEST(DispatchTable, PclCoreTableRegistersThirtyOneHooksInOrder) {
  const MODULE_FUNCTION_TABLE table = rendertest::RecordingTable(false);
  DRVFN fns[render::NUM_FN_ENTRIES] = {};
  const ULONG count = render::CreateDispatchTable(&table, fns);
  ASSERT_EQ(count, 31u);
  const ULONG expected[31] = {
      INDEX_DrvEnablePDEV,      INDEX_DrvResetPDEV,     INDEX_DrvCompletePDEV,
      INDEX_DrvDisablePDEV,     INDEX_DrvEnableSurface, INDEX_DrvDisableSurface,
      INDEX_DrvTextOut,         INDEX_DrvQueryFont,     INDEX_DrvQueryFontTree,
      INDEX_DrvQueryFontData,   INDEX_DrvGetGlyphMode,  INDEX_DrvQueryAdvanceWidths,
      INDEX_DrvStartPage,       INDEX_DrvStartDoc,      INDEX_DrvEndDoc,
      INDEX_DrvSendPage,        INDEX_DrvStartBanding,  INDEX_DrvNextBand,
      INDEX_DrvRealizeBrush,    INDEX_DrvDitherColor,   INDEX_DrvEscape,
      INDEX_DrvBitBlt,          INDEX_DrvStretchBlt,    INDEX_DrvCopyBits,
      INDEX_DrvPaint,           INDEX_DrvStrokePath,    INDEX_DrvFillPath,
      INDEX_DrvStrokeAndFillPath, INDEX_DrvFontManagement, INDEX_DrvGradientFill,
      INDEX_DrvStretchBltROP};
  std::set<ULONG> seen;
  for (ULONG i = 0; i < count; ++i) {
    EXPECT_EQ(fns[i].iFunc, expected[i]) << "entry " << i;
    EXPECT_NE(fns[i].pfn, nullptr);
    seen.insert(fns[i].iFunc);
  }
  for (ULONG absent : {INDEX_DrvDrawEscape, INDEX_DrvQuerySpoolType, INDEX_DrvAlphaBlend,
                       INDEX_DrvDisableDriver, INDEX_DrvPlgBlt, INDEX_DrvTransparentBlt,
                       INDEX_DrvIcmCheckBitmapBits, INDEX_DrvIcmCreateColorTransform,
                       INDEX_DrvIcmDeleteColorTransform, INDEX_DrvQueryDeviceSupport,
                       INDEX_DrvQueryPerBandInfo})
    EXPECT_EQ(seen.count(absent), 0u) << absent;
  // the hook of an entry is the driver's own, never the module's slot
  EXPECT_EQ(fns[6].pfn, reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&render::DrvTextOut)));
}

TEST(DispatchTable, EveryEntryOnceWithAFullTableAndNothingWithNone) {
  const MODULE_FUNCTION_TABLE table = rendertest::RecordingTable(true);
  DRVFN fns[render::NUM_FN_ENTRIES] = {};
  EXPECT_EQ(render::CreateDispatchTable(&table, fns), 42u);
  const MODULE_FUNCTION_TABLE empty{};
  EXPECT_EQ(render::CreateDispatchTable(&empty, fns), 0u);
  EXPECT_EQ(render::CreateDispatchTable(nullptr, fns), 0u);
  // the entries whose slot is not their position
  const struct { int entry, slot; } swapped[] = {{12, 13}, {13, 12}, {14, 15}, {15, 14}, {20, 18}};
  for (const auto &s : swapped) EXPECT_EQ(render::entire_fn_table[s.entry].iSlot, s.slot);
}

TEST_F(DriverFolder, EnableDriverWithThePclCoresTable) {
  AttachIn("withpcl", "VARKO5P.DLL");
  DRVENABLEDATA ded{};
  ASSERT_TRUE(DrvEnableDriver(DDI_DRIVER_VERSION_NT4, sizeof(ded), &ded)) << GetLastError();
  EXPECT_EQ(ded.iDriverVersion, static_cast<ULONG>(DDI_DRIVER_VERSION_NT4));
  EXPECT_EQ(ded.c, 31u);
  ASSERT_NE(ded.pdrvfn, nullptr);
  for (ULONG i = 0; i < ded.c; ++i) {
    EXPECT_NE(ded.pdrvfn[i].iFunc, static_cast<ULONG>(INDEX_DrvDrawEscape));
    EXPECT_NE(ded.pdrvfn[i].iFunc, static_cast<ULONG>(INDEX_DrvQuerySpoolType));
    EXPECT_NE(ded.pdrvfn[i].iFunc, static_cast<ULONG>(INDEX_DrvAlphaBlend));
  }
  EXPECT_EQ(gulEngineVersion, static_cast<ULONG>(DDI_DRIVER_VERSION_NT4));
  // a second enable (a new load after the last release) gives the same list
  DRVENABLEDATA again{};
  ASSERT_TRUE(DrvEnableDriver(DDI_DRIVER_VERSION_NT5, sizeof(again), &again));
  EXPECT_EQ(again.c, 31u);
  EXPECT_EQ(gulEngineVersion, static_cast<ULONG>(DDI_DRIVER_VERSION_NT5));
  DrvDisableDriver();
}

TEST_F(DriverFolder, EnableDriverRefusals) {
  AttachIn("withpcl", "VARKO5P.DLL");
  const struct {
    const char *what;
    ULONG version;
    ULONG size;
    DWORD error;
  } cases[] = {
      {"engine version below 0x20000", 0x1FFFF, sizeof(DRVENABLEDATA), ERROR_BAD_DRIVER_LEVEL},
      {"version 0", 0, sizeof(DRVENABLEDATA), ERROR_BAD_DRIVER_LEVEL},
      {"size 11", DDI_DRIVER_VERSION_NT4, 11, ERROR_INVALID_PARAMETER},
      {"size 12, too small for this platform's record", DDI_DRIVER_VERSION_NT4, 12,
       ERROR_INVALID_PARAMETER},
      {"size 0", DDI_DRIVER_VERSION_NT4, 0, ERROR_INVALID_PARAMETER},
  };
  for (const auto &c : cases) {
    DRVENABLEDATA ded{};
    SetLastError(0);
    EXPECT_FALSE(DrvEnableDriver(c.version, c.size, &ded)) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
    EXPECT_EQ(ded.c, 0u) << c.what;
    EXPECT_EQ(ded.pdrvfn, nullptr) << c.what;
  }
  SetLastError(0);
  EXPECT_FALSE(DrvEnableDriver(DDI_DRIVER_VERSION_NT4, sizeof(DRVENABLEDATA), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(DriverFolder, EnableDriverFailsWithoutAUsablePclCore) {
  const struct {
    const char *folder, *anchor;
  } cases[] = {{"nopcl", "ANCHOR.DLL"}, {"noexport", "VARKO5P.DLL"}, {"nulltable", "VARKO5P.DLL"}};
  for (const auto &c : cases) {
    AttachIn(c.folder, c.anchor);
    DRVENABLEDATA ded{};
    SetLastError(0);
    EXPECT_FALSE(DrvEnableDriver(DDI_DRIVER_VERSION_NT4, sizeof(ded), &ded)) << c.folder;
    EXPECT_NE(GetLastError(), 0u) << c.folder;
    EXPECT_EQ(ded.c, 0u) << c.folder;
    FreeLibrary(module_);
    module_ = nullptr;
  }
}

TEST(DriverInfo, UserModeQuery) {
  DWORD value = 0xAAAA, needed = 0;
  EXPECT_TRUE(DrvQueryDriverInfo(DRVQUERY_USERMODE, &value, sizeof(value), &needed));
  EXPECT_EQ(value, 1u);
  EXPECT_EQ(needed, 4u);

  BYTE small[3] = {7, 7, 7};
  needed = 0;
  SetLastError(0);
  EXPECT_FALSE(DrvQueryDriverInfo(DRVQUERY_USERMODE, small, sizeof(small), &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(needed, 4u);
  EXPECT_EQ(small[0], 7);
  SetLastError(0);
  EXPECT_FALSE(DrvQueryDriverInfo(DRVQUERY_USERMODE, nullptr, 4, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

  for (DWORD other : {0u, 2u, 0x100u}) {
    value = 0xAAAA;
    SetLastError(0);
    EXPECT_FALSE(DrvQueryDriverInfo(other, &value, sizeof(value), &needed)) << other;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << other;
    EXPECT_EQ(value, 0xAAAAu);
  }
}

TEST(DriverEntry, FolderAndStringCopy) {
  WCHAR d[6];
  for (auto &c : d) c = u'x';
  render::CopyStringW(d, u"ab", 6);
  const WCHAR want[6] = {u'a', u'b', 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(d, want, sizeof(d)), 0);
  render::CopyStringW(d, u"abcdefgh", 6);
  const WCHAR cut[6] = {u'a', u'b', u'c', u'd', u'e', 0};
  EXPECT_EQ(std::memcmp(d, cut, sizeof(d)), 0);
  d[0] = u'q';
  render::CopyStringW(d, u"zz", 0);
  EXPECT_EQ(d[0], u'q');
}

}  // namespace
