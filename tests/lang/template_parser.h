// A reader of dialog templates in the two standard binary layouts (DLGTEMPLATE with 18-byte
// header, DLGTEMPLATEEX version 1 with 26-byte header), written from the documented layouts
// and independent of the resource compiler: header, menu, class, title, font, and the items
// on 4-byte boundaries with their class (ordinal or name), title (text or ordinal) and
// creation data.
#pragma once

#include <string>
#include <vector>

#include "lang_support.h"

namespace langtest {

struct TemplateItem {
  uint32_t style = 0, exstyle = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  int32_t id = 0;             // -1 (0xFFFF in a standard template) for no id
  uint16_t class_ordinal = 0; // 0x80 button ... 0x85 combo box; 0 when named
  std::u16string class_name;
  std::u16string text;
  bool text_is_ordinal = false;
};

struct DialogTemplate {
  bool extended = false;
  uint32_t style = 0, exstyle = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  std::u16string menu, window_class, title;
  uint16_t point_size = 0;
  std::u16string face;
  std::vector<TemplateItem> items;
};

constexpr uint32_t kDS_SETFONT = 0x40;

// A name-or-ordinal field: 0 none, 0xFFFF followed by a word, or a zero-terminated text.
struct SzOrOrd {
  std::u16string text;
  uint16_t ordinal = 0;
  bool is_ordinal = false;
};

inline bool read_sz_or_ord(Reader &r, SzOrOrd &f) {
  f = SzOrOrd();
  uint16_t first = r.u16();
  if (first == 0xFFFF) {
    f.ordinal = r.u16();
    f.is_ordinal = true;
  } else if (first != 0) {
    f.text.assign(1, char16_t(first));
    f.text += r.sz();
  }
  return r.ok();
}

inline bool parse_template(const Bytes &data, DialogTemplate &t, std::string &why) {
  Reader r(data);
  t = DialogTemplate();
  uint16_t w0 = r.u16(), w1 = r.u16();
  if (w0 == 1 && w1 == 0xFFFF) {
    t.extended = true;
    r.u32();  // help id
    t.exstyle = r.u32();
    t.style = r.u32();
  } else {
    r.seek(0);
    t.style = r.u32();
    t.exstyle = r.u32();
  }
  uint16_t count = r.u16();
  t.x = r.s16();
  t.y = r.s16();
  t.cx = r.s16();
  t.cy = r.s16();
  if (!r.ok()) return why = "header shorter than its layout", false;
  SzOrOrd menu, cls;
  if (!read_sz_or_ord(r, menu) || !read_sz_or_ord(r, cls)) return why = "bad menu or class", false;
  t.menu = menu.text;
  t.window_class = cls.text;
  t.title = r.sz();
  if (t.style & kDS_SETFONT) {
    t.point_size = r.u16();
    if (t.extended) {
      r.u16();  // weight
      r.u8();   // italic
      r.u8();   // character set
    }
    t.face = r.sz();
  }
  if (!r.ok()) return why = "title or font runs past the end", false;
  for (uint16_t i = 0; i < count; ++i) {
    r.align4();
    TemplateItem it;
    if (t.extended) {
      r.u32();  // help id
      it.exstyle = r.u32();
      it.style = r.u32();
    } else {
      it.style = r.u32();
      it.exstyle = r.u32();
    }
    it.x = r.s16();
    it.y = r.s16();
    it.cx = r.s16();
    it.cy = r.s16();
    if (t.extended) {
      it.id = int32_t(r.u32());
    } else {
      uint16_t id = r.u16();
      it.id = id == 0xFFFF ? -1 : id;
    }
    SzOrOrd item_cls, item_text;
    if (!read_sz_or_ord(r, item_cls)) return why = "item " + std::to_string(i) + ": bad class", false;
    it.class_ordinal = item_cls.is_ordinal ? item_cls.ordinal : 0;
    it.class_name = item_cls.text;
    if (!read_sz_or_ord(r, item_text)) return why = "item " + std::to_string(i) + ": bad title", false;
    it.text = item_text.text;
    it.text_is_ordinal = item_text.is_ordinal;
    uint16_t extra = r.u16();
    r.seek(r.pos() + extra);
    if (!r.ok()) return why = "item " + std::to_string(i) + " runs past the end", false;
    t.items.push_back(it);
  }
  return true;
}

}  // namespace langtest
