// The compiled forms the parser builds and the writers turn into the standard layouts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bytes.h"
#include "diagnostics.h"

namespace rc {

// A resource type or name, a dialog's menu or class, a control's class or text: a number
// (written 0xFFFF + ordinal in templates) or a string.
struct NameOrId {
  bool is_id = true;
  uint32_t id = 0;
  std::u16string name;
  static NameOrId number(uint32_t v) {
    NameOrId n;
    n.id = v;
    return n;
  }
  static NameOrId text(const std::u16string &s) {
    NameOrId n;
    n.is_id = false;
    n.name = s;
    return n;
  }
};

struct Resource {
  NameOrId type, name;
  uint16_t language = 0x0409;
  Bytes data;
  Location loc;
};

struct DialogControl {
  NameOrId cls;
  NameOrId text;  // a string, or a resource id (icon controls)
  uint32_t id = 0, style = 0, exstyle = 0, helpid = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
};

struct Dialog {
  bool ex = false;
  uint32_t style = 0, exstyle = 0, helpid = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  bool has_menu = false, has_class = false;
  NameOrId menu, cls;
  std::u16string caption;
  bool has_font = false;
  uint16_t point_size = 0, weight = 0;
  uint8_t italic = 0, charset = 1;
  std::u16string face;
  std::vector<DialogControl> controls;
};

struct MenuItem {
  bool popup = false;
  bool separator = false;
  std::u16string text;
  uint32_t id = 0;
  uint32_t flags = 0;           // classic menus: MF_* options
  uint32_t type = 0, state = 0;  // extended menus
  uint32_t helpid = 0;
  std::vector<MenuItem> children;
};

struct VersionNode {
  std::u16string key;
  bool text = true;   // wType 1 (text) or 0 (binary)
  Bytes value;
  uint16_t value_length = 0;  // units for text values, bytes for binary ones
  std::vector<VersionNode> children;
};

struct VersionInfo {
  uint32_t file_ms = 0, file_ls = 0, product_ms = 0, product_ls = 0;
  uint32_t flags_mask = 0, flags = 0, os = 0, type = 0, subtype = 0;
  std::vector<VersionNode> children;
};

// The writers of the standard layouts.
Bytes write_dialog(const Dialog &d);
Bytes write_menu(const std::vector<MenuItem> &items, bool ex);
Bytes write_string_block(const std::u16string (&strings)[16]);
Bytes write_version(const VersionInfo &v);
// Icons and cursors: a .ico/.cur file split into its images and the group directory that
// names them by the ids `next_id` hands out. False with `why` on a malformed file.
bool split_icon_file(const Bytes &file, bool cursor, uint16_t &next_id, std::vector<Bytes> &images,
                     std::vector<uint16_t> &ids, Bytes &group, std::string &why);
// A .bmp file without its 14-byte file header (a packed DIB).
bool bitmap_from_file(const Bytes &file, Bytes &dib, std::string &why);
// The layer's resource container holding `resources`, and the C++ source defining it.
Bytes write_container(const std::vector<Resource> &resources);
std::string write_cpp(const Bytes &container, const std::string &symbol, bool in_section,
                      const std::string &source_name);

}  // namespace rc
