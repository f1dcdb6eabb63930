// Settings item ids: the numbers by which model-independent code (dialog engine, output
// modules, add-ons) names a setting, and the fixed item-id -> SETTINGREF lookup of this model
// (ModelGetOffsetUICB). The 86 ids below are all the model answers; any other number, 1101,
// 2004 and 2007 to 2009 included, names no setting.
#pragma once

#include "settingref.h"

constexpr DWORD ITEM_iOrientation = 1001;
constexpr DWORD ITEM_iPaperSize = 1002;
constexpr DWORD ITEM_iPaperWidth = 1003;
constexpr DWORD ITEM_iPaperHeight = 1004;
constexpr DWORD ITEM_iCopies = 1005;
constexpr DWORD ITEM_iPaperSource = 1006;
constexpr DWORD ITEM_iColour = 1007;
constexpr DWORD ITEM_iDuplex = 1008;
constexpr DWORD ITEM_iTTOption = 1009;
constexpr DWORD ITEM_iCollate = 1010;
constexpr DWORD ITEM_iICMMethod = 1011;
constexpr DWORD ITEM_iICMIntent = 1012;
constexpr DWORD ITEM_iMediaType = 1013;
constexpr DWORD ITEM_iDitherType = 1014;
constexpr DWORD ITEM_iResolution = 1015;
constexpr DWORD ITEM_fEdge2Edge = 1016;
constexpr DWORD ITEM_iScale = 1017;
constexpr DWORD ITEM_iScalePosition = 1018;
constexpr DWORD ITEM_fMirror = 1019;
constexpr DWORD ITEM_fNegative = 1020;
constexpr DWORD ITEM_wRotation = 1021;
constexpr DWORD ITEM_iPaperDest = 1022;
constexpr DWORD ITEM_iMultiImage = 1023;
constexpr DWORD ITEM_iMultiPaperSize = 1024;
constexpr DWORD ITEM_iMultiPaperInd = 1025;
constexpr DWORD ITEM_fMultiScale = 1026;
constexpr DWORD ITEM_fMultiSeparatorLines = 1027;
constexpr DWORD ITEM_iMacroID = 1028;
constexpr DWORD ITEM_iMacroMode = 1029;
constexpr DWORD ITEM_fMacroQuery = 1030;
constexpr DWORD ITEM_coloradj = 1031;
constexpr DWORD ITEM_fEMFEnabled = 1032;
constexpr DWORD ITEM_fDownloadingFont = 1033;
constexpr DWORD ITEM_szMacro = 1034;
constexpr DWORD ITEM_iMacroDest = 1035;
constexpr DWORD ITEM_iOutputDestination = 1036;
constexpr DWORD ITEM_szFileName = 1037;
constexpr DWORD ITEM_iGraphicsMode = 1100;
constexpr DWORD ITEM_iGraphicsQuality = 1102;
constexpr DWORD ITEM_iUsePrinterFonts = 1103;
constexpr DWORD ITEM_iPageProtection = 1104;
constexpr DWORD ITEM_iTTFontPackInstalled = 1105;
constexpr DWORD ITEM_iAlternateFontNames = 1106;
constexpr DWORD ITEM_fAllTextToBlack = 1107;
constexpr DWORD ITEM_fUseDeviceFonts = 1108;
constexpr DWORD ITEM_fUseHPGLText = 1109;
constexpr DWORD ITEM_iDuplexUnit = 2001;
constexpr DWORD ITEM_iCollateUnit = 2002;
constexpr DWORD ITEM_iPrinterMemory = 2003;
constexpr DWORD ITEM_szDefaultDir = 2005;
constexpr DWORD ITEM_DevHTInfo = 2006;
constexpr DWORD ITEM_iCartridge1 = 2010;
constexpr DWORD ITEM_iCartridge2 = 2011;
constexpr DWORD ITEM_iPrinterClass = 3000;
constexpr DWORD ITEM_iWinVersion = 3001;
constexpr DWORD ITEM_iCountryCode = 3002;
constexpr DWORD ITEM_iOEM = 3003;
constexpr DWORD ITEM_iModel = 3004;
constexpr DWORD ITEM_iPaperUnits = 3010;
constexpr DWORD ITEM_iPrinterMimic = 3011;
constexpr DWORD ITEM_fEnableMacroQuery = 3012;
constexpr DWORD ITEM_lpMacroData = 3013;
constexpr DWORD ITEM_iMDownloadNow = 3050;
constexpr DWORD ITEM_iMDeleteAll = 3051;
constexpr DWORD ITEM_iMDeleteFromLocal = 3052;
constexpr DWORD ITEM_iMDeleteFromMemory = 3053;
constexpr DWORD ITEM_iMDownloadNowDlg = 3054;
constexpr DWORD ITEM_iMDeleteAllDlg = 3055;
constexpr DWORD ITEM_iMDownloadID = 3056;
constexpr DWORD ITEM_iMNumOfOverlays = 3057;
constexpr DWORD ITEM_iDummyPCL = 3100;
constexpr DWORD ITEM_iSoftFontID = 3101;
constexpr DWORD ITEM_iSoftFontDest = 3102;
constexpr DWORD ITEM_iSoftFontSize = 3103;
constexpr DWORD ITEM_iSoftFontChar = 3104;
constexpr DWORD ITEM_szFontName = 3105;
constexpr DWORD ITEM_iJobFinishType = 3106;
constexpr DWORD ITEM_iInstructionPageNumber = 3107;
constexpr DWORD ITEM_iRepeatNumber = 3108;
constexpr DWORD ITEM_iPhysicalPageNumber = 3109;
constexpr DWORD ITEM_iTotalPhysicalPages = 3110;
constexpr DWORD ITEM_iJobPageNumber = 3111;
constexpr DWORD ITEM_iTotalJobPages = 3112;
constexpr DWORD ITEM_hPrinter = 3113;
constexpr DWORD ITEM_iCopyNumber = 3114;
constexpr DWORD ITEM_iInsertedBlankPage = 3115;

constexpr DWORD NUM_SETTING_ITEMS = 86;

struct SETTINGITEM {
  DWORD itemId;
  SETTINGREF ref;
};

// The item table itself, in ascending id order (NUM_SETTING_ITEMS entries).
const SETTINGITEM *GetSettingItemTable();

// Item id -> SETTINGREF; 0 for a number the model does not answer. The same for every device.
SETTINGREF ModelGetOffsetUICB(DWORD itemId);
typedef SETTINGREF (*PFN_MODELGETOFFSETUICB)(DWORD itemId);
