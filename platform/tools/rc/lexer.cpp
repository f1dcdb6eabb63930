// The preprocessor and tokenizer of resource scripts.
#include "lexer.h"

#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

#include "codepage.h"

namespace rc {

struct Lexer::File {
  std::string path;
  std::string text;
  size_t pos = 0;
  int line = 1;
  bool at_bol = true;
  unsigned cp = 1252;
  bool header_only = false;  // C headers: only their directives count
  int last_line = 1;         // line of the last token, where an unexpected end is reported
  struct Cond {
    bool parent = true, active = true, taken = false, else_seen = false;
    Location loc;
  };
  std::vector<Cond> conds;
  char at(size_t k) const { return pos + k < text.size() ? text[pos + k] : '\0'; }
};

namespace {

bool file_exists(const std::string &p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string dir_of(const std::string &p) {
  size_t k = p.rfind('/');
  return k == std::string::npos ? std::string(".") : p.substr(0, k == 0 ? 1 : k);
}

std::string lower(std::string s) {
  for (char &c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string trim(const std::string &s) {
  size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return std::string();
  size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

bool is_ident_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool is_ident_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Skips blanks and comments, across lines when `lines` is set. False at the end of the text.
bool skip_blank(std::string &text, size_t &pos, int &line, bool &at_bol, const std::string &path) {
  while (pos < text.size()) {
    char c = text[pos];
    char d = pos + 1 < text.size() ? text[pos + 1] : '\0';
    if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
      ++pos;
    } else if (c == '\n') {
      ++pos;
      ++line;
      at_bol = true;
    } else if (c == '/' && d == '/') {
      while (pos < text.size() && text[pos] != '\n') ++pos;
    } else if (c == '/' && d == '*') {
      Location loc{path, line};
      pos += 2;
      for (;;) {
        if (pos + 1 >= text.size()) throw Error(loc, "unterminated comment");
        if (text[pos] == '*' && text[pos + 1] == '/') {
          pos += 2;
          break;
        }
        if (text[pos] == '\n') ++line;
        ++pos;
      }
    } else {
      return true;
    }
  }
  return false;
}

}  // namespace

bool Token::keyword(const char *k) const {
  if (kind != Tok::Ident || text.size() != std::strlen(k)) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(text[i])) != k[i]) return false;
  return true;
}

Lexer::Lexer(std::vector<std::string> include_dirs, const std::map<std::string, std::string> &defines)
    : include_dirs_(std::move(include_dirs)) {
  for (auto &d : defines) macros_[d.first] = Macro{false, d.second, 1252};
}

Lexer::~Lexer() = default;

std::string Lexer::resolve(const std::string &name, const Location &from) const {
  if (name.empty()) return std::string();
  if (name[0] == '/') return file_exists(name) ? name : std::string();
  std::vector<std::string> cands;
  if (!from.file.empty()) cands.push_back(dir_of(from.file) + "/" + name);
  for (auto &d : include_dirs_) cands.push_back(d + "/" + name);
  cands.push_back(name);
  for (auto &c : cands)
    if (file_exists(c)) return c;
  return std::string();
}

void Lexer::open(const std::string &path) { push_file(path, Location{path, 0}); }

void Lexer::push_file(const std::string &path, const Location &from) {
  if (files_.size() > 32) throw Error(from, "#include nested too deeply");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error(from, "cannot open '" + path + "'");
  std::ostringstream ss;
  ss << in.rdbuf();
  auto f = std::make_unique<File>();
  f->path = path;
  f->text = ss.str();
  if (f->text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    f->pos = 3;
    f->cp = 65001;
  }
  std::string ext = lower(path.substr(path.rfind('.') == std::string::npos ? path.size() : path.rfind('.')));
  f->header_only = ext == ".h" || ext == ".hh" || ext == ".hpp" || ext == ".c";
  files_.push_back(std::move(f));
}

bool Lexer::active(const File &f) const { return f.conds.empty() || f.conds.back().active; }

Token Lexer::lex_token(File &f) {
  Token t;
  t.loc = Location{f.path, f.line};
  f.last_line = f.line;
  char c = f.at(0);
  bool wide = (c == 'L' || c == 'l') && f.at(1) == '"';
  if (wide || c == '"') {
    f.pos += wide ? 2 : 1;
    t.kind = Tok::String;
    t.wide = wide;
    std::string run;  // source bytes not yet decoded (wide strings)
    auto flush = [&]() {
      t.str += decode(run, f.cp);
      run.clear();
    };
    for (;;) {
      if (f.pos >= f.text.size() || f.text[f.pos] == '\n') throw Error(t.loc, "unterminated string");
      char ch = f.text[f.pos++];
      if (ch == '"') {
        if (f.at(0) == '"') {  // "" is a quote inside the string
          ++f.pos;
          if (wide) run += '"';
          else t.bytes += '"';
          continue;
        }
        break;
      }
      if (ch != '\\') {
        if (wide) run += ch;
        else t.bytes += ch;
        continue;
      }
      char e = f.at(0);
      ++f.pos;
      uint32_t v;
      switch (e) {
        case 'n': v = 0x0A; break;
        case 't': v = 0x09; break;
        case 'r': v = 0x0D; break;
        case 'a': v = 0x07; break;
        case 'b': v = 0x08; break;
        case 'f': v = 0x0C; break;
        case 'v': v = 0x0B; break;
        case '\\': v = '\\'; break;
        case '"': v = '"'; break;
        case '\'': v = '\''; break;
        case '?': v = '?'; break;
        case 'x': case 'X': {
          v = 0;
          int digits = 0, max = wide ? 4 : 2;
          while (digits < max && hex_value(f.at(0)) >= 0) {
            v = v * 16 + uint32_t(hex_value(f.at(0)));
            ++f.pos;
            ++digits;
          }
          if (digits == 0) throw Error(t.loc, "\\x without hex digits");
          break;
        }
        default:
          if (e >= '0' && e <= '7') {
            v = uint32_t(e - '0');
            for (int k = 0; k < 2 && f.at(0) >= '0' && f.at(0) <= '7'; ++k) v = v * 8 + uint32_t(f.text[f.pos++] - '0');
          } else if (e == '\n' || e == '\0') {
            throw Error(t.loc, "unterminated string");
          } else {
            throw Error(t.loc, std::string("unknown escape '\\") + e + "'");
          }
      }
      if (wide) {
        flush();
        t.str += char16_t(v);
      } else {
        t.bytes += char(v & 0xFF);
      }
    }
    if (wide) flush();
    else t.str = decode(t.bytes, f.cp);
    return t;
  }
  if (std::isdigit(static_cast<unsigned char>(c))) {
    t.kind = Tok::Number;
    size_t start = f.pos;
    uint64_t v = 0;
    if (c == '0' && (f.at(1) == 'x' || f.at(1) == 'X')) {
      f.pos += 2;
      if (hex_value(f.at(0)) < 0) throw Error(t.loc, "bad number");
      while (hex_value(f.at(0)) >= 0) v = (v * 16 + uint64_t(hex_value(f.text[f.pos++]))) & 0xFFFFFFFFu;
    } else {
      while (std::isdigit(static_cast<unsigned char>(f.at(0)))) v = (v * 10 + uint64_t(f.text[f.pos++] - '0')) & 0xFFFFFFFFu;
    }
    while (f.at(0) == 'L' || f.at(0) == 'l' || f.at(0) == 'U' || f.at(0) == 'u') {
      if (f.at(0) == 'L' || f.at(0) == 'l') t.is_long = true;
      ++f.pos;
    }
    t.text = f.text.substr(start, f.pos - start);
    if (is_ident_char(f.at(0))) throw Error(t.loc, "bad number '" + t.text + f.at(0) + "'");
    t.value = uint32_t(v);
    return t;
  }
  if (is_ident_start(c)) {
    t.kind = Tok::Ident;
    size_t start = f.pos;
    while (is_ident_char(f.at(0))) ++f.pos;
    t.text = f.text.substr(start, f.pos - start);
    return t;
  }
  if (c == '\'') {  // character constants (C headers)
    t.kind = Tok::Number;
    ++f.pos;
    if (f.at(0) == '\\') ++f.pos;
    t.value = static_cast<unsigned char>(f.at(0));
    while (f.pos < f.text.size() && f.text[f.pos] != '\'' && f.text[f.pos] != '\n') ++f.pos;
    if (f.at(0) == '\'') ++f.pos;
    return t;
  }
  static const char *two[] = {"&&", "||", "==", "!=", "<=", ">=", "<<", ">>"};
  t.kind = Tok::Punct;
  for (const char *p : two)
    if (c == p[0] && f.at(1) == p[1]) {
      t.text = p;
      f.pos += 2;
      return t;
    }
  t.text = std::string(1, c);
  ++f.pos;
  return t;
}

std::vector<Token> Lexer::tokens_of(const std::string &text, const Location &loc, unsigned cp) {
  File f;
  f.path = loc.file;
  f.line = loc.line;
  f.text = text;
  f.cp = cp;
  std::vector<Token> out;
  bool bol = false;
  while (skip_blank(f.text, f.pos, f.line, bol, f.path)) {
    Token t = lex_token(f);
    t.loc = loc;
    out.push_back(t);
  }
  return out;
}

Token Lexer::raw() {
  for (;;) {
    if (files_.empty()) {
      Token t;
      t.kind = Tok::End;
      t.loc = eof_loc_;
      return t;
    }
    File &f = *files_.back();
    if (!skip_blank(f.text, f.pos, f.line, f.at_bol, f.path)) {
      if (!f.conds.empty()) throw Error(f.conds.back().loc, "#if without #endif");
      eof_loc_ = Location{f.path, f.last_line};
      files_.pop_back();
      continue;
    }
    if (f.at_bol && f.at(0) == '#') {
      Location loc{f.path, f.line};
      std::string line;
      ++f.pos;
      while (f.pos < f.text.size() && f.text[f.pos] != '\n') {
        char c = f.text[f.pos];
        if (c == '\\' && (f.at(1) == '\n' || (f.at(1) == '\r' && f.at(2) == '\n'))) {
          f.pos += f.at(1) == '\r' ? 3 : 2;
          ++f.line;
          line += ' ';
          continue;
        }
        if (c == '/' && f.at(1) == '/') {
          while (f.pos < f.text.size() && f.text[f.pos] != '\n') ++f.pos;
          break;
        }
        if (c == '/' && f.at(1) == '*') {
          f.pos += 2;
          while (f.pos + 1 < f.text.size() && !(f.text[f.pos] == '*' && f.text[f.pos + 1] == '/')) {
            if (f.text[f.pos] == '\n') ++f.line;
            ++f.pos;
          }
          if (f.pos + 1 >= f.text.size()) throw Error(loc, "unterminated comment");
          f.pos += 2;
          line += ' ';
          continue;
        }
        line += c;
        ++f.pos;
      }
      directive(f, line, loc);
      continue;  // `f` may no longer be the top file after an #include
    }
    f.at_bol = false;
    if (!active(f)) {
      while (f.pos < f.text.size() && f.text[f.pos] != '\n') ++f.pos;
      continue;
    }
    Token t = lex_token(f);
    if (f.header_only) continue;
    return t;
  }
}

void Lexer::directive(File &f, const std::string &line_text, const Location &loc) {
  std::string s = trim(line_text);
  size_t k = 0;
  while (k < s.size() && is_ident_char(s[k])) ++k;
  std::string name = s.substr(0, k);
  std::string rest = trim(s.substr(k));
  if (name.empty()) return;  // a lone '#'
  bool on = active(f);
  if (name == "ifdef" || name == "ifndef" || name == "if") {
    File::Cond c;
    c.parent = on;
    c.loc = loc;
    bool v = false;
    if (on) {
      if (name == "if") {
        v = eval_if(rest, loc, f.cp) != 0;
      } else {
        std::string m = rest.substr(0, rest.find_first_of(" \t"));
        if (m.empty()) throw Error(loc, "#" + name + " without a name");
        v = macros_.count(m) != 0;
        if (name == "ifndef") v = !v;
      }
    }
    c.active = on && v;
    c.taken = c.active;
    f.conds.push_back(c);
    return;
  }
  if (name == "elif" || name == "else" || name == "endif") {
    if (f.conds.empty()) throw Error(loc, "#" + name + " without #if");
    File::Cond &c = f.conds.back();
    if (name == "endif") {
      f.conds.pop_back();
      return;
    }
    if (c.else_seen) throw Error(loc, "#" + name + " after #else");
    if (name == "else") {
      c.else_seen = true;
      c.active = c.parent && !c.taken;
      c.taken = true;
    } else {
      c.active = c.parent && !c.taken && eval_if(rest, loc, f.cp) != 0;
      c.taken = c.taken || c.active;
    }
    return;
  }
  if (!on) return;
  if (name == "define") {
    size_t e = 0;
    while (e < rest.size() && is_ident_char(rest[e])) ++e;
    if (e == 0 || !is_ident_start(rest[0])) throw Error(loc, "#define without a name");
    Macro m;
    m.function_like = e < rest.size() && rest[e] == '(';
    m.body = trim(m.function_like ? rest.substr(rest.find(')', e) == std::string::npos ? rest.size() : rest.find(')', e) + 1)
                                  : rest.substr(e));
    m.cp = f.cp;
    macros_[rest.substr(0, e)] = m;
  } else if (name == "undef") {
    macros_.erase(rest.substr(0, rest.find_first_of(" \t")));
  } else if (name == "include") {
    std::string file;
    if (rest.size() >= 2 && rest[0] == '"' && rest.find('"', 1) != std::string::npos)
      file = rest.substr(1, rest.find('"', 1) - 1);
    else if (rest.size() >= 2 && rest[0] == '<' && rest.find('>') != std::string::npos)
      file = rest.substr(1, rest.find('>') - 1);
    else
      throw Error(loc, "#include needs \"file\" or <file>");
    std::string path = resolve(file, loc);
    if (path.empty()) throw Error(loc, "cannot find include file '" + file + "'");
    push_file(path, loc);
  } else if (name == "pragma") {
    auto toks = tokens_of(rest, loc, f.cp);
    if (!toks.empty() && toks[0].kind == Tok::Ident && toks[0].text == "code_page") {
      if (toks.size() < 4 || !toks[1].punct("(") || !toks[3].punct(")"))
        throw Error(loc, "#pragma code_page needs (number)");
      unsigned cp = toks[2].kind == Tok::Ident && toks[2].keyword("DEFAULT") ? 1252 : toks[2].value;
      if (toks[2].kind != Tok::Number && !toks[2].keyword("DEFAULT")) throw Error(loc, "bad code page");
      if (!code_page_supported(cp)) throw Error(loc, "code page " + std::to_string(cp) + " is not supported");
      f.cp = cp;
    }
  } else if (name == "error") {
    throw Error(loc, "#error " + rest);
  } else if (name == "line" || name == "warning" || name == "ident") {
  } else {
    throw Error(loc, "unknown directive #" + name);
  }
}

void Lexer::expand(const Token &t, std::deque<Token> &out, int depth, std::set<std::string> &busy) {
  if (depth > 64) throw Error(t.loc, "macro expansion too deep");
  if (t.kind == Tok::Ident && !busy.count(t.text)) {
    auto it = macros_.find(t.text);
    if (it != macros_.end()) {
      if (it->second.function_like)
        throw Error(t.loc, "function-like macro '" + t.text + "' cannot be used in a resource script");
      Macro m = it->second;
      busy.insert(t.text);
      for (auto &x : tokens_of(m.body, t.loc, m.cp)) expand(x, out, depth + 1, busy);
      busy.erase(t.text);
      return;
    }
  }
  out.push_back(t);
}

Token Lexer::next() {
  peek(0);
  Token t = pending_.front();
  pending_.pop_front();
  return t;
}

const Token &Lexer::peek(size_t ahead) {
  while (pending_.size() <= ahead) {
    Token t = raw();
    if (t.kind == Tok::End) {
      pending_.push_back(t);
      continue;
    }
    std::set<std::string> busy;
    expand(t, pending_, 0, busy);
  }
  return pending_[ahead];
}

// #if expressions: integers, macros, defined(NAME), ! ~ - + * / % << >> < > <= >= == != & ^ |
// && || and parentheses; an unknown name is 0.
long long Lexer::eval_if(const std::string &text, const Location &loc, unsigned cp) {
  std::vector<Token> raw_toks = tokens_of(text, loc, cp);
  std::deque<Token> toks;
  for (size_t i = 0; i < raw_toks.size(); ++i) {
    const Token &t = raw_toks[i];
    if (t.kind == Tok::Ident && t.text == "defined") {
      size_t j = i + 1;
      bool paren = j < raw_toks.size() && raw_toks[j].punct("(");
      if (paren) ++j;
      if (j >= raw_toks.size() || raw_toks[j].kind != Tok::Ident) throw Error(loc, "defined needs a name");
      Token n;
      n.kind = Tok::Number;
      n.value = macros_.count(raw_toks[j].text) ? 1 : 0;
      n.loc = loc;
      toks.push_back(n);
      if (paren) {
        ++j;
        if (j >= raw_toks.size() || !raw_toks[j].punct(")")) throw Error(loc, "defined( without )");
      }
      i = j;
      continue;
    }
    std::set<std::string> busy;
    std::deque<Token> ex;
    auto it = macros_.find(t.text);
    if (t.kind == Tok::Ident && it != macros_.end() && it->second.function_like) {
      Token n;  // a function-like macro in a condition counts as 0
      n.kind = Tok::Number;
      toks.push_back(n);
      continue;
    }
    expand(t, ex, 0, busy);
    for (auto &x : ex) {
      if (x.kind == Tok::Ident) {
        Token n;
        n.kind = Tok::Number;
        n.loc = loc;
        toks.push_back(n);
      } else {
        toks.push_back(x);
      }
    }
  }
  size_t pos = 0;
  auto peekp = [&](const char *p) { return pos < toks.size() && toks[pos].punct(p); };
  std::function<long long(int)> binary;
  std::function<long long()> unary = [&]() -> long long {
    if (pos >= toks.size()) throw Error(loc, "incomplete #if expression");
    Token t = toks[pos++];
    if (t.kind == Tok::Number) return (long long)t.value;
    if (t.punct("!")) return !unary();
    if (t.punct("~")) return ~unary();
    if (t.punct("-")) return -unary();
    if (t.punct("+")) return unary();
    if (t.punct("(")) {
      long long v = binary(0);
      if (!peekp(")")) throw Error(loc, "missing ) in #if expression");
      ++pos;
      return v;
    }
    throw Error(loc, "bad token '" + t.text + "' in #if expression");
  };
  static const struct {
    const char *op;
    int prec;
  } ops[] = {{"||", 1}, {"&&", 2}, {"|", 3}, {"^", 4}, {"&", 5}, {"==", 6}, {"!=", 6},
             {"<", 7},  {">", 7},  {"<=", 7}, {">=", 7}, {"<<", 8}, {">>", 8}, {"+", 9},
             {"-", 9},  {"*", 10}, {"/", 10}, {"%", 10}};
  binary = [&](int min_prec) -> long long {
    long long lhs = unary();
    for (;;) {
      if (pos >= toks.size() || toks[pos].kind != Tok::Punct) return lhs;
      int prec = -1;
      std::string op = toks[pos].text;
      for (auto &o : ops)
        if (op == o.op) prec = o.prec;
      if (prec < 0 || prec < min_prec) return lhs;
      ++pos;
      long long rhs = binary(prec + 1);
      if (op == "||") lhs = lhs || rhs;
      else if (op == "&&") lhs = lhs && rhs;
      else if (op == "|") lhs |= rhs;
      else if (op == "^") lhs ^= rhs;
      else if (op == "&") lhs &= rhs;
      else if (op == "==") lhs = lhs == rhs;
      else if (op == "!=") lhs = lhs != rhs;
      else if (op == "<") lhs = lhs < rhs;
      else if (op == ">") lhs = lhs > rhs;
      else if (op == "<=") lhs = lhs <= rhs;
      else if (op == ">=") lhs = lhs >= rhs;
      else if (op == "<<") lhs = (rhs >= 0 && rhs < 63) ? lhs << rhs : 0;
      else if (op == ">>") lhs = (rhs >= 0 && rhs < 63) ? lhs >> rhs : 0;
      else if (op == "+") lhs += rhs;
      else if (op == "-") lhs -= rhs;
      else if (op == "*") lhs *= rhs;
      else if (op == "/") lhs = rhs ? lhs / rhs : 0;
      else if (op == "%") lhs = rhs ? lhs % rhs : 0;
    }
  };
  long long v = binary(0);
  if (pos != toks.size()) throw Error(loc, "bad #if expression");
  return v;
}

}  // namespace rc
