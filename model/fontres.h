// The font-resource module interface: what the PCL core expects of VARKO5X.DLL, the module
// named by entry 2 of the module table (not shipped with the package; the project provides its
// own). The module carries only resources, read through the module handle kept in the model
// control block: symbol sets (ids 1, 2, 3, ... consecutive, the first missing id ends the list),
// device-font metrics (ids from the model's first font-metrics id over its count) and font
// lists (soft-font files named by the negative entries of a device's font list). The record
// layouts inside those resources belong to the PCL core's font reader.
#pragma once

#include <windows.h>

#include "modeldata.h"

// Resource types of the font-resource module.
constexpr WORD RT_FONTMETRICS = 259;
constexpr WORD RT_SYMBOLSET = 263;
constexpr WORD RT_FONTLIST = 264;

// First symbol-set id; ids follow without gaps.
constexpr WORD FONTRES_FIRST_SYMBOLSET = 1;

// The default symbol-set mask. A device context can only be created when one symbol set has
// exactly this mask, or single-component sets together make it exactly.
constexpr DWORD FONTRES_DEFAULT_MASK_LOW = 0x05803816;
constexpr DWORD FONTRES_DEFAULT_MASK_HIGH = 0x08000000;

// The module-table entry that names the font-resource module.
constexpr int FONTRES_MODULE_ENTRY = MODULE_ENTRY_FONTRES;

// What the PCL core relies on, beyond the formats:
//  - a symbol set's own size field equals its resource size;
//  - double-byte sets (kind 2) and fonts flagged 0x20 occur only where the model enables
//    double-byte support;
//  - every mask bit of a font is covered by components of the loaded sets;
//  - resource data stays valid and unchanged while the module is loaded (the PCL core's font
//    table points into it).
// A missing or malformed resource is skipped; without a set giving the default mask (also when
// the module is not loaded) the PCL core refuses the device context; without font-metrics
// resources the printer simply has no device fonts.

// The soft-font data of the model: the command scripts a font-download job runs around what the
// PCL core writes itself (the font header's and each character's descriptor and data), and the
// flag word that decides whether its downloads keep Unicode mapping (0 keeps it).
enum : LONG {
  SOFTFONT_SCRIPT_JOBSTART = 0,
  SOFTFONT_SCRIPT_HEADERSTART = 1,
  SOFTFONT_SCRIPT_HEADEREND = 2,
  SOFTFONT_SCRIPT_CHARSTART = 3,
  SOFTFONT_SCRIPT_CHAREND = 4,
  SOFTFONT_SCRIPT_PAGEEND = 5,
  SOFTFONT_SCRIPT_DELETE = 6,
  SOFTFONT_SCRIPT_COUNT = 7
};
struct PCLSOFTFONTDATA {
  DWORD dwFlags;                                   // 0: downloads stay Unicode-mapped
  const ACTIONLIST *apScripts[SOFTFONT_SCRIPT_COUNT];
};

// Where a font-download job puts its font (iSoftFontDest). The printers of this model keep
// downloaded fonts in their memory only, so the scripts put every value there.
constexpr LONG SOFTFONT_DEST_MEMORY = 0;

// The font description of the model (MODELDATA id 56), kind 3: which font-metrics resources
// of the font-resource module are the printer's resident fonts, the device's font list, the
// slot the font-download jobs of text output fill with their font record, and the soft-font
// data of those jobs. The record's stated size (40) assumes 4-byte pointers; readers check
// sizeof.
struct PCLFONTINFO {
  LONG iKind;                  // 3
  LONG iSize;                  // sizeof(PCLFONTINFO)
  WORD wFirstId;               // first RT_FONTMETRICS resource id
  WORD cFonts;                 // number of RT_FONTMETRICS resources
  const LONG *pFontList;       // zero-ended ids; a negative entry names an RT_FONTLIST resource
  const void **ppDownloadFont; // the font record of a font-download job (filled by text output)
  const PCLSOFTFONTDATA *pSoftFont;  // the scripts of font-download jobs
  LONG aReserved[4];
};
constexpr LONG PCLFONTINFO_KIND = 3;

// The font description of this model's tables (tables_fonts.cpp) and its soft-font data
// (scripts_job.cpp).
extern const PCLFONTINFO FontInfo;
extern const PCLSOFTFONTDATA SoftFontData;
