// Menu templates: the classic MENUITEMTEMPLATEHEADER with MENUITEMTEMPLATE items (MF_POPUP
// for pop-ups, MF_END on the last item of each level), and the extended MENUEX template with
// DWORD-aligned items (bResInfo 0x80 last, 0x01 pop-up, a help id before a pop-up's items).
#include "model.h"

namespace rc {
namespace {

constexpr uint32_t MF_POPUP = 0x10;
constexpr uint32_t MF_END = 0x80;

void classic(Writer &w, const std::vector<MenuItem> &items) {
  for (size_t i = 0; i < items.size(); ++i) {
    const MenuItem &m = items[i];
    uint32_t opt = m.flags | (m.popup ? MF_POPUP : 0) | (i + 1 == items.size() ? MF_END : 0);
    w.u16(opt);
    if (!m.popup) w.u16(m.id);
    w.wstr(m.text);
    if (m.popup) classic(w, m.children);
  }
}

void extended(Writer &w, const std::vector<MenuItem> &items) {
  for (size_t i = 0; i < items.size(); ++i) {
    const MenuItem &m = items[i];
    w.align(4);
    w.u32(m.type);
    w.u32(m.state);
    w.u32(m.id);
    w.u16((i + 1 == items.size() ? 0x80 : 0) | (m.popup ? 0x01 : 0));
    w.wstr(m.text);
    if (m.popup) {
      w.align(4);
      w.u32(m.helpid);
      extended(w, m.children);
    }
  }
}

}  // namespace

Bytes write_menu(const std::vector<MenuItem> &items, bool ex) {
  Writer w;
  if (ex) {
    w.u16(1);  // wVersion
    w.u16(4);  // wOffset: items follow the help id
    w.u32(0);  // dwHelpId
    extended(w, items);
  } else {
    w.u16(0);
    w.u16(0);
    classic(w, items);
  }
  return w.bytes();
}

}  // namespace rc
