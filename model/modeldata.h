// The printer-side model description: the record types of the model tables (device table,
// model root MODELDATA, module table, papers, paper sources, resolutions, value maps,
// capability records, dependency programs and command-script nodes), the table ids by which
// every deliverable reaches a root's fields, and the small functions over the tables
// (GetModelDataTable, GetPrinterIndex, GetNumAddOns).
//
// These are read-only in-memory tables. Records holding pointers keep the field order of the
// model's description and let their size follow the platform: code takes strides and copy
// lengths from sizeof, never from a literal. Records without pointers are checked to keep
// their documented sizes.
#pragma once

#include "cdevmode.h"
#include "settingref.h"

struct MODELDATA;

// ---- dependency programs ---------------------------------------------------------------------
// A program is an array of signed 32-bit words in postfix order ended by DEP_END. A word with
// bits 14 and 15 clear is a literal; a non-negative word with either set is a SETTINGREF; a
// negative word is an operator. A missing program (nullptr) counts as true.
typedef LONG DEPENDENCY;

enum : LONG {
  DEP_EQ = -1,          // left = right
  DEP_NE = -2,          // left != right
  DEP_AND = -3,         // logical and
  DEP_OR = -4,          // logical or
  DEP_NOT = -5,         // logical not (one operand)
  DEP_GT = -6,
  DEP_LT = -7,
  DEP_GE = -8,
  DEP_LE = -9,
  DEP_END = -10,        // pop the result and end
  DEP_SECOND = -11,     // the second record becomes current
  DEP_FIRST = -12,      // the first record becomes current
  DEP_STRLEN = -13,     // push the UTF-16 length of the text field named by the next word
  DEP_BITAND = -14,
  DEP_BITOR = -15,
  DEP_BITXOR = -16,
  DEP_ADD = -17,
  DEP_SUB = -18,
  DEP_MUL = -19,
  DEP_DIV = -20,
  DEP_MOD = -21,
  DEP_STORE = -22,      // pop and store into the field named by the next word
  DEP_ARGUMENT = -31,   // push the caller's argument
  DEP_LITERAL = -41,    // push the next word as it is
  DEP_HOSTFLAG = -42,   // push 1
};
constexpr int DEP_STACK_SIZE = 50;

// A program word that reads a settings field; the macro form keeps the cast in one place.
#define DEP_REF(sref) static_cast<DEPENDENCY>(sref)

// ---- device table ----------------------------------------------------------------------------
constexpr int NUM_DEVICES = 19;
constexpr int NUM_MODEL_ROOTS = 6;

struct DEVICEENTRY {
  WCHAR szName[32];             // maker, model and "PCL5e", zero-filled
  const MODELDATA *pModelData;  // the device's model root
};

// ---- module table ----------------------------------------------------------------------------
struct MODULES {
  const WCHAR *pszFileName;        // empty or missing: no file
  const void *pModuleData;         // per-printer module data, or none
  LONG iModuleId;
  LONG iDescriptionId;             // language-module string id, -1 none
  const DEPENDENCY *pDependency;   // none: always
};

// Roles of the module-table entries.
enum : int {
  MODULE_ENTRY_DRIVER = 0,      // its module id is the entry number where add-on pairs start
  MODULE_ENTRY_LANGUAGE = 1,
  MODULE_ENTRY_FONTRES = 2,
  MODULE_ENTRY_DIALOGS = 3,
  MODULE_ENTRY_PROPSHEET = 4,
  MODULE_ENTRY_PCLCORE = 5,
  MODULE_ENTRY_HELP = 6,
  MODULE_ENTRY_UI_ADDON = 7,    // a single user-interface add-on, when named
  MODULE_ENTRY_JFCORE = 8,
  MODULE_ENTRY_PLAYER = 13,
  MODULE_ENTRY_SPOOLSHIM = 14,
};
constexpr int NUM_MODULE_ENTRIES = 32;

// ---- papers, sources, resolutions -------------------------------------------------------------
// Width, length, printable width and length, left and top offset, in paper units (1/300 inch).
// The custom paper has -1 for the first four.
struct PAPERMETRICS {
  LONG iWidth;
  LONG iLength;
  LONG iPrintableWidth;
  LONG iPrintableLength;
  LONG iLeftOffset;
  LONG iTopOffset;
};
static_assert(sizeof(PAPERMETRICS) == 24, "PAPERMETRICS is 24 bytes");

constexpr BYTE PAPER_UNITS_MM = 1;
constexpr BYTE PAPER_UNITS_INCH = 2;

struct DMPAPER {
  LONG dmPaperSize;                  // DEVMODE paper number
  LONG iNameId;                      // language-module string id
  const PAPERMETRICS *pPortrait;
  const PAPERMETRICS *pLandscape;
  BYTE bEnvelope;                    // 1 = envelope
  BYTE bUnits;                       // PAPER_UNITS_MM or PAPER_UNITS_INCH: how it is shown
  WORD wReserved;
  const DEPENDENCY *pValid;          // none: always valid
  const DEPENDENCY *pAvailable;      // paper reported in some tray
};

struct BINENTRY {
  LONG dmBin;                        // DEVMODE bin number
  LONG iNameId;
  const DEPENDENCY *pAvailable;      // none: always
};

struct RESENTRY {
  LONG iXdpi;
  LONG iYdpi;
  const DEPENDENCY *pAvailable;
};

// Per-resolution rendering tables read by the PCL core, one record per resolution in the order
// of the resolution list. The memory-usage and dither tables belong to the PCL core's
// description and are filled in with it.
struct RESTABLE {
  const void *pMemoryUsage;
  const void *pDitherTables;
  const void *pReserved;
};

// ---- value maps and capability records --------------------------------------------------------
// Pairs {DEVMODE value, setting value} ended by {VALUEMAP_END, VALUEMAP_END}; a search stops at
// the first VALUEMAP_END in the column it searches.
struct VALUEMAP {
  LONG dmValue;
  LONG settingValue;
};
constexpr LONG VALUEMAP_END = 0x8000;
static_assert(sizeof(VALUEMAP) == 8, "VALUEMAP pair is 8 bytes");

// BinPaperMap words: a bin number, the papers allowed in it, BINPAPER_END_OF_BIN; the whole map
// ends with BINPAPER_END. BinCopiesMap: pairs {bin, maximum copies} ended by BINPAPER_END.
constexpr LONG BINPAPER_ANY = 0xFFFF;
constexpr LONG BINPAPER_END_OF_BIN = 0x4000;
constexpr LONG BINPAPER_END = 0x8000;

// {answer, program}: the Duplex and Collate records, N-up choices, maximum-copies rules (a
// list of these ends with a value of 0x8000).
struct CAPABILITY {
  LONG iValue;
  const DEPENDENCY *pDependency;     // none: always
};

struct PERSONALITY {
  WCHAR szName[32];
  LONG iValue1;
  LONG iValue2;
};
static_assert(sizeof(PERSONALITY) == 72, "personality record is 72 bytes");

struct PRINTRATE {
  LONG iValue1;
  LONG iPagesPerMinute;
  LONG iPagesPerMinute2;
  LONG iValue4;
};
static_assert(sizeof(PRINTRATE) == 16, "print-rate record is 16 bytes");

// The spooling description: the condition under which the PCL core writes a record stream for
// the spooler shim.
struct SPOOLINFO {
  const DEPENDENCY *pNeedSpooling;
};

// ---- field dictionaries (listed for tools; no code of the driver reads them) -------------------
struct MEANING {
  WORD wType;
  WORD wSize;
  CHAR szName[32];
};
static_assert(sizeof(MEANING) == 36, "field-dictionary entry is 36 bytes");

struct WININIENTRY {
  WORD wType;          // ORed with 0x8000 for a printer-sticky field; 1000 ends the table
  WORD wZero;
  DWORD dwOffset;      // from iOffsetPS for printer-sticky fields, else from the record start
  const CHAR *pszName;
};

// ---- command scripts --------------------------------------------------------------------------
// An ACTIONLIST is an array of ACTION nodes; a top-level list ends with ACT_END, a called list
// with ACT_RETURN.
struct ACTION {
  LONG iOpcode;
  const void *pArg;
};
typedef ACTION ACTIONLIST;

enum : LONG {
  ACT_RETURN = 0,
  ACT_END = 1,
  ACT_IF = 2,             // ACTDEP
  ACT_ADDON = 4,          // add-on record {a, module id, b}
  ACT_SEND = 5,           // ACTCMD
  ACT_SEND_INDEXED = 6,   // ACTCMD: the COMMAND of the array chosen by the variable
  ACT_SEND_NUMBER = 7,    // ACTCMD: the COMMAND, then the variable as a decimal number
  ACT_SEND_TEXT = 8,      // ACTCMD: the COMMAND, then the variable as text
  ACT_SEND_ESCAPE = 9,    // ACTCMD: the variable through an escape template
  ACT_PICTURE_FRAME = 10, // ACTCMD
  ACT_WRITE_CALLBACK = 12,
  ACT_SPOOL_RECORD = 17,
  ACT_LOOP = 18,
  ACT_CALL = 19,
  ACT_FLAG = 20,
};

struct ACTDEP {
  const DEPENDENCY *pDependency;
  const ACTIONLIST *pTrue;
  const ACTIONLIST *pFalse;
};

// Variable areas of an ACTCMD.
enum : LONG {
  ACT_AREA_PDEV = 0,
  ACT_AREA_RECORD = 1,
  ACT_AREA_PRINTER_STICKY = 2,
  ACT_AREA_RUN_TIME = 3,
};

struct COMMAND {
  LONG iZero;
  const BYTE *pText;   // not zero-terminated: the length governs
  LONG cbText;         // 0 = nothing to send
  LONG iLanguage;      // CMD_LANG_*
};
enum : LONG { CMD_LANG_PJL = 1, CMD_LANG_PCL = 2, CMD_LANG_HPGL2 = 3 };

struct ACTCMD {
  const void *pCommand;  // a COMMAND, or an array of them indexed by the variable
  LONG iArea;            // ACT_AREA_*
  LONG iOffset;          // byte offset of the variable in its area
  LONG iRef;             // 0 or a SETTINGREF (its use is the interpreter's)
};

// ---- the model root ---------------------------------------------------------------------------
// Table ids. Ids 6, 7 and 69 do not exist; ids above 79 give nothing.
enum : int {
  MDT_FORMAT_VERSION = 0,
  MDT_DRIVER_VERSION = 1,
  MDT_OFFSET_PS = 2,
  MDT_OFFSET_SS = 3,
  MDT_FULL_SIZE = 4,
  MDT_DOC_INITIAL = 5,
  MDT_PS_INITIAL = 8,
  MDT_NUM_MODULES = 9,
  MDT_MODULES = 10,
  MDT_SCRIPT_STARTDOC = 11,
  MDT_SCRIPT_ENDDOC = 12,
  MDT_SCRIPT_ABORTDOC = 13,
  MDT_SCRIPT_STARTPAGE = 14,
  MDT_SCRIPT_ENDPAGE = 15,
  MDT_WININI_TABLE = 16,
  MDT_TAB_LIST = 17,
  MDT_IMMEDIATE_WARNINGS = 18,
  MDT_PAGE_CHANGE_WARNINGS = 19,
  MDT_APPLY_WARNINGS = 20,
  MDT_SETTINGS_RULES = 21,
  MDT_DIALOG_LIST = 22,
  MDT_BIN_PAPER_MAP = 23,
  MDT_BIN_COPIES_MAP = 24,
  MDT_MAP_RESOLUTION = 25,
  MDT_MAP_TRUETYPE = 26,
  MDT_MAP_ORIENTATION = 27,
  MDT_MAP_DUPLEX = 28,
  MDT_MAP_COLLATE = 29,
  MDT_MAP_COLOUR = 30,
  MDT_MAP_MEDIATYPE = 31,
  MDT_MAP_DITHERTYPE = 32,
  MDT_MAP_ICMMETHOD = 33,
  MDT_MAP_ICMINTENT = 34,
  MDT_MAX_COPIES_DEPS = 35,
  MDT_MEANINGS = 36,
  MDT_MODEL_FLAGS = 37,
  MDT_PAPER_UNITS = 38,
  MDT_NUM_PAPERS = 39,
  MDT_PAPERS = 40,
  MDT_CUSTOM_MAX = 41,
  MDT_CUSTOM_MIN = 42,
  MDT_NUM_BINS = 43,
  MDT_BINS = 44,
  MDT_NUM_RESOLUTIONS = 45,
  MDT_RESOLUTIONS = 46,
  MDT_RES_TABLE = 47,
  MDT_TRUETYPE_CAPS = 48,
  MDT_ORIENTATION_CAPS = 49,
  MDT_DUPLEX = 50,
  MDT_COLLATE = 51,
  MDT_BIN_ADJUST = 52,
  MDT_EMF_COMPLIANT = 53,
  MDT_NUM_DATATYPES = 54,
  MDT_DATATYPES = 55,
  MDT_FONT_INFO = 56,
  MDT_WORD57 = 57,
  MDT_WORD58 = 58,
  MDT_PCL_DATA = 59,
  MDT_PRINTER_CLASS = 60,
  MDT_WORD61 = 61,
  MDT_ADDONS = 62,
  MDT_STARTDOC_REVIEW = 63,
  MDT_PAPER_RECORD_SIZE = 64,
  MDT_WORD65 = 65,
  MDT_SPOOL_INFO = 66,
  MDT_MACRO_INFO = 67,
  MDT_WORD68 = 68,
  MDT_COLOUR_DEVICE = 70,
  MDT_MEDIA_READY = 71,
  MDT_NUM_NUP = 72,
  MDT_NUP = 73,
  MDT_NUM_PERSONALITIES = 74,
  MDT_PERSONALITIES = 75,
  MDT_PRINTER_MEMORY = 76,
  MDT_PRINT_RATE = 77,
  MDT_STAPLE_CAPS = 78,
  MDT_HTML_RESOURCES = 79,
  MDT_LAST = 79,
};

// The root record. One field per table id, in id order; pointers to tables whose contents other
// parts of the model own are typed void until those parts declare them.
struct MODELDATA {
  LONG iFormatVersion;                          // 0
  LONG iDriverVersion;                          // 1
  LONG iOffsetPS;                               // 2
  LONG iOffsetSS;                               // 3
  LONG iFullSize;                               // 4
  const CDEVMODE *pDocInitial;                  // 5: first iOffsetPS bytes are the document part
  const CDEVMODE_PS *pPrtInitial;               // 8
  LONG iNumModules;                             // 9
  const MODULES *pModules;                      // 10
  const ACTIONLIST *pStartDoc;                  // 11
  const ACTIONLIST *pEndDoc;                    // 12
  const ACTIONLIST *pAbortDoc;                  // 13
  const ACTIONLIST *pStartPage;                 // 14
  const ACTIONLIST *pEndPage;                   // 15
  const WININIENTRY *pWinIniTable;              // 16
  const void *pTabList;                         // 17 (user-interface tables)
  const void *pImmediateWarnings;               // 18
  const void *pPageChangeWarnings;              // 19
  const void *pApplyWarnings;                   // 20
  const DEPENDENCY *pSettingsRules;             // 21
  const void *pDialogList;                      // 22
  const LONG *pBinPaperMap;                     // 23
  const LONG *pBinCopiesMap;                    // 24
  const VALUEMAP *pResolutionMap;               // 25
  const VALUEMAP *pTrueTypeMap;                 // 26
  const VALUEMAP *pOrientationMap;              // 27
  const VALUEMAP *pDuplexMap;                   // 28
  const VALUEMAP *pCollateMap;                  // 29
  const VALUEMAP *pColourMap;                   // 30
  const VALUEMAP *pMediaTypeMap;                // 31
  const VALUEMAP *pDitherTypeMap;               // 32
  const VALUEMAP *pICMMethodMap;                // 33
  const VALUEMAP *pICMIntentMap;                // 34
  const CAPABILITY *pMaxCopiesDeps;             // 35
  const MEANING *pMeanings;                     // 36
  LONG iModelFlags;                             // 37
  LONG iPaperUnits;                             // 38
  LONG iNumPapers;                              // 39
  const DMPAPER *pPapers;                       // 40
  LONG aCustomMax[2];                           // 41: width, length
  LONG aCustomMin[2];                           // 42: width, length
  LONG iNumBins;                                // 43
  const BINENTRY *pBins;                        // 44
  LONG iNumResolutions;                         // 45
  const RESENTRY *pResolutions;                 // 46
  const RESTABLE *pResTable;                    // 47
  WORD wTrueTypeCaps;                           // 48 (16-bit, shares a word with 49)
  WORD wOrientationCaps;                        // 49 (16-bit)
  const CAPABILITY *pDuplex;                    // 50
  const CAPABILITY *pCollate;                   // 51
  LONG iBinAdjust;                              // 52
  LONG iEMFCompliant;                           // 53
  LONG iNumDataTypes;                           // 54
  const CHAR *const *pDataTypes;                // 55
  const void *pFontInfo;                        // 56
  LONG iWord57;                                 // 57
  LONG iWord58;                                 // 58
  const void *pPCLData;                         // 59
  LONG iPrinterClass;                           // 60
  LONG iWord61;                                 // 61
  const BYTE *pAddOns;                          // 62
  LONG iStartDocReview;                         // 63
  LONG iPaperRecordSize;                        // 64
  LONG iWord65;                                 // 65
  const SPOOLINFO *pSpoolInfo;                  // 66
  const void *pMacroInfo;                       // 67
  LONG iWord68;                                 // 68
  LONG iColourDevice;                           // 70
  LONG iMediaReady;                             // 71
  LONG iNumNup;                                 // 72
  const CAPABILITY *pNup;                       // 73
  LONG iNumPersonalities;                       // 74
  const PERSONALITY *pPersonalities;            // 75
  const void *pPrinterMemory;                   // 76
  const PRINTRATE *pPrintRate;                  // 77
  const DEPENDENCY *pStapleCaps;                // 78
  const void *pHtmlResources;                   // 79
  LONG iFinalWord;                              // reached by no id
};
static_assert(offsetof(MODELDATA, wOrientationCaps) == offsetof(MODELDATA, wTrueTypeCaps) + 2,
              "ids 48 and 49 share one 32-bit word");

// What a table id holds: a 32-bit value, a 16-bit value, a pair of 32-bit values or a pointer
// (possibly none). MD_NONE: the id does not exist.
enum MDKIND : int { MD_NONE = 0, MD_INT, MD_WORD, MD_PAIR, MD_POINTER };

struct MDVALUE {
  MDKIND kind;
  LONG value;            // MD_INT, MD_WORD (zero-extended), first of MD_PAIR
  LONG value2;           // second of MD_PAIR
  const void *pointer;   // MD_POINTER
};

// The field of a root for a table id, as a value of the right kind. Callers that know the kind
// use the helpers below.
MDVALUE GetModelDataTable(const MODELDATA *root, int id);
typedef MDVALUE (*PFN_GETMODELDATATABLE)(const MODELDATA *root, int id);

// The 32-bit (or 16-bit) value of an id; `fallback` when the id holds no value.
LONG ModelDataValue(const MODELDATA *root, int id, LONG fallback = 0);
// The table an id points to; nullptr when it holds none or is not a pointer id.
const void *ModelDataPointer(const MODELDATA *root, int id);
template <class T>
const T *ModelDataTable(const MODELDATA *root, int id) {
  return static_cast<const T *>(ModelDataPointer(root, id));
}

// ---- the device table and lookups -------------------------------------------------------------
extern const DEVICEENTRY DeviceNameTable[NUM_DEVICES];
extern const MODELDATA ModelData0, ModelData1, ModelData2, ModelData3, ModelData4, ModelData5;
constexpr int iNumDevices = NUM_DEVICES;

// The root a device index uses; nullptr outside 0 .. NUM_DEVICES - 1.
const MODELDATA *ModelRootOfDevice(int printerIndex);
// The root with number 0 .. 5 (ModelData0 .. ModelData5); nullptr otherwise.
const MODELDATA *ModelRoot(int rootNumber);

// Index 0 .. 18 of the device whose name equals `deviceName` exactly (case-sensitive); -1 when
// no entry matches, and also when no name is given (a printer without a driver name is not a
// device of this model).
int GetPrinterIndex(const WCHAR *deviceName);

// Number of add-on slots of a root: (module entries - entry 0's module id - (2 when entry 7 has
// no file name) + 3) / 2; 0 for a root without a module table. GetNumAddOnsOfTable does the
// same over a given table.
int GetNumAddOns(const MODELDATA *root);
int GetNumAddOnsOfTable(const MODULES *modules, LONG count);
// True when a module-table entry names a file (a missing pointer and "" both name none).
bool ModuleHasFile(const MODULES &entry);
