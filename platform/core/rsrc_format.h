// The layer's resource container: how a module's compiled resources are stored in its file
// (section ".varko_rsrc") and in memory. The resource bodies inside are the standard binary
// layouts (dialog templates, 16-string blocks, menu templates, version blocks ...); only this
// directory around them is the layer's own. All fields little-endian.
#pragma once

#include <cstdint>

namespace plat {

constexpr char kRsrcMagic[4] = {'V', 'R', 'S', 'C'};

struct RsrcHeader {
  char magic[4];         // "VRSC"
  uint32_t total_size;   // bytes of the whole container, header included
  uint32_t entry_count;  // entries that follow the header
  uint32_t reserved;
};
static_assert(sizeof(RsrcHeader) == 16, "container header is 16 bytes");

// A type or a name is a number when its string offset is 0, otherwise a NUL-terminated UTF-16
// string at that offset from the container start, as written in the script (compared without
// case at lookup).
struct RsrcEntry {
  uint32_t type_id;
  uint32_t type_name_offset;
  uint32_t name_id;
  uint32_t name_name_offset;
  uint16_t language;     // 1033 unless the script says otherwise
  uint16_t flags;        // reserved, 0
  uint32_t data_offset;  // from the container start, 8-aligned
  uint32_t data_size;
};
static_assert(sizeof(RsrcEntry) == 28, "container entry is 28 bytes");

}  // namespace plat
