// Test support: a tokenizer of PCL 5e / PJL / HP-GL/2 streams that turns a printer stream back
// into its commands, so tests assert the sequence of commands rather than a whole byte blob.
// It is written from the languages' syntax, independently of the driver's writers.
#pragma once

#include <string>
#include <vector>

namespace pcltok {

enum class Kind {
  Uel,      // ESC %-12345X
  Pjl,      // one @PJL line, without its line end
  Pcl,      // one PCL escape command: ESC, parameter and group characters, value, upper-case final
  Hpgl,     // one HP-GL/2 mnemonic with its parameters ("SC0,1.69,..." / "LBtext" / "CO\"...\"")
  Text,     // a run of printable bytes in PCL
  Control,  // one control byte in PCL (form feed, CR, ...)
};

struct Token {
  Kind kind;
  std::string text;  // Pcl: ESC included; Pcl with data: the data follows in `data`
  std::string data;
};

std::vector<Token> Tokenize(const std::string &stream);

// Tokens of one kind whose text starts with `prefix`.
size_t Count(const std::vector<Token> &tokens, Kind kind, const std::string &prefix);
// Index of the first such token at or after `from`, or -1.
long Find(const std::vector<Token> &tokens, Kind kind, const std::string &prefix, size_t from = 0);
// A readable rendering for failure messages (ESC as "\e").
std::string Show(const Token &t);

}  // namespace pcltok
