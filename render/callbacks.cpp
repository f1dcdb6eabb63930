// The render side's model callbacks: the job-finishing callback through which the
// job-finishing core and the journal player ask for print order, booklet facts, the user page
// order of odd- or even-page printing, the rotation record and font substitution; the support
// query of DrvFontManagement; the write and output-bitmap callbacks of the MCB. Every answer is
// written only within the answer area its caller has.
#include <windows.h>

#include <cstddef>
#include <cstring>

#include "driver.h"

namespace render {

// ---- font substitution data -----------------------------------------------------------------------
namespace {

// Characters the printer's resident text fonts lack in the symbol sets this model selects
// (less-or-equal, greater-or-equal, not-equal, infinity), printed from the Symbol font instead;
// the substitute codes are the positions of the same characters in the Symbol font's own
// encoding (0xA3, 0xB3, 0xB9, 0xA5), reached through the symbol range at U+F000.
const WCHAR kMathCodes[] = {0x2264, 0x2265, 0x2260, 0x221E};
const WCHAR kSymbolCodes[] = {0xF0A3, 0xF0B3, 0xF0B9, 0xF0A5};
// Symbol: any weight, any slant, SYMBOL_CHARSET, variable pitch roman, TrueType only.
const SUBSTFONT kSymbol = {u"Symbol", -1, -1, 2, 0x12, 1};
const SUBSTRECORD kMathRecord[] = {{kMathCodes, 4, &kSymbol, kSymbolCodes, 0}};

// The faces in four styles: regular, bold, italic and bold italic, ANSI character set.
#define SUBST_FACE(name, family)                                                            \
  {name, 400, 0, 0, family, 0}, {name, 700, 0, 0, family, 0}, {name, 400, 1, 0, family, 0}, \
      {name, 700, 1, 0, family, 0}
const SUBSTFONT kFaces[] = {SUBST_FACE(u"Arial", 0x22), SUBST_FACE(u"Garamond", 0x12),
                            SUBST_FACE(u"Courier", 0x31)};
#undef SUBST_FACE

}  // namespace

#define SUBST_ENTRY(i) {&kFaces[i], 1, kMathRecord}
const SUBSTENTRY FontSubstData0[] = {SUBST_ENTRY(0), SUBST_ENTRY(1), SUBST_ENTRY(2),
                                     SUBST_ENTRY(3), SUBST_ENTRY(4), SUBST_ENTRY(5),
                                     SUBST_ENTRY(6), SUBST_ENTRY(7), SUBST_ENTRY(8),
                                     SUBST_ENTRY(9), SUBST_ENTRY(10), SUBST_ENTRY(11)};
#undef SUBST_ENTRY
const ULONG cFontSubstData0 = sizeof(FontSubstData0) / sizeof(FontSubstData0[0]);

// No device of this model substitutes characters: every entry is empty.
const SUBSTDEVICE ModelDrvFontSubstData[NUM_DEVICES] = {};

// ---- records ---------------------------------------------------------------------------------
namespace {

// FONTSUBSTQUERY behind its request word: the font asked about, then a count byte and the
// entries (request 13) or the capacity, count and codes (request 12).
constexpr size_t FSQ_FACE = 0;
constexpr size_t FSQ_WEIGHT = 64;
constexpr size_t FSQ_ITALIC = 68;
constexpr size_t FSQ_CHARSET = 72;
constexpr size_t FSQ_COUNT = 76;        // request 13: entries asked; request 12: capacity
constexpr size_t FSQ_CODECOUNT = 77;    // request 12: codes written
constexpr size_t FSQ_CODES = 78;        // request 12: the codes
constexpr size_t FSQ_ENTRIES = 77;      // request 13: the entries
constexpr size_t FSQ_ENTRY_SIZE = 82;   // code, substitute code, face, weight, italic, charset, 2 bytes
constexpr size_t FACE_BYTES = 32 * sizeof(WCHAR);

// USERPAGEORDER behind its request word: number of sides, count, list.
constexpr size_t UPO_SIDES = 0;
constexpr size_t UPO_COUNT = 4;
constexpr size_t UPO_LIST = 8;

constexpr size_t ROTATION_SIZE = 32;

template <typename T>
void Put(BYTE *data, size_t offset, T v) {
  std::memcpy(data + offset, &v, sizeof(v));
}
template <typename T>
T Get(const BYTE *data, size_t offset) {
  T v{};
  std::memcpy(&v, data + offset, sizeof(v));
  return v;
}

LONG DocField(const CDEVMODE *record, size_t offset) {
  return Get<LONG>(reinterpret_cast<const BYTE *>(record), offset);
}

LONG QueryPrintOrder(BYTE *data, size_t size) {
  if (size < 12) return 0;
  Put<LONG>(data, 4, 2);
  Put<LONG>(data, 8, 2);
  return 1;
}

WORD PagesPerSignature(LONG signature) {
  switch (signature) {
    case 0: return 4;
    case 1: return 8;
    case 2: return 12;
    case 3: return 16;
    case 4: return 0;  // every page in one signature
    default: return 8;
  }
}

LONG QueryBooklet(const CDEVMODE *record, BYTE *data, size_t size) {
  if (size < 12) return 0;
  Put<WORD>(data, 0, static_cast<WORD>(DocField(record, offsetof(CDEVMODE, iGutter))));
  Put<WORD>(data, 2, static_cast<WORD>(DocField(record, offsetof(CDEVMODE, iCreep))));
  Put<WORD>(data, 4, PagesPerSignature(DocField(record, offsetof(CDEVMODE, iSignature))));
  Put<LONG>(data, 8, DocField(record, offsetof(CDEVMODE, iFillSignature)));
  return 1;
}

constexpr LONG PRINTORDER_ODD = 2;
constexpr LONG PRINTORDER_EVEN = 3;

LONG QueryPhysOrder(const CDEVMODE *record, BYTE *data, size_t size) {
  const LONG order = DocField(record, offsetof(CDEVMODE, PrintOrder));
  if (order != PRINTORDER_ODD && order != PRINTORDER_EVEN) return 0;
  if (size < UPO_LIST) return 0;
  const unsigned long long sides = Get<DWORD>(data, UPO_SIDES);
  const unsigned long long count = order == PRINTORDER_ODD ? (sides + 1) / 2 : sides / 2;
  const DWORD asked = Get<DWORD>(data, UPO_COUNT);
  if (asked == 0) {
    Put<DWORD>(data, UPO_COUNT, static_cast<DWORD>(count));
    return 1;
  }
  // The list holds as many numbers as the caller made room for, and no more than its buffer.
  if (asked > (size - UPO_LIST) / sizeof(DWORD)) return 0;
  const unsigned long long n = count < asked ? count : asked;
  DWORD page = order == PRINTORDER_ODD ? 1 : 2;
  for (unsigned long long i = 0; i < n; ++i, page += 2)
    Put<DWORD>(data, UPO_LIST + i * sizeof(DWORD), page);
  return 1;
}

LONG QueryRotation(const CDEVMODE *record, BYTE *data, size_t size) {
  if (DocField(record, offsetof(CDEVMODE, iRotationRule)) != 0) return 0;
  if (size < ROTATION_SIZE) return 0;
  const LONG multi = DocField(record, offsetof(CDEVMODE, iMultiImage));
  const bool turned = multi == 1 || multi == 3 || multi == 4;
  Put<LONG>(data, 0, 1);
  Put<WORD>(data, 4, turned ? 2 : 1);
  Put<WORD>(data, 6, turned ? 1 : 2);
  Put<LONG>(data, 8, 0);
  Put<LONG>(data, 12, 0);
  Put<LONG>(data, 16, 1);
  Put<WORD>(data, 20, 1);
  Put<WORD>(data, 22, 2);
  Put<WORD>(data, 24, 90);
  Put<WORD>(data, 26, 90);
  Put<LONG>(data, 28, 1);
  return 1;
}

ULONG CodesOf(const SUBSTENTRY &entry) {
  ULONG total = 0;
  for (ULONG r = 0; r < entry.cRecords; ++r) total += entry.pRecords[r].cCodes;
  return total;
}

LONG QueryMaxSubstChars(const SUBSTDEVICE &subst, const CDEVMODE *record, BYTE *data,
                        size_t size) {
  if (!DocField(record, offsetof(CDEVMODE, fEnableCharSubst)) || !subst.pEntries ||
      subst.cEntries == 0 || size < sizeof(LONG))
    return 0;
  ULONG most = 0;
  for (ULONG i = 0; i < subst.cEntries; ++i) {
    const ULONG n = CodesOf(subst.pEntries[i]);
    if (n > most) most = n;
  }
  Put<LONG>(data, 0, static_cast<LONG>(most));
  return most > 0 ? 1 : 0;
}

LONG QuerySubstChars(const SUBSTDEVICE &subst, BYTE *data, size_t size) {
  if (size < FSQ_CODES) return 0;
  const int match = MatchSubstLogFont(subst, data);
  if (match < 0) return 0;
  const SUBSTENTRY &entry = subst.pEntries[match];
  const size_t capacity = data[FSQ_COUNT];
  const ULONG total = CodesOf(entry);
  if (total > capacity || total > 255) return 0;
  if (FSQ_CODES + total * sizeof(WCHAR) > size) return 0;
  size_t at = FSQ_CODES;
  for (ULONG r = 0; r < entry.cRecords; ++r)
    for (ULONG c = 0; c < entry.pRecords[r].cCodes; ++c, at += sizeof(WCHAR))
      Put<WCHAR>(data, at, entry.pRecords[r].pCodes[c]);
  data[FSQ_CODECOUNT] = static_cast<BYTE>(total);
  return 1;
}

LONG QueryFontCodeData(const SUBSTDEVICE &subst, BYTE *data, size_t size) {
  if (size < FSQ_ENTRIES) return 0;
  const int match = MatchSubstLogFont(subst, data);
  if (match < 0) return 0;
  const size_t asked = data[FSQ_COUNT];
  // Entries past the caller's buffer are never written, whatever the count byte says.
  if (FSQ_ENTRIES + asked * FSQ_ENTRY_SIZE > size) return 0;
  const SUBSTENTRY &entry = subst.pEntries[match];
  size_t produced = 0;
  for (ULONG r = 0; r < entry.cRecords && produced < asked; ++r) {
    const SUBSTRECORD &rec = entry.pRecords[r];
    for (ULONG c = 0; c < rec.cCodes && produced < asked; ++c, ++produced) {
      BYTE *e = data + FSQ_ENTRIES + produced * FSQ_ENTRY_SIZE;
      const SUBSTFONT &font = *rec.pSubstFont;
      Put<WCHAR>(e, 0, rec.pCodes[c]);
      Put<WCHAR>(e, 2, rec.pSubstCodes[c]);
      std::memcpy(e + 4, font.szFace, FACE_BYTES);
      Put<LONG>(e, 4 + FACE_BYTES, font.lWeight);
      Put<LONG>(e, 8 + FACE_BYTES, font.lItalic);
      Put<LONG>(e, 12 + FACE_BYTES, font.lCharSet);
      e[16 + FACE_BYTES] = font.bPitchAndFamily;
      e[17 + FACE_BYTES] = font.bPrecision;
    }
  }
  return produced == asked ? 1 : 0;
}

}  // namespace

int MatchSubstLogFont(const SUBSTDEVICE &subst, const BYTE *query) {
  if (!subst.pEntries || !query) return -1;
  WCHAR face[32];
  std::memcpy(face, query + FSQ_FACE, sizeof(face));
  const LONG weight = Get<LONG>(query, FSQ_WEIGHT);
  const LONG italic = Get<LONG>(query, FSQ_ITALIC);
  const LONG charset = Get<LONG>(query, FSQ_CHARSET);
  for (ULONG i = 0; i < subst.cEntries; ++i) {
    const SUBSTFONT *font = subst.pEntries[i].pFont;
    if (!font) continue;
    bool same = true;
    for (size_t k = 0; k < 32; ++k) {
      if (face[k] != font->szFace[k]) {
        same = false;
        break;
      }
      if (!face[k]) break;
    }
    if (!same) continue;
    if (font->lWeight != -1 && font->lWeight != weight) continue;
    if (font->lItalic != -1 && font->lItalic != italic) continue;
    if (font->lCharSet != charset) continue;
    return static_cast<int>(i);
  }
  return -1;
}

LONG JobFinishQueryWith(const SUBSTDEVICE &subst, MCB *mcb, CDEVMODE *record, LONG request,
                        void *data, size_t size) {
  if (!data || !record) return 0;
  BYTE *bytes = static_cast<BYTE *>(data);
  switch (request) {
    case JFQ_PRINTORDER: return QueryPrintOrder(bytes, size);
    case JFQ_BOOKLET: return QueryBooklet(record, bytes, size);
    case JFQ_PHYSORDER: return QueryPhysOrder(record, bytes, size);
    case JFQ_ROTATION: return QueryRotation(record, bytes, size);
    case JFQ_MAXSUBSTCHARS: return QueryMaxSubstChars(subst, record, bytes, size);
    case JFQ_SUBSTCHARS: return QuerySubstChars(subst, bytes, size);
    case JFQ_FONTCODEDATA: return QueryFontCodeData(subst, bytes, size);
    default: return 0;
  }
}

LONG JobFinishQuery(MCB *mcb, void *pdev, CDEVMODE *record, LONG request, void *data,
                    size_t size) {
  (void)pdev;
  // The device's substitution entries, by the printer index of its MCB.
  const LONG index = mcb ? mcb->iPrinterIndex : -1;
  static const SUBSTDEVICE kNone = {nullptr, 0};
  const SUBSTDEVICE &subst =
      index >= 0 && index < NUM_DEVICES ? ModelDrvFontSubstData[index] : kNone;
  return JobFinishQueryWith(subst, mcb, record, request, data, size);
}

LONG ModelJobFinishCallBack(MCB *mcb, void *pdev, CDEVMODE *record, LONG reserved, LONG request,
                            void *data) {
  // The record's size comes with the request; a caller that gives none gets no answer.
  if (reserved <= 0) return 0;
  return JobFinishQuery(mcb, pdev, record, request, data, static_cast<size_t>(reserved));
}

BOOL DrvFontManagementQuerySupport(const ULONG *escape) {
  if (!escape) return FALSE;
  switch (*escape) {
    case 8:
    case 515:
    case 516:
    case 517: return TRUE;
    default: return FALSE;
  }
}

LONG ModelWriteCallBack(MCB *, void *, CDEVMODE *, LONG, LONG, LONG) { return 0; }

LONG ModelOutputBitmap(LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG) {
  return 0;
}

}  // namespace render
