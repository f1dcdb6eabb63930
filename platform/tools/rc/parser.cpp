// The statement parser of varko_rc. The language is a documented subset of the system's
// resource-script language:
//
//   Preprocessor  #include "file" / <file> (files ending .h/.hh/.hpp/.c contribute only their
//                 directives), #define NAME value (object-like macros; function-like ones may
//                 be defined but not used), #undef, #ifdef, #ifndef, #if/#elif with integer
//                 expressions and defined(), #else, #endif, #pragma code_page(1252|65001),
//                 #error; // and /* */ comments. -D and -I on the command line.
//   Text          narrow strings are code page 1252 unless the script says
//                 #pragma code_page(65001) (or starts with a UTF-8 byte-order mark); L"..."
//                 allowed; escapes \n \t \r \a \b \f \v \\ \" \' \? \xHH (\xHHHH in L"")
//                 \ooo, and "" for a quote. File names are quoted strings.
//   Numbers       decimal or 0x hex with optional L (32-bit in data) and U suffixes;
//                 expressions with | & + - * / ~ unary -, parentheses, and NOT (clears bits
//                 from what is left of it in a | chain).
//   Names         every resource has a numeric name (an expression) or a string name (a
//                 bare identifier that is no macro, or a quoted string). Types are the
//                 keywords below, a number, or any other identifier or string (a named
//                 custom type such as METAFILE). Memory options (PRELOAD, DISCARDABLE ...)
//                 are accepted and ignored.
//   LANGUAGE p, s                 top level (all following resources) or inside a resource.
//   STRINGTABLE                   BEGIN id [,] "text" ... END
//   DIALOG / DIALOGEX             x, y, cx, cy [, helpID (EX)]; STYLE, EXSTYLE, CAPTION, MENU,
//                                 CLASS, FONT size, "face" [, weight, italic, charset (EX)];
//                                 controls CONTROL, LTEXT, RTEXT, CTEXT, PUSHBUTTON,
//                                 DEFPUSHBUTTON, EDITTEXT, COMBOBOX, LISTBOX, GROUPBOX,
//                                 CHECKBOX, AUTOCHECKBOX, STATE3, AUTO3STATE, RADIOBUTTON,
//                                 AUTORADIOBUTTON, SCROLLBAR, ICON with their documented
//                                 default styles; [, helpID] on EX controls.
//   MENU / MENUEX                 POPUP, MENUITEM, MENUITEM SEPARATOR; options GRAYED,
//                                 CHECKED, INACTIVE, MENUBARBREAK, MENUBREAK, HELP (MENU);
//                                 id, type, state [, helpID] (MENUEX).
//   BITMAP, ICON, CURSOR "file"   .bmp, .ico and .cur files.
//   RCDATA, custom types          "file" or BEGIN "text", L"text", 1, 2L ... END.
//   HTML, MESSAGETABLE, FONT "file"; DLGINCLUDE "name".
//   VERSIONINFO                   FILEVERSION, PRODUCTVERSION, FILEFLAGSMASK, FILEFLAGS,
//                                 FILEOS, FILETYPE, FILESUBTYPE; BLOCK "name" BEGIN ... END;
//                                 VALUE "key", "text" | numbers. A text value gets a
//                                 terminating NUL unless it already ends with one.
//
// BEGIN/END and { } are interchangeable; keywords are matched without case.
#include "parser.h"

#include <array>
#include <fstream>
#include <sstream>

namespace rc {
namespace {

constexpr uint32_t WS_POPUP = 0x80000000, WS_CHILD = 0x40000000, WS_VISIBLE = 0x10000000,
                   WS_CAPTION = 0x00C00000, WS_BORDER = 0x00800000, WS_SYSMENU = 0x00080000,
                   WS_GROUP = 0x00020000, WS_TABSTOP = 0x00010000, DS_SETFONT = 0x40;

struct Value {
  uint32_t v = 0;
  bool is_long = false;
};

struct ControlKind {
  const char *keyword;
  uint16_t cls;    // predefined class ordinal
  uint32_t style;  // documented default, to which WS_CHILD | WS_VISIBLE is added
  bool has_text;
};

const ControlKind kControls[] = {
    {"LTEXT", 0x82, 0x0 | WS_GROUP, true},
    {"RTEXT", 0x82, 0x2 | WS_GROUP, true},
    {"CTEXT", 0x82, 0x1 | WS_GROUP, true},
    {"PUSHBUTTON", 0x80, 0x0 | WS_TABSTOP, true},
    {"DEFPUSHBUTTON", 0x80, 0x1 | WS_TABSTOP, true},
    {"CHECKBOX", 0x80, 0x2 | WS_TABSTOP, true},
    {"AUTOCHECKBOX", 0x80, 0x3 | WS_TABSTOP, true},
    {"RADIOBUTTON", 0x80, 0x4 | WS_TABSTOP, true},
    {"STATE3", 0x80, 0x5 | WS_TABSTOP, true},
    {"AUTO3STATE", 0x80, 0x6 | WS_TABSTOP, true},
    {"GROUPBOX", 0x80, 0x7, true},
    {"AUTORADIOBUTTON", 0x80, 0x9 | WS_TABSTOP, true},
    {"EDITTEXT", 0x81, 0x0 | WS_BORDER | WS_TABSTOP, false},
    {"LISTBOX", 0x83, 0x1 | WS_BORDER, false},
    {"SCROLLBAR", 0x84, 0x0, false},
    {"COMBOBOX", 0x85, 0x1 | WS_TABSTOP, false},
};

// Predefined window classes named by string in CONTROL statements.
const struct {
  const char16_t *name;
  uint16_t ordinal;
} kClasses[] = {{u"BUTTON", 0x80}, {u"EDIT", 0x81},      {u"STATIC", 0x82},
                {u"LISTBOX", 0x83}, {u"SCROLLBAR", 0x84}, {u"COMBOBOX", 0x85}};

char16_t upper16(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; }
bool iequal16(const std::u16string &a, const std::u16string &b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (upper16(a[i]) != upper16(b[i])) return false;
  return true;
}
std::u16string ascii16(const std::string &s) { return std::u16string(s.begin(), s.end()); }

class Parser {
 public:
  explicit Parser(Lexer &lx) : lx_(lx) {}
  std::vector<Resource> run();

 private:
  Token next() { return lx_.next(); }
  const Token &peek(size_t n = 0) { return lx_.peek(n); }
  [[noreturn]] void fail(const Token &t, const std::string &msg) { throw Error(t.loc, msg); }
  [[noreturn]] void unexpected(const Token &t, const std::string &what) {
    if (t.kind == Tok::End) fail(t.loc.file.empty() ? last_ : t, "unexpected end of script, expected " + what);
    std::string shown = t.kind == Tok::String ? "string" : t.text;
    fail(t, "expected " + what + ", found '" + shown + "'");
  }
  bool accept(const char *p) {
    if (peek().punct(p)) {
      last_ = next();
      return true;
    }
    return false;
  }
  void comma() { accept(","); }
  bool at_begin() { return peek().punct("{") || peek().keyword("BEGIN"); }
  bool at_end() { return peek().punct("}") || peek().keyword("END"); }
  void expect_begin() {
    if (!at_begin()) unexpected(peek(), "BEGIN");
    last_ = next();
  }
  void expect_end() {
    if (!at_end()) unexpected(peek(), "END");
    last_ = next();
  }
  Token take() {
    last_ = next();
    return last_;
  }

  Value expr_or(uint32_t seed = 0, bool seeded = false);
  Value expr_and();
  Value expr_add();
  Value expr_mul();
  Value expr_unary();
  uint32_t num(const char *what) {
    if (!starts_expr()) unexpected(peek(), what);
    return expr_or().v;
  }
  int16_t coord(const char *what) { return int16_t(uint16_t(num(what))); }
  bool starts_expr() {
    const Token &t = peek();
    return t.kind == Tok::Number || t.punct("(") || t.punct("-") || t.punct("~") || t.punct("+") ||
           t.keyword("NOT");
  }
  std::u16string text(const char *what) {
    if (peek().kind != Tok::String) unexpected(peek(), what);
    return take().str;
  }
  NameOrId name_or_id(const char *what);
  void skip_memory_options();
  bool resource_option(uint16_t &lang);
  uint16_t language_args();
  Bytes read_file(const Token &name_tok);

  void add(const NameOrId &type, const NameOrId &name, uint16_t lang, Bytes data, const Location &loc);
  void stringtable();
  void dialog(const NameOrId &name, bool ex, const Location &loc);
  void control(Dialog &d);
  void menu(const NameOrId &name, bool ex, const Location &loc);
  std::vector<MenuItem> menu_items(bool ex);
  void versioninfo(const NameOrId &name, const Location &loc);
  std::vector<VersionNode> version_children();
  Bytes inline_data();
  void icon_group(const NameOrId &name, bool cursor, uint16_t lang, const Token &file, const Location &loc);

  Lexer &lx_;
  Token last_;
  uint16_t language_ = 0x0409;
  std::vector<Resource> out_;
  struct Block {
    std::array<std::u16string, 16> strings;
    std::array<bool, 16> present{};
  };
  std::map<std::pair<uint16_t, uint32_t>, Block> strings_;
  uint16_t next_icon_ = 1, next_cursor_ = 1;
};

Value Parser::expr_or(uint32_t seed, bool seeded) {
  Value v;
  v.v = seed;
  bool first = true;
  do {
    if (peek().keyword("NOT")) {
      take();
      Value x = expr_and();
      v.v &= ~x.v;
      v.is_long |= x.is_long;
    } else {
      Value x = expr_and();
      v.v = (first && !seeded) ? x.v : (v.v | x.v);
      v.is_long |= x.is_long;
    }
    first = false;
  } while (accept("|"));
  return v;
}

Value Parser::expr_and() {
  Value v = expr_add();
  while (accept("&")) {
    Value x = expr_add();
    v.v &= x.v;
    v.is_long |= x.is_long;
  }
  return v;
}

Value Parser::expr_add() {
  Value v = expr_mul();
  for (;;) {
    bool plus = peek().punct("+"), minus = peek().punct("-");
    if (!plus && !minus) return v;
    take();
    Value x = expr_mul();
    v.v = plus ? v.v + x.v : v.v - x.v;
    v.is_long |= x.is_long;
  }
}

Value Parser::expr_mul() {
  Value v = expr_unary();
  for (;;) {
    bool mul = peek().punct("*"), div = peek().punct("/");
    if (!mul && !div) return v;
    Token op = take();
    Value x = expr_unary();
    if (div && x.v == 0) fail(op, "division by zero");
    v.v = mul ? v.v * x.v : v.v / x.v;
    v.is_long |= x.is_long;
  }
}

Value Parser::expr_unary() {
  Token t = take();
  if (t.kind == Tok::Number) return Value{t.value, t.is_long};
  if (t.punct("-")) {
    Value v = expr_unary();
    v.v = 0u - v.v;
    return v;
  }
  if (t.punct("+")) return expr_unary();
  if (t.punct("~")) {
    Value v = expr_unary();
    v.v = ~v.v;
    return v;
  }
  if (t.punct("(")) {
    Value v = expr_or();
    if (!accept(")")) unexpected(peek(), "')'");
    return v;
  }
  if (t.kind == Tok::Ident) fail(t, "undefined symbol '" + t.text + "'");
  unexpected(t, "a number");
}

NameOrId Parser::name_or_id(const char *what) {
  const Token &t = peek();
  if (t.kind == Tok::String) return NameOrId::text(take().str);
  if (t.kind == Tok::Ident && !t.keyword("NOT")) return NameOrId::text(ascii16(take().text));
  Token at = peek();
  uint32_t v = num(what);
  if (v > 0xFFFF) fail(at, "resource id " + std::to_string(v) + " does not fit in 16 bits");
  return NameOrId::number(v);
}

void Parser::skip_memory_options() {
  static const char *opts[] = {"PRELOAD", "LOADONCALL", "FIXED",  "MOVEABLE", "DISCARDABLE",
                               "PURE",    "IMPURE",     "SHARED", "NONSHARED"};
  for (;;) {
    bool hit = false;
    for (const char *o : opts)
      if (peek().keyword(o)) hit = true;
    if (!hit) return;
    take();
  }
}

uint16_t Parser::language_args() {
  uint32_t p = num("a primary language");
  comma();
  uint32_t s = num("a sublanguage");
  return uint16_t((s << 10) | (p & 0x3FF));
}

// LANGUAGE, CHARACTERISTICS and VERSION inside a resource.
bool Parser::resource_option(uint16_t &lang) {
  if (peek().keyword("LANGUAGE")) {
    take();
    lang = language_args();
    return true;
  }
  if (peek().keyword("CHARACTERISTICS") || peek().keyword("VERSION")) {
    take();
    num("a number");
    return true;
  }
  return false;
}

Bytes Parser::read_file(const Token &t) {
  std::string name;
  for (char16_t c : t.str) name += c < 0x80 ? char(c) : '?';
  std::string path = lx_.resolve(name, t.loc);
  if (path.empty()) fail(t, "cannot find file '" + name + "'");
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  std::string s = ss.str();
  if (!in && !in.eof()) fail(t, "cannot read '" + path + "'");
  return Bytes(s.begin(), s.end());
}

void Parser::add(const NameOrId &type, const NameOrId &name, uint16_t lang, Bytes data, const Location &loc) {
  for (const Resource &r : out_) {
    bool same_type = r.type.is_id == type.is_id && (type.is_id ? r.type.id == type.id : iequal16(r.type.name, type.name));
    bool same_name = r.name.is_id == name.is_id && (name.is_id ? r.name.id == name.id : iequal16(r.name.name, name.name));
    if (same_type && same_name && r.language == lang)
      throw Error(loc, "duplicate resource (first defined at " + r.loc.file + ":" + std::to_string(r.loc.line) + ")");
  }
  Resource r;
  r.type = type;
  r.name = name;
  r.language = lang;
  r.data = std::move(data);
  r.loc = loc;
  out_.push_back(std::move(r));
}

void Parser::stringtable() {
  uint16_t lang = language_;
  skip_memory_options();
  while (resource_option(lang)) {
  }
  expect_begin();
  while (!at_end()) {
    Token at = peek();
    if (at.kind == Tok::End) unexpected(at, "END");
    uint32_t id = num("a string id");
    if (id > 0xFFFF) fail(at, "string id does not fit in 16 bits");
    comma();
    std::u16string s = text("a string");
    Block &b = strings_[{lang, (id >> 4) + 1}];
    if (b.present[id & 15]) fail(at, "duplicate string id " + std::to_string(id));
    if (s.size() > 0xFFFF) fail(at, "string too long");
    b.present[id & 15] = true;
    b.strings[id & 15] = s;
  }
  expect_end();
}

void Parser::dialog(const NameOrId &name, bool ex, const Location &loc) {
  Dialog d;
  d.ex = ex;
  uint16_t lang = language_;
  skip_memory_options();
  d.x = coord("x");
  comma();
  d.y = coord("y");
  comma();
  d.cx = coord("width");
  comma();
  d.cy = coord("height");
  if (ex && accept(",")) d.helpid = num("a help id");
  bool style_given = false, caption_given = false;
  uint32_t style = 0;
  while (!at_begin()) {
    const Token &t = peek();
    if (resource_option(lang)) continue;
    if (t.keyword("STYLE")) {
      take();
      style = expr_or().v;
      style_given = true;
    } else if (t.keyword("EXSTYLE")) {
      take();
      d.exstyle = num("extended styles");
    } else if (t.keyword("CAPTION")) {
      take();
      d.caption = text("a caption string");
      caption_given = true;
    } else if (t.keyword("FONT")) {
      take();
      d.has_font = true;
      d.point_size = uint16_t(num("a point size"));
      comma();
      d.face = text("a typeface name");
      if (ex && accept(",")) {
        d.weight = uint16_t(num("a weight"));
        if (accept(",")) {
          d.italic = uint8_t(num("italic"));
          if (accept(",")) d.charset = uint8_t(num("a character set"));
        }
      }
    } else if (t.keyword("MENU")) {
      take();
      d.has_menu = true;
      d.menu = name_or_id("a menu name");
    } else if (t.keyword("CLASS")) {
      take();
      d.has_class = true;
      d.cls = name_or_id("a class name");
    } else {
      unexpected(t, "a dialog option or BEGIN");
    }
  }
  d.style = style_given ? style : (WS_POPUP | WS_BORDER | WS_SYSMENU);
  if (caption_given) d.style |= WS_CAPTION;
  if (d.has_font) d.style |= DS_SETFONT;
  expect_begin();
  while (!at_end()) control(d);
  expect_end();
  if (d.controls.size() > 0xFFFF) throw Error(loc, "too many controls");
  add(NameOrId::number(5), name, lang, write_dialog(d), loc);
}

void Parser::control(Dialog &d) {
  Token kw = take();
  if (kw.kind != Tok::Ident) unexpected(kw, "a control statement");
  DialogControl c;
  auto id_of = [&]() {
    Token at = peek();
    uint32_t v = num("a control id");
    if (!d.ex) v &= 0xFFFF;
    return v;
  };
  auto optional_tail = [&](uint32_t base) {
    c.style = base;
    if (accept(",")) {
      c.style = expr_or(base, true).v;
      if (accept(",")) {
        c.exstyle = num("extended styles");
        if (d.ex && accept(",")) c.helpid = num("a help id");
      }
    }
  };
  auto text_or_id = [&]() -> NameOrId {
    if (peek().kind == Tok::String) return NameOrId::text(take().str);
    if (peek().kind == Tok::Ident) return NameOrId::text(ascii16(take().text));
    return NameOrId::number(num("text or an id") & 0xFFFF);
  };
  if (kw.keyword("CONTROL")) {
    c.text = text_or_id();
    comma();
    c.id = id_of();
    comma();
    if (peek().kind == Tok::String || peek().kind == Tok::Ident) {
      std::u16string cls = peek().kind == Tok::String ? take().str : ascii16(take().text);
      c.cls = NameOrId::text(cls);
      for (auto &k : kClasses)
        if (iequal16(cls, k.name)) c.cls = NameOrId::number(k.ordinal);
    } else {
      c.cls = NameOrId::number(num("a class") & 0xFFFF);
    }
    comma();
    c.style = expr_or(WS_CHILD | WS_VISIBLE, true).v;
    comma();
    c.x = coord("x");
    comma();
    c.y = coord("y");
    comma();
    c.cx = coord("width");
    comma();
    c.cy = coord("height");
    if (accept(",")) {
      c.exstyle = num("extended styles");
      if (d.ex && accept(",")) c.helpid = num("a help id");
    }
    d.controls.push_back(c);
    return;
  }
  if (kw.keyword("ICON")) {
    c.cls = NameOrId::number(0x82);
    c.text = text_or_id();
    comma();
    c.id = id_of();
    comma();
    c.x = coord("x");
    comma();
    c.y = coord("y");
    c.style = WS_CHILD | WS_VISIBLE | 0x3;  // SS_ICON
    if (accept(",")) {
      c.cx = coord("width");
      comma();
      c.cy = coord("height");
      optional_tail(c.style);
    }
    d.controls.push_back(c);
    return;
  }
  const ControlKind *kind = nullptr;
  for (auto &k : kControls)
    if (kw.keyword(k.keyword)) kind = &k;
  if (!kind) fail(kw, "unknown control statement '" + kw.text + "'");
  c.cls = NameOrId::number(kind->cls);
  if (kind->has_text) {
    c.text = NameOrId::text(text("the control text"));
    comma();
  } else {
    c.text = NameOrId::text(u"");
  }
  c.id = id_of();
  comma();
  c.x = coord("x");
  comma();
  c.y = coord("y");
  comma();
  c.cx = coord("width");
  comma();
  c.cy = coord("height");
  optional_tail(WS_CHILD | WS_VISIBLE | kind->style);
  d.controls.push_back(c);
}

std::vector<MenuItem> Parser::menu_items(bool ex) {
  std::vector<MenuItem> items;
  expect_begin();
  while (!at_end()) {
    Token kw = take();
    MenuItem m;
    if (kw.keyword("MENUITEM")) {
      if (peek().keyword("SEPARATOR")) {
        take();
        m.separator = true;
        if (ex) m.type = 0x800;  // MFT_SEPARATOR
        items.push_back(m);
        continue;
      }
    } else if (kw.keyword("POPUP")) {
      m.popup = true;
    } else {
      unexpected(kw, "MENUITEM, POPUP or END");
    }
    m.text = text("the item text");
    if (ex) {
      // MENUITEM "text" [, id [, type [, state]]]; POPUP adds [, helpID]. Omitted values
      // between commas are 0.
      uint32_t *fields[] = {&m.id, &m.type, &m.state, &m.helpid};
      size_t nfields = m.popup ? 4 : 3;
      for (size_t i = 0; i < nfields && accept(","); ++i)
        if (starts_expr()) *fields[i] = num("a number");
    } else {
      if (!m.popup) {
        comma();
        m.id = num("an item id") & 0xFFFF;
      }
      static const struct {
        const char *kw;
        uint32_t flag;
      } opts[] = {{"GRAYED", 0x1},       {"INACTIVE", 0x2},  {"CHECKED", 0x8},
                  {"MENUBARBREAK", 0x20}, {"MENUBREAK", 0x40}, {"HELP", 0x4000}};
      for (;;) {
        bool had_comma = accept(",");
        bool hit = false;
        for (auto &o : opts)
          if (peek().keyword(o.kw)) {
            take();
            m.flags |= o.flag;
            hit = true;
          }
        if (!hit) {
          if (had_comma) unexpected(peek(), "a menu option");
          break;
        }
      }
    }
    if (m.popup) m.children = menu_items(ex);
    items.push_back(m);
  }
  expect_end();
  return items;
}

void Parser::menu(const NameOrId &name, bool ex, const Location &loc) {
  uint16_t lang = language_;
  skip_memory_options();
  while (resource_option(lang)) {
  }
  auto items = menu_items(ex);
  add(NameOrId::number(4), name, lang, write_menu(items, ex), loc);
}

std::vector<VersionNode> Parser::version_children() {
  std::vector<VersionNode> nodes;
  expect_begin();
  while (!at_end()) {
    Token kw = take();
    VersionNode n;
    if (kw.keyword("BLOCK")) {
      n.key = text("a block name");
      n.text = true;
      n.children = version_children();
    } else if (kw.keyword("VALUE")) {
      n.key = text("a value name");
      std::u16string s;
      Writer bin;
      bool any_text = false, any_number = false;
      while (accept(",")) {
        if (peek().kind == Tok::String) {
          s += take().str;
          any_text = true;
        } else {
          Value v = expr_or();
          any_number = true;
          if (v.is_long) bin.u32(v.v);
          else bin.u16(v.v);
        }
      }
      if (any_text && any_number) fail(kw, "a VALUE mixes text and numbers");
      if (any_text || !any_number) {
        if (s.empty() || s.back() != 0) s += char16_t(0);
        Writer w;
        for (char16_t c : s) w.u16(c);
        n.text = true;
        n.value = w.bytes();
        n.value_length = uint16_t(s.size());
      } else {
        n.text = false;
        n.value = bin.bytes();
        n.value_length = uint16_t(n.value.size());
      }
    } else {
      unexpected(kw, "BLOCK, VALUE or END");
    }
    nodes.push_back(n);
  }
  expect_end();
  return nodes;
}

void Parser::versioninfo(const NameOrId &name, const Location &loc) {
  VersionInfo v;
  uint16_t lang = language_;
  auto quad = [&](uint32_t &ms, uint32_t &ls) {
    uint32_t p[4] = {0, 0, 0, 0};
    p[0] = num("a version number");
    for (int i = 1; i < 4 && accept(","); ++i) p[i] = num("a version number");
    ms = (p[0] << 16) | (p[1] & 0xFFFF);
    ls = (p[2] << 16) | (p[3] & 0xFFFF);
  };
  while (!at_begin()) {
    const Token &t = peek();
    if (resource_option(lang)) continue;
    if (t.keyword("FILEVERSION")) {
      take();
      quad(v.file_ms, v.file_ls);
    } else if (t.keyword("PRODUCTVERSION")) {
      take();
      quad(v.product_ms, v.product_ls);
    } else if (t.keyword("FILEFLAGSMASK")) {
      take();
      v.flags_mask = num("a mask");
    } else if (t.keyword("FILEFLAGS")) {
      take();
      v.flags = num("flags");
    } else if (t.keyword("FILEOS")) {
      take();
      v.os = num("an OS value");
    } else if (t.keyword("FILETYPE")) {
      take();
      v.type = num("a file type");
    } else if (t.keyword("FILESUBTYPE")) {
      take();
      v.subtype = num("a subtype");
    } else {
      unexpected(t, "a version statement or BEGIN");
    }
  }
  v.children = version_children();
  add(NameOrId::number(16), name, lang, write_version(v), loc);
}

Bytes Parser::inline_data() {
  Writer w;
  expect_begin();
  while (!at_end()) {
    if (peek().kind == Tok::End) unexpected(peek(), "END");
    if (peek().kind == Tok::String) {
      Token s = take();
      if (s.wide) {
        for (char16_t c : s.str) w.u16(c);
      } else {
        for (char c : s.bytes) w.u8(uint8_t(c));
      }
    } else {
      Value v = expr_or();
      if (v.is_long) w.u32(v.v);
      else w.u16(v.v);
    }
    comma();
  }
  expect_end();
  return w.bytes();
}

void Parser::icon_group(const NameOrId &name, bool cursor, uint16_t lang, const Token &file, const Location &loc) {
  Bytes data = read_file(file);
  std::vector<Bytes> images;
  std::vector<uint16_t> ids;
  Bytes group;
  std::string why;
  uint16_t &next = cursor ? next_cursor_ : next_icon_;
  if (!split_icon_file(data, cursor, next, images, ids, group, why)) fail(file, why);
  for (size_t i = 0; i < images.size(); ++i)
    add(NameOrId::number(cursor ? 1 : 3), NameOrId::number(ids[i]), lang, images[i], loc);
  add(NameOrId::number(cursor ? 12 : 14), name, lang, group, loc);
}

std::vector<Resource> Parser::run() {
  for (;;) {
    const Token &t = peek();
    if (t.kind == Tok::End) break;
    if (t.keyword("LANGUAGE")) {
      take();
      language_ = language_args();
      continue;
    }
    if (t.keyword("STRINGTABLE")) {
      take();
      stringtable();
      continue;
    }
    Location loc = t.loc;
    NameOrId name = name_or_id("a resource name");
    Token ty = take();
    if (ty.kind == Tok::End) unexpected(ty, "a resource type");
    if (ty.keyword("DIALOG") || ty.keyword("DIALOGEX")) {
      dialog(name, ty.keyword("DIALOGEX"), loc);
      continue;
    }
    if (ty.keyword("MENU") || ty.keyword("MENUEX")) {
      menu(name, ty.keyword("MENUEX"), loc);
      continue;
    }
    if (ty.keyword("VERSIONINFO")) {
      versioninfo(name, loc);
      continue;
    }
    if (ty.keyword("ACCELERATORS") || ty.keyword("TOOLBAR") || ty.keyword("TEXTINCLUDE"))
      fail(ty, ty.text + " resources are not supported");
    uint16_t lang = language_;
    skip_memory_options();
    while (resource_option(lang)) {
    }
    auto need_file = [&]() {
      if (peek().kind != Tok::String) unexpected(peek(), "a file name");
      return take();
    };
    if (ty.keyword("ICON") || ty.keyword("CURSOR")) {
      icon_group(name, ty.keyword("CURSOR"), lang, need_file(), loc);
      continue;
    }
    if (ty.keyword("BITMAP")) {
      Token f = need_file();
      Bytes dib;
      std::string why;
      if (!bitmap_from_file(read_file(f), dib, why)) fail(f, why);
      add(NameOrId::number(2), name, lang, dib, loc);
      continue;
    }
    if (ty.keyword("DLGINCLUDE")) {
      Token f = need_file();
      Bytes b(f.bytes.begin(), f.bytes.end());
      b.push_back(0);
      add(NameOrId::number(17), name, lang, b, loc);
      continue;
    }
    static const struct {
      const char *kw;
      uint32_t id;
      bool file_only;
    } kTypes[] = {{"RCDATA", 10, false}, {"HTML", 23, true}, {"MESSAGETABLE", 11, true}, {"FONT", 8, true}};
    NameOrId type;
    bool file_only = false, known = false;
    for (auto &k : kTypes)
      if (ty.keyword(k.kw)) {
        type = NameOrId::number(k.id);
        file_only = k.file_only;
        known = true;
      }
    if (!known) {
      if (ty.kind == Tok::Number) {
        if (ty.value > 0xFFFF) fail(ty, "resource type does not fit in 16 bits");
        type = NameOrId::number(ty.value);
      } else if (ty.kind == Tok::Ident) {
        type = NameOrId::text(ascii16(ty.text));
      } else if (ty.kind == Tok::String) {
        type = NameOrId::text(ty.str);
      } else {
        unexpected(ty, "a resource type");
      }
    }
    if (peek().kind == Tok::String) {
      add(type, name, lang, read_file(take()), loc);
    } else if (!file_only && at_begin()) {
      add(type, name, lang, inline_data(), loc);
    } else {
      unexpected(peek(), file_only ? "a file name" : "a file name or BEGIN");
    }
  }
  for (auto &b : strings_) {
    std::u16string block[16];
    for (int i = 0; i < 16; ++i) block[i] = b.second.strings[size_t(i)];
    Resource r;
    r.type = NameOrId::number(6);
    r.name = NameOrId::number(b.first.second);
    r.language = b.first.first;
    r.data = write_string_block(block);
    out_.push_back(std::move(r));
  }
  return std::move(out_);
}

}  // namespace

std::vector<Resource> compile_script(const std::string &path, const std::vector<std::string> &include_dirs,
                                     const std::map<std::string, std::string> &defines) {
  Lexer lx(include_dirs, defines);
  lx.open(path);
  Parser p(lx);
  return p.run();
}

}  // namespace rc
