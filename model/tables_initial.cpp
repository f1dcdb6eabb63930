// Initial settings of the model: the document part that every default record starts from and
// the two printer-sticky variants (roots 0 and 1 without, roots 2 to 5 with the paper drawer,
// printer memory and scanner unit). The device name is left empty here: the default record
// takes it from the device entry.
#include "tables.h"

namespace {

template <size_t N>
constexpr void SetText(WCHAR (&dst)[N], const char16_t *src) {
  for (size_t i = 0; i < N - 1 && src[i]; ++i) dst[i] = src[i];
}

constexpr CDEVMODE MakeDocInitial() {
  CDEVMODE r{};
  DEVMODEW &dm = r.dm;
  dm.dmSpecVersion = DM_SPECVERSION;
  dm.dmSize = sizeof(DEVMODEW);
  dm.dmDriverExtra = static_cast<WORD>(CDM_DOCUMENT_END - CDM_PUBLIC_SIZE);
  // orientation, paper size, length and width, copies, default source, print quality, colour,
  // duplex, TrueType option, collate, dither type
  dm.dmFields = 0x0400DF0F;
  dm.dmOrientation = DMORIENT_PORTRAIT;
  dm.dmPaperSize = 0;  // replaced by the metric test
  dm.dmPaperLength = 1748;
  dm.dmPaperWidth = 1162;
  dm.dmScale = 100;
  dm.dmCopies = 1;
  dm.dmDefaultSource = DMBIN_AUTO;
  dm.dmPrintQuality = DMRES_HIGH;
  dm.dmColor = DMCOLOR_COLOR;
  dm.dmDuplex = DMDUP_SIMPLEX;
  dm.dmYResolution = 1;
  dm.dmTTOption = DMTT_DOWNLOAD_OUTLINE;
  dm.dmCollate = DMCOLLATE_FALSE;
  dm.dmICMMethod = 1;
  dm.dmICMIntent = 1;
  dm.dmMediaType = 1;
  dm.dmDitherType = 1;

  r.iVersion = CDM_LAYOUT_VERSION;
  SetText(r.szPortName, u"LPT1:");
  r.iPublicDevmodeSize = 2852;
  r.iPrivateDevmodeSize = 3600;
  r.iCompleteDevmodeSize = 4524;
  r.iNumberOfAddOns = 1;
  r.iOffsetPS = 2852;
  r.iOffsetSS = 3600;
  r.iPaperWidth = 1162;
  r.iPaperHeight = 1748;
  r.iCopies = 1;
  r.iColour = 1;
  r.iCollate = 1;
  r.iScalePosition = 5;
  r.coloradj.caSize = sizeof(CDM_COLORADJUSTMENT);
  r.coloradj.caRedGamma = 10000;
  r.coloradj.caGreenGamma = 10000;
  r.coloradj.caBlueGamma = 10000;
  r.coloradj.caReferenceWhite = 10000;
  r.fEMFEnabled = 1;
  r.iGraphicsMode = 1;
  r.iUsePrinterFonts = 1;
  r.fUseDeviceFonts = 1;
  r.fUseHPGLText = 1;
  r.iETech = 1;
  r.iScaleFactor = 100;
  r.iScaledPageFactor = 50;
  r.iPosterScaleFactor = 150;
  r.iSignature = 4;
  r.iPosterOverlap = 100;
  r.fCompressBitmapFontMode = 1;
  r.iJFWatermarkOnLogical = 1;
  r.iJPEGQuality = 80;
  r.iJPEGSmoothing = 20;
  r.iJobEndNotify = 1;
  r.iRepeatCount = 1;
  r.iDevModeCheck = CDM_DEVMODE_CHECK;
  return r;
}

constexpr CDEVMODE_PS MakePrtInitial(bool withUnits) {
  CDEVMODE_PS p{};
  p.iCollateUnit = 1;
  p.iPrinterMemory = withUnits ? 1 : 0;
  SetText(p.szDefaultDir, u"C:\\PAGEOVER");
  CDM_DEVHTINFO &ht = p.DevHTInfo;
  ht.HTFlags = 2;
  ht.HTPatternSize = 7;
  ht.DevPelsDPI = 0;
  CDM_COLORINFO &ci = ht.ColorInfo;
  ci.Red = {6380, 3350, 0};
  ci.Green = {2345, 6075, 0};
  ci.Blue = {1410, 932, 0};
  ci.Cyan = {2000, 2450, 0};
  ci.Magenta = {5210, 2100, 0};
  ci.Yellow = {4750, 5100, 0};
  ci.AlignmentWhite = {3127, 3290, 0};
  ci.RedGamma = 12500;
  ci.GreenGamma = 12500;
  ci.BlueGamma = 12500;
  ci.MagentaInCyanDye = 585;
  ci.YellowInCyanDye = 120;
  ci.CyanInMagentaDye = 0;
  ci.YellowInMagentaDye = 0;
  ci.CyanInYellowDye = 0;
  ci.MagentaInYellowDye = 10000;
  p.iCartridge1 = 1;
  p.iOptimise = 1;
  p.fHideJFPlayer = 1;
  p.iDrawerUnit = withUnits ? 1 : 0;
  p.fScannerUnit = withUnits ? 1 : 0;
  p.iSetStatusPaperSource = 2;
  p.iSetStatusBypass = 99;  // 99: no status reported
  p.iSetStatusBypassManual = 99;
  p.iSetStatusTray1 = 99;
  p.iSetStatusTray2 = 99;
  p.iSetStatusTray3 = 99;
  p.iSetStatusTray4 = 99;
  p.iSetStatusLCT = 99;
  return p;
}

}  // namespace

constexpr CDEVMODE DocStickyInitial0 = MakeDocInitial();
constexpr CDEVMODE_PS PrtStickyInitial0 = MakePrtInitial(false);
constexpr CDEVMODE_PS PrtStickyInitial1 = MakePrtInitial(true);
