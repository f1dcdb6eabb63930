// Dialog templates: the classic DLGTEMPLATE with its DLGITEMTEMPLATEs, and the extended
// DLGTEMPLATEEX with DLGITEMTEMPLATEEXs. Every item starts on a DWORD boundary of the template.
#include "model.h"

namespace rc {
namespace {

constexpr uint32_t DS_SETFONT = 0x40;
constexpr uint32_t DS_SHELLFONT = 0x48;

// sz_Or_Ord: 0x0000 for none, 0xFFFF followed by an ordinal, or a terminated string.
void name_or_ord(Writer &w, bool present, const NameOrId &n) {
  if (!present) {
    w.u16(0);
  } else if (n.is_id) {
    w.u16(0xFFFF);
    w.u16(n.id);
  } else {
    w.wstr(n.name);
  }
}

}  // namespace

Bytes write_dialog(const Dialog &d) {
  Writer w;
  if (d.ex) {
    w.u16(1);       // dlgVer
    w.u16(0xFFFF);  // signature
    w.u32(d.helpid);
    w.u32(d.exstyle);
    w.u32(d.style);
  } else {
    w.u32(d.style);
    w.u32(d.exstyle);
  }
  w.u16(uint32_t(d.controls.size()));
  w.u16(uint16_t(d.x));
  w.u16(uint16_t(d.y));
  w.u16(uint16_t(d.cx));
  w.u16(uint16_t(d.cy));
  name_or_ord(w, d.has_menu, d.menu);
  name_or_ord(w, d.has_class, d.cls);
  w.wstr(d.caption);
  if ((d.style & DS_SETFONT) || (d.ex && (d.style & DS_SHELLFONT) == DS_SHELLFONT)) {
    w.u16(d.point_size);
    if (d.ex) {
      w.u16(d.weight);
      w.u8(d.italic);
      w.u8(d.charset);
    }
    w.wstr(d.face);
  }
  for (const DialogControl &c : d.controls) {
    w.align(4);
    if (d.ex) {
      w.u32(c.helpid);
      w.u32(c.exstyle);
      w.u32(c.style);
    } else {
      w.u32(c.style);
      w.u32(c.exstyle);
    }
    w.u16(uint16_t(c.x));
    w.u16(uint16_t(c.y));
    w.u16(uint16_t(c.cx));
    w.u16(uint16_t(c.cy));
    if (d.ex) w.u32(c.id);
    else w.u16(c.id);
    name_or_ord(w, true, c.cls);
    name_or_ord(w, true, c.text);
    w.u16(0);  // no creation data
  }
  return w.bytes();
}

}  // namespace rc
