// The TrueType file builder of the tests (see truetype_builder.h).
#include "truetype_builder.h"

#include <algorithm>
#include <tuple>

namespace tttest {

void Put16(Bytes &b, uint16_t v) {
  b.push_back(uint8_t(v >> 8));
  b.push_back(uint8_t(v));
}
void Put32(Bytes &b, uint32_t v) {
  Put16(b, uint16_t(v >> 16));
  Put16(b, uint16_t(v));
}

namespace {

void Set16(Bytes &b, size_t at, uint16_t v) {
  b[at] = uint8_t(v >> 8);
  b[at + 1] = uint8_t(v);
}

uint32_t Tag(const std::string &t) {
  return uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 | uint32_t(uint8_t(t[2])) << 8 | uint8_t(t[3]);
}

void Pad(Bytes &b) {
  while (b.size() % 4) b.push_back(0);
}

}  // namespace

Bytes CmapFormat4(std::vector<Segment> segments) {
  if (segments.empty() || segments.back().last != 0xFFFF) segments.push_back({0xFFFF, 0xFFFF, 1, {}});
  const uint16_t n = uint16_t(segments.size());
  uint16_t pow = 1, selector = 0;
  while (pow * 2 <= n) pow *= 2, ++selector;
  Bytes b;
  Put16(b, 4);
  Put16(b, 0);  // length, set below
  Put16(b, 0);  // language
  Put16(b, uint16_t(2 * n));
  Put16(b, uint16_t(2 * pow));
  Put16(b, selector);
  Put16(b, uint16_t(2 * n - 2 * pow));
  for (auto &s : segments) Put16(b, s.last);
  Put16(b, 0);  // reserved pad
  for (auto &s : segments) Put16(b, s.first);
  for (auto &s : segments) Put16(b, uint16_t(s.delta));
  // idRangeOffset: from each entry to its segment's glyphs, which follow the array.
  size_t glyphsBefore = 0;
  for (size_t i = 0; i < segments.size(); ++i) {
    if (segments[i].glyphs.empty()) {
      Put16(b, 0);
      continue;
    }
    Put16(b, uint16_t(2 * (n - i) + 2 * glyphsBefore));
    glyphsBefore += segments[i].glyphs.size();
  }
  for (auto &s : segments)
    for (uint16_t g : s.glyphs) Put16(b, g);
  Set16(b, 2, uint16_t(b.size()));
  return b;
}

Bytes CmapFormat2(const SubHeader &single, const std::map<uint8_t, SubHeader> &leads) {
  std::vector<const SubHeader *> subs{&single};
  Bytes b;
  Put16(b, 2);
  Put16(b, 0);
  Put16(b, 0);
  uint16_t keys[256] = {0};
  for (auto &[lead, sh] : leads) {
    keys[lead] = uint16_t(8 * subs.size());
    subs.push_back(&sh);
  }
  for (uint16_t k : keys) Put16(b, k);
  // Subheaders, then each one's glyphs; idRangeOffset counts from its own field.
  const size_t subsAt = b.size();
  size_t glyphsAt = subsAt + 8 * subs.size();
  for (size_t i = 0; i < subs.size(); ++i) {
    Put16(b, subs[i]->firstCode);
    Put16(b, subs[i]->entryCount);
    Put16(b, uint16_t(subs[i]->delta));
    const size_t field = subsAt + 8 * i + 6;
    Put16(b, uint16_t(glyphsAt - field));
    glyphsAt += 2 * subs[i]->glyphs.size();
  }
  for (auto *s : subs)
    for (uint16_t g : s->glyphs) Put16(b, g);
  Set16(b, 2, uint16_t(b.size()));
  return b;
}

Bytes Cmap(const std::vector<std::tuple<uint16_t, uint16_t, Bytes>> &records) {
  Bytes b;
  Put16(b, 0);
  Put16(b, uint16_t(records.size()));
  uint32_t at = uint32_t(4 + 8 * records.size());
  for (auto &[platform, encoding, sub] : records) {
    Put16(b, platform);
    Put16(b, encoding);
    Put32(b, at);
    at += uint32_t(sub.size());
  }
  for (auto &r : records) b.insert(b.end(), std::get<2>(r).begin(), std::get<2>(r).end());
  return b;
}

Bytes SimpleGlyph(const std::vector<std::pair<int16_t, int16_t>> &points) {
  Bytes b;
  int16_t xMin = 32767, yMin = 32767, xMax = -32768, yMax = -32768;
  for (auto &[x, y] : points) {
    xMin = std::min(xMin, x), yMin = std::min(yMin, y), xMax = std::max(xMax, x), yMax = std::max(yMax, y);
  }
  Put16(b, 1);  // one contour
  for (int16_t v : {xMin, yMin, xMax, yMax}) Put16(b, uint16_t(v));
  Put16(b, uint16_t(points.size() - 1));  // end point of the contour
  Put16(b, 0);                            // no instructions
  for (size_t i = 0; i < points.size(); ++i) b.push_back(1);  // on curve, word coordinates
  int16_t px = 0, py = 0;
  for (auto &[x, y] : points) Put16(b, uint16_t(x - px)), px = x;
  for (auto &[x, y] : points) Put16(b, uint16_t(y - py)), py = y;
  return b;
}

Bytes CompositeGlyph(const std::vector<std::tuple<uint16_t, int16_t, int16_t>> &components) {
  Bytes b;
  Put16(b, 0xFFFF);  // numberOfContours -1: composite
  for (int i = 0; i < 4; ++i) Put16(b, 0);
  for (size_t i = 0; i < components.size(); ++i) {
    const bool more = i + 1 < components.size();
    Put16(b, uint16_t(0x0001 | 0x0002 | (more ? 0x0020 : 0)));  // word args, xy values, more
    Put16(b, std::get<0>(components[i]));
    Put16(b, uint16_t(std::get<1>(components[i])));
    Put16(b, uint16_t(std::get<2>(components[i])));
  }
  return b;
}

void Font::Head(uint16_t unitsPerEm, int16_t locFormat, int16_t xMin, int16_t yMin, int16_t xMax, int16_t yMax) {
  Bytes b;
  Put32(b, 0x00010000);
  Put32(b, 0x00010000);  // font revision
  Put32(b, 0);           // checksum adjustment
  Put32(b, 0x5F0F3CF5);
  Put16(b, 0);  // flags
  Put16(b, unitsPerEm);
  for (int i = 0; i < 4; ++i) Put32(b, 0);  // created, modified
  Put16(b, uint16_t(xMin));
  Put16(b, uint16_t(yMin));
  Put16(b, uint16_t(xMax));
  Put16(b, uint16_t(yMax));
  Put16(b, 0);  // mac style
  Put16(b, 8);  // lowest rec ppem
  Put16(b, 2);  // direction hint
  Put16(b, uint16_t(locFormat));
  Put16(b, 0);
  tables["head"] = b;
}

void Font::Maxp(uint16_t glyphs) {
  Bytes b;
  Put32(b, 0x00005000);
  Put16(b, glyphs);
  tables["maxp"] = b;
}

void Font::Metrics(const std::vector<uint16_t> &advances, int extraLsb) {
  Bytes h(36, 0);
  h[0] = 0, h[1] = 1;
  Set16(h, 34, uint16_t(advances.size()));
  tables["hhea"] = h;
  Bytes m;
  for (uint16_t a : advances) Put16(m, a), Put16(m, 0);
  for (int i = 0; i < extraLsb; ++i) Put16(m, 0);
  tables["hmtx"] = m;
}

void Font::Glyphs(const std::vector<Bytes> &glyphs, bool longLoca) {
  Bytes glyf, loca;
  auto entry = [&](size_t off) { longLoca ? Put32(loca, uint32_t(off)) : Put16(loca, uint16_t(off / 2)); };
  for (const Bytes &g : glyphs) {
    entry(glyf.size());
    glyf.insert(glyf.end(), g.begin(), g.end());
    while (glyf.size() % 2) glyf.push_back(0);
  }
  entry(glyf.size());
  tables["glyf"] = glyf;
  tables["loca"] = loca;
}

void Font::OS2(const Os2 &o) {
  Bytes b;
  Put16(b, 1);                       // 0 version
  Put16(b, uint16_t(o.avgWidth));    // 2
  Put16(b, o.weightClass);           // 4
  Put16(b, o.widthClass);            // 6
  Put16(b, 0);                       // 8 fsType
  for (int16_t v : o.sub) Put16(b, uint16_t(v));  // 10-16
  for (int16_t v : o.sup) Put16(b, uint16_t(v));  // 18-24
  Put16(b, uint16_t(o.strikeSize));  // 26
  Put16(b, uint16_t(o.strikePos));   // 28
  Put16(b, 0);                       // 30 family class
  b.insert(b.end(), o.panose, o.panose + 10);  // 32
  for (int i = 0; i < 4; ++i) Put32(b, 0);     // 42 unicode ranges
  Put32(b, 0x5A525641);              // 58 vendor
  Put16(b, o.fsSelection);           // 62
  Put16(b, 0x20);                    // 64 first char
  Put16(b, 0xFFFF);                  // 66 last char
  Put16(b, uint16_t(o.typoAscender));   // 68
  Put16(b, uint16_t(o.typoDescender));  // 70
  Put16(b, uint16_t(o.typoLineGap));    // 72
  Put16(b, o.winAscent);             // 74
  Put16(b, o.winDescent);            // 76
  Put32(b, 1);                       // 78 code page ranges
  Put32(b, 0);
  tables["OS/2"] = b;
}

void Font::Names(const std::vector<std::pair<uint16_t, std::u16string>> &names) {
  Bytes b, strings;
  Put16(b, 0);
  Put16(b, uint16_t(names.size()));
  Put16(b, uint16_t(6 + 12 * names.size()));
  for (auto &[id, text] : names) {
    Put16(b, 3);
    Put16(b, 1);
    Put16(b, 0x409);
    Put16(b, id);
    Put16(b, uint16_t(2 * text.size()));
    Put16(b, uint16_t(strings.size()));
    for (char16_t c : text) Put16(strings, c);
  }
  b.insert(b.end(), strings.begin(), strings.end());
  tables["name"] = b;
}

namespace {

// A font's directory and tables at `base` (the file offset its directory starts at).
Bytes Lay(const Font &f, uint32_t base, uint32_t tablesAt, Bytes *tableBytes) {
  Bytes dir;
  const uint16_t n = uint16_t(f.tables.size());
  Put32(dir, 0x00010000);
  Put16(dir, n);
  uint16_t pow = 1, sel = 0;
  while (pow * 2 <= n) pow *= 2, ++sel;
  Put16(dir, uint16_t(16 * pow));
  Put16(dir, sel);
  Put16(dir, uint16_t(16 * n - 16 * pow));
  for (auto &[tag, t] : f.tables) {
    Put32(dir, Tag(tag));
    Put32(dir, 0);
    Put32(dir, tablesAt + uint32_t(tableBytes->size()));
    Put32(dir, uint32_t(t.size()));
    tableBytes->insert(tableBytes->end(), t.begin(), t.end());
    Pad(*tableBytes);
  }
  (void)base;
  return dir;
}

}  // namespace

Bytes Font::Build() const {
  Bytes tablesBytes;
  const uint32_t dirSize = uint32_t(12 + 16 * tables.size());
  Bytes out = Lay(*this, 0, dirSize, &tablesBytes);
  out.insert(out.end(), tablesBytes.begin(), tablesBytes.end());
  return out;
}

Bytes Collection(const std::vector<Font> &members) {
  Bytes out;
  Put32(out, 0x74746366);
  Put32(out, 0x00010000);
  Put32(out, uint32_t(members.size()));
  const size_t offsetsAt = out.size();
  for (size_t i = 0; i < members.size(); ++i) Put32(out, 0);
  for (size_t i = 0; i < members.size(); ++i) {
    Pad(out);
    const uint32_t base = uint32_t(out.size());
    Bytes tablesBytes;
    const uint32_t dirSize = uint32_t(12 + 16 * members[i].tables.size());
    Bytes dir = Lay(members[i], base, base + dirSize, &tablesBytes);
    out.insert(out.end(), dir.begin(), dir.end());
    out.insert(out.end(), tablesBytes.begin(), tablesBytes.end());
    out[offsetsAt + 4 * i] = uint8_t(base >> 24);
    out[offsetsAt + 4 * i + 1] = uint8_t(base >> 16);
    out[offsetsAt + 4 * i + 2] = uint8_t(base >> 8);
    out[offsetsAt + 4 * i + 3] = uint8_t(base);
  }
  return out;
}

}  // namespace tttest
