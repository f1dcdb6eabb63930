// The script reader of the resource compiler: the preprocessor (#include, #define, #undef,
// #ifdef/#ifndef/#if/#elif/#else/#endif, #pragma code_page, #error, // and /* */ comments)
// and the tokens it hands to the parser, with object-like macros expanded.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "diagnostics.h"

namespace rc {

enum class Tok { End, Ident, Number, String, Punct };

struct Token {
  Tok kind = Tok::End;
  std::string text;      // identifier or punctuator as written
  uint32_t value = 0;    // number
  bool is_long = false;  // number with an L suffix
  bool wide = false;     // L"..." string
  std::string bytes;     // string after escapes, in the script's code page (narrow strings)
  std::u16string str;    // string as UTF-16
  Location loc;
  bool is(Tok k, const char *t) const { return kind == k && text == t; }
  bool punct(const char *t) const { return is(Tok::Punct, t); }
  // Keywords of the language are matched without case, as the system's compiler does.
  bool keyword(const char *k) const;
};

class Lexer {
 public:
  Lexer(std::vector<std::string> include_dirs, const std::map<std::string, std::string> &defines);
  ~Lexer();
  void open(const std::string &path);
  Token next();
  const Token &peek(size_t ahead = 0);
  // Finds a file named by the script: beside the script that names it, then in -I folders.
  std::string resolve(const std::string &name, const Location &from) const;

 private:
  struct File;
  struct Macro {
    bool function_like = false;
    std::string body;
    unsigned cp = 1252;
  };
  Token raw();
  Token lex_token(File &f);
  void directive(File &f, const std::string &line, const Location &loc);
  bool active(const File &f) const;
  void expand(const Token &t, std::deque<Token> &out, int depth, std::set<std::string> &busy);
  std::vector<Token> tokens_of(const std::string &text, const Location &loc, unsigned cp);
  long long eval_if(const std::string &text, const Location &loc, unsigned cp);
  void push_file(const std::string &path, const Location &from);

  std::vector<std::string> include_dirs_;
  std::map<std::string, Macro> macros_;
  std::vector<std::unique_ptr<File>> files_;
  std::deque<Token> pending_;
  Location eof_loc_;  // where the main script ended
};

}  // namespace rc
