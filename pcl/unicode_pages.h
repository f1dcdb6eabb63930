// Characters a device font's own symbol set cannot print: the default set's components, and
// user-defined PCL symbol sets, one per 256-character Unicode page, downloaded once per job
// and selected in PCL or HP-GL/2; the selection of a symbol-set component, which text output
// calls too; and the code-page-1255 conversion of the TrueType name lookup.
#pragma once

#include <windows.h>

#include "pdev.h"

// The symbol-set value of Unicode page p's set: 1536 + letter + (p / 20) x 32, the letter
// "DEFGHIJKLMNOPQRSTUVY"[p mod 20]; so page 0 is 50D.
LONG pdlUnicodePageSetValue(LONG page);

// Ends text output's pending run (nothing while there is none).
void pdlFlushTextRun(PDEV *pdev);
// Selects a symbol-set component (its 16-byte record) in HP-GL/2 ("SD1,%d") or PCL
// ("\e(%s"), when it is not the current one; the other language's code becomes unset.
void pdlSelectSymbolSetComponent(PDEV *pdev, const BYTE *component, BOOL hpgl);
// Glyph position -> character through the record's own glyph-set table; 0 when outside.
WCHAR pdlGlyphToCode(const BYTE *record, DWORD glyph);
// The byte to print for a device-font glyph without a usable set: glyph 0 takes the
// IFIMETRICS default character, a zero character comes from pdlGlyphToCode.
DWORD pdlSelectCharSymbolSet(PDEV *pdev, const BYTE *record, DWORD glyph, WCHAR character, BOOL hpgl);
// The byte to print for a character: through the default set's component when one prints it
// (not with model flag 0x400000), else through the character's page set.
DWORD pdlSelectUnicodeChar(PDEV *pdev, WCHAR character, BOOL hpgl);
// Downloads (once per job) and selects the page set of the character; answers its low byte.
DWORD pdlSelectUnicodePageSet(PDEV *pdev, WCHAR character, BOOL hpgl);
// The character's code-page-1255 byte when that is the system's ANSI code page, else itself.
WCHAR pdlToHebrewCodePage(WCHAR character);
