// Parsers of the readable tables of the font-resource module (see vx_tables.h). Every
// malformed line is an error naming the file and line, so a bad edit fails the build.
#include "vx_tables.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace vx {
namespace {

std::string Trim(const std::string &s) {
  const size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return std::string();
  const size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

std::vector<std::string> Words(const std::string &s) {
  std::istringstream in(s);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

std::vector<std::string> Columns(const std::string &s) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t bar = s.find('|', start);
    out.push_back(Trim(s.substr(start, bar == std::string::npos ? std::string::npos : bar - start)));
    if (bar == std::string::npos) return out;
    start = bar + 1;
  }
}

[[noreturn]] void Fail(const std::string &file, int line, const std::string &what) {
  throw TableError(file + ":" + std::to_string(line) + ": " + what);
}

long Number(const std::string &file, int line, const std::string &text, int base = 10) {
  char *end = nullptr;
  const long v = std::strtol(text.c_str(), &end, base);
  if (text.empty() || *end != '\0') Fail(file, line, "not a number: '" + text + "'");
  return v;
}

// Reads a table's lines without comments and blank lines, each with its line number.
std::vector<std::pair<int, std::string>> Lines(const std::string &path) {
  std::ifstream in(path);
  if (!in) throw TableError("cannot open " + path);
  std::vector<std::pair<int, std::string>> out;
  int n = 0;
  for (std::string line; std::getline(in, line);) {
    ++n;
    const std::string t = Trim(line);
    if (t.empty() || t[0] == '#') continue;
    out.emplace_back(n, t);
  }
  return out;
}

}  // namespace

long FaceTable::value(const std::string &key) const {
  auto it = values.find(key);
  if (it == values.end() || it->second.empty()) throw TableError("face " + name + " has no " + key);
  return it->second[0];
}

SymbolSetTable ReadSymbolSet(const std::string &path) {
  SymbolSetTable t;
  std::map<int, bool> codesSeen;
  for (auto &[n, line] : Lines(path)) {
    const auto w = Words(line);
    if (w[0] == "designator" && w.size() == 2) {
      t.designator = w[1];
    } else if (w[0] == "name" && w.size() >= 2) {
      t.name = Trim(line.substr(4));
    } else if (w[0] == "bit" && w.size() == 2) {
      t.bit = static_cast<int>(Number(path, n, w[1]));
      if (t.bit < 0 || t.bit > 63) Fail(path, n, "mask bit out of range");
    } else if (w.size() >= 2 && w[0].rfind("0x", 0) == 0 && w[1].rfind("U+", 0) == 0) {
      const long code = Number(path, n, w[0].substr(2), 16);
      const long ch = Number(path, n, w[1].substr(2), 16);
      // Code 0 means "cannot print" to the reader of the records, so no character has it.
      if (code < 1 || code > 255) Fail(path, n, "code out of range");
      if (ch < 1 || ch > 0xFFFF) Fail(path, n, "character out of range");
      if (t.codes.count(static_cast<uint16_t>(ch))) Fail(path, n, "character listed twice");
      t.codes[static_cast<uint16_t>(ch)] = static_cast<uint8_t>(code);
      codesSeen[static_cast<int>(code)] = true;
    } else {
      Fail(path, n, "unknown line");
    }
  }
  if (t.designator.empty() || t.designator.size() > 5 || t.bit < 0 || t.codes.empty())
    throw TableError(path + ": a set needs a designator of at most 5 characters, a bit and codes");
  return t;
}

std::vector<SymbolSetEntry> ReadSymbolSetList(const std::string &dataDir) {
  const std::string path = dataDir + "/symsets.txt";
  std::vector<SymbolSetEntry> out;
  for (auto &[n, line] : Lines(path)) {
    const auto c = Columns(line);
    if (c.size() != 3) Fail(path, n, "expected id | kind | what");
    SymbolSetEntry e;
    e.id = static_cast<int>(Number(path, n, c[0]));
    if (e.id != static_cast<int>(out.size()) + 1) Fail(path, n, "ids must run 1, 2, 3, ... without gaps");
    if (c[1] == "set") {
      e.table = ReadSymbolSet(dataDir + "/sets/" + c[2]);
    } else if (c[1] == "merge") {
      const size_t colon = c[2].find(':');
      if (colon == std::string::npos) Fail(path, n, "a merge reads 'name: designators'");
      e.merged = true;
      e.mergeName = Trim(c[2].substr(0, colon));
      e.parts = Words(c[2].substr(colon + 1));
      if (e.parts.size() < 2) Fail(path, n, "a merge needs two sets or more");
    } else {
      Fail(path, n, "kind is set or merge");
    }
    out.push_back(e);
  }
  return out;
}

FaceTable ReadFace(const std::string &dataDir, const std::string &name) {
  const std::string path = dataDir + "/faces/" + name + ".txt";
  FaceTable f;
  f.name = name;
  for (auto &[n, line] : Lines(path)) {
    const auto w = Words(line);
    if (w.size() < 2) Fail(path, n, "expected key and value");
    if (w[0].rfind("U+", 0) == 0) {
      const long ch = Number(path, n, w[0].substr(2), 16);
      const long adv = Number(path, n, w[1]);
      if (ch < 1 || ch > 0xFFFF || adv < 0 || adv > 0x7FFF) Fail(path, n, "width out of range");
      f.widths[static_cast<uint16_t>(ch)] = static_cast<int>(adv);
    } else {
      std::vector<long> v;
      for (size_t i = 1; i < w.size(); ++i) v.push_back(Number(path, n, w[i]));
      f.values[w[0]] = v;
    }
  }
  if (f.value("upem") <= 0) throw TableError(path + ": no units per em");
  return f;
}

std::vector<FontEntry> ReadFontList(const std::string &dataDir) {
  const std::string path = dataDir + "/fonts.txt";
  std::vector<FontEntry> out;
  for (auto &[n, line] : Lines(path)) {
    const auto c = Columns(line);
    if (c.size() != 11) Fail(path, n, "expected 11 columns");
    FontEntry f;
    const auto id = Words(c[0]);
    if (id.size() == 2 && id[0] == "list") {
      f.listId = static_cast<int>(Number(path, n, id[1]));
    } else if (id.size() == 1) {
      f.metricsId = static_cast<int>(Number(path, n, id[0]));
    } else {
      Fail(path, n, "id is a number or 'list N'");
    }
    f.family = c[1];
    f.style = c[2];
    if (f.style != "Regular" && f.style != "Bold" && f.style != "Italic" && f.style != "BoldItalic")
      Fail(path, n, "unknown style");
    if (f.family.empty() || f.family.size() > 31) Fail(path, n, "family name of 1 to 31 characters");
    f.typeface = static_cast<int>(Number(path, n, c[3]));
    const auto sp = Words(c[4]);
    if (sp.size() == 1 && sp[0] == "fixed") {
      f.fixedPitch = true;
    } else if (sp.size() == 1 && sp[0] == "proportional") {
      f.fixedPitch = false;
    } else if (sp.size() == 3 && sp[0] == "bitmap") {
      f.bitmap = f.fixedPitch = true;
      f.bitmapPitch = std::atof(sp[1].c_str());
      f.bitmapPoints = std::atof(sp[2].c_str());
      if (f.bitmapPitch <= 0 || f.bitmapPoints <= 0) Fail(path, n, "bitmap needs pitch and points");
    } else {
      Fail(path, n, "spacing is fixed, proportional or 'bitmap PITCH POINTS'");
    }
    f.set = c[5];
    if (c[6] != "ansi" && c[6] != "symbol") Fail(path, n, "charset is ansi or symbol");
    f.symbolCharset = c[6] == "symbol";
    f.familyKind = c[7];
    if (f.familyKind != "roman" && f.familyKind != "swiss" && f.familyKind != "modern" &&
        f.familyKind != "decorative")
      Fail(path, n, "unknown family kind");
    f.faces = Words(c[8]);
    if (f.faces.empty()) Fail(path, n, "no measured face");
    if (c[9] != "avg" && c[9] != "em") Fail(path, n, "missing widths are avg or em");
    f.missingIsEm = c[9] == "em";
    if (c[10] != "-") f.advance = static_cast<int>(Number(path, n, c[10]));
    out.push_back(f);
  }
  return out;
}

}  // namespace vx
