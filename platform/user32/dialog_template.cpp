// Dialog template reader. The layout is a contract with the resource compiler and the dialog
// engine, which parses the same bytes: a header (classic, or extended with its version 1 and
// signature 0xFFFF), then menu, class and caption as name-or-ordinal fields, the font when
// DS_SETFONT is set, and the items, each on a DWORD boundary of the template.
#include "user32/dialog_template.h"

#include <cstring>

namespace plat::ui {
namespace {

class Reader {
 public:
  Reader(const BYTE *d, size_t n) : d_(d), n_(n) {}
  bool ok() const { return ok_; }
  size_t pos() const { return p_; }
  const std::string &error() const { return error_; }

  bool fail(const char *what) {
    if (ok_) error_ = std::string(what) + " runs past the template at byte " + std::to_string(p_);
    ok_ = false;
    return false;
  }
  WORD u16(const char *what) {
    if (!ok_ || n_ - p_ < 2 || p_ > n_) return fail(what), 0;
    WORD v;
    std::memcpy(&v, d_ + p_, 2);
    p_ += 2;
    return v;
  }
  DWORD u32(const char *what) {
    WORD lo = u16(what);
    WORD hi = u16(what);
    return static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16);
  }
  BYTE u8(const char *what) {
    if (!ok_ || p_ >= n_) return fail(what), 0;
    return d_[p_++];
  }
  short s16(const char *what) { return static_cast<short>(u16(what)); }
  // A terminated UTF-16 string.
  std::u16string str(const char *what) {
    std::u16string s;
    for (;;) {
      WORD c = u16(what);
      if (!ok_ || c == 0) return s;
      s.push_back(static_cast<char16_t>(c));
    }
  }
  TemplateName name(const char *what) {
    TemplateName n;
    WORD first = u16(what);
    if (!ok_ || first == 0) return n;
    n.present = true;
    if (first == 0xFFFF) {
      n.is_ordinal = true;
      n.ordinal = u16(what);
      return n;
    }
    n.text.push_back(static_cast<char16_t>(first));
    n.text += str(what);
    return n;
  }
  void align4() {
    if (!ok_) return;
    size_t a = (p_ + 3) & ~static_cast<size_t>(3);
    if (a > n_) {
      // The padding of the last item may be missing; anything read after it fails then.
      p_ = n_;
      return;
    }
    p_ = a;
  }
  void bytes(size_t count, std::vector<BYTE> *out, const char *what) {
    if (!ok_ || count > n_ - p_) {
      fail(what);
      return;
    }
    out->assign(d_ + p_, d_ + p_ + count);
    p_ += count;
  }

 private:
  const BYTE *d_;
  size_t n_;
  size_t p_ = 0;
  bool ok_ = true;
  std::string error_;
};

}  // namespace

const char16_t *ordinal_class_name(WORD ordinal) {
  switch (ordinal) {
    case 0x80: return u"button";
    case 0x81: return u"edit";
    case 0x82: return u"static";
    case 0x83: return u"listbox";
    case 0x84: return u"scrollbar";
    case 0x85: return u"combobox";
    default: return nullptr;
  }
}

bool parse_dialog_template(const BYTE *data, size_t size, DialogTemplate *out, std::string *error) {
  DialogTemplate t;
  if (!data) {
    if (error) *error = "no template";
    return false;
  }
  Reader r(data, size);
  WORD ver = 0, sig = 0;
  if (size >= 4) {
    std::memcpy(&ver, data, 2);
    std::memcpy(&sig, data + 2, 2);
  }
  t.extended = ver == 1 && sig == 0xFFFF;
  if (t.extended) {
    r.u16("version");
    r.u16("signature");
    t.help_id = r.u32("the help id");
    t.ex_style = r.u32("the extended style");
    t.style = r.u32("the style");
  } else {
    t.style = r.u32("the style");
    t.ex_style = r.u32("the extended style");
  }
  WORD count = r.u16("the item count");
  t.x = r.s16("x");
  t.y = r.s16("y");
  t.cx = r.s16("width");
  t.cy = r.s16("height");
  t.menu = r.name("the menu");
  t.cls = r.name("the class");
  t.caption = r.str("the caption");
  if (t.style & DS_SETFONT) {
    t.has_font = true;
    t.point_size = r.u16("the font size");
    if (t.extended) {
      t.weight = r.u16("the font weight");
      t.italic = r.u8("the italic flag");
      t.charset = r.u8("the character set");
    }
    t.face = r.str("the font face");
  }
  for (WORD i = 0; i < count && r.ok(); ++i) {
    r.align4();
    TemplateItem it;
    if (t.extended) {
      it.help_id = r.u32("an item's help id");
      it.ex_style = r.u32("an item's extended style");
      it.style = r.u32("an item's style");
    } else {
      it.style = r.u32("an item's style");
      it.ex_style = r.u32("an item's extended style");
    }
    it.x = r.s16("an item's x");
    it.y = r.s16("an item's y");
    it.cx = r.s16("an item's width");
    it.cy = r.s16("an item's height");
    it.id = t.extended ? r.u32("an item's id") : r.u16("an item's id");
    it.cls = r.name("an item's class");
    it.text = r.name("an item's text");
    WORD extra = r.u16("an item's creation data size");
    if (r.ok() && extra) {
      // The size word gives the bytes that follow; the control sees the word and the data.
      std::vector<BYTE> body;
      r.bytes(extra, &body, "an item's creation data");
      if (r.ok()) {
        it.creation.resize(2 + body.size());
        std::memcpy(it.creation.data(), &extra, 2);
        std::memcpy(it.creation.data() + 2, body.data(), body.size());
      }
    }
    if (r.ok() && !it.cls.present) {
      if (error) *error = "item " + std::to_string(i) + " names no class";
      return false;
    }
    t.items.push_back(std::move(it));
  }
  if (!r.ok()) {
    if (error) *error = r.error();
    return false;
  }
  *out = std::move(t);
  return true;
}

}  // namespace plat::ui
