// The printer-side model tables: table ids of the roots, the device table, device lookup by
// name, add-on slot count, and spot checks of papers, sources, resolutions and value maps.
#include <gtest/gtest.h>

#include <cstring>

#include "modeldata.h"
#include "tables.h"

namespace {

TEST(ModelData, IdsWithoutAFieldGiveNothing) {
  for (int id : {6, 7, 69, 80, 81, 1000, -1, -100}) {
    for (int root = 0; root < NUM_MODEL_ROOTS; ++root) {
      const MDVALUE v = GetModelDataTable(ModelRoot(root), id);
      EXPECT_EQ(v.kind, MD_NONE) << "id " << id;
      EXPECT_EQ(ModelDataValue(ModelRoot(root), id, -77), -77);
      EXPECT_EQ(ModelDataPointer(ModelRoot(root), id), nullptr);
    }
  }
  EXPECT_EQ(GetModelDataTable(nullptr, 1).kind, MD_NONE);
}

TEST(ModelData, SixteenBitIdsReadTheirOwnHalf) {
  const MDVALUE tt = GetModelDataTable(&ModelData0, MDT_TRUETYPE_CAPS);
  const MDVALUE orient = GetModelDataTable(&ModelData0, MDT_ORIENTATION_CAPS);
  EXPECT_EQ(tt.kind, MD_WORD);
  EXPECT_EQ(tt.value, 11);
  EXPECT_EQ(orient.kind, MD_WORD);
  EXPECT_EQ(orient.value, 90);
  EXPECT_NE(tt.value, 0x005A000B);
}

TEST(ModelData, PairsAndValues) {
  const MDVALUE maxCustom = GetModelDataTable(&ModelData3, MDT_CUSTOM_MAX);
  const MDVALUE minCustom = GetModelDataTable(&ModelData3, MDT_CUSTOM_MIN);
  EXPECT_EQ(maxCustom.kind, MD_PAIR);
  EXPECT_EQ(maxCustom.value, 3508);
  EXPECT_EQ(maxCustom.value2, 5100);
  EXPECT_EQ(minCustom.kind, MD_PAIR);
  EXPECT_EQ(minCustom.value, 1162);
  EXPECT_EQ(minCustom.value2, 1748);

  struct { int id; LONG value; } values[] = {
      {0, 1},    {1, 830}, {2, 2852}, {3, 3600}, {4, 4524}, {9, 32},  {37, 0x4240}, {38, 300},
      {39, 20},  {43, 8},  {45, 2},   {52, 259}, {53, 1},   {54, 2},  {57, -1},     {58, -1},
      {60, 1},   {61, 1},  {63, 1},   {65, 75},  {68, 31},  {70, 1},  {71, 1},      {72, 5},
      {74, 1},
  };
  for (int root = 0; root < NUM_MODEL_ROOTS; ++root) {
    for (const auto &c : values) {
      const MDVALUE v = GetModelDataTable(ModelRoot(root), c.id);
      EXPECT_EQ(v.kind, MD_INT) << "id " << c.id;
      EXPECT_EQ(v.value, c.value) << "root " << root << " id " << c.id;
    }
  }
  // The paper stride is the size of a paper record of this build.
  EXPECT_EQ(ModelDataValue(&ModelData0, MDT_PAPER_RECORD_SIZE), static_cast<LONG>(sizeof(DMPAPER)));
}

TEST(ModelData, PointerIdsAndTheirTables) {
  const MODELDATA *m = &ModelData0;
  EXPECT_EQ(ModelDataTable<MODULES>(m, MDT_MODULES), Modules);
  EXPECT_EQ(ModelDataTable<DMPAPER>(m, MDT_PAPERS), PAPER);
  EXPECT_EQ(ModelDataTable<BINENTRY>(m, MDT_BINS), BINS);
  EXPECT_EQ(ModelDataTable<RESENTRY>(m, MDT_RESOLUTIONS), RESOLUTIONS);
  EXPECT_EQ(ModelDataTable<VALUEMAP>(m, MDT_MAP_DUPLEX), DuplexMap);
  EXPECT_EQ(ModelDataTable<CAPABILITY>(m, MDT_DUPLEX), &Duplex);
  EXPECT_EQ(ModelDataTable<DEPENDENCY>(m, MDT_STAPLE_CAPS), DEP_STAPLECAPABILITY);
  EXPECT_EQ(ModelDataTable<SPOOLINFO>(m, MDT_SPOOL_INFO), &SpoolInfo);
  EXPECT_EQ(ModelDataTable<CDEVMODE>(m, MDT_DOC_INITIAL), &DocStickyInitial0);
  // Slots that this model leaves empty are still pointer ids, unlike ids that do not exist.
  for (int id : {MDT_APPLY_WARNINGS, MDT_SETTINGS_RULES, MDT_PRINTER_MEMORY, MDT_HTML_RESOURCES}) {
    const MDVALUE v = GetModelDataTable(m, id);
    EXPECT_EQ(v.kind, MD_POINTER) << "id " << id;
    EXPECT_EQ(v.pointer, nullptr) << "id " << id;
  }
  const CHAR *const *types = ModelDataTable<const CHAR *>(m, MDT_DATATYPES);
  ASSERT_NE(types, nullptr);
  EXPECT_STREQ(types[0], "RAW");
  EXPECT_STREQ(types[1], "EMF");
  const PERSONALITY *pers = ModelDataTable<PERSONALITY>(m, MDT_PERSONALITIES);
  ASSERT_NE(pers, nullptr);
  EXPECT_EQ(std::u16string(pers->szName), u"PCL XL");
  EXPECT_EQ(pers->iValue1, 1);
  EXPECT_EQ(pers->iValue2, 0);
}

TEST(ModelData, RootsDifferOnlyInPrinterStickyInitialAndPrintRate) {
  const CDEVMODE_PS *expectedPS[] = {&PrtStickyInitial0, &PrtStickyInitial0, &PrtStickyInitial1,
                                     &PrtStickyInitial1, &PrtStickyInitial1, &PrtStickyInitial1};
  const LONG rates[] = {35, 45, 35, 45, 31, 28};
  for (int root = 0; root < NUM_MODEL_ROOTS; ++root) {
    const MODELDATA *m = ModelRoot(root);
    EXPECT_EQ(ModelDataTable<CDEVMODE_PS>(m, MDT_PS_INITIAL), expectedPS[root]) << root;
    const PRINTRATE *rate = ModelDataTable<PRINTRATE>(m, MDT_PRINT_RATE);
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(rate->iValue1, 1);
    EXPECT_EQ(rate->iPagesPerMinute, rates[root]) << root;
    EXPECT_EQ(rate->iPagesPerMinute2, rates[root]) << root;
    EXPECT_EQ(rate->iValue4, 1);
    for (int id = 0; id <= MDT_LAST; ++id) {
      if (id == MDT_PS_INITIAL || id == MDT_PRINT_RATE) continue;
      const MDVALUE a = GetModelDataTable(&ModelData0, id), b = GetModelDataTable(m, id);
      EXPECT_EQ(a.kind, b.kind) << id;
      EXPECT_EQ(a.value, b.value) << id;
      EXPECT_EQ(a.value2, b.value2) << id;
      EXPECT_EQ(a.pointer, b.pointer) << id;
    }
  }
  EXPECT_EQ(ModelRoot(6), nullptr);
  EXPECT_EQ(ModelRoot(-1), nullptr);
}

TEST(DeviceTable, EveryDeviceUsesItsRoot) {
  const int roots[NUM_DEVICES] = {0, 1, 2, 3, 0, 0, 2, 1, 1, 3, 4, 2, 3, 2, 3, 5, 5, 4, 4};
  for (int i = 0; i < NUM_DEVICES; ++i) {
    EXPECT_EQ(DeviceNameTable[i].pModelData, ModelRoot(roots[i])) << "device " << i;
    EXPECT_EQ(ModelRootOfDevice(i), ModelRoot(roots[i]));
    // Names are terminated within their 32 units and end in the language name.
    const std::u16string name(DeviceNameTable[i].szName);
    EXPECT_LT(name.size(), 32u);
    EXPECT_EQ(name.substr(0, 6), u"ZORVA ");
    EXPECT_EQ(name.substr(name.size() - 6), u" PCL5e");
    EXPECT_EQ(GetPrinterIndex(DeviceNameTable[i].szName), i);
  }
  EXPECT_EQ(std::u16string(DeviceNameTable[0].szName), u"ZORVA VT-K820 PCL5e");
  EXPECT_EQ(ModelRootOfDevice(19), nullptr);
  EXPECT_EQ(ModelRootOfDevice(-1), nullptr);
}

TEST(DeviceTable, PrinterIndexByExactName) {
  struct { const char16_t *name; int index; } cases[] = {
      {u"ZORVA VT-K820 PCL5e", 0},
      {u"zorva vt-k820 pcl5e", -1},   // case matters
      {u"ZORVA VT-K820 PCL5E", -1},
      {u"ZORVA VT-K820 PCL5e ", -1},  // longer
      {u"ZORVA VT-K820 PCL5", -1},    // shorter
      {u"", -1},
      {u"Some Other Printer", -1},
  };
  for (const auto &c : cases) EXPECT_EQ(GetPrinterIndex(c.name), c.index);
  // No name identifies no device (not device 0).
  EXPECT_EQ(GetPrinterIndex(nullptr), -1);
}

TEST(AddOnSlots, CountFromTheModuleTable) {
  for (int root = 0; root < NUM_MODEL_ROOTS; ++root) EXPECT_EQ(GetNumAddOns(ModelRoot(root)), 1);
  EXPECT_EQ(GetNumAddOns(nullptr), 0);

  MODULES table[NUM_MODULE_ENTRIES];
  std::memcpy(table, Modules, sizeof(table));
  EXPECT_EQ(GetNumAddOnsOfTable(table, NUM_MODULE_ENTRIES), 1);
  table[7].pszFileName = u"UIADDON.DLL";   // a single user-interface add-on as well
  EXPECT_EQ(GetNumAddOnsOfTable(table, NUM_MODULE_ENTRIES), 2);
  table[7].pszFileName = u"";               // an empty name names nothing
  EXPECT_EQ(GetNumAddOnsOfTable(table, NUM_MODULE_ENTRIES), 1);
  table[0].iModuleId = 26;                  // pairs from 26: 26/27, 28/29, 30/31
  EXPECT_EQ(GetNumAddOnsOfTable(table, NUM_MODULE_ENTRIES), 3);
  table[0].iModuleId = 1000;                // nonsense start: no slots, not a negative count
  EXPECT_EQ(GetNumAddOnsOfTable(table, NUM_MODULE_ENTRIES), 0);
  EXPECT_EQ(GetNumAddOnsOfTable(nullptr, 32), 0);
  EXPECT_EQ(GetNumAddOnsOfTable(table, 0), 0);
}

TEST(ModuleTable, EntriesByRole) {
  struct { int entry; const char16_t *file; LONG id; LONG desc; bool dep; } cases[] = {
      {0, u"", 30, 760, false},           {1, u"VARKO5L.DLL", 1, 764, false},
      {2, u"VARKO5X.DLL", 2, 765, false}, {3, u"VARKO5C.DLL", 3, 762, false},
      {4, u"", 4, 763, false},            {5, u"VARKO5P.DLL", 5, 761, false},
      {6, u"VARKO5.HLP", 0, -1, false},   {7, nullptr, 0, -1, false},
      {8, u"VARKO5J.DLL", 8, 768, false}, {13, u"VARKO5Q.EXE", 13, 771, false},
      {14, u"VARKO5S.DLL", 14, 770, false}, {23, u"", 23, 762, false},
      {29, nullptr, 0, -1, false},
      {30, u"VARKO5WK.DLL", 6969, 10100, true}, {31, u"VARKO5WU.DLL", 6969, 10100, true},
  };
  for (const auto &c : cases) {
    const MODULES &e = Modules[c.entry];
    if (c.file) {
      ASSERT_NE(e.pszFileName, nullptr) << c.entry;
      EXPECT_EQ(std::u16string(e.pszFileName), c.file) << c.entry;
    } else {
      EXPECT_FALSE(ModuleHasFile(e)) << c.entry;
    }
    EXPECT_EQ(e.iModuleId, c.id) << c.entry;
    EXPECT_EQ(e.iDescriptionId, c.desc) << c.entry;
    EXPECT_EQ(e.pDependency != nullptr, c.dep) << c.entry;
  }
  EXPECT_EQ(Modules[30].pDependency, DepWatermark);
  EXPECT_EQ(Modules[8].pModuleData, aJFCoreData);
}

TEST(PaperTables, SpotChecks) {
  EXPECT_EQ(PAPER[0].dmPaperSize, 8);
  EXPECT_EQ(PAPER[0].iNameId, 7069);
  EXPECT_EQ(PAPER[0].pPortrait->iWidth, 3507);
  EXPECT_EQ(PAPER[0].pLandscape->iPrintableWidth, 4842);
  EXPECT_EQ(PAPER[0].bUnits, PAPER_UNITS_MM);
  EXPECT_EQ(PAPER[0].pAvailable, DepPaperAvailable[0]);
  EXPECT_EQ(PAPER[6].dmPaperSize, 1);  // Letter
  EXPECT_EQ(PAPER[6].bUnits, PAPER_UNITS_INCH);
  const PAPERMETRICS letter = {2550, 3300, 2400, 3200, 75, 50};
  EXPECT_EQ(std::memcmp(PAPER[6].pPortrait, &letter, sizeof(letter)), 0);
  EXPECT_EQ(PAPER[11].pValid, DepUseChinesePaper);
  EXPECT_EQ(PAPER[12].pValid, DepUseChinesePaper);
  EXPECT_EQ(PAPER[13].bEnvelope, 1);   // DL
  EXPECT_EQ(PAPER[17].bEnvelope, 0);   // Japanese Post Card
  EXPECT_EQ(PAPER[18].bEnvelope, 1);   // ISO B5
  EXPECT_EQ(PAPER[19].dmPaperSize, 256);
  EXPECT_EQ(PAPER[19].pPortrait->iWidth, -1);
  EXPECT_EQ(PAPER[19].pLandscape->iLeftOffset, 60);
  EXPECT_EQ(PAPER[19].pAvailable, nullptr);
  for (int i = 0; i < NUM_PAPERS; ++i) {
    // Landscape is portrait turned.
    if (i == PAPER_INDEX_CUSTOM) continue;
    EXPECT_EQ(PAPER[i].pPortrait->iWidth, PAPER[i].pLandscape->iLength) << i;
    EXPECT_EQ(PAPER[i].pPortrait->iLength, PAPER[i].pLandscape->iWidth) << i;
  }
  const LONG bins[NUM_BINS] = {7, 256, 4, 1, 3, 2, 257, 11};
  for (int i = 0; i < NUM_BINS; ++i) {
    EXPECT_EQ(BINS[i].dmBin, bins[i]);
    EXPECT_EQ(BINS[i].iNameId, 7127 + i);
  }
  EXPECT_EQ(BINS[5].pAvailable, Dep3TrayDesk);
  EXPECT_EQ(BINS[6].pAvailable, Dep3TrayDesk);
  EXPECT_EQ(RESOLUTIONS[0].iXdpi, 600);
  EXPECT_EQ(RESOLUTIONS[1].iYdpi, 300);
  EXPECT_EQ(RESOLUTIONS[1].pAvailable, DepAlways);
}

// A DEVMODE -> setting look-up stopping at the end pair, as the maps' readers do.
bool FindDevmodeValue(const VALUEMAP *map, LONG dmValue, LONG *setting) {
  for (; map->dmValue != VALUEMAP_END; ++map)
    if (map->dmValue == dmValue) return *setting = map->settingValue, true;
  return false;
}

TEST(ValueMaps, PairsAndEndPairs) {
  LONG s = -1;
  EXPECT_TRUE(FindDevmodeValue(DuplexMap, 4, &s));
  EXPECT_EQ(s, 3);
  EXPECT_TRUE(FindDevmodeValue(ResolutionMap, 300, &s));
  EXPECT_EQ(s, 1);
  EXPECT_TRUE(FindDevmodeValue(TrueTypeMap, 1, &s));
  EXPECT_EQ(s, 2);
  EXPECT_TRUE(FindDevmodeValue(DitherTypeMap, 3, &s));
  EXPECT_EQ(s, 2);
  EXPECT_FALSE(FindDevmodeValue(ICMMethodMap, 2, &s));
  EXPECT_EQ(ICMMethodMap[1].dmValue, VALUEMAP_END);
  EXPECT_EQ(ICMMethodMap[1].settingValue, VALUEMAP_END);
  // The bin maps: eight bins, any paper, 1000 copies, then the end word.
  int bins = 0;
  const LONG *p = BinPaperMap;
  for (; *p != BINPAPER_END; p += 3, ++bins) {
    EXPECT_EQ(p[0], BINS[bins].dmBin);
    EXPECT_EQ(p[1], BINPAPER_ANY);
    EXPECT_EQ(p[2], BINPAPER_END_OF_BIN);
  }
  EXPECT_EQ(bins, NUM_BINS);
  for (int i = 0; i < NUM_BINS; ++i) {
    EXPECT_EQ(BinCopiesMap[2 * i], BINS[i].dmBin);
    EXPECT_EQ(BinCopiesMap[2 * i + 1], 1000);
  }
  EXPECT_EQ(BinCopiesMap[2 * NUM_BINS], BINPAPER_END);
  EXPECT_EQ(MaxCopiesDeps[0].iValue, 999);
  EXPECT_EQ(MaxCopiesDeps[1].iValue, 0x8000);
}

TEST(Programs, WordsOfTheGivenPrograms) {
  const DEPENDENCY watermark[] = {0xC0A4, 0, -1, 0xC0A4, 1, -1, 0x8764, 1, -1, -3, 0xC0A4, 2, -1,
                                  0x8764, 0, -1, -3, -4, -4, -10};
  EXPECT_EQ(std::memcmp(DepWatermark, watermark, sizeof(watermark)), 0);
  const DEPENDENCY staple[] = {0x42B4, 2, -2, 0x42B8, 1, -2, -3, 1, -17, -10};
  EXPECT_EQ(std::memcmp(DEP_STAPLECAPABILITY, staple, sizeof(staple)), 0);
  const DEPENDENCY always[] = {1, 1, -1, -10}, chinese[] = {1, 0, -1, -10}, spool[] = {1, -10};
  EXPECT_EQ(std::memcmp(DepAlways, always, sizeof(always)), 0);
  EXPECT_EQ(std::memcmp(DepUseChinesePaper, chinese, sizeof(chinese)), 0);
  EXPECT_EQ(std::memcmp(DepNeedSpooling, spool, sizeof(spool)), 0);
  const DEPENDENCY duplex[] = {0x4000, 1, -1, -10};
  EXPECT_EQ(std::memcmp(DepDuplexUnit, duplex, sizeof(duplex)), 0);
  // Each paper-availability program: six tray words compared with the paper's code, five ors.
  const LONG trays[] = {0x4000 | 720, 0x4000 | 728, 0x4000 | 732, 0x4000 | 736, 0x4000 | 740,
                        0x4000 | 744};
  const LONG codes[NUM_PAPERS] = {0, 1, 3, 4, 5, 7, 8, 10, 11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 22, -1};
  for (int i = 0; i < PAPER_INDEX_CUSTOM; ++i) {
    const DEPENDENCY *d = DepPaperAvailable[i];
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d[0], trays[0]);
    EXPECT_EQ(d[1], codes[i]);
    EXPECT_EQ(d[2], DEP_EQ);
    for (int t = 1; t < 6; ++t) {
      EXPECT_EQ(d[3 + (t - 1) * 4], trays[t]) << i;
      EXPECT_EQ(d[4 + (t - 1) * 4], codes[i]) << i;
      EXPECT_EQ(d[5 + (t - 1) * 4], DEP_EQ) << i;
      EXPECT_EQ(d[6 + (t - 1) * 4], DEP_OR) << i;
    }
    EXPECT_EQ(d[23], DEP_END);
  }
  EXPECT_EQ(DepPaperAvailable[PAPER_INDEX_CUSTOM], nullptr);
}

}  // namespace
