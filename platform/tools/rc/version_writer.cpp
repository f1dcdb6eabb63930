// The version block: VS_VERSIONINFO with its VS_FIXEDFILEINFO (signature 0xFEEF04BD), then the
// StringFileInfo/VarFileInfo tree. Each node is wLength, wValueLength, wType, a terminated
// key, padding to 32 bits, the value, padding to 32 bits, and its children.
#include "model.h"

namespace rc {
namespace {

void node(Writer &w, const std::u16string &key, bool text, uint16_t value_length, const Bytes &value,
          const std::vector<VersionNode> &children) {
  w.align(4);
  size_t start = w.size();
  w.u16(0);  // wLength, filled in below
  w.u16(value_length);
  w.u16(text ? 1 : 0);
  w.wstr(key);
  w.align(4);
  w.raw(value);
  for (const VersionNode &c : children) node(w, c.key, c.text, c.value_length, c.value, c.children);
  w.put16(start, uint32_t(w.size() - start));
}

}  // namespace

Bytes write_version(const VersionInfo &v) {
  Writer fixed;
  fixed.u32(0xFEEF04BD);  // dwSignature
  fixed.u32(0x00010000);  // dwStrucVersion
  fixed.u32(v.file_ms);
  fixed.u32(v.file_ls);
  fixed.u32(v.product_ms);
  fixed.u32(v.product_ls);
  fixed.u32(v.flags_mask);
  fixed.u32(v.flags);
  fixed.u32(v.os);
  fixed.u32(v.type);
  fixed.u32(v.subtype);
  fixed.u32(0);  // dwFileDateMS
  fixed.u32(0);  // dwFileDateLS
  Writer w;
  node(w, u"VS_VERSION_INFO", false, uint16_t(fixed.size()), fixed.bytes(), v.children);
  return w.bytes();
}

}  // namespace rc
