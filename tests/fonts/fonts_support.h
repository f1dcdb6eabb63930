// Test support of the font-resource module tests: a fixture that loads VARKO5X.DLL from the
// driver directory, resource bytes by id and type, little-endian readers that never read past
// the data, and readers of the module's readable tables (symbol sets and resident fonts) that
// share nothing with the program that generates the resources.
#pragma once

#include <machine_test.h>
#include <platform_test.h>
#include <windows.h>
#include <winddi.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fonttest {

using Bytes = std::vector<uint8_t>;

constexpr WORD kTypeFontMetrics = 259, kTypeSymbolSet = 263, kTypeFontList = 264;
constexpr uint32_t kDefaultMaskLow = 0x05803816, kDefaultMaskHigh = 0x08000000;

// Bounded little-endian reads: a read outside the data answers 0 and clears ok.
struct View {
  const uint8_t *p = nullptr;
  size_t n = 0;
  mutable bool ok = true;
  View() = default;
  View(const uint8_t *data, size_t size) : p(data), n(size) {}
  explicit View(const Bytes &b) : p(b.data()), n(b.size()) {}
  bool has(size_t at, size_t k) const { return at <= n && k <= n - at; }
  uint64_t le(size_t at, size_t k) const {
    if (!has(at, k)) {
      ok = false;
      return 0;
    }
    uint64_t v = 0;
    for (size_t i = 0; i < k; ++i) v |= uint64_t(p[at + i]) << (8 * i);
    return v;
  }
  uint8_t u8(size_t at) const { return uint8_t(le(at, 1)); }
  uint16_t u16(size_t at) const { return uint16_t(le(at, 2)); }
  int16_t s16(size_t at) const { return int16_t(le(at, 2)); }
  uint32_t u32(size_t at) const { return uint32_t(le(at, 4)); }
  int32_t s32(size_t at) const { return int32_t(le(at, 4)); }
  // A NUL-terminated narrow text starting at `at`.
  std::string sz(size_t at) const {
    std::string s;
    for (size_t i = at; has(i, 1); ++i) {
      if (!p[i]) return s;
      s += char(p[i]);
    }
    ok = false;
    return s;
  }
  // A NUL-terminated UTF-16 text (ASCII only is expected) starting at `at`.
  std::string wsz(size_t at) const {
    std::string s;
    for (size_t i = at; has(i, 2); i += 2) {
      const uint16_t c = u16(i);
      if (!c) return s;
      s += c < 0x80 ? char(c) : '?';
    }
    ok = false;
    return s;
  }
};

// ---- The readable tables ----

inline std::string DataDir() { return VX_DATA_DIR; }

inline std::string Trim(const std::string &s) {
  const size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// A symbol-set table: its designator, mask bit and code for each character.
struct SetTable {
  std::string designator;
  int bit = -1;
  std::map<uint16_t, uint8_t> codes;
};

inline SetTable ReadSetTable(const std::string &file) {
  SetTable t;
  std::ifstream in(DataDir() + "/sets/" + file);
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    std::string a, b;
    w >> a >> b;
    if (a == "designator") t.designator = b;
    if (a == "bit") t.bit = std::atoi(b.c_str());
    if (a.size() == 4 && a.rfind("0x", 0) == 0 && b.rfind("U+", 0) == 0)
      t.codes[uint16_t(std::strtoul(b.c_str() + 2, nullptr, 16))] = uint8_t(std::strtoul(a.c_str() + 2, nullptr, 16));
  }
  return t;
}

// Lines of a '|'-separated table, without comments.
inline std::vector<std::vector<std::string>> ReadColumns(const std::string &file) {
  std::vector<std::vector<std::string>> rows;
  std::ifstream in(DataDir() + "/" + file);
  for (std::string line; std::getline(in, line);) {
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> cols;
    std::stringstream ss(line);
    for (std::string c; std::getline(ss, c, '|');) cols.push_back(Trim(c));
    rows.push_back(cols);
  }
  return rows;
}

// Widths (and the other numbers) of one measured face.
struct FaceTable {
  std::map<std::string, long> values;
  std::map<uint16_t, int> widths;
};

inline FaceTable ReadFace(const std::string &name) {
  FaceTable f;
  std::ifstream in(DataDir() + "/faces/" + name + ".txt");
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream w(line);
    std::string k;
    long v = 0;
    w >> k >> v;
    if (k.rfind("U+", 0) == 0)
      f.widths[uint16_t(std::strtoul(k.c_str() + 2, nullptr, 16))] = int(v);
    else
      f.values[k] = v;
  }
  return f;
}

// ---- The module ----

inline std::u16string ModulePath() { return plattest::MapToWindows(plattest::DriverDir() + "/VARKO5X.DLL"); }

class FontModuleTest : public plattest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    module_ = LoadLibraryW(ModulePath().c_str());
    ASSERT_NE(module_, nullptr) << "VARKO5X.DLL does not load, error " << GetLastError();
  }
  void TearDown() override {
    if (module_) FreeLibrary(module_);
    MachineTest::TearDown();
  }
  // The bytes of one resource; empty when it does not exist.
  Bytes resource(UINT id, WORD type) const {
    HRSRC r = FindResourceW(module_, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(type));
    if (!r) return {};
    const uint8_t *p = static_cast<const uint8_t *>(LockResource(LoadResource(module_, r)));
    if (!p) return {};
    return Bytes(p, p + SizeofResource(module_, r));
  }
  HMODULE module_ = nullptr;
};

// Characters of a symbol-set record in position order, from its range table.
inline std::vector<uint16_t> SetPositions(const View &set) {
  std::vector<uint16_t> chars;
  const uint16_t count = set.u16(26);
  const uint32_t at = set.u32(28);
  for (uint16_t r = 0; r < count && set.ok; ++r) {
    const uint16_t first = set.u16(at + 6u * r), last = set.u16(at + 6u * r + 2), pos = set.u16(at + 6u * r + 4);
    if (pos != chars.size() || last < first) {
      set.ok = false;
      break;
    }
    for (uint32_t c = first; c <= last; ++c) chars.push_back(uint16_t(c));
  }
  return chars;
}

}  // namespace fonttest
