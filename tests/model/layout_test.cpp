// Layout of the settings record: the four parts, their sizes and a sample of field offsets
// that stored DEVMODEs and the model's references depend on.
#include <gtest/gtest.h>

#include <cstddef>

#include "cdevmode.h"

namespace {

TEST(SettingsRecord, PartSizesAddUpTo4524) {
  EXPECT_EQ(sizeof(DEVMODEW), 220u);
  EXPECT_EQ(offsetof(CDEVMODE, ps) - sizeof(DEVMODEW), 2632u);
  EXPECT_EQ(sizeof(CDEVMODE_PS), 748u);
  EXPECT_EQ(sizeof(CDEVMODE_SS), 924u);
  EXPECT_EQ(sizeof(CDEVMODE), 220u + 2632u + 748u + 924u);
  EXPECT_EQ(offsetof(CDEVMODE, UICBPadding) + sizeof(CDEVMODE::UICBPadding), 2852u);
  EXPECT_EQ(offsetof(CDEVMODE, ss), 3600u);
}

struct FieldCase {
  const char *name;
  size_t offset, size;
  size_t expectedOffset, expectedSize;
};

#define DOC(f, o, s) {#f, offsetof(CDEVMODE, f), sizeof(CDEVMODE::f), o, s}
#define PS(f, o, s) {#f, offsetof(CDEVMODE_PS, f), sizeof(CDEVMODE_PS::f), o, s}
#define SS(f, o, s) {#f, offsetof(CDEVMODE_SS, f), sizeof(CDEVMODE_SS::f), o, s}

TEST(SettingsRecord, FieldsSitAtTheirOffsetsWithTheirWidths) {
  const FieldCase cases[] = {
      DOC(iVersion, 220, 4),          DOC(szDeviceName, 224, 64),   DOC(szPortName, 288, 240),
      DOC(iOffsetSS, 552, 4),         DOC(iOrientation, 556, 4),    DOC(wRotation, 636, 2),
      DOC(iPaperDest, 640, 4),        DOC(coloradj, 676, 24),       DOC(szMacro, 708, 520),
      DOC(szFileName, 1236, 520),     DOC(szPinNumber, 1928, 12),   DOC(szUserName, 1956, 164),
      DOC(szIPAddress, 2284, 52),     DOC(iIPAddressEnable, 2336, 32), DOC(lpmcb, 2420, 8),
      DOC(szSettingName, 2432, 44),   DOC(iDevModeCheck, 2524, 4),  DOC(szDriverName, 2532, 68),
      DOC(szPCName, 2600, 32),        DOC(PamphletCheck, 2632, 4),  DOC(szStartTime, 2640, 112),
      DOC(UICBPadding, 2756, 96),     PS(iDuplexUnit, 0, 4),        PS(szDefaultDir, 12, 520),
      PS(DevHTInfo, 532, 132),        PS(iCartridge1, 664, 4),      PS(iSetStatusLCT, 744, 4),
      SS(lpMacroData, 32, 4),         SS(szFontName, 84, 80),       SS(hPrinter, 200, 4),
      SS(iWarningGetTrayStatus, 260, 4), SS(bSettingDummy, 264, 4), SS(hUserSettings, 732, 8),
      SS(lpfnMimic, 812, 8),          SS(bCheckSMON, 820, 4),       SS(DummyDialog, 920, 4),
  };
  for (const FieldCase &c : cases) {
    EXPECT_EQ(c.offset, c.expectedOffset) << c.name;
    EXPECT_EQ(c.size, c.expectedSize) << c.name;
  }
}

}  // namespace
