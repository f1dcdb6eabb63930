// The readable tables the font-resource module is generated from: PCL symbol sets (code,
// Unicode character, name), the list of symbol-set resources with the merged sets, the
// resident-font list and the measured faces. Parsing only; the stored records are built in
// vx_records.cpp.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace vx {

struct TableError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// One PCL symbol set as its table gives it.
struct SymbolSetTable {
  std::string designator;         // such as "8U"
  std::string name;               // such as "Roman-8"
  int bit = -1;                   // its bit of the 64-bit character-requirement mask
  std::map<uint16_t, uint8_t> codes;  // Unicode character -> PCL code
};

// One line of symsets.txt: a plain set from its table, or a merge of earlier plain sets.
struct SymbolSetEntry {
  int id = 0;
  bool merged = false;
  std::string mergeName;              // merged sets: the name fonts refer to
  std::vector<std::string> parts;     // merged sets: designators, in priority order
  SymbolSetTable table;               // plain sets
};

// One measured face: vertical metrics and advance widths in font units.
struct FaceTable {
  std::string name;
  std::map<std::string, std::vector<long>> values;  // key -> numbers (fontbox and panose hold several)
  std::map<uint16_t, int> widths;                   // Unicode character -> advance
  long value(const std::string &key) const;
};

// One resident font (fonts.txt).
struct FontEntry {
  int metricsId = 0;   // font-metrics resource id, 0 for a font-list font
  int listId = 0;      // font-list resource id, 0 for a font-metrics resource
  std::string family, style;
  int typeface = 0;
  bool fixedPitch = false;
  bool bitmap = false;
  double bitmapPitch = 0, bitmapPoints = 0;
  std::string set;        // designator or merged-set name
  bool symbolCharset = false;
  std::string familyKind;  // roman, swiss, modern, decorative
  std::vector<std::string> faces;
  bool missingIsEm = false;  // else the first face's average width
  int advance = 0;           // fixed advance override, 0 = none
  bool bold() const { return style == "Bold" || style == "BoldItalic"; }
  bool italic() const { return style == "Italic" || style == "BoldItalic"; }
};

SymbolSetTable ReadSymbolSet(const std::string &path);
std::vector<SymbolSetEntry> ReadSymbolSetList(const std::string &dataDir);
FaceTable ReadFace(const std::string &dataDir, const std::string &name);
std::vector<FontEntry> ReadFontList(const std::string &dataDir);

}  // namespace vx
