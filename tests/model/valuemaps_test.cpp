// Value maps in their four modes, ranges, the bin and resolution mappings, the defaults and the
// duplexer, collator and copies answers of the model.
#include <gtest/gtest.h>

#include <vector>

#include "machine_test.h"
#include "tables.h"
#include "valuemaps.h"

namespace {

TEST(MapValue, FourModesFoundAndNotFound) {
  struct Case {
    const VALUEMAP *map;
    LONG value, mode, def, want, notFound;
  } cases[] = {
      {DuplexMap, 3, MAP_UICB_TO_DM, 1, 4, 0},       // setting 3 -> DEVMODE 4
      {DuplexMap, 4, MAP_DM_TO_UICB, 1, 3, 0},       // DEVMODE 4 -> setting 3
      {DuplexMap, 9, MAP_DM_TO_UICB, 2, 1, 1},       // default 2 translated to its setting 1
      {DuplexMap, 9, MAP_UICB_TO_DM, 2, 2, 1},       // mode 0 keeps the default as it is
      {DuplexMap, 4, MAP_DM_TO_DM, 1, 4, 0},
      {DuplexMap, 0, MAP_DM_TO_DM, 1, 1, 1},
      {DuplexMap, 3, MAP_UICB_TO_UICB, 1, 3, 0},
      {DuplexMap, 4, MAP_UICB_TO_UICB, 2, 1, 1},     // default translated from the DEVMODE column
      {DuplexMap, 5, MAP_UICB_TO_UICB, 7, 7, 1},     // a default the map lacks stays
      {ICMMethodMap, 2, MAP_DM_TO_DM, 1, 1, 1},      // stops at the end pair
      {ICMMethodMap, 0x8000, MAP_DM_TO_UICB, 1, 0, 1},  // the end mark is no entry
      {TrueTypeMap, 3, MAP_DM_TO_DM, 4, 4, 1},
      {TrueTypeMap, 1, MAP_DM_TO_UICB, 4, 2, 0},
      {OrientationMap, 1, MAP_UICB_TO_DM, 1, 2, 0},
      {nullptr, 1, MAP_DM_TO_UICB, 3, 3, 1},
      {DuplexMap, 1, 7, 2, 2, 1},                    // no such mode
  };
  for (const Case &c : cases) {
    LONG nf = -1;
    EXPECT_EQ(MapValue(c.value, c.mode, c.map, c.def, &nf), c.want) << c.value << " mode " << c.mode;
    EXPECT_EQ(nf, c.notFound) << c.value << " mode " << c.mode;
  }
}

TEST(MapRange, BelowInsideAbove) {
  LONG f = -1;
  EXPECT_EQ(MapRange(5, 10, 400, &f), 10);
  EXPECT_EQ(f, 1);
  EXPECT_EQ(MapRange(10, 10, 400, &f), 10);
  EXPECT_EQ(f, 0);
  EXPECT_EQ(MapRange(400, 10, 400, &f), 400);
  EXPECT_EQ(f, 0);
  EXPECT_EQ(MapRange(401, 10, 400, &f), 400);
  EXPECT_EQ(f, 1);
  EXPECT_EQ(MapRange(-5000, 1, 999, nullptr), 1);
}

TEST(PCLMapResolution, SquareEntriesOnly) {
  const RESENTRY list[] = {{600, 300, nullptr}, {300, 600, nullptr}, {300, 300, nullptr}, {600, 600, nullptr},
                           {300, 300, nullptr}};
  LONG res = -7;
  SHORT pq = 0;
  EXPECT_TRUE(PCLMapResolutionList(list, 5, &pq, &res, 300, MAP_DM_TO_UICB));
  EXPECT_EQ(res, 2);  // unequal axes passed over, the first square one taken
  EXPECT_TRUE(PCLMapResolutionList(list, 5, &pq, &res, 600, MAP_DM_TO_UICB));
  EXPECT_EQ(res, 3);
  res = 1;
  PCLMapResolutionList(list, 5, &pq, &res, -4, MAP_DM_TO_UICB);
  EXPECT_EQ(res, 1);  // nothing matches: unchanged
  res = 5;
  PCLMapResolutionList(list, 5, &pq, &res, 0, MAP_UICB_TO_UICB);
  EXPECT_EQ(res, 0);
  res = 4;
  PCLMapResolutionList(list, 5, &pq, &res, 0, MAP_UICB_TO_UICB);
  EXPECT_EQ(res, 4);
  res = 2;
  pq = 123;
  PCLMapResolutionList(list, 5, &pq, &res, 600, MAP_DM_TO_DM);
  EXPECT_EQ(res, 2);
  EXPECT_EQ(pq, 123);
  EXPECT_TRUE(PCLMapResolutionList(nullptr, 3, &pq, &res, 600, MAP_DM_TO_UICB));
}

class ModelMaps : public plattest::MachineTest {
 protected:
  void SetUp() override {
    plattest::MachineTest::SetUp();
    mcb_ = CreateModelControlBlock(0);
    ASSERT_NE(mcb_, nullptr);
    record_.assign(reinterpret_cast<BYTE *>(mcb_->pDefaultDM),
                   reinterpret_cast<BYTE *>(mcb_->pDefaultDM) + mcb_->iFullSize);
  }
  void TearDown() override {
    GlobalFree(static_cast<HGLOBAL>(static_cast<void *>(mcb_)));
    plattest::MachineTest::TearDown();
  }
  CDEVMODE *rec() { return reinterpret_cast<CDEVMODE *>(record_.data()); }
  CDEVMODE_PS *ps() { return CdmPrinterSticky(rec(), mcb_->iOffsetPS); }
  MCB *mcb_ = nullptr;
  std::vector<BYTE> record_;
};

TEST_F(ModelMaps, Defaults) {
  EXPECT_EQ(ModelGetDefaultOrientation(mcb_), 1);
  EXPECT_EQ(ModelGetDefaultSource(mcb_), 7);
  EXPECT_EQ(ModelGetDefaultColour(mcb_), 2);
  EXPECT_EQ(ModelGetDefaultPrintQuality(mcb_), -4);
  EXPECT_EQ(ModelGetDefaultDuplex(mcb_), 1);
  EXPECT_EQ(ModelGetDefaultCollate(mcb_), 1);
  EXPECT_EQ(ModelGetDefaultTTOption(mcb_), DMTT_DOWNLOAD_OUTLINE);
  EXPECT_EQ(ModelGetDefaultResolution(mcb_), 0);
}

TEST_F(ModelMaps, DuplexCollatorCopies) {
  ps()->iDuplexUnit = 0;
  EXPECT_EQ(ModelHasDuplex(mcb_, rec()), 0);
  ps()->iDuplexUnit = 1;
  EXPECT_EQ(ModelHasDuplex(mcb_, rec()), 1);
  ps()->iDuplexUnit = 2;
  EXPECT_EQ(ModelHasDuplex(mcb_, rec()), 0);
  EXPECT_EQ(ModelHasCollator(mcb_, rec()), 1);
  for (short bin : {7, 256, 4, 1, 3, 2, 257, 11, 99}) {
    rec()->dm.dmDefaultSource = bin;
    EXPECT_EQ(ModelGetMaxCopies(mcb_, rec()), 999) << bin;
  }
  EXPECT_EQ(ModelGetMaxDeviceCopies(mcb_, rec()), 999);
}

TEST_F(ModelMaps, BinsCountOnlyWhileAvailable) {
  struct Case {
    LONG value, mode, def, drawer, bypass, want, notFound;
  } cases[] = {
      {3, MAP_UICB_TO_DM, 7, 0, 0, 1, 0},      // Tray 1 -> bin 1
      {4, MAP_UICB_TO_DM, 7, 0, 0, 7, 1},      // Tray 2 without a drawer: the default bin
      {4, MAP_UICB_TO_DM, 7, 1, 0, 3, 0},
      {256, MAP_DM_TO_UICB, 7, 0, 0, 0, 1},    // bypass without the unit: index of the default
      {256, MAP_DM_TO_UICB, 7, 0, 1, 1, 0},
      {4, MAP_DM_TO_DM, 7, 3, 1, 7, 1},        // manual bypass is never available
      {11, MAP_DM_TO_DM, 7, 3, 0, 11, 0},
      {11, MAP_DM_TO_DM, 11, 0, 0, 7, 1},      // an invalid default becomes the first bin
      {11, MAP_DM_TO_UICB, 11, 0, 0, 0, 1},
      {5, MAP_UICB_TO_UICB, 7, 2, 0, 5, 0},
      {8, MAP_UICB_TO_UICB, 7, 2, 0, 0, 1},
      {-1, MAP_UICB_TO_DM, 1, 2, 0, 1, 1},
  };
  for (const Case &c : cases) {
    ps()->iDrawerUnit = c.drawer;
    ps()->fBypassUnit = c.bypass;
    LONG nf = -1;
    EXPECT_EQ(MapBinValue(mcb_, rec(), c.value, c.mode, c.def, &nf), c.want) << c.value << " mode " << c.mode;
    EXPECT_EQ(nf, c.notFound) << c.value << " mode " << c.mode;
  }
}

TEST_F(ModelMaps, ResolutionOfTheModel) {
  LONG res = 0;
  SHORT pq = 600;
  PCLMapResolution(mcb_, &pq, &res, 300, MAP_DM_TO_UICB);
  EXPECT_EQ(res, 1);
  PCLMapResolution(mcb_, &pq, &res, 0, MAP_UICB_TO_DM);
  EXPECT_EQ(pq, -4);
  res = 2;
  PCLMapResolution(mcb_, &pq, &res, 0, MAP_UICB_TO_UICB);
  EXPECT_EQ(res, 0);
}

}  // namespace
