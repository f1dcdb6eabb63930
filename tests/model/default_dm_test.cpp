// The default settings record of each model root, the metric test that picks its paper, and
// the Windows version word.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "default_dm.h"
#include "machine_test.h"
#include "tables.h"

namespace {

class DefaultRecord : public plattest::MachineTest {
 protected:
  std::vector<BYTE> Build(int printerIndex, LONG winVersion = WINVER_WORD_W2K) {
    std::vector<BYTE> buf(CDM_COMPLETE_SIZE, 0);
    DEFAULTDM_LAYOUT l{};
    l.root = ModelRootOfDevice(printerIndex);
    l.device = &DeviceNameTable[printerIndex];
    l.printerIndex = printerIndex;
    l.offsetPS = 2852;
    l.offsetSS = 3600;
    l.fullSize = 4524;
    l.winVersion = winVersion;
    EXPECT_TRUE(CreateDefaultDM(buf.data(), static_cast<DWORD>(buf.size()), l));
    return buf;
  }
};

// One device of each root: 0 (root 0), 1 (root 1), 2 (root 2), 3 (root 3), 10 (root 4), 15 (root 5).
TEST_F(DefaultRecord, OneDeviceOfEachRoot) {
  plattest::SetCountry("49");
  const struct { int device; bool units; } cases[] = {{0, false}, {1, false}, {2, true},
                                                      {3, true},  {10, true}, {15, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.device);
    const std::vector<BYTE> buf = Build(c.device);
    const CDEVMODE &r = *reinterpret_cast<const CDEVMODE *>(buf.data());
    EXPECT_EQ(r.dm.dmSpecVersion, 0x401);
    EXPECT_EQ(r.dm.dmDriverVersion, 830);
    EXPECT_EQ(r.dm.dmSize, 220);
    EXPECT_EQ(r.dm.dmDriverExtra, 2632);
    EXPECT_EQ(r.dm.dmFields, 0x0400DF0Fu);
    EXPECT_EQ(r.dm.dmOrientation, 1);
    EXPECT_EQ(r.dm.dmPaperSize, DMPAPER_A4);
    EXPECT_EQ(r.dm.dmPaperLength, 1748);
    EXPECT_EQ(r.dm.dmPaperWidth, 1162);
    EXPECT_EQ(r.dm.dmScale, 100);
    EXPECT_EQ(r.dm.dmCopies, 1);
    EXPECT_EQ(r.dm.dmDefaultSource, 7);
    EXPECT_EQ(r.dm.dmPrintQuality, -4);
    EXPECT_EQ(r.dm.dmColor, 2);
    EXPECT_EQ(r.dm.dmDuplex, 1);
    EXPECT_EQ(r.dm.dmYResolution, 1);
    EXPECT_EQ(r.dm.dmTTOption, 4);
    EXPECT_EQ(r.dm.dmCollate, 0);
    EXPECT_EQ(r.dm.dmFormName[0], 0);
    EXPECT_EQ(r.dm.dmICMMethod, 1u);
    EXPECT_EQ(r.dm.dmDitherType, 1u);
    EXPECT_EQ(r.dm.dmDisplayFlags, 0u);      // the journal marker is never set here
    EXPECT_EQ(r.dm.dmDisplayFrequency, 0u);
    const std::u16string name(DeviceNameTable[c.device].szName);
    EXPECT_EQ(std::u16string(r.dm.dmDeviceName), name);
    EXPECT_EQ(std::u16string(r.szDeviceName), name);
    EXPECT_EQ(std::u16string(r.szPortName), u"LPT1:");
    EXPECT_EQ(r.iVersion, 1);
    EXPECT_EQ(r.iPrinterIndex, c.device);
    EXPECT_EQ(r.iPublicDevmodeSize, 2852);
    EXPECT_EQ(r.iPrivateDevmodeSize, 4524);
    EXPECT_EQ(r.iCompleteDevmodeSize, 4524);
    EXPECT_EQ(r.iNumberOfAddOns, 1);
    EXPECT_EQ(r.iOffsetPS, 2852);
    EXPECT_EQ(r.iOffsetSS, 3600);
    EXPECT_EQ(r.iDevModeCheck, 111);
    EXPECT_EQ(r.iPaperWidth, 1162);
    EXPECT_EQ(r.iCollate, 1);
    EXPECT_EQ(r.iJPEGQuality, 80);
    EXPECT_EQ(r.iRepeatCount, 1);
    EXPECT_EQ(r.wRotationPad, 0);
    const CDM_COLORADJUSTMENT ca = {24, 0, 0, 10000, 10000, 10000, 0, 10000, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(&r.coloradj, &ca, sizeof(ca)), 0);

    const CDEVMODE_PS &ps = r.ps;
    EXPECT_EQ(ps.iDuplexUnit, 0);
    EXPECT_EQ(ps.iCollateUnit, 1);
    EXPECT_EQ(ps.iPrinterMemory, c.units ? 1 : 0);
    EXPECT_EQ(ps.iDrawerUnit, c.units ? 1 : 0);
    EXPECT_EQ(ps.fScannerUnit, c.units ? 1 : 0);
    EXPECT_EQ(std::u16string(ps.szDefaultDir), u"C:\\PAGEOVER");
    const LONG ht[] = {2, 7, 0, 6380, 3350, 0, 2345, 6075, 0, 1410, 932, 0, 2000, 2450, 0,
                       5210, 2100, 0, 4750, 5100, 0, 3127, 3290, 0, 12500, 12500, 12500,
                       585, 120, 0, 0, 0, 10000};
    static_assert(sizeof(ht) == sizeof(CDM_DEVHTINFO), "every word of DEVHTINFO");
    EXPECT_EQ(std::memcmp(&ps.DevHTInfo, ht, sizeof(ht)), 0);
    EXPECT_EQ(ps.iCartridge1, 1);
    EXPECT_EQ(ps.iOptimise, 1);
    EXPECT_EQ(ps.fHideJFPlayer, 1);
    EXPECT_EQ(ps.iSetStatusPaperSource, 2);
    EXPECT_EQ(ps.iSetStatusPaperSize, 0);
    EXPECT_EQ(ps.iSetStatusBypass, 99);
    EXPECT_EQ(ps.iSetStatusLCT, 99);

    EXPECT_EQ(r.ss.iPrinterClass, 1);
    EXPECT_EQ(r.ss.iWinVersion, 0x500);
    // Nothing else of the run-time part is set.
    for (size_t k = 8; k < sizeof(CDEVMODE_SS); ++k)
      ASSERT_EQ(reinterpret_cast<const BYTE *>(&r.ss)[k], 0) << k;
  }
}

TEST_F(DefaultRecord, PaperFollowsTheLocale) {
  const struct { const char *country; short paper; } cases[] = {
      {"1", DMPAPER_LETTER},   {"2", DMPAPER_LETTER},   {"50", DMPAPER_LETTER},
      {"55", DMPAPER_LETTER},  {"59", DMPAPER_LETTER},  {"500", DMPAPER_LETTER},
      {"505", DMPAPER_LETTER}, {"599", DMPAPER_LETTER}, {"3", DMPAPER_A4},
      {"44", DMPAPER_A4},      {"49", DMPAPER_A4},      {"60", DMPAPER_A4},
      {"600", DMPAPER_A4},     {"81", DMPAPER_A4},
  };
  for (const auto &c : cases) {
    plattest::SetCountry(c.country);
    EXPECT_EQ(bIsMetric(), c.paper == DMPAPER_A4) << c.country;
    const std::vector<BYTE> buf = Build(0);
    EXPECT_EQ(reinterpret_cast<const CDEVMODE *>(buf.data())->dm.dmPaperSize, c.paper) << c.country;
  }
}

TEST_F(DefaultRecord, UnreadableLocaleIsNotMetric) {
  plattest::SetCountry("49");
  plattest::SetLocaleFails(true);
  EXPECT_FALSE(bIsMetric());
  plattest::SetLocaleFails(false);
  EXPECT_TRUE(bIsMetric());
  plattest::FailCall("GlobalAlloc");
  EXPECT_FALSE(bIsMetric());
}

TEST(MetricCountry, Codes) {
  for (long code : {1L, 2L, 50L, 51L, 58L, 59L, 500L, 550L, 599L}) EXPECT_FALSE(IsMetricCountryCode(code)) << code;
  for (long code : {0L, 3L, 7L, 49L, 60L, 499L, 600L, 886L, -1L}) EXPECT_TRUE(IsMetricCountryCode(code)) << code;
}

TEST_F(DefaultRecord, VersionWord) {
  EXPECT_EQ(ModelWindowsVersionWord(), WINVER_WORD_W2K);
  plattest::SetVersion(4, 0);
  EXPECT_EQ(ModelWindowsVersionWord(), WINVER_WORD_NT4);
  plattest::SetVersion(5, 0);
  EXPECT_EQ(ModelWindowsVersionWord(), WINVER_WORD_W2K);
  const std::vector<BYTE> buf = Build(3, WINVER_WORD_NT4);
  EXPECT_EQ(reinterpret_cast<const CDEVMODE *>(buf.data())->ss.iWinVersion, 0x400);
}

TEST_F(DefaultRecord, GrownLayoutAndAddOnDefaults) {
  static const BYTE doc[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  static const BYTE sticky[4] = {9, 9, 9, 9};
  ADDONTABLE table{};
  table.iModuleId = ADDON_ID_WATERMARK;
  table.cbDocument = 8;
  table.cbPrinterSticky = 4;
  table.cbRunTime = 12;  // no defaults: stays zero
  table.pDocumentDefaults = doc;
  table.pPrinterStickyDefaults = sticky;
  ADDONENTRY entry{};
  entry.pTable = &table;
  DWORD ps = 2852, ss = 3600, full = 4524;
  ASSERT_TRUE(LayoutAddOnBlocks(&entry, 1, &ps, &ss, &full));
  ASSERT_EQ(ps, 2860u);
  ASSERT_EQ(ss, 3612u);
  ASSERT_EQ(full, 4548u);

  std::vector<BYTE> buf(full, 0);
  DEFAULTDM_LAYOUT l{&ModelData2, &DeviceNameTable[2], 2, ps, ss, full, WINVER_WORD_W2K, &entry, 1};
  ASSERT_TRUE(CreateDefaultDM(buf.data(), full, l));
  const CDEVMODE &r = *reinterpret_cast<const CDEVMODE *>(buf.data());
  EXPECT_EQ(r.dm.dmDriverExtra, 2640);
  EXPECT_EQ(r.iPublicDevmodeSize, 2860);
  EXPECT_EQ(r.iPrivateDevmodeSize, 4548);
  EXPECT_EQ(r.iCompleteDevmodeSize, 4524);  // as the model's data gives it
  EXPECT_EQ(r.iOffsetPS, 2860);
  EXPECT_EQ(r.iOffsetSS, 3612);
  EXPECT_EQ(std::memcmp(buf.data() + 2852, doc, 8), 0);
  EXPECT_EQ(std::memcmp(buf.data() + 3608, sticky, 4), 0);
  EXPECT_EQ(CdmPrinterSticky(buf.data(), ps)->iCollateUnit, 1);
  EXPECT_EQ(CdmPrinterSticky(buf.data(), ps)->iDrawerUnit, 1);
  EXPECT_EQ(CdmRunTime(buf.data(), ss)->iPrinterClass, 1);
  for (DWORD k = 4536; k < full; ++k) EXPECT_EQ(buf[k], 0) << k;
}

TEST_F(DefaultRecord, RefusesLayoutsThatDoNotFit) {
  std::vector<BYTE> buf(CDM_COMPLETE_SIZE, 0);
  DEFAULTDM_LAYOUT l{&ModelData0, &DeviceNameTable[0], 0, 2852, 3600, 4524, WINVER_WORD_W2K, nullptr, 0};
  EXPECT_FALSE(CreateDefaultDM(buf.data(), 4523, l));        // buffer too small
  DEFAULTDM_LAYOUT shortSticky = l;
  shortSticky.offsetSS = 3000;                                // printer-sticky part cut short
  EXPECT_FALSE(CreateDefaultDM(buf.data(), 4524, shortSticky));
  DEFAULTDM_LAYOUT noRoot = l;
  noRoot.root = nullptr;
  EXPECT_FALSE(CreateDefaultDM(buf.data(), 4524, noRoot));
  EXPECT_FALSE(CreateDefaultDM(nullptr, 4524, l));
  for (BYTE b : buf) ASSERT_EQ(b, 0);
}

}  // namespace
