// Dialog templates read from the bytes the resource compiler writes: the classic DLGTEMPLATE
// and the extended form, every length, count and offset checked against the resource, since
// modules are also read as data files.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace plat::ui {

// A name-or-ordinal field of a template: nothing, an ordinal, or a text.
struct TemplateName {
  bool present = false;
  bool is_ordinal = false;
  WORD ordinal = 0;
  std::u16string text;
};

struct TemplateItem {
  DWORD help_id = 0, style = 0, ex_style = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  DWORD id = 0;
  TemplateName cls;   // an ordinal 0x80..0x85 or a class name
  TemplateName text;  // a text, or an ordinal (icon statics)
  // The creation data with its leading size word, as WM_CREATE hands it on; empty for none.
  std::vector<BYTE> creation;
};

struct DialogTemplate {
  bool extended = false;
  DWORD help_id = 0, style = 0, ex_style = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  TemplateName menu, cls;
  std::u16string caption;
  bool has_font = false;
  WORD point_size = 0, weight = 0;
  BYTE italic = 0, charset = 0;
  std::u16string face;
  std::vector<TemplateItem> items;
};

// Parses `size` bytes at `data`. False for a template that runs past its bytes, with
// *error describing where.
bool parse_dialog_template(const BYTE *data, size_t size, DialogTemplate *out, std::string *error);

// The class name of a predefined control ordinal ("button" ... "combobox"), or nullptr.
const char16_t *ordinal_class_name(WORD ordinal);

}  // namespace plat::ui
