// The manual-duplex instruction pages: eight raw Windows metafiles of type "METAFILE", found by
// name without case. Each is read record by record from its bytes: the 18-byte header agrees
// with the records, the page is drawn in the anisotropic mapping mode in the page's
// orientation, every object it selects or deletes exists, everything lies on the page, each
// text record draws one character, and the characters spell the page's title, tray and steps.
#include <cstdlib>
#include <map>
#include <set>

#include "lang_support.h"

namespace langtest {
namespace {

enum : uint16_t {
  META_EOF = 0x0000,
  META_SETMAPMODE = 0x0103,
  META_SETWINDOWORG = 0x020B,
  META_SETWINDOWEXT = 0x020C,
  META_SELECTOBJECT = 0x012D,
  META_DELETEOBJECT = 0x01F0,
  META_CREATEPENINDIRECT = 0x02FA,
  META_CREATEBRUSHINDIRECT = 0x02FC,
  META_CREATEFONTINDIRECT = 0x02FB,
  META_RECTANGLE = 0x041B,
  META_POLYGON = 0x0324,
  META_POLYLINE = 0x0325,
  META_TEXTOUT = 0x0521,
  META_EXTTEXTOUT = 0x0A32,
};

struct Glyph {
  int x, y;
  char ch;
  int cell;  // height of the font it is drawn in
};

struct Picture {
  bool valid = false;
  std::string why;
  uint16_t map_mode = 0;
  int ext_x = 0, ext_y = 0, org_x = 0, org_y = 0;
  std::vector<Glyph> glyphs;
  std::map<uint16_t, int> counts;  // records by function
  std::vector<std::pair<int, int>> points;
};

Picture read_metafile(const Bytes &data) {
  Picture pic;
  Reader r(data);
  uint16_t type = r.u16(), header_words = r.u16(), version = r.u16();
  uint32_t size_words = r.u32();
  uint16_t objects = r.u16();
  uint32_t max_record = r.u32();
  r.u16();
  if (!r.ok() || type != 1 || header_words != 9 || version != 0x0300) return pic.why = "bad header", pic;
  if (size_t(size_words) * 2 != data.size()) return pic.why = "header size does not match the file", pic;
  std::vector<bool> slots(objects, false);
  std::vector<int> font_height(objects, 0);
  int current_font = 0;
  uint32_t largest = 0;
  bool ended = false;
  while (r.pos() < data.size()) {
    size_t at = r.pos();
    uint32_t words = r.u32();
    uint16_t fn = r.u16();
    if (!r.ok() || words < 3 || at + size_t(words) * 2 > data.size()) return pic.why = "record runs past the end", pic;
    largest = std::max(largest, words);
    pic.counts[fn]++;
    std::vector<int16_t> p;
    for (uint32_t i = 3; i < words; ++i) p.push_back(r.s16());
    auto need = [&](size_t n) { return p.size() >= n; };
    switch (fn) {
      case META_EOF:
        ended = true;
        break;
      case META_SETMAPMODE:
        if (need(1)) pic.map_mode = uint16_t(p[0]);
        break;
      case META_SETWINDOWEXT:
        if (need(2)) pic.ext_y = p[0], pic.ext_x = p[1];
        break;
      case META_SETWINDOWORG:
        if (need(2)) pic.org_y = p[0], pic.org_x = p[1];
        break;
      case META_CREATEPENINDIRECT:
      case META_CREATEBRUSHINDIRECT:
      case META_CREATEFONTINDIRECT: {
        size_t s = 0;
        while (s < slots.size() && slots[s]) ++s;
        if (s == slots.size()) return pic.why = "more objects than the header counts", pic;
        slots[s] = true;
        font_height[s] = fn == META_CREATEFONTINDIRECT && need(1) ? std::abs(int(p[0])) : 0;
        break;
      }
      case META_SELECTOBJECT:
      case META_DELETEOBJECT:
        if (!need(1) || size_t(uint16_t(p[0])) >= slots.size() || !slots[uint16_t(p[0])])
          return pic.why = "record names an object that does not exist", pic;
        if (fn == META_DELETEOBJECT) slots[uint16_t(p[0])] = false;
        if (fn == META_SELECTOBJECT && font_height[uint16_t(p[0])]) current_font = font_height[uint16_t(p[0])];
        break;
      case META_RECTANGLE:
        if (need(4)) pic.points.push_back({p[3], p[2]}), pic.points.push_back({p[1], p[0]});
        break;
      case META_POLYGON:
      case META_POLYLINE:
        if (!need(1) || p[0] < 2 || !need(1 + 2 * size_t(p[0]))) return pic.why = "bad point list", pic;
        for (int i = 0; i < p[0]; ++i) pic.points.push_back({p[1 + 2 * i], p[2 + 2 * i]});
        break;
      case META_TEXTOUT: {
        if (!need(1) || p[0] != 1) return pic.why = "a text record draws more than one character", pic;
        size_t padded = (size_t(p[0]) + 1) / 2;
        if (!need(1 + padded + 2)) return pic.why = "short text record", pic;
        char ch = char(uint16_t(p[1]) & 0xFF);
        pic.glyphs.push_back({p[1 + padded + 1], p[1 + padded], ch, current_font});
        break;
      }
      case META_EXTTEXTOUT:
        return pic.why = "text drawn with ExtTextOut where TextOut is expected", pic;
      default:
        break;
    }
    if (ended) break;
  }
  if (!ended) return pic.why = "no end record", pic;
  if (r.pos() != data.size()) return pic.why = "bytes after the end record", pic;
  if (largest != max_record) return pic.why = "largest record does not match the header", pic;
  pic.valid = true;
  return pic;
}

// Runs of characters: consecutive glyphs on one baseline, each less than a character cell
// (the font's height) right of the one before.
std::vector<std::string> runs_of(const std::vector<Glyph> &g) {
  std::vector<std::string> out;
  for (size_t i = 0; i < g.size();) {
    std::string s(1, g[i].ch);
    size_t j = i + 1;
    while (j < g.size() && g[j].y == g[j - 1].y && g[j].x > g[j - 1].x && g[j].x - g[j - 1].x < g[j - 1].cell)
      s += g[j++].ch;
    out.push_back(s);
    i = j;
  }
  return out;
}

struct PageSpec {
  const char16_t *name;
  bool landscape, face_up, long_edge;
};
const PageSpec kPages[] = {
    {u"PFACEUPLE", false, true, true},  {u"PFACEUPSE", false, true, false}, {u"PFACEDNLE", false, false, true},
    {u"PFACEDNSE", false, false, false}, {u"LFACEUPLE", true, true, true},  {u"LFACEUPSE", true, true, false},
    {u"LFACEDNLE", true, false, true},  {u"LFACEDNSE", true, false, false},
};

using MetafilesTest = LangModuleTest;

TEST_F(MetafilesTest, EachPageIsAValidAnisotropicMetafileOnItsPage) {
  for (const PageSpec &p : kPages) {
    SCOPED_TRACE(narrow(p.name));
    Bytes data = resource(p.name, u"METAFILE");
    ASSERT_FALSE(data.empty());
    Picture pic = read_metafile(data);
    ASSERT_TRUE(pic.valid) << pic.why;
    EXPECT_EQ(pic.map_mode, 8);  // MM_ANISOTROPIC
    ASSERT_GT(pic.ext_x, 0);
    ASSERT_GT(pic.ext_y, 0);
    EXPECT_EQ(pic.ext_x > pic.ext_y, p.landscape);
    for (auto &[x, y] : pic.points) {
      EXPECT_TRUE(x >= pic.org_x && x <= pic.org_x + pic.ext_x && y >= pic.org_y && y <= pic.org_y + pic.ext_y)
          << "point " << x << "," << y;
    }
    for (const Glyph &g : pic.glyphs) EXPECT_TRUE(g.x >= 0 && g.x < pic.ext_x && g.y >= 0 && g.y < pic.ext_y);
    // A diagram, not only text.
    EXPECT_GT(pic.counts[META_RECTANGLE], 3);
    EXPECT_GT(pic.counts[META_POLYGON], 2);
    EXPECT_GT(pic.counts[META_POLYLINE], 1);
  }
}

TEST_F(MetafilesTest, EachPageSpellsItsTitleTrayAndSteps) {
  for (const PageSpec &p : kPages) {
    SCOPED_TRACE(narrow(p.name));
    Picture pic = read_metafile(resource(p.name, u"METAFILE"));
    ASSERT_TRUE(pic.valid) << pic.why;
    std::vector<std::string> runs = runs_of(pic.glyphs);
    std::vector<std::string> want = {"MANUAL DUPLEX INSTRUCTION PAGE",
                                     p.face_up ? "FACE UP OUTPUT TRAY" : "FACE DOWN OUTPUT TRAY"};
    if (!p.face_up && !p.long_edge) want.push_back(" Reinsert as stacked ");
    want.push_back("1");
    want.push_back("REMOVE PAPER FROM OUTPUT TRAY");
    want.push_back("2");
    want.push_back(p.face_up ? "TURN PAPER OVER AS INDICATED"
                   : p.long_edge ? "TURN PAPER AROUND AS INDICATED"
                                 : "DO NOT TURN PAPER");
    want.push_back("3");
    want.push_back("RE-INSERT INTO MULTI PURPOSE TRAY");
    EXPECT_EQ(runs, want);
  }
}

// The face-up pages of the two binding edges are the same drawing; every other pair differs.
TEST_F(MetafilesTest, FaceUpPagesOfBothEdgesAreTheSameDrawing) {
  EXPECT_EQ(resource(u"PFACEUPLE", u"METAFILE"), resource(u"PFACEUPSE", u"METAFILE"));
  EXPECT_EQ(resource(u"LFACEUPLE", u"METAFILE"), resource(u"LFACEUPSE", u"METAFILE"));
  EXPECT_NE(resource(u"PFACEDNLE", u"METAFILE"), resource(u"PFACEDNSE", u"METAFILE"));
  EXPECT_NE(resource(u"PFACEUPLE", u"METAFILE"), resource(u"LFACEUPLE", u"METAFILE"));
}

TEST_F(MetafilesTest, NamesAndTypeCompareWithoutCase) {
  HRSRC upper = FindResourceW(module_, u"PFACEUPLE", u"METAFILE");
  ASSERT_NE(upper, nullptr);
  EXPECT_EQ(FindResourceW(module_, u"PFaceUpLE", u"METAFILE"), upper);
  EXPECT_EQ(FindResourceW(module_, u"pfaceuple", u"MetaFile"), upper);
  EXPECT_EQ(FindResourceW(module_, u"PFACEUPXX", u"METAFILE"), nullptr);
  std::set<std::string> names;
  ASSERT_TRUE(EnumResourceNamesW(
      module_, u"METAFILE",
      [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param) -> BOOL {
        reinterpret_cast<std::set<std::string> *>(param)->insert(narrow(name));
        return TRUE;
      },
      reinterpret_cast<LONG_PTR>(&names)));
  std::set<std::string> want;
  for (const PageSpec &p : kPages) want.insert(narrow(p.name));
  EXPECT_EQ(names, want);
}

// The reader refuses what a player must not trust.
TEST(MetafileReader, RefusesBrokenFiles) {
  Bytes eof_only = {1, 0, 9, 0, 0, 3, 12, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0};
  EXPECT_TRUE(read_metafile(eof_only).valid) << read_metafile(eof_only).why;
  Bytes bad_size = eof_only;
  bad_size[6] = 13;
  EXPECT_FALSE(read_metafile(bad_size).valid);
  Bytes truncated(eof_only.begin(), eof_only.end() - 2);
  EXPECT_FALSE(read_metafile(truncated).valid);
  Bytes select_missing = {1, 0, 9, 0, 0, 3, 16, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0,
                          4, 0, 0, 0, 0x2D, 0x01, 0, 0, 3, 0, 0, 0, 0, 0};
  EXPECT_FALSE(read_metafile(select_missing).valid);
}

}  // namespace
}  // namespace langtest
