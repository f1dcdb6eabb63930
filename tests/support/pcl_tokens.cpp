// The PCL/PJL/HP-GL/2 tokenizer of the tests (see pcl_tokens.h).
#include "pcl_tokens.h"

#include <cctype>
#include <cstdlib>

namespace pcltok {
namespace {

constexpr char ESC = 27;
enum class Mode { Pjl, Pcl, Hpgl };

bool StartsWith(const std::string &s, size_t at, const char *p) { return s.compare(at, std::char_traits<char>::length(p), p) == 0; }

// Commands whose value counts data bytes that follow the final character.
bool CarriesData(char param, char group, char final) {
  if (param == '*' && group == 'b' && final == 'W') return true;   // raster row
  if (param == '*' && group == 'v' && final == 'W') return true;   // colour configuration
  if ((param == '(' || param == ')') && group == 's' && final == 'W') return true;  // font data
  if (param == '(' && group == 'f' && final == 'W') return true;   // symbol-set definition
  if (param == '&' && group == 'p' && final == 'X') return true;   // transparent print data
  if (param == '*' && group == 'c' && final == 'W') return true;   // pattern
  if (param == '*' && group == 'm' && final == 'W') return true;   // dither matrix
  if (param == '&' && group == 'n' && final == 'W') return true;   // alphanumeric id
  return false;
}

// One PCL escape sequence at s[i] == ESC; appends its commands, returns the index after it.
size_t Escape(const std::string &s, size_t i, std::vector<Token> &out, Mode &mode) {
  if (StartsWith(s, i, "\x1b%-12345X")) {
    out.push_back({Kind::Uel, "\x1b%-12345X", ""});
    mode = Mode::Pjl;
    return i + 9;
  }
  if (i + 1 >= s.size()) {
    out.push_back({Kind::Control, std::string(1, ESC), ""});
    return i + 1;
  }
  const char param = s[i + 1];
  if (param >= 0x30 && param <= 0x7E) {  // two-character escape
    out.push_back({Kind::Pcl, std::string(1, ESC) + param, ""});
    return i + 2;
  }
  if (param < 0x21 || param > 0x2F) {
    out.push_back({Kind::Control, std::string(1, ESC), ""});
    return i + 1;
  }
  size_t j = i + 2;
  char group = 0;
  if (j < s.size() && s[j] >= 0x60 && s[j] <= 0x7E) group = s[j++];
  if (param == '%') group = 0;
  while (j < s.size()) {
    std::string value;
    while (j < s.size() && (std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == '+' || s[j] == '-' || s[j] == '.'))
      value += s[j++];
    if (j >= s.size()) break;
    const char c = s[j++];
    const bool last = c >= 0x40 && c <= 0x5E;
    const char final = last ? c : static_cast<char>(c - 32);
    Token t{Kind::Pcl, std::string(1, ESC) + param + (group ? std::string(1, group) : "") + value + final, ""};
    if (CarriesData(param, group, final)) {
      const long n = std::strtol(value.c_str(), nullptr, 10);
      const size_t take = n > 0 ? static_cast<size_t>(n) : 0;
      t.data = s.substr(j, take);
      j += t.data.size();
    }
    out.push_back(t);
    if (param == '%' && final == 'B') mode = Mode::Hpgl;
    if (param == '%' && final == 'A') mode = Mode::Pcl;
    if (last) break;
  }
  return j;
}

size_t Hpgl(const std::string &s, size_t i, std::vector<Token> &out, char &terminator) {
  const char c = s[i];
  if (!std::isalpha(static_cast<unsigned char>(c))) return i + 1;  // separators between commands
  if (i + 1 >= s.size()) return i + 1;
  std::string m = {static_cast<char>(std::toupper(c)), static_cast<char>(std::toupper(static_cast<unsigned char>(s[i + 1])))};
  size_t j = i + 2;
  if (m == "LB") {
    while (j < s.size() && s[j] != terminator) ++j;
    out.push_back({Kind::Hpgl, "LB" + s.substr(i + 2, j - i - 2), ""});
    return j < s.size() ? j + 1 : j;
  }
  if (m == "DT") {
    // The label terminator: the next byte, unless the command ends at once (the default).
    if (j >= s.size() || s[j] == ';') {
      terminator = 3;
      out.push_back({Kind::Hpgl, "DT", ""});
      return j < s.size() ? j + 1 : j;
    }
    terminator = s[j];
    size_t k = j + 1;
    while (k < s.size() && s[k] != ';' && s[k] != ESC && !std::isalpha(static_cast<unsigned char>(s[k]))) ++k;
    out.push_back({Kind::Hpgl, s.substr(i, k - i), ""});
    return k < s.size() && s[k] == ';' ? k + 1 : k;
  }
  if (m == "PE") {
    // Encoded coordinates use bytes of 63 and above, letters included: the command runs to ';'.
    size_t k = j;
    while (k < s.size() && s[k] != ';' && s[k] != ESC) ++k;
    out.push_back({Kind::Hpgl, s.substr(i, k - i), ""});
    return k < s.size() && s[k] == ';' ? k + 1 : k;
  }
  if (m == "CO" && j < s.size() && s[j] == '"') {
    size_t k = s.find('"', j + 1);
    if (k == std::string::npos) k = s.size() - 1;
    out.push_back({Kind::Hpgl, s.substr(i, k + 1 - i), ""});
    return k + 1;
  }
  while (j < s.size() && s[j] != ';' && s[j] != ESC && !std::isalpha(static_cast<unsigned char>(s[j]))) ++j;
  out.push_back({Kind::Hpgl, m + s.substr(i + 2, j - i - 2), ""});
  if (j < s.size() && s[j] == ';') ++j;
  return j;
}

}  // namespace

std::vector<Token> Tokenize(const std::string &s) {
  std::vector<Token> out;
  Mode mode = Mode::Pjl;
  char terminator = 3;
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] == ESC) {
      i = Escape(s, i, out, mode);
      continue;
    }
    if (mode == Mode::Pjl) {
      if (StartsWith(s, i, "@PJL")) {
        size_t e = s.find('\n', i);
        if (e == std::string::npos) e = s.size();
        std::string line = s.substr(i, e - i);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back({Kind::Pjl, line, ""});
        if (line.rfind("@PJL ENTER LANGUAGE=PCL", 0) == 0) mode = Mode::Pcl;
        i = e + 1;
        continue;
      }
      mode = Mode::Pcl;  // bytes outside a PJL line belong to the printer language
    }
    if (mode == Mode::Hpgl) {
      i = Hpgl(s, i, out, terminator);
      continue;
    }
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c == 0x7F) {
      out.push_back({Kind::Control, std::string(1, s[i]), ""});
      ++i;
      continue;
    }
    size_t j = i;
    while (j < s.size() && static_cast<unsigned char>(s[j]) >= 0x20 && s[j] != 0x7F && s[j] != ESC) ++j;
    out.push_back({Kind::Text, s.substr(i, j - i), ""});
    i = j;
  }
  return out;
}

size_t Count(const std::vector<Token> &tokens, Kind kind, const std::string &prefix) {
  size_t n = 0;
  for (const Token &t : tokens)
    if (t.kind == kind && t.text.compare(0, prefix.size(), prefix) == 0) ++n;
  return n;
}

long Find(const std::vector<Token> &tokens, Kind kind, const std::string &prefix, size_t from) {
  for (size_t i = from; i < tokens.size(); ++i)
    if (tokens[i].kind == kind && tokens[i].text.compare(0, prefix.size(), prefix) == 0) return static_cast<long>(i);
  return -1;
}

std::string Show(const Token &t) {
  std::string s;
  for (char c : t.text) s += c == ESC ? std::string("\\e") : std::string(1, c);
  return s;
}

}  // namespace pcltok
