// A small TrueType file builder for tests: files with the tables a test chooses (cmap of
// formats 2 and 4 with a chosen number of segments, head with short or long loca, maxp,
// hhea and an hmtx shorter than the glyph count, glyf and loca from glyph byte strings,
// OS/2 with or without PCLT, VDMX, name records), raw tables of any content, and collections
// of such files. Big-endian throughout, written from the format's definition; it shares
// nothing with the reader under test.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace tttest {

using Bytes = std::vector<uint8_t>;

void Put16(Bytes &b, uint16_t v);
void Put32(Bytes &b, uint32_t v);

// One cmap format-4 segment: characters first..last map to glyph (c + delta) mod 65536, or,
// with explicit glyphs, through the glyph array (idRangeOffset).
struct Segment {
  uint16_t first, last;
  int16_t delta = 0;
  std::vector<uint16_t> glyphs;  // empty: by delta
};
// A format-4 subtable of the segments (a final 0xFFFF segment is added when missing), with
// the search parameters as the format defines them.
Bytes CmapFormat4(std::vector<Segment> segments);
// A format-2 subtable: single bytes map through subheader 0 (first code, count, delta, glyph
// per code), and high bytes in `leads` to their own subheaders (low first code, count, delta,
// glyphs).
struct SubHeader {
  uint16_t firstCode, entryCount;
  int16_t delta;
  std::vector<uint16_t> glyphs;
};
Bytes CmapFormat2(const SubHeader &single, const std::map<uint8_t, SubHeader> &leads);
// A cmap table of (platform, encoding, subtable) records.
Bytes Cmap(const std::vector<std::tuple<uint16_t, uint16_t, Bytes>> &records);

// glyf entries: a simple glyph of one closed contour through the given on-curve points, and
// a composite glyph of (glyph index, x offset, y offset) components with word arguments.
Bytes SimpleGlyph(const std::vector<std::pair<int16_t, int16_t>> &points);
Bytes CompositeGlyph(const std::vector<std::tuple<uint16_t, int16_t, int16_t>> &components);

struct Font {
  std::map<std::string, Bytes> tables;  // by four-character tag
  // head: units per em, loca format, bounding box; maxp: glyph count.
  void Head(uint16_t unitsPerEm, int16_t locFormat, int16_t xMin = -100, int16_t yMin = -200, int16_t xMax = 900,
            int16_t yMax = 800);
  void Maxp(uint16_t glyphs);
  // hhea with numberOfHMetrics = advances.size(); hmtx with those advances (and lsb 0) and
  // `extraLsb` left side bearings for the glyphs after them.
  void Metrics(const std::vector<uint16_t> &advances, int extraLsb);
  // glyf and loca (in the head's format) from each glyph's bytes.
  void Glyphs(const std::vector<Bytes> &glyphs, bool longLoca);
  // OS/2 of version 1 with the fields the reader takes (others 0).
  struct Os2 {
    int16_t avgWidth = 500;
    uint16_t weightClass = 400, widthClass = 5;
    int16_t sub[4] = {10, 20, 30, 40}, sup[4] = {50, 60, 70, 80}, strikeSize = 50, strikePos = 250;
    uint8_t panose[10] = {2, 11, 6, 4, 2, 2, 2, 2, 2, 4};
    uint16_t fsSelection = 0;
    int16_t typoAscender = 800, typoDescender = -200, typoLineGap = 90;
    uint16_t winAscent = 900, winDescent = 250;
  };
  void OS2(const Os2 &o);
  // name records of platform 3 (Unicode BMP), as (name id, text).
  void Names(const std::vector<std::pair<uint16_t, std::u16string>> &names);
  Bytes Build() const;  // the table directory and the tables, each 4-byte aligned
};

// A collection of fonts ("ttcf", version 1.0); each member keeps its own tables.
Bytes Collection(const std::vector<Font> &members);

}  // namespace tttest
