// Page symbol sets and character selection (see unicode_pages.h).
#include "unicode_pages.h"

#include <cstring>

#include "channel.h"
#include "devfonts.h"
#include "record_stream.h"
#include "symsets.h"

namespace {

constexpr DWORD MODELFLAG_NO_DEFAULT_SET = 0x400000;
constexpr char kPageLetters[] = "DEFGHIJKLMNOPQRSTUVY";
constexpr DWORD kPageSetBytes = 530;

bool PageSent(const PDEV *pdev, LONG page) { return (pdev->abUnicodePages[page / 8] >> (page % 8)) & 1; }
void MarkPage(PDEV *pdev, LONG page) { pdev->abUnicodePages[page / 8] |= static_cast<BYTE>(1 << (page % 8)); }

// A symbol-set change makes the printer choose its font again by characteristics: a soft font
// selected by id (a tag below 0x10000) must be selected again; a resident font selected by its
// characteristics (the complement of its iUniq) stays.
void ForgetSoftFontSelection(PDEV *pdev) {
  if (pdev->textRun.dwFontPCL <= 0xFFFF) pdev->textRun.dwFontPCL = 0;
  if (pdev->textRun.dwFontHPGL <= 0xFFFF) pdev->textRun.dwFontHPGL = 0;
}

}  // namespace

LONG pdlUnicodePageSetValue(LONG page) { return 1536 + kPageLetters[page % 20] + (page / 20) * 32; }

void pdlSelectSymbolSetComponent(PDEV *pdev, const BYTE *component, BOOL hpgl) {
  if (!component) return;
  WORD number;
  memcpy(&number, component + 6, sizeof number);
  PDEVCHANNEL &c = pdev->chan;
  if (hpgl) {
    if (c.iSymbolSetHPGL == number) return;
    pdlFlushTextRun(pdev);
    pdlWriteFormat(pdev, LANG_HPGL2, "SD1,%d", static_cast<LONG>(number));
    c.iSymbolSetHPGL = number;
    c.iSymbolSetPCL = -1;
  } else {
    if (c.iSymbolSetPCL == number) return;
    pdlFlushTextRun(pdev);
    char designator[7] = {0};
    memcpy(designator, component, 6);
    pdlWriteFormat(pdev, LANG_PCL, "\x1b(%s", designator);
    c.iSymbolSetPCL = number;
    c.iSymbolSetHPGL = -1;
  }
  ForgetSoftFontSelection(pdev);
}

WCHAR pdlGlyphToCode(const BYTE *record, DWORD glyph) {
  const DWORD at = pdlFontU32(record, FM_GLYPHSET);
  if (!at) return 0;
  for (WORD i = 0, n = pdlFontU16(record, at); i < n; ++i) {
    const BYTE *r = record + at + 2 + 6 * i;
    const WORD first = pdlFontU16(r, 0), last = pdlFontU16(r, 2), pos = pdlFontU16(r, 4);
    if (glyph >= pos && glyph <= static_cast<DWORD>(pos) + (last - first))
      return static_cast<WCHAR>(first + (glyph - pos));
  }
  return 0;
}

DWORD pdlSelectCharSymbolSet(PDEV *pdev, const BYTE *record, DWORD glyph, WCHAR character, BOOL hpgl) {
  if (glyph == 0) character = pdlFontIfi(record)->wcDefaultChar;
  if (character == 0) character = pdlGlyphToCode(record, glyph);
  return pdlSelectUnicodeChar(pdev, character, hpgl);
}

DWORD pdlSelectUnicodeChar(PDEV *pdev, WCHAR character, BOOL hpgl) {
  const BYTE *set = pdev->symbolSets.pDefault;
  if (set && !(pdev->dwModelFlags & MODELFLAG_NO_DEFAULT_SET)) {
    const LONG position = pdlSymbolSetPosition(set, character);
    if (position >= 0) {
      DWORD component = 0;
      const DWORD code = pdlSymbolSetCode(pdev, set, static_cast<DWORD>(position), hpgl, &component);
      if (code) {
        pdlSelectSymbolSetComponent(pdev, pdlSymbolSetComponent(set, component), hpgl);
        return code;
      }
    }
  }
  return pdlSelectUnicodePageSet(pdev, character, hpgl);
}

DWORD pdlSelectUnicodePageSet(PDEV *pdev, WCHAR character, BOOL hpgl) {
  const LONG page = character / 256;
  const LONG v = pdlUnicodePageSetValue(page);
  if (!PageSent(pdev, page)) {
    pdlFlushTextRun(pdev);
    pdlSetOutputDataType(pdev, TRUE);
    pdlWriteEscape(pdev, "*cR", v);
    pdlWriteEscape(pdev, "(fW", static_cast<LONG>(kPageSetBytes));
    BYTE def[kPageSetBytes] = {0x00, 0x12, static_cast<BYTE>(v >> 8), static_cast<BYTE>(v), 0x03, 0x02,
                               0x00, 0x00, 0x00, 0xFF, 0,    0,    0,    0,    0,    0,    0,    0x01};
    for (int i = 0; i < 256; ++i) {
      const WORD ch = static_cast<WORD>(page * 256 + i);
      def[18 + 2 * i] = static_cast<BYTE>(ch >> 8);
      def[19 + 2 * i] = static_cast<BYTE>(ch);
    }
    pdlOutput(pdev, LANG_PCL, def, sizeof def);
    pdlSetOutputDataType(pdev, FALSE);
    MarkPage(pdev, page);
  }
  PDEVCHANNEL &c = pdev->chan;
  if (hpgl) {
    if (c.iSymbolSetHPGL != v) {
      pdlFlushTextRun(pdev);
      pdlWriteFormat(pdev, LANG_HPGL2, "SD1,%d", v);
      c.iSymbolSetHPGL = v;
      c.iSymbolSetPCL = -1;
      ForgetSoftFontSelection(pdev);
    }
  } else if (c.iSymbolSetPCL != v) {
    pdlFlushTextRun(pdev);
    pdlWriteFormat(pdev, LANG_PCL, "\x1b(%d%c", v / 32, static_cast<LONG>(v % 32 + 64));
    c.iSymbolSetPCL = v;
    c.iSymbolSetHPGL = -1;
    ForgetSoftFontSelection(pdev);
  }
  return character % 256;
}

WCHAR pdlToHebrewCodePage(WCHAR character) {
  USHORT oem = 0, ansi = 0;
  EngGetCurrentCodePage(&oem, &ansi);
  if (ansi != 1255) return character;
  CHAR b = 0;
  WCHAR w = character;
  if (EngWideCharToMultiByte(1255, &w, sizeof w, &b, 1) != 1) return character;
  return static_cast<WCHAR>(static_cast<BYTE>(b));
}
