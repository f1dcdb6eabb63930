// The model's two field dictionaries (MODELDATA ids 36 and 16), which name the fields of the
// settings record for tools that list its layout; no code of the driver reads them. Both are
// built once from the record's declaration (record_fields.inc, generated from cdevmode.h), so
// they always describe the layout the code uses:
// The tables are filled when the model library is loaded; their sizes follow from the record
// at compile time.
//  - Meanings: one entry per field in layout order, {type, size, name}; a 32-bit word array
//    and an 8-bit text appear as one 4-byte entry per word, named, then name1, name2 and so on.
//    Padding that only aligns the next field is no field: a reader aligns each field to its
//    natural boundary (16-bit values and UTF-16 texts to 2 bytes, everything else to 4), and so
//    finds every field's offset. An all-zero entry ends it.
//  - WinIniTable: the printer-sticky fields (type ORed with 0x8000, offsets from iOffsetPS),
//    then the document fields from iOrientation to the last UICBPadding word, then
//    iPrinterIndex; type 1000 without a name ends it. Its names are those of Meanings.
#include <cstring>
#include <string>
#include <vector>

#include "tables.h"

namespace {

enum : WORD {
  MT_16BIT = 6,
  MT_FLAG = 7,
  MT_UNSIGNED = 9,
  MT_SIGNED = 10,
  MT_PATH = 13,
  MT_POINTER = 14,
  MT_COLORADJUSTMENT = 15,
  MT_DEVHTINFO = 16,
  MT_FACENAME = 17,
  MT_NAME = 19,
};
constexpr WORD WININI_PRINTER_STICKY = 0x8000;
constexpr WORD WININI_END = 1000;

enum Part { PART_PUBLIC, PART_DOC, PART_PS, PART_SS };
struct Field {
  Part part;
  const char *type;  // as declared
  const char *name;
  DWORD count;       // array length, 0 for a scalar
  DWORD offset;      // from the start of its part (the record start for the public and document parts)
};

#define RECORD_FIELD(part, type, name, count) RECORD_FIELD_##part(type, name, count)
#define RECORD_FIELD_DOC(type, name, count) {PART_DOC, #type, #name, count, static_cast<DWORD>(offsetof(CDEVMODE, name))},
#define RECORD_FIELD_PS(type, name, count) {PART_PS, #type, #name, count, static_cast<DWORD>(offsetof(CDEVMODE_PS, name))},
#define RECORD_FIELD_SS(type, name, count) {PART_SS, #type, #name, count, static_cast<DWORD>(offsetof(CDEVMODE_SS, name))},
#define PUBLIC(type, name, count) {PART_PUBLIC, #type, #name, count, static_cast<DWORD>(offsetof(DEVMODEW, name))},
constexpr Field kFields[] = {
    PUBLIC(WCHAR, dmDeviceName, CCHDEVICENAME) PUBLIC(WORD, dmSpecVersion, 0) PUBLIC(WORD, dmDriverVersion, 0)
    PUBLIC(WORD, dmSize, 0) PUBLIC(WORD, dmDriverExtra, 0) PUBLIC(DWORD, dmFields, 0)
    PUBLIC(short, dmOrientation, 0) PUBLIC(short, dmPaperSize, 0) PUBLIC(short, dmPaperLength, 0)
    PUBLIC(short, dmPaperWidth, 0) PUBLIC(short, dmScale, 0) PUBLIC(short, dmCopies, 0)
    PUBLIC(short, dmDefaultSource, 0) PUBLIC(short, dmPrintQuality, 0) PUBLIC(short, dmColor, 0)
    PUBLIC(short, dmDuplex, 0) PUBLIC(short, dmYResolution, 0) PUBLIC(short, dmTTOption, 0)
    PUBLIC(short, dmCollate, 0) PUBLIC(WCHAR, dmFormName, CCHFORMNAME) PUBLIC(WORD, dmLogPixels, 0)
    PUBLIC(DWORD, dmBitsPerPel, 0) PUBLIC(DWORD, dmPelsWidth, 0) PUBLIC(DWORD, dmPelsHeight, 0)
    PUBLIC(DWORD, dmDisplayFlags, 0) PUBLIC(DWORD, dmDisplayFrequency, 0) PUBLIC(DWORD, dmICMMethod, 0)
    PUBLIC(DWORD, dmICMIntent, 0) PUBLIC(DWORD, dmMediaType, 0) PUBLIC(DWORD, dmDitherType, 0)
    PUBLIC(DWORD, dmReserved1, 0) PUBLIC(DWORD, dmReserved2, 0) PUBLIC(DWORD, dmPanningWidth, 0)
    PUBLIC(DWORD, dmPanningHeight, 0)
#include "record_fields.inc"
};
#undef RECORD_FIELD
#undef RECORD_FIELD_DOC
#undef RECORD_FIELD_PS
#undef RECORD_FIELD_SS
#undef PUBLIC

constexpr bool Is(const char *a, const char *b) {
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}
constexpr size_t Length(const char *a) {
  size_t n = 0;
  while (a[n]) ++n;
  return n;
}

// A field's type code and size, and how many word entries it takes (1 for a whole field).
struct Kind {
  WORD type;
  WORD size;
  DWORD words;
};
constexpr Kind KindOf(const Field &f) {
  if (Is(f.name, "lpMacroData")) return {MT_POINTER, 4, 1};  // the slot of the overlay list
  if (Is(f.type, "WCHAR")) return {f.count == MAX_PATH ? MT_PATH : MT_NAME, static_cast<WORD>(2 * f.count), 1};
  if (Is(f.type, "CHAR") && f.count == 80) return {MT_FACENAME, 80, 1};
  if (Is(f.type, "CHAR")) return {MT_SIGNED, 4, f.count / 4};
  if (Is(f.type, "CDM_COLORADJUSTMENT")) return {MT_COLORADJUSTMENT, sizeof(CDM_COLORADJUSTMENT), 1};
  if (Is(f.type, "CDM_DEVHTINFO")) return {MT_DEVHTINFO, sizeof(CDM_DEVHTINFO), 1};
  if (Is(f.type, "WORD") || Is(f.type, "SHORT") || Is(f.type, "short")) return {MT_16BIT, 2, 1};
  if (Is(f.type, "BOOL")) return {MT_FLAG, 4, f.count ? f.count : 1};
  if (Is(f.type, "DWORD")) return {MT_UNSIGNED, 4, f.count ? f.count : 1};
  return {MT_SIGNED, 4, f.count ? f.count : 1};
}

// Padding words that align the next field are no fields of the record.
constexpr bool IsPadding(const Field &f) {
  const size_t n = Length(f.name);
  return n > 3 && Is(f.name + n - 3, "Pad");
}

// The entry counts, with the terminators.
constexpr size_t CountMeanings() {
  size_t n = 1;
  for (const Field &f : kFields)
    if (!IsPadding(f)) n += KindOf(f).words;
  return n;
}
constexpr size_t CountWinIni() {
  size_t n = 2;  // iPrinterIndex and the end
  bool inRange = false;
  for (const Field &f : kFields) {
    if (IsPadding(f)) continue;
    if (f.part == PART_PS) n += KindOf(f).words;
    if (f.part != PART_DOC) continue;
    if (Is(f.name, "iOrientation")) inRange = true;
    if (inRange) n += KindOf(f).words;
    if (Is(f.name, "UICBPadding")) inRange = false;
  }
  return n;
}

// Fills the two tables in place (their addresses are constants of the model roots).
struct Builder {
  Builder() {
    struct Entry {
      const Field *field;
      DWORD word;  // index of the word within its field
      size_t meaning;
    };
    std::vector<Entry> entries;
    size_t m = 0;
    for (const Field &f : kFields) {
      if (IsPadding(f)) continue;
      const Kind k = KindOf(f);
      for (DWORD w = 0; w < k.words; ++w) {
        MEANING &e = Meanings[m];
        e = MEANING{};
        e.wType = k.type;
        e.wSize = k.size;
        std::string name = f.name;
        if (w) name += std::to_string(w);
        std::strncpy(e.szName, name.c_str(), sizeof e.szName - 1);
        entries.push_back({&f, w, m});
        ++m;
      }
    }
    Meanings[m] = MEANING{};
    size_t n = 0;
    auto add = [&](const Entry &e, WORD flag) {
      const MEANING &meaning = Meanings[e.meaning];
      WinIniTable[n++] = {static_cast<WORD>(meaning.wType | flag), 0, e.field->offset + 4 * e.word, meaning.szName};
    };
    for (const Entry &e : entries)
      if (e.field->part == PART_PS) add(e, WININI_PRINTER_STICKY);
    bool inRange = false;
    for (const Entry &e : entries) {
      if (e.field->part != PART_DOC) continue;
      if (Is(e.field->name, "iOrientation")) inRange = true;
      if (inRange) add(e, 0);
      if (Is(e.field->name, "UICBPadding") && e.word + 1 == KindOf(*e.field).words) inRange = false;
    }
    for (const Entry &e : entries)
      if (e.field->part == PART_DOC && Is(e.field->name, "iPrinterIndex")) add(e, 0);
    WinIniTable[n] = {WININI_END, 0, 0, nullptr};
  }
};

}  // namespace

MEANING Meanings[CountMeanings()];
WININIENTRY WinIniTable[CountWinIni()];

namespace {
const Builder kBuilt;
}  // namespace
