// The text of an initialization (INI) file as the profile functions read and edit it:
// "[section]" lines, "key=value" lines and everything else (comments, blank lines), kept line
// by line so that an edit rewrites only what it changes. Names compare without case; the
// first of several equal sections or keys is the one that counts.
#pragma once

#include <string>
#include <vector>

namespace plat {

class IniText {
 public:
  // Reads file bytes: UTF-16LE when they start with its byte-order mark, UTF-8 after a UTF-8
  // mark, otherwise 8-bit text in the active code page.
  static IniText parse(const std::string &bytes);
  // The bytes to store: lines end with CR LF; UTF-16LE with its mark if it was read so,
  // otherwise 8-bit text in the active code page.
  std::string serialize() const;

  std::vector<std::u16string> sections() const;
  // False when the section does not exist.
  bool keys(const std::u16string &section, std::vector<std::u16string> &out) const;
  // The section's entries as "key=value" strings (a key without '=' as itself).
  bool entries(const std::u16string &section, std::vector<std::u16string> &out) const;
  bool value(const std::u16string &section, const std::u16string &key, std::u16string &out) const;

  // Edits; each returns true when the text changed.
  bool set(const std::u16string &section, const std::u16string &key, const std::u16string &value);
  bool remove_key(const std::u16string &section, const std::u16string &key);
  bool remove_section(const std::u16string &section);

 private:
  struct Line {
    enum Kind { kOther, kSection, kEntry } kind = kOther;
    std::u16string text;   // the line as read (or as rebuilt after an edit)
    std::u16string name;   // section or key name
    std::u16string value;  // entry value, blanks trimmed
    bool has_equals = false;
  };
  static Line classify(const std::u16string &text);
  // Index of the first header of `section`, or npos; `end` receives the index after its body.
  size_t find_section(const std::u16string &section, size_t *end) const;

  std::vector<Line> lines_;
  bool utf16_ = false;
};

}  // namespace plat
