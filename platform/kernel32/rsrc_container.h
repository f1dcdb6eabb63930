// Reading a resource container (core/rsrc_format.h) safely: every count, offset and string of
// it is checked against the container's bounds, because a container read from a module file
// loaded as data is outside input.
#pragma once

#include <windef.h>

#include <cstddef>
#include <string>

#include "core/rsrc_format.h"

namespace plat {

// A type or a name as a lookup asks for it or as an entry holds it.
struct RsrcKey {
  bool is_id = true;
  uint32_t id = 0;
  std::u16string name;
};

class RsrcContainer {
 public:
  // `limit` is the number of bytes known to be readable at `data` (0: unknown, the header's
  // size is trusted, as for a container linked into a loaded module).
  RsrcContainer(const BYTE *data, size_t limit);
  bool valid() const { return valid_; }
  uint32_t count() const { return count_; }
  // Entry i with its data range checked; false for an entry that does not fit.
  bool entry(uint32_t i, RsrcEntry &e) const;
  RsrcKey type_of(const RsrcEntry &e) const;
  RsrcKey name_of(const RsrcEntry &e) const;
  const BYTE *data_of(const RsrcEntry &e) const { return base_ + e.data_offset; }

 private:
  bool string_at(uint32_t offset, std::u16string &out) const;
  const BYTE *base_ = nullptr;
  uint32_t size_ = 0;
  uint32_t count_ = 0;
  bool valid_ = false;
};

// What a caller passed as a type or name: MAKEINTRESOURCE ids, "#123" as id 123, else a
// string. False for a string "#..." that is not a number.
bool rsrc_key_from_arg(const char16_t *arg, RsrcKey &key);
bool rsrc_key_equal(const RsrcKey &a, const RsrcKey &b);

// Finds the entry of type/name for `language` (0: the default choice: U.S. English, then
// neutral, then the first). Sets *error to the documented code when nothing matches.
bool rsrc_find(const RsrcContainer &c, const RsrcKey &type, const RsrcKey &name, WORD language,
               uint32_t &index, DWORD *error);

}  // namespace plat
