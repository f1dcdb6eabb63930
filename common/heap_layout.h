// The block layout of the private heap, shared by its source files (not by its callers).
//
// A block of size s (a multiple of 16) starts with a 32-bit size tag and ends with a copy of
// it; bit 0 of both is set while the block is in use. The payload starts right behind the
// first tag, so a block starts 4 bytes before a 16-byte boundary: blocks sit at 16k + 12
// and payloads at 16k + 16. A free block keeps its list links at the start of its payload.
//
// A region looks like this from its 16-aligned base on:
//   base + 0   8 bytes unused
//   base + 8   the word 1: "in use" in front of the first block, so merging stops there
//   base + 12  the first block ... the last block
//   end_tag    the word 1 behind the last block, so merging stops there too
// The end word is always the last word of the block area. When the region grows, the new
// memory becomes a block that begins on the old end word, so it directly follows the
// region's last block and can merge with it.
#pragma once

#include <cstdint>
#include <cstring>

#include "heap.h"

namespace privheap {
namespace layout {

constexpr uint32_t kInUse = 1;
constexpr uint32_t kSizeMask = ~uint32_t(block_align - 1);
constexpr size_t kTag = 4;
// From a region's base to its first block's tag, and the area the region's edges take.
constexpr size_t kFirstBlock = 12;
constexpr size_t kRegionOverhead = 16;

inline uint32_t load(const char *at) {
  uint32_t v;
  std::memcpy(&v, at, sizeof v);
  return v;
}
inline void store(char *at, uint32_t v) { std::memcpy(at, &v, sizeof v); }

inline uint32_t head(const char *block) { return load(block); }
inline size_t size_of(uint32_t tag) { return tag & kSizeMask; }
inline bool in_use(uint32_t tag) { return (tag & kInUse) != 0; }
// Both tags of a block.
inline void set_tags(char *block, size_t size, bool used) {
  uint32_t tag = uint32_t(size) | (used ? kInUse : 0);
  store(block, tag);
  store(block + size - kTag, tag);
}

inline char *block_of(const void *payload) { return const_cast<char *>(static_cast<const char *>(payload)) - kTag; }
inline char *payload_of(char *block) { return block + kTag; }
inline FreeLinks *links_of(char *block) { return reinterpret_cast<FreeLinks *>(block + kTag); }
inline char *block_of_links(FreeLinks *node) { return reinterpret_cast<char *>(node) - kTag; }

inline size_t round_up(size_t v, size_t unit) { return (v + unit - 1) / unit * unit; }
inline size_t round_down(size_t v, size_t unit) { return v / unit * unit; }

}  // namespace layout
}  // namespace privheap
