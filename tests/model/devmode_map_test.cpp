// Validation, the merge of incoming DEVMODEs (this driver's current and earlier layouts,
// another driver's, newer and too-short ones, each dmFields bit), the two mappings between
// public fields and private settings, and each ModelSync* function, as tables of cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "devmode_map.h"
#include "machine_test.h"

namespace {

template <size_t N>
void SetText(CHAR (&field)[N], const char *text) {
  size_t i = 0;
  for (; i + 1 < N && text[i]; ++i) field[i] = text[i];
  for (; i < N; ++i) field[i] = 0;
}

class DevmodeMap : public plattest::MachineTest {
 protected:
  void SetUp() override {
    plattest::MachineTest::SetUp();
    mcb_ = CreateModelControlBlock(0);
    ASSERT_NE(mcb_, nullptr);
    // What the builder of the block does once the mapping is wired: the default record's
    // DEVMODE fields mapped into its settings.
    ModelInstallMappingCallbacks(mcb_);
    ASSERT_TRUE(ModelDMtoUICB(mcb_, mcb_->pDefaultDM));
    Reset();
  }
  void TearDown() override {
    GlobalFree(static_cast<HGLOBAL>(static_cast<void *>(mcb_)));
    plattest::MachineTest::TearDown();
  }
  void Reset() {
    record_.assign(Def(), Def() + mcb_->iFullSize);
  }
  const BYTE *Def() const { return reinterpret_cast<const BYTE *>(mcb_->pDefaultDM); }
  CDEVMODE *rec() { return reinterpret_cast<CDEVMODE *>(record_.data()); }
  CDEVMODE_PS *ps() { return CdmPrinterSticky(rec(), mcb_->iOffsetPS); }
  // This driver's DEVMODE as an application gets it: the first iOffsetPS bytes of a record.
  std::vector<BYTE> OwnDevmode() const { return std::vector<BYTE>(Def(), Def() + mcb_->iOffsetPS); }
  static CDEVMODE *AsRecord(std::vector<BYTE> &b) { return reinterpret_cast<CDEVMODE *>(b.data()); }
  static DEVMODEW *AsDm(std::vector<BYTE> &b) { return reinterpret_cast<DEVMODEW *>(b.data()); }
  // A public DEVMODE of another driver: dmSize 220 and `extra` bytes of its own.
  static std::vector<BYTE> ForeignDevmode(WORD extra, BYTE fill) {
    std::vector<BYTE> b(220 + extra, fill);
    DEVMODEW *dm = AsDm(b);
    std::memset(dm, 0, 220);
    dm->dmSpecVersion = 0x401;
    dm->dmDriverVersion = 0x600;
    dm->dmSize = 220;
    dm->dmDriverExtra = extra;
    return b;
  }
  MCB *mcb_ = nullptr;
  std::vector<BYTE> record_;
};

TEST_F(DevmodeMap, CallbacksInstalled) {
  EXPECT_EQ(mcb_->pfnMergeEnvironment, &ModelMergeEnvironment);
  EXPECT_EQ(mcb_->pfnDMtoUICB, &ModelDMtoUICB);
  EXPECT_EQ(mcb_->pfnUICBtoDM, &ModelUICBtoDM);
  EXPECT_EQ(mcb_->pfnSyncOrientation, &ModelSyncOrientation);
  EXPECT_EQ(mcb_->pfnSyncPaperSize, &ModelSyncPaperSize);
  EXPECT_EQ(mcb_->pfnSyncPaperSource, &ModelSyncPaperSource);
  EXPECT_EQ(mcb_->pfnSyncCopies, &ModelSyncCopies);
  EXPECT_EQ(mcb_->pfnSyncDuplex, &ModelSyncDuplex);
  EXPECT_FALSE(ModelMergeEnvironment(nullptr, rec(), &rec()->dm));
  EXPECT_FALSE(ModelMergeEnvironment(mcb_, rec(), nullptr));
}

TEST_F(DevmodeMap, ValidationOfPublicFields) {
  struct Case {
    const char *what;
    std::function<void(CDEVMODE &)> set;
    std::function<void(const CDEVMODE &)> check;
  } cases[] = {
      {"TrueType option outside the map", [](CDEVMODE &r) { r.dm.dmTTOption = 3; },
       [](const CDEVMODE &r) { EXPECT_EQ(r.dm.dmTTOption, DMTT_DOWNLOAD_OUTLINE); }},
      {"scale below", [](CDEVMODE &r) { r.dm.dmScale = 5; }, [](const CDEVMODE &r) { EXPECT_EQ(r.dm.dmScale, 10); }},
      {"scale above", [](CDEVMODE &r) { r.dm.dmScale = 401; }, [](const CDEVMODE &r) { EXPECT_EQ(r.dm.dmScale, 400); }},
      {"copies 0", [](CDEVMODE &r) { r.dm.dmCopies = 0; }, [](const CDEVMODE &r) { EXPECT_EQ(r.dm.dmCopies, 1); }},
      {"copies 5000", [](CDEVMODE &r) { r.dm.dmCopies = 5000; }, [](const CDEVMODE &r) { EXPECT_EQ(r.dm.dmCopies, 999); }},
      {"orientation 7", [](CDEVMODE &r) { r.dm.dmOrientation = 7; }, [](const CDEVMODE &r) { EXPECT_EQ(r.dm.dmOrientation, 1); }},
      {"colour 3", [](CDEVMODE &r) { r.dm.dmColor = 3; }, [](const CDEVMODE &r) { EXPECT_EQ(r.dm.dmColor, 2); }},
      {"bin not installed", [](CDEVMODE &r) { r.dm.dmDefaultSource = 11; },
       [](const CDEVMODE &r) { EXPECT_EQ(r.dm.dmDefaultSource, 7); }},
      {"duplex without duplexer: bit cleared, value kept",
       [](CDEVMODE &r) { r.dm.dmDuplex = 3; r.dm.dmFields |= DM_DUPLEX; },
       [](const CDEVMODE &r) { EXPECT_EQ(r.dm.dmDuplex, 3); EXPECT_EQ(r.dm.dmFields & DM_DUPLEX, 0u); }},
      {"resolution untouched", [](CDEVMODE &r) { r.dm.dmPrintQuality = 300; r.dm.dmYResolution = 77; },
       [](const CDEVMODE &r) { EXPECT_EQ(r.dm.dmPrintQuality, 300); EXPECT_EQ(r.dm.dmYResolution, 77); }},
      {"collate outside the map", [](CDEVMODE &r) { r.dm.dmCollate = 5; r.dm.dmFields &= ~DM_COLLATE; },
       [](const CDEVMODE &r) { EXPECT_EQ(r.dm.dmCollate, 1); EXPECT_NE(r.dm.dmFields & DM_COLLATE, 0u); }},
      {"paper 8K is never valid", [](CDEVMODE &r) { r.dm.dmPaperSize = 257; },
       [this](const CDEVMODE &r) { EXPECT_EQ(r.dm.dmPaperSize, mcb_->pDefaultDM->dm.dmPaperSize); }},
  };
  for (const Case &c : cases) {
    Reset();
    c.set(*rec());
    EXPECT_TRUE(ModelValidateEnvironment(mcb_, rec())) << c.what;
    SCOPED_TRACE(c.what);
    c.check(*rec());
  }
  Reset();
  ps()->iDuplexUnit = 1;
  rec()->dm.dmDuplex = 9;
  rec()->dm.dmFields &= ~DM_DUPLEX;
  ModelValidateEnvironment(mcb_, rec());
  EXPECT_EQ(rec()->dm.dmDuplex, 1);
  EXPECT_NE(rec()->dm.dmFields & DM_DUPLEX, 0u);
}

TEST_F(DevmodeMap, MergeOfPublicFields) {
  struct Case {
    const char *what;
    DWORD fields;
    std::function<void(DEVMODEW &)> set;
    std::function<void(CDEVMODE &)> before;
    std::function<void(const CDEVMODE &)> check;
  } cases[] = {
      {"orientation taken", DM_ORIENTATION, [](DEVMODEW &d) { d.dmOrientation = 2; }, nullptr,
       [](const CDEVMODE &r) { EXPECT_EQ(r.dm.dmOrientation, 2); }},
      {"unflagged orientation ignored", 0, [](DEVMODEW &d) { d.dmOrientation = 2; }, nullptr,
       [](const CDEVMODE &r) { EXPECT_EQ(r.dm.dmOrientation, 1); }},
      {"invalid orientation keeps the record's and adds no bit", DM_ORIENTATION,
       [](DEVMODEW &d) { d.dmOrientation = 9; }, [](CDEVMODE &r) { r.dm.dmFields &= ~DM_ORIENTATION; },
       [](const CDEVMODE &r) { EXPECT_EQ(r.dm.dmOrientation, 1); EXPECT_EQ(r.dm.dmFields & DM_ORIENTATION, 0u); }},
      {"copies 5000: 999 and no bit", DM_COPIES, [](DEVMODEW &d) { d.dmCopies = 5000; },
       [](CDEVMODE &r) { r.dm.dmFields &= ~DM_COPIES; },
       [](const CDEVMODE &r) { EXPECT_EQ(r.dm.dmCopies, 999); EXPECT_EQ(r.dm.dmFields & DM_COPIES, 0u); }},
      {"copies 12 with its bit", DM_COPIES, [](DEVMODEW &d) { d.dmCopies = 12; },
       [](CDEVMODE &r) { r.dm.dmFields &= ~DM_COPIES; },
       [](const CDEVMODE &r) { EXPECT_EQ(r.dm.dmCopies, 12); EXPECT_NE(r.dm.dmFields & DM_COPIES, 0u); }},
      {"scale 5", DM_SCALE, [](DEVMODEW &d) { d.dmScale = 5; }, nullptr,
       [](const CDEVMODE &r) { EXPECT_EQ(r.dm.dmScale, 10); EXPECT_EQ(r.dm.dmFields & DM_SCALE, 0u); }},
      {"scale 401", DM_SCALE, [](DEVMODEW &d) { d.dmScale = 401; }, nullptr,
       [](const CDEVMODE &r) { EXPECT_EQ(r.dm.dmScale, 400); }},
      {"scale 150", DM_SCALE, [](DEVMODEW &d) { d.dmScale = 150; }, nullptr,
       [](const CDEVMODE &r) { EXPECT_EQ(r.dm.dmScale, 150); EXPECT_NE(r.dm.dmFields & DM_SCALE, 0u); }},
      {"duplex without duplexer clears the bit", DM_DUPLEX, [](DEVMODEW &d) { d.dmDuplex = 2; }, nullptr,
       [](const CDEVMODE &r) { EXPECT_EQ(r.dm.dmFields & DM_DUPLEX, 0u); EXPECT_EQ(r.dm.dmDuplex, 1); }},
      {"duplex with duplexer", DM_DUPLEX, [](DEVMODEW &d) { d.dmDuplex = 2; },
       [this](CDEVMODE &r) { CdmPrinterSticky(&r, mcb_->iOffsetPS)->iDuplexUnit = 1; },
       [](const CDEVMODE &r) { EXPECT_EQ(r.dm.dmDuplex, 2); EXPECT_NE(r.dm.dmFields & DM_DUPLEX, 0u); }},
      {"print quality ignored, bits set", DM_PRINTQUALITY | DM_YRESOLUTION,
       [](DEVMODEW &d) { d.dmPrintQuality = 300; d.dmYResolution = 300; },
       [](CDEVMODE &r) { r.dm.dmFields &= ~(DM_PRINTQUALITY | DM_YRESOLUTION); },
       [](const CDEVMODE &r) {
         EXPECT_EQ(r.dm.dmPrintQuality, -4);
         EXPECT_EQ(r.dm.dmFields & (DM_PRINTQUALITY | DM_YRESOLUTION), DWORD(DM_PRINTQUALITY | DM_YRESOLUTION));
       }},
      {"TrueType 3 refused", DM_TTOPTION, [](DEVMODEW &d) { d.dmTTOption = 3; }, nullptr,
       [](const CDEVMODE &r) { EXPECT_EQ(r.dm.dmTTOption, 4); }},
      {"TrueType 2 taken", DM_TTOPTION, [](DEVMODEW &d) { d.dmTTOption = 2; }, nullptr,
       [](const CDEVMODE &r) { EXPECT_EQ(r.dm.dmTTOption, 2); }},
      {"colour", DM_COLOR, [](DEVMODEW &d) { d.dmColor = 1; }, nullptr,
       [](const CDEVMODE &r) { EXPECT_EQ(r.dm.dmColor, 1); }},
      {"collate", DM_COLLATE, [](DEVMODEW &d) { d.dmCollate = 0; }, nullptr,
       [](const CDEVMODE &r) { EXPECT_EQ(r.dm.dmCollate, 0); EXPECT_NE(r.dm.dmFields & DM_COLLATE, 0u); }},
      {"bin Tray 1", DM_DEFAULTSOURCE, [](DEVMODEW &d) { d.dmDefaultSource = 1; }, nullptr,
       [](const CDEVMODE &r) { EXPECT_EQ(r.dm.dmDefaultSource, 1); }},
      {"bin LCT not installed", DM_DEFAULTSOURCE, [](DEVMODEW &d) { d.dmDefaultSource = 11; }, nullptr,
       [](const CDEVMODE &r) { EXPECT_EQ(r.dm.dmDefaultSource, 7); }},
      {"paper A3 by number", DM_PAPERSIZE, [](DEVMODEW &d) { d.dmPaperSize = 8; }, nullptr,
       [](const CDEVMODE &r) { EXPECT_EQ(r.dm.dmPaperSize, 8); EXPECT_NE(r.dm.dmFields & DM_PAPERSIZE, 0u); }},
      {"paper by size", DM_PAPERLENGTH | DM_PAPERWIDTH,
       [](DEVMODEW &d) { d.dmPaperLength = 4200; d.dmPaperWidth = 2970; }, nullptr,
       [](const CDEVMODE &r) { EXPECT_EQ(r.dm.dmPaperSize, 8); }},
  };
  for (const Case &c : cases) {
    Reset();
    if (c.before) c.before(*rec());
    std::vector<BYTE> in = ForeignDevmode(64, 0x5A);
    c.set(*AsDm(in));
    AsDm(in)->dmFields = c.fields;
    EXPECT_TRUE(ModelMergeEnvironment(mcb_, rec(), AsDm(in))) << c.what;
    SCOPED_TRACE(c.what);
    c.check(*rec());
  }
}

TEST_F(DevmodeMap, MergeOfPrivateParts) {
  // What the record holds before each merge, so a change can be seen.
  auto mark = [](CDEVMODE &r) { SetText(r.szUserName, "before"); r.iRepeatCount = 1; };
  auto fromSource = [](CDEVMODE &r) { SetText(r.szUserName, "alice"); r.iRepeatCount = 4; };
  struct Case {
    const char *what;
    std::function<std::vector<BYTE>()> make;
    bool taken;
  } cases[] = {
      {"current layout",
       [&] { auto b = OwnDevmode(); fromSource(*AsRecord(b)); return b; }, true},
      {"check word not 111",
       [&] { auto b = OwnDevmode(); fromSource(*AsRecord(b)); AsRecord(b)->iDevModeCheck = 112; return b; }, false},
      {"another printer index",
       [&] { auto b = OwnDevmode(); fromSource(*AsRecord(b)); AsRecord(b)->iPrinterIndex = 3; return b; }, false},
      {"another private size",
       [&] { auto b = OwnDevmode(); fromSource(*AsRecord(b)); AsRecord(b)->iPrivateDevmodeSize = 3600; return b; }, false},
      {"another driver version",
       [&] { auto b = OwnDevmode(); fromSource(*AsRecord(b)); AsRecord(b)->dm.dmDriverVersion = 0x33F; return b; }, false},
      {"too short to hold the check word",
       [&] {
         auto b = OwnDevmode();
         fromSource(*AsRecord(b));
         AsRecord(b)->dm.dmDriverExtra = 2300;  // 220 + 2300 ends before iDevModeCheck
         b.resize(2520);
         return b;
       },
       false},
      {"newer DEVMODE size",
       [&] {
         // dmSize 240: the private part would start at 240; the layout is not this driver's.
         auto own = OwnDevmode();
         fromSource(*AsRecord(own));
         std::vector<BYTE> b(240 + 2632, 0);
         std::memcpy(b.data(), own.data(), 220);
         std::memcpy(b.data() + 240, own.data() + 220, 2632);
         AsDm(b)->dmSize = 240;
         return b;
       },
       false},
      {"earlier layout",
       [&] {
         // dmSpecVersion 0x30A, dmSize 100 and 2752 extra bytes: the private fields sit at the
         // same absolute offsets.
         auto b = OwnDevmode();
         fromSource(*AsRecord(b));
         AsDm(b)->dmSpecVersion = 0x30A;
         AsDm(b)->dmSize = 100;
         AsDm(b)->dmDriverExtra = 2752;
         return b;
       },
       true},
      {"earlier layout of another size",
       [&] {
         auto b = OwnDevmode();
         fromSource(*AsRecord(b));
         AsDm(b)->dmSpecVersion = 0x30A;
         AsDm(b)->dmSize = 100;
         AsDm(b)->dmDriverExtra = 2700;
         b.resize(2800);
         return b;
       },
       false},
      {"another driver", [&] { return ForeignDevmode(2700, 0x6F); }, false},
  };
  for (const Case &c : cases) {
    Reset();
    mark(*rec());
    std::vector<BYTE> in = c.make();
    ASSERT_TRUE(ModelMergeEnvironment(mcb_, rec(), AsDm(in))) << c.what;
    EXPECT_STREQ(rec()->szUserName, c.taken ? "alice" : "before") << c.what;
    EXPECT_EQ(rec()->iRepeatCount, c.taken ? 4 : 1) << c.what;
    // The header is the printer's, whatever came in.
    EXPECT_EQ(rec()->dm.dmSize, 220) << c.what;
    EXPECT_EQ(rec()->dm.dmDriverExtra, mcb_->iOffsetPS - 220) << c.what;
    EXPECT_EQ(rec()->iOffsetPS, static_cast<LONG>(mcb_->iOffsetPS)) << c.what;
  }
}

TEST_F(DevmodeMap, MergeHonoursTheSourcesSize) {
  // dmSize 100 of another driver: dmCollate and dmFormName lie beyond it, so their bits name
  // nothing even though the bytes there say otherwise.
  std::vector<BYTE> in(400, 0);
  DEVMODEW *dm = AsDm(in);
  dm->dmSpecVersion = 0x30A;
  dm->dmSize = 100;
  dm->dmDriverExtra = 300;
  dm->dmFields = DM_COLLATE | DM_ORIENTATION;
  dm->dmOrientation = 2;
  dm->dmCollate = 0;
  rec()->dm.dmCollate = 1;
  ModelMergeEnvironment(mcb_, rec(), dm);
  EXPECT_EQ(rec()->dm.dmCollate, 1);
  EXPECT_EQ(rec()->dm.dmOrientation, 2);
  // A DEVMODE too short to hold its dmFields names nothing.
  Reset();
  dm->dmSize = 70;
  dm->dmDriverExtra = 0;
  ModelMergeEnvironment(mcb_, rec(), dm);
  EXPECT_EQ(rec()->dm.dmOrientation, 1);
}

TEST_F(DevmodeMap, EarlierLayoutIgnoresFieldsItCannotHold) {
  auto b = OwnDevmode();
  AsDm(b)->dmSpecVersion = 0x30A;
  AsDm(b)->dmSize = 100;
  AsDm(b)->dmDriverExtra = 2752;
  AsDm(b)->dmFields = DM_ORIENTATION | DM_FORMNAME | DM_LOGPIXELS;
  AsDm(b)->dmOrientation = 2;
  ModelMergeEnvironment(mcb_, rec(), AsDm(b));
  EXPECT_EQ(rec()->dm.dmOrientation, 2);
  EXPECT_EQ(rec()->dm.dmFields & DM_LOGPIXELS, 0u);
}

TEST_F(DevmodeMap, RecordOfAnotherSpecVersionStartsFromDefaults) {
  rec()->dm.dmSpecVersion = 0x320;
  rec()->dm.dmCopies = 40;
  std::vector<BYTE> in = ForeignDevmode(0, 0);
  ModelMergeEnvironment(mcb_, rec(), AsDm(in));
  EXPECT_EQ(rec()->dm.dmSpecVersion, 0x401);
  EXPECT_EQ(rec()->dm.dmCopies, 1);
}

TEST_F(DevmodeMap, IncomingDevmodeIsNotWritten) {
  auto b = OwnDevmode();
  AsDm(b)->dmSpecVersion = 0x30A;
  AsDm(b)->dmSize = 100;
  AsDm(b)->dmDriverExtra = 2752;
  AsDm(b)->dmFields = 0xFFFFFFFF;
  const std::vector<BYTE> copy = b;
  ModelMergeEnvironment(mcb_, rec(), AsDm(b));
  EXPECT_EQ(b, copy);
}

TEST_F(DevmodeMap, UicbToDmAndBack) {
  rec()->dm.dmYResolution = 1234;
  rec()->dm.dmPrintQuality = 300;
  rec()->iOrientation = 1;
  rec()->iPaperSource = 3;
  rec()->iMultiPaperInd = 1;  // A4: Tray 1 holds it, so the rules keep the source
  rec()->iCopies = 5000;
  rec()->iColour = 0;
  rec()->iScale = 3;
  rec()->iTTOption = 1;
  rec()->iCollate = 0;
  ASSERT_TRUE(ModelUICBtoDM(mcb_, rec()));
  EXPECT_EQ(rec()->dm.dmPrintQuality, -4);
  EXPECT_EQ(rec()->dm.dmYResolution, 1234);
  EXPECT_EQ(rec()->dm.dmOrientation, 2);
  EXPECT_EQ(rec()->dm.dmDefaultSource, 1);
  EXPECT_EQ(rec()->dm.dmCopies, 999);
  EXPECT_EQ(rec()->dm.dmColor, 1);
  EXPECT_EQ(rec()->dm.dmScale, 10);
  EXPECT_EQ(rec()->dm.dmTTOption, 2);
  EXPECT_EQ(rec()->dm.dmCollate, 0);
  EXPECT_EQ(rec()->dm.dmFields & DM_DUPLEX, 0u);  // no duplexer
  EXPECT_NE(rec()->dm.dmFields & DM_COLLATE, 0u);

  rec()->dm.dmPrintQuality = 300;
  rec()->iResolution = 0;
  ASSERT_TRUE(ModelDMtoUICB(mcb_, rec()));
  EXPECT_EQ(rec()->iResolution, 1);
  EXPECT_EQ(rec()->iOrientation, 1);
  EXPECT_EQ(rec()->iPaperSource, 3);
  EXPECT_EQ(rec()->iCopies, 999);
  EXPECT_EQ(rec()->iScale, 10);
  rec()->dm.dmPrintQuality = -4;
  ModelDMtoUICB(mcb_, rec());
  EXPECT_EQ(rec()->iResolution, 1);
}

TEST_F(DevmodeMap, RoundTripOfTheDefaultRecordIsStable) {
  const std::vector<BYTE> before = record_;
  ModelUICBtoDM(mcb_, rec());
  ModelDMtoUICB(mcb_, rec());
  // The settings come back unchanged; the DEVMODE's paper fields now describe the paper (the
  // model's initial length and width are those of no listed paper) and name it.
  EXPECT_TRUE(std::equal(before.begin() + 220, before.end(), record_.begin() + 220));
  EXPECT_EQ(rec()->dm.dmPaperSize, mcb_->pDefaultDM->dm.dmPaperSize);
  EXPECT_NE(rec()->dm.dmFields & DM_FORMNAME, 0u);
  // From there every further round trip changes nothing at all.
  const std::vector<BYTE> once = record_;
  ModelUICBtoDM(mcb_, rec());
  ModelDMtoUICB(mcb_, rec());
  EXPECT_TRUE(once == record_);
}

TEST_F(DevmodeMap, SyncFunctionsMapOneField) {
  struct Case {
    const char *what;
    LONG (*sync)(MCB *, CDEVMODE *);
    std::function<void(CDEVMODE &)> set;
    LONG want;
  } cases[] = {
      {"orientation", ModelSyncOrientation, [](CDEVMODE &r) { r.dm.dmOrientation = 2; }, 1},
      {"orientation invalid", ModelSyncOrientation, [](CDEVMODE &r) { r.dm.dmOrientation = 3; }, 0},
      {"paper A3", ModelSyncPaperSize,
       [](CDEVMODE &r) { r.dm.dmPaperSize = 8; r.dm.dmFields = (r.dm.dmFields | DM_PAPERSIZE) & ~DM_FORMNAME; }, 0},
      {"paper Legal", ModelSyncPaperSize,
       [](CDEVMODE &r) { r.dm.dmPaperSize = 5; r.dm.dmFields = (r.dm.dmFields | DM_PAPERSIZE) & ~DM_FORMNAME; }, 7},
      {"source Tray 1", ModelSyncPaperSource, [](CDEVMODE &r) { r.dm.dmDefaultSource = 1; }, 3},
      {"source bypass not installed", ModelSyncPaperSource, [](CDEVMODE &r) { r.dm.dmDefaultSource = 256; }, 0},
      {"copies 5000", ModelSyncCopies, [](CDEVMODE &r) { r.dm.dmCopies = 5000; }, 999},
      {"copies 0", ModelSyncCopies, [](CDEVMODE &r) { r.dm.dmCopies = 0; }, 1},
      {"copies 7", ModelSyncCopies, [](CDEVMODE &r) { r.dm.dmCopies = 7; }, 7},
      {"duplex without unit keeps the setting", ModelSyncDuplex,
       [](CDEVMODE &r) { r.dm.dmDuplex = 3; r.iDuplex = 1; }, 1},
  };
  for (const Case &c : cases) {
    Reset();
    c.set(*rec());
    EXPECT_EQ(c.sync(mcb_, rec()), c.want) << c.what;
  }
  Reset();
  ps()->iDuplexUnit = 1;
  rec()->dm.dmDuplex = 3;
  rec()->dm.dmFields &= ~DM_DUPLEX;
  EXPECT_EQ(ModelSyncDuplex(mcb_, rec()), 2);
  EXPECT_NE(rec()->dm.dmFields & DM_DUPLEX, 0u);
  ps()->iDuplexUnit = 0;
  EXPECT_EQ(ModelSyncDuplex(mcb_, rec()), 2);
  EXPECT_EQ(rec()->dm.dmFields & DM_DUPLEX, 0u);
  EXPECT_EQ(ModelSyncCopies(nullptr, rec()), 0);
}

TEST_F(DevmodeMap, RulesRunAfterEveryMapping) {
  // The finishing rules repair the private part after each mapping: no punch unit, no punch.
  rec()->iPunch = 1;
  ModelDMtoUICB(mcb_, rec());
  EXPECT_EQ(rec()->iPunch, 0);
  rec()->iPunch = 1;
  ModelUICBtoDM(mcb_, rec());
  EXPECT_EQ(rec()->iPunch, 0);
  rec()->iPunch = 1;
  ModelValidateEnvironment(mcb_, rec());
  EXPECT_EQ(rec()->iPunch, 0);
  rec()->iPaperWidth = 2480;
  ModelRunDevmodeDeps(mcb_, rec(), nullptr, 0);
  EXPECT_EQ(rec()->iCPshift, 2464);
}

}  // namespace
