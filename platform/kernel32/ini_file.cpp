// Parsing, querying, editing and storing the text of an INI file.
#include "kernel32/ini_file.h"

#include <windows.h>

#include "core/text.h"

namespace plat {
namespace {

bool blank(char16_t c) { return c == u' ' || c == u'\t'; }

std::u16string trim(const std::u16string &s) {
  size_t b = 0, e = s.size();
  while (b < e && blank(s[b])) ++b;
  while (e > b && blank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

std::u16string decode_acp(const std::string &bytes) {
  if (bytes.empty()) return std::u16string();
  int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(bytes.size()), nullptr, 0);
  if (n <= 0) return std::u16string();
  std::u16string out(size_t(n), u'\0');
  n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(bytes.size()), &out[0], n);
  out.resize(n > 0 ? size_t(n) : 0);
  return out;
}

std::string encode_acp(const std::u16string &text) {
  if (text.empty()) return std::string();
  int n = WideCharToMultiByte(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string out(size_t(n), '\0');
  n = WideCharToMultiByte(CP_ACP, 0, text.data(), int(text.size()), &out[0], n, nullptr, nullptr);
  out.resize(n > 0 ? size_t(n) : 0);
  return out;
}

}  // namespace

IniText::Line IniText::classify(const std::u16string &text) {
  Line l;
  l.text = text;
  std::u16string t = trim(text);
  if (t.empty() || t[0] == u';') return l;
  if (t[0] == u'[') {
    size_t close = t.find(u']');
    l.kind = Line::kSection;
    l.name = trim(t.substr(1, close == std::u16string::npos ? std::u16string::npos : close - 1));
    return l;
  }
  l.kind = Line::kEntry;
  size_t eq = t.find(u'=');
  if (eq == std::u16string::npos) {
    l.name = t;
  } else {
    l.has_equals = true;
    l.name = trim(t.substr(0, eq));
    l.value = trim(t.substr(eq + 1));
  }
  return l;
}

IniText IniText::parse(const std::string &bytes) {
  IniText ini;
  std::u16string text;
  if (bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xFE) {
    ini.utf16_ = true;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
      text += char16_t(uint8_t(bytes[i]) | (uint16_t(uint8_t(bytes[i + 1])) << 8));
  } else if (bytes.size() >= 3 && uint8_t(bytes[0]) == 0xEF && uint8_t(bytes[1]) == 0xBB &&
             uint8_t(bytes[2]) == 0xBF) {
    text = from_utf8(bytes.data() + 3, bytes.size() - 3);
  } else {
    text = decode_acp(bytes);
  }
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == u'\n' || text[i] == u'\r') {
      if (i == text.size() && start == i) break;  // no empty line after the last line break
      ini.lines_.push_back(classify(text.substr(start, i - start)));
      if (i + 1 < text.size() && text[i] == u'\r' && text[i + 1] == u'\n') ++i;
      start = i + 1;
    }
  }
  return ini;
}

std::string IniText::serialize() const {
  std::u16string text;
  for (auto &l : lines_) {
    text += l.text;
    text += u"\r\n";
  }
  if (!utf16_) return encode_acp(text);
  std::string out = "\xFF\xFE";
  for (char16_t c : text) {
    out += char(c & 0xFF);
    out += char(c >> 8);
  }
  return out;
}

size_t IniText::find_section(const std::u16string &section, size_t *end) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].kind == Line::kSection && iequals(lines_[i].name, section)) {
      size_t j = i + 1;
      while (j < lines_.size() && lines_[j].kind != Line::kSection) ++j;
      if (end) *end = j;
      return i;
    }
  }
  return std::u16string::npos;
}

std::vector<std::u16string> IniText::sections() const {
  std::vector<std::u16string> out;
  for (auto &l : lines_)
    if (l.kind == Line::kSection) out.push_back(l.name);
  return out;
}

bool IniText::keys(const std::u16string &section, std::vector<std::u16string> &out) const {
  size_t end = 0, at = find_section(section, &end);
  if (at == std::u16string::npos) return false;
  for (size_t i = at + 1; i < end; ++i)
    if (lines_[i].kind == Line::kEntry) out.push_back(lines_[i].name);
  return true;
}

bool IniText::entries(const std::u16string &section, std::vector<std::u16string> &out) const {
  size_t end = 0, at = find_section(section, &end);
  if (at == std::u16string::npos) return false;
  for (size_t i = at + 1; i < end; ++i) {
    const Line &l = lines_[i];
    if (l.kind == Line::kEntry) out.push_back(l.has_equals ? l.name + u"=" + l.value : l.name);
  }
  return true;
}

bool IniText::value(const std::u16string &section, const std::u16string &key, std::u16string &out) const {
  size_t end = 0, at = find_section(section, &end);
  if (at == std::u16string::npos) return false;
  for (size_t i = at + 1; i < end; ++i) {
    if (lines_[i].kind == Line::kEntry && iequals(lines_[i].name, key)) {
      out = lines_[i].value;
      return true;
    }
  }
  return false;
}

bool IniText::set(const std::u16string &section, const std::u16string &key, const std::u16string &value) {
  size_t end = 0, at = find_section(section, &end);
  if (at == std::u16string::npos) {
    lines_.push_back(classify(u"[" + section + u"]"));
    lines_.push_back(classify(key + u"=" + value));
    return true;
  }
  size_t last_entry = at;
  for (size_t i = at + 1; i < end; ++i) {
    Line &l = lines_[i];
    if (l.kind != Line::kEntry) continue;
    last_entry = i;
    if (iequals(l.name, key)) {
      // The existing spelling of the key stays; only the value changes.
      Line repl = classify(l.name + u"=" + value);
      if (repl.text == l.text) return false;
      l = repl;
      return true;
    }
  }
  lines_.insert(lines_.begin() + ptrdiff_t(last_entry + 1), classify(key + u"=" + value));
  return true;
}

bool IniText::remove_key(const std::u16string &section, const std::u16string &key) {
  size_t end = 0, at = find_section(section, &end);
  if (at == std::u16string::npos) return false;
  bool changed = false;
  for (size_t i = end; i-- > at + 1;) {
    if (lines_[i].kind == Line::kEntry && iequals(lines_[i].name, key)) {
      lines_.erase(lines_.begin() + ptrdiff_t(i));
      changed = true;
    }
  }
  return changed;
}

bool IniText::remove_section(const std::u16string &section) {
  bool changed = false;
  for (;;) {
    size_t end = 0, at = find_section(section, &end);
    if (at == std::u16string::npos) return changed;
    lines_.erase(lines_.begin() + ptrdiff_t(at), lines_.begin() + ptrdiff_t(end));
    changed = true;
  }
}

}  // namespace plat
