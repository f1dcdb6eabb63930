// Settings item ids: every id the model answers with its exact reference, and numbers that
// name no setting.
#include <gtest/gtest.h>

#include <set>

#include "itemids.h"

namespace {

struct ItemCase {
  DWORD id;
  SETTINGREF ref;
};

// Written from the record's offset table, independently of the declaration.
const ItemCase kExpected[] = {
    {1001, 0x822C},  // iOrientation
    {1002, 0x8230},  // iPaperSize
    {1003, 0x8234},  // iPaperWidth
    {1004, 0x8238},  // iPaperHeight
    {1005, 0x823C},  // iCopies
    {1006, 0x8240},  // iPaperSource
    {1007, 0x8244},  // iColour
    {1008, 0x8248},  // iDuplex
    {1009, 0x824C},  // iTTOption
    {1010, 0x8250},  // iCollate
    {1011, 0x8254},  // iICMMethod
    {1012, 0x8258},  // iICMIntent
    {1013, 0x825C},  // iMediaType
    {1014, 0x8260},  // iDitherType
    {1015, 0x8264},  // iResolution
    {1016, 0x8268},  // fEdge2Edge
    {1017, 0x826C},  // iScale
    {1018, 0x8270},  // iScalePosition
    {1019, 0x8274},  // fMirror
    {1020, 0x8278},  // fNegative
    {1021, 0x827C},  // wRotation
    {1022, 0x8280},  // iPaperDest
    {1023, 0x8284},  // iMultiImage
    {1024, 0x8288},  // iMultiPaperSize
    {1025, 0x828C},  // iMultiPaperInd
    {1026, 0x8290},  // fMultiScale
    {1027, 0x8294},  // fMultiSeparatorLines
    {1028, 0x8298},  // iMacroID
    {1029, 0x829C},  // iMacroMode
    {1030, 0x82A0},  // fMacroQuery
    {1031, 0x82A4},  // coloradj
    {1032, 0x82BC},  // fEMFEnabled
    {1033, 0x82C0},  // fDownloadingFont
    {1034, 0x82C4},  // szMacro
    {1035, 0x84CC},  // iMacroDest
    {1036, 0x84D0},  // iOutputDestination
    {1037, 0x84D4},  // szFileName
    {1100, 0x86DC},  // iGraphicsMode
    {1102, 0x86E0},  // iGraphicsQuality
    {1103, 0x86E4},  // iUsePrinterFonts
    {1104, 0x86E8},  // iPageProtection
    {1105, 0x86EC},  // iTTFontPackInstalled
    {1106, 0x86F0},  // iAlternateFontNames
    {1107, 0x86F4},  // fAllTextToBlack
    {1108, 0x86F8},  // fUseDeviceFonts
    {1109, 0x86FC},  // fUseHPGLText
    {2001, 0x4000},  // iDuplexUnit
    {2002, 0x4004},  // iCollateUnit
    {2003, 0x4008},  // iPrinterMemory
    {2005, 0x400C},  // szDefaultDir
    {2006, 0x4214},  // DevHTInfo
    {2010, 0x4298},  // iCartridge1
    {2011, 0x429C},  // iCartridge2
    {3000, 0xC000},  // iPrinterClass
    {3001, 0xC004},  // iWinVersion
    {3002, 0xC008},  // iCountryCode
    {3003, 0xC00C},  // iOEM
    {3004, 0xC010},  // iModel
    {3010, 0xC014},  // iPaperUnits
    {3011, 0xC018},  // iPrinterMimic
    {3012, 0xC01C},  // fEnableMacroQuery
    {3013, 0xC020},  // lpMacroData
    {3050, 0xC024},  // iMDownloadNow
    {3051, 0xC028},  // iMDeleteAll
    {3052, 0xC02C},  // iMDeleteFromLocal
    {3053, 0xC030},  // iMDeleteFromMemory
    {3054, 0xC034},  // iMDownloadNowDlg
    {3055, 0xC038},  // iMDeleteAllDlg
    {3056, 0xC03C},  // iMDownloadID
    {3057, 0xC040},  // iMNumOfOverlays
    {3100, 0xC0CC},  // iDummyPCL
    {3101, 0xC044},  // iSoftFontID
    {3102, 0xC048},  // iSoftFontDest
    {3103, 0xC04C},  // iSoftFontSize
    {3104, 0xC050},  // iSoftFontChar
    {3105, 0xC054},  // szFontName
    {3106, 0xC0A4},  // iJobFinishType
    {3107, 0xC0A8},  // iInstructionPageNumber
    {3108, 0xC0AC},  // iRepeatNumber
    {3109, 0xC0B0},  // iPhysicalPageNumber
    {3110, 0xC0B4},  // iTotalPhysicalPages
    {3111, 0xC0B8},  // iJobPageNumber
    {3112, 0xC0BC},  // iTotalJobPages
    {3113, 0xC0C8},  // hPrinter
    {3114, 0xC0C0},  // iCopyNumber
    {3115, 0xC0C4},  // iInsertedBlankPage
};

TEST(ItemIds, EveryIdGivesItsReference) {
  ASSERT_EQ(sizeof(kExpected) / sizeof(kExpected[0]), NUM_SETTING_ITEMS);
  for (const ItemCase &c : kExpected) {
    EXPECT_EQ(ModelGetOffsetUICB(c.id), c.ref) << "item " << c.id;
  }
}

TEST(ItemIds, TableMatchesLookupAndIsAscending) {
  const SETTINGITEM *t = GetSettingItemTable();
  for (DWORD i = 0; i < NUM_SETTING_ITEMS; ++i) {
    EXPECT_EQ(t[i].itemId, kExpected[i].id);
    EXPECT_EQ(t[i].ref, kExpected[i].ref);
    if (i) {
      EXPECT_LT(t[i - 1].itemId, t[i].itemId);
    }
  }
}

TEST(ItemIds, NumbersThatNameNoSetting) {
  std::set<DWORD> known;
  for (const ItemCase &c : kExpected) known.insert(c.id);
  for (DWORD id : {0u, 1u, 1000u, 1038u, 1099u, 1101u, 1110u, 2000u, 2004u, 2007u, 2008u, 2009u,
                   2012u, 2999u, 3005u, 3009u, 3014u, 3049u, 3058u, 3099u, 3116u, 9999u,
                   0xFFFFFFFFu}) {
    EXPECT_EQ(known.count(id), 0u);
    EXPECT_EQ(ModelGetOffsetUICB(id), 0u) << "item " << id;
  }
  // Every number from 0 to 4000 outside the table gives 0.
  for (DWORD id = 0; id < 4000; ++id)
    if (!known.count(id)) {
      ASSERT_EQ(ModelGetOffsetUICB(id), 0u) << "item " << id;
    }
}

TEST(ItemIds, SectionStartsAreNotZero) {
  EXPECT_EQ(ModelGetOffsetUICB(ITEM_iDuplexUnit), 0x4000u);
  EXPECT_EQ(ModelGetOffsetUICB(ITEM_iPrinterClass), 0xC000u);
  // hPrinter lies between 3112 and 3114 by number but after them in the record.
  EXPECT_EQ(ModelGetOffsetUICB(ITEM_hPrinter), 0xC0C8u);
  EXPECT_EQ(ModelGetOffsetUICB(ITEM_iDummyPCL), 0xC0CCu);
}

struct ResolveCase {
  SETTINGREF ref;
  DWORD offsetPS, offsetSS, size, width;
  LONG expected;  // offset from the record start, -1 none
};

TEST(SettingRef, ResolvesAgainstGivenPartOffsetsWithinTheRecord) {
  const ResolveCase cases[] = {
      {0x822C, 2852, 3600, 4524, 4, 556},       // document part: offset from the start
      {0x4000, 2852, 3600, 4524, 4, 2852},      // printer-sticky part
      {0x4000, 2900, 3700, 4700, 4, 2900},      // moved by an add-on block
      {0xC0C8, 2852, 3600, 4524, 4, 3800},      // run-time part
      {0xC000 | 920, 2852, 3600, 4524, 4, 4520},  // last word of the record
      {0xC000 | 921, 2852, 3600, 4524, 4, -1},  // would reach past the record
      {0xFFFF, 2852, 3600, 4524, 4, -1},        // far past the record
      {0x0005, 2852, 3600, 4524, 4, -1},        // section 0: no field
      {0x8000 | 4522, 2852, 3600, 4524, 2, 4522},
      {0x8000 | 4522, 2852, 3600, 4524, 4, -1},
  };
  BYTE record[8192] = {};
  for (const ResolveCase &c : cases) {
    const BYTE *p = ResolveSettingRef(static_cast<const void *>(record), c.size, c.ref, c.offsetPS,
                                      c.offsetSS, c.width);
    if (c.expected < 0) {
      EXPECT_EQ(p, nullptr) << std::hex << c.ref;
    } else {
      ASSERT_NE(p, nullptr) << std::hex << c.ref;
      EXPECT_EQ(p - record, c.expected) << std::hex << c.ref;
    }
  }
  EXPECT_EQ(ResolveSettingRef(static_cast<void *>(nullptr), 4524, 0x822C, 2852, 3600), nullptr);
}

}  // namespace
