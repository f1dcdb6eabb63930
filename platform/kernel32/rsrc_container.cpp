// The bounds-checked reader of resource containers and the lookup rules of resource names.
#include "kernel32/rsrc_container.h"

#include <windows.h>

#include <cstring>

#include "core/text.h"

namespace plat {

namespace {
uint32_t rd32(const BYTE *p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
}  // namespace

RsrcContainer::RsrcContainer(const BYTE *data, size_t limit) {
  if (!data) return;
  if (limit != 0 && limit < sizeof(RsrcHeader)) return;
  if (std::memcmp(data, kRsrcMagic, 4) != 0) return;
  uint32_t total = rd32(data + 4), count = rd32(data + 8);
  if (total < sizeof(RsrcHeader)) return;
  if (limit != 0 && total > limit) return;
  if (count > (total - sizeof(RsrcHeader)) / sizeof(RsrcEntry)) return;
  base_ = data;
  size_ = total;
  count_ = count;
  valid_ = true;
}

bool RsrcContainer::entry(uint32_t i, RsrcEntry &e) const {
  if (!valid_ || i >= count_) return false;
  std::memcpy(&e, base_ + sizeof(RsrcHeader) + size_t(i) * sizeof(RsrcEntry), sizeof e);
  if (e.data_offset > size_ || e.data_size > size_ - e.data_offset) return false;
  std::u16string s;
  if (e.type_name_offset && !string_at(e.type_name_offset, s)) return false;
  if (e.name_name_offset && !string_at(e.name_name_offset, s)) return false;
  return true;
}

bool RsrcContainer::string_at(uint32_t offset, std::u16string &out) const {
  out.clear();
  if (offset < sizeof(RsrcHeader) || offset >= size_ || (offset & 1)) return false;
  for (size_t p = offset; p + 1 < size_; p += 2) {
    char16_t c = char16_t(base_[p] | (base_[p + 1] << 8));
    if (c == 0) return true;
    out += c;
  }
  return false;  // not terminated inside the container
}

RsrcKey RsrcContainer::type_of(const RsrcEntry &e) const {
  RsrcKey k;
  if (e.type_name_offset && string_at(e.type_name_offset, k.name)) k.is_id = false;
  else k.id = e.type_id;
  return k;
}

RsrcKey RsrcContainer::name_of(const RsrcEntry &e) const {
  RsrcKey k;
  if (e.name_name_offset && string_at(e.name_name_offset, k.name)) k.is_id = false;
  else k.id = e.name_id;
  return k;
}

bool rsrc_key_from_arg(const char16_t *arg, RsrcKey &key) {
  key = RsrcKey();
  if (IS_INTRESOURCE(arg)) {
    key.id = LOWORD(arg);
    return true;
  }
  if (arg[0] == u'#') {
    // "#123" names the integer resource 123.
    uint32_t v = 0;
    size_t i = 1;
    for (; arg[i]; ++i) {
      if (arg[i] < u'0' || arg[i] > u'9' || i > 6) return false;
      v = v * 10 + (arg[i] - u'0');
    }
    if (i == 1 || v > 0xFFFF) return false;
    key.id = v;
    return true;
  }
  key.is_id = false;
  key.name = arg;
  return true;
}

bool rsrc_key_equal(const RsrcKey &a, const RsrcKey &b) {
  if (a.is_id != b.is_id) return false;
  return a.is_id ? a.id == b.id : iequals(a.name, b.name);
}

bool rsrc_find(const RsrcContainer &c, const RsrcKey &type, const RsrcKey &name, WORD language,
               uint32_t &index, DWORD *error) {
  bool type_seen = false, name_seen = false;
  int best = -1, best_rank = 0;
  for (uint32_t i = 0; i < c.count(); ++i) {
    RsrcEntry e;
    if (!c.entry(i, e)) continue;
    if (!rsrc_key_equal(c.type_of(e), type)) continue;
    type_seen = true;
    if (!rsrc_key_equal(c.name_of(e), name)) continue;
    name_seen = true;
    int rank = 0;
    if (language == 0) {
      rank = e.language == 0x0409 ? 3 : e.language == 0 ? 2 : 1;
    } else if (e.language == language) {
      rank = 3;
    } else if ((language >> 10) == SUBLANG_NEUTRAL && (e.language & 0x3FF) == language) {
      rank = 2;  // primary language asked with a neutral sublanguage
    } else if (e.language == 0) {
      rank = 1;
    }
    if (rank > best_rank) {
      best_rank = rank;
      best = int(i);
    }
  }
  if (best >= 0) {
    index = uint32_t(best);
    return true;
  }
  if (error)
    *error = !type_seen ? ERROR_RESOURCE_TYPE_NOT_FOUND
             : !name_seen ? ERROR_RESOURCE_NAME_NOT_FOUND
                          : ERROR_RESOURCE_LANG_NOT_FOUND;
  return false;
}

}  // namespace plat
