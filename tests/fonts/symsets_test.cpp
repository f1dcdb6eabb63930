// The symbol-set resources: each record's layout (size field, kind, ranges, tables and
// components inside the record), every plain set equal to its readable table in both
// directions, well-known code points of the published sets, the merged default and text sets
// built as the merge rule gives them, and the default mask made exactly.
#include "fonts_support.h"

#include <set>

namespace fonttest {
namespace {

using SymbolSetTest = FontModuleTest;

struct Listed {
  int id;
  bool merged;
  SetTable table;                       // plain sets
  std::vector<std::string> parts;       // merged sets, in priority order
};

std::vector<Listed> ListedSets() {
  std::vector<Listed> out;
  for (auto &row : ReadColumns("symsets.txt")) {
    Listed l{std::atoi(row.at(0).c_str()), row.at(1) == "merge", {}, {}};
    if (l.merged) {
      std::istringstream w(row.at(2).substr(row.at(2).find(':') + 1));
      for (std::string d; w >> d;) l.parts.push_back(d);
    } else {
      l.table = ReadSetTable(row.at(2));
    }
    out.push_back(l);
  }
  return out;
}

uint16_t SetNumber(const std::string &d) { return uint16_t(std::atoi(d.c_str()) * 32 + d.back() - 64); }

// Components of a record: designator -> (number, mask).
std::vector<std::tuple<std::string, uint16_t, uint64_t>> Components(const View &v) {
  std::vector<std::tuple<std::string, uint16_t, uint64_t>> out;
  const uint32_t at = v.u32(48);
  for (uint16_t i = 0; i < v.u16(12); ++i) {
    const size_t c = at + 16u * i;
    EXPECT_EQ(v.u8(c + 5), 0) << "designator fits 6 bytes with its NUL";
    out.emplace_back(v.sz(c), v.u16(c + 6), uint64_t(v.u32(c + 8)) | uint64_t(v.u32(c + 12)) << 32);
  }
  return out;
}

TEST_F(SymbolSetTest, EveryRecordIsWellFormed) {
  for (auto &l : ListedSets()) {
    SCOPED_TRACE(l.id);
    const Bytes b = resource(l.id, kTypeSymbolSet);
    ASSERT_GE(b.size(), 56u);
    View v(b);
    EXPECT_EQ(v.u32(8), b.size()) << "size field equals the resource size";
    EXPECT_EQ(v.u32(0), l.merged ? 1u : 0u);
    EXPECT_EQ(v.u16(4), l.merged ? 256 : 1);
    EXPECT_EQ(v.u16(12), l.merged ? l.parts.size() : 1u);
    const auto chars = SetPositions(v);
    EXPECT_TRUE(v.ok);
    ASSERT_FALSE(chars.empty());
    for (size_t i = 1; i < chars.size(); ++i) ASSERT_LT(chars[i - 1], chars[i]) << "positions in character order";
    if (l.merged) {
      EXPECT_EQ(v.u16(32), chars.size());
      EXPECT_TRUE(v.has(v.u32(36), 16 * chars.size()));
      EXPECT_EQ(v.u32(44), 0u);
    } else {
      EXPECT_TRUE(v.has(v.u32(44), chars.size()));
      EXPECT_EQ(v.u32(36), 0u);
    }
    EXPECT_EQ(v.u32(40), 0u) << "no double-byte table";
    EXPECT_TRUE(v.has(v.u32(48), 16u * v.u16(12)));
    // The record's mask is the union of its components' masks, one bit each.
    uint64_t all = 0;
    for (auto &[d, number, mask] : Components(v)) {
      EXPECT_EQ(number, SetNumber(d)) << d;
      EXPECT_EQ(mask & (mask - 1), 0u) << d;
      EXPECT_EQ(all & mask, 0u) << d;
      all |= mask;
    }
    EXPECT_EQ(all, uint64_t(v.u32(16)) | uint64_t(v.u32(20)) << 32);
  }
}

TEST_F(SymbolSetTest, PlainSetsEqualTheirTables) {
  for (auto &l : ListedSets()) {
    if (l.merged) continue;
    SCOPED_TRACE(l.table.designator);
    const Bytes b = resource(l.id, kTypeSymbolSet);
    View v(b);
    const auto chars = SetPositions(v);
    std::map<uint16_t, uint8_t> decoded;
    for (size_t pos = 0; pos < chars.size(); ++pos) decoded[chars[pos]] = v.u8(v.u32(44) + pos);
    EXPECT_TRUE(v.ok);
    EXPECT_EQ(decoded, l.table.codes);
    auto comps = Components(v);
    ASSERT_EQ(comps.size(), 1u);
    EXPECT_EQ(std::get<0>(comps[0]), l.table.designator);
    EXPECT_EQ(std::get<2>(comps[0]), uint64_t(1) << l.table.bit);
  }
}

// The code a set's record gives a character (0 when it has none).
uint8_t CodeOf(const Bytes &b, uint16_t ch) {
  View v(b);
  const auto chars = SetPositions(v);
  auto it = std::lower_bound(chars.begin(), chars.end(), ch);
  if (it == chars.end() || *it != ch) return 0;
  const size_t pos = size_t(it - chars.begin());
  return v.u32(0) == 0 ? v.u8(v.u32(44) + pos) : v.u8(v.u32(36) + 16 * pos + 10);
}

TEST_F(SymbolSetTest, WellKnownCodePoints) {
  std::map<std::string, Bytes> byDesignator;
  for (auto &l : ListedSets())
    if (!l.merged) byDesignator[l.table.designator] = resource(l.id, kTypeSymbolSet);
  struct Case {
    const char *set;
    uint8_t code;
    uint16_t ch;
  };
  const Case cases[] = {
      {"8U", 0xA1, 0x00C0},  {"8U", 0xFC, 0x25A0},  {"8U", 0xDE, 0x00DF},  {"8U", 0x41, 0x0041},
      {"10U", 0x9B, 0x00A2}, {"10U", 0x01, 0x263A}, {"10U", 0xB0, 0x2591}, {"10U", 0xE1, 0x00DF},
      {"10U", 0x7F, 0x2302}, {"12U", 0x9B, 0x00F8}, {"12U", 0xD5, 0x0131}, {"19U", 0x80, 0x20AC},
      {"19U", 0x93, 0x201C}, {"19U", 0xE9, 0x00E9}, {"0N", 0xA9, 0x00A9},  {"0N", 0xFF, 0x00FF},
      {"9E", 0x8A, 0x0160},  {"9E", 0xB9, 0x0105},  {"2N", 0xA9, 0x0160},  {"2N", 0xB1, 0x0105},
      {"5N", 0xF0, 0x011F},  {"5N", 0xDD, 0x0130},  {"19M", 0x61, 0x03B1}, {"19M", 0xE5, 0x2211},
      {"19M", 0x41, 0x0391}, {"19M", 0x61, 0xF061}, {"579L", 0xFC, 0x2714}, {"579L", 0x5E, 0x2648},
      {"579L", 0x4A, 0xF04A},
  };
  for (const Case &c : cases) {
    ASSERT_TRUE(byDesignator.count(c.set)) << c.set;
    EXPECT_EQ(CodeOf(byDesignator[c.set], c.ch), c.code) << c.set << " U+" << std::hex << c.ch;
  }
  // Characters a set does not have answer no code.
  EXPECT_EQ(CodeOf(byDesignator["0N"], 0x20AC), 0);
  EXPECT_EQ(CodeOf(byDesignator["19U"], 0x0160), 0x8A);
  EXPECT_EQ(CodeOf(byDesignator["8U"], 0x0160), 0xEB);
  EXPECT_EQ(CodeOf(byDesignator["19M"], 0x0041), 0);
  // Control codes are no characters of the ISO and Windows sets.
  for (const char *d : {"0N", "19U", "9E", "2N", "5N", "8U"})
    for (auto &[ch, code] : ReadSetTable(std::string(d) + ".txt").codes) EXPECT_GE(code, 0x20) << d;
}

TEST_F(SymbolSetTest, MergedSetsFollowTheMergeRule) {
  std::map<std::string, SetTable> plain;
  for (auto &l : ListedSets())
    if (!l.merged) plain[l.table.designator] = l.table;
  for (auto &l : ListedSets()) {
    if (!l.merged) continue;
    SCOPED_TRACE(l.id);
    const Bytes b = resource(l.id, kTypeSymbolSet);
    View v(b);
    const auto chars = SetPositions(v);
    std::set<uint16_t> expected;
    for (auto &d : l.parts)
      for (auto &[ch, code] : plain.at(d).codes) expected.insert(ch);
    ASSERT_EQ(std::vector<uint16_t>(expected.begin(), expected.end()), chars);
    for (size_t pos = 0; pos < chars.size(); ++pos) {
      int code = -1;
      uint64_t mask = 0;
      for (auto &d : l.parts) {
        auto it = plain.at(d).codes.find(chars[pos]);
        if (it == plain.at(d).codes.end()) continue;
        if (code < 0) code = it->second;
        if (it->second == code) mask |= uint64_t(1) << plain.at(d).bit;
      }
      const size_t rec = v.u32(36) + 16 * pos;
      ASSERT_EQ(v.u16(rec + 8), chars[pos]);
      ASSERT_EQ(v.u8(rec + 10), code) << std::hex << chars[pos];
      ASSERT_EQ(uint64_t(v.u32(rec)) | uint64_t(v.u32(rec + 4)) << 32, mask) << std::hex << chars[pos];
    }
    // Components from bit 63 down.
    auto comps = Components(v);
    for (size_t i = 1; i < comps.size(); ++i) EXPECT_GT(std::get<2>(comps[i - 1]), std::get<2>(comps[i]));
    EXPECT_TRUE(v.ok);
  }
}

TEST_F(SymbolSetTest, DefaultMaskIsMadeExactly) {
  int withDefaultMask = 0;
  uint64_t singles = 0;
  for (auto &l : ListedSets()) {
    const Bytes b = resource(l.id, kTypeSymbolSet);
    View v(b);
    const uint64_t mask = uint64_t(v.u32(16)) | uint64_t(v.u32(20)) << 32;
    if (v.u32(16) == kDefaultMaskLow && v.u32(20) == kDefaultMaskHigh) {
      ++withDefaultMask;
      // Its first component is Windows 3.1 Latin 1, the set downloaded fonts are labelled with.
      auto comps = Components(v);
      ASSERT_FALSE(comps.empty());
      EXPECT_EQ(std::get<0>(comps[0]), "19U");
      EXPECT_EQ(std::get<1>(comps[0]), 629);
      // It prints the euro through Windows Latin 1, alpha through PC-8 (listed before Symbol)
      // and beta, which PC-8 lacks, through Symbol.
      EXPECT_EQ(CodeOf(b, 0x20AC), 0x80);
      EXPECT_EQ(CodeOf(b, 0x03B1), 0xE0);
      EXPECT_EQ(CodeOf(b, 0x03B2), 0x62);
      EXPECT_EQ(CodeOf(b, 0x0150), 0xD5);  // O with double acute: Windows Latin 2
    }
    if (v.u16(12) == 1) singles |= mask;
  }
  EXPECT_EQ(withDefaultMask, 1);
  EXPECT_EQ(singles, uint64_t(kDefaultMaskHigh) << 32 | kDefaultMaskLow)
      << "the single-component sets together make the default mask too";
}

TEST_F(SymbolSetTest, DesignatorNumbers) {
  // number x 32 + letter - 64, as HP-GL/2's SD1 takes them.
  const std::pair<const char *, uint16_t> cases[] = {{"19U", 629}, {"8U", 277}, {"10U", 341}, {"0N", 14},
                                                      {"19M", 621}, {"579L", 18540}, {"9E", 293}};
  std::map<std::string, uint16_t> found;
  for (auto &l : ListedSets()) {
    const Bytes b = resource(l.id, kTypeSymbolSet);
    for (auto &[d, number, mask] : Components(View(b))) found[d] = number;
  }
  for (auto &[d, n] : cases) EXPECT_EQ(found[d], n) << d;
}

}  // namespace
}  // namespace fonttest
