// Merging two RT_SYMBOLSET records into one kind-1 set (code records per position): the one
// rule by which both the PCL core (merging on demand for a font's mask) and the font-resource
// module's generator (its pre-merged sets) build a set spanning several PCL symbol sets, so
// that a set merged at run time equals, byte for byte, the one stored in the module.
//
// Plain C++ over little-endian bytes, without the system headers: the generator is a host
// program. Both inputs must already have passed SymsetRecordUsable.
#pragma once

#include <cstddef>
#include <cstdint>

namespace symset_merge {

// Field offsets of an RT_SYMBOLSET record.
constexpr uint32_t kKind = 0, kVersion = 4, kSize = 8, kComponents = 12, kMaskLow = 16, kMaskHigh = 20,
                   kParseMethod = 24, kRangeCount = 26, kRanges = 28, kCodeCount = 32, kCodes = 36,
                   kWideTable = 40, kByteTable = 44, kComponentTable = 48;
// The shortest header that holds every field; merged sets write a 56-byte header.
constexpr uint32_t kMinHeaderSize = 52, kMergedHeaderSize = 56;
constexpr uint32_t kRangeSize = 6, kCodeSize = 16, kComponentSize = 16;
// A merged set's kind and version.
constexpr uint32_t kKindMerged = 1;
constexpr uint16_t kVersionMerged = 256;

// True when `size` bytes at `set` are a set whose tables lie inside it (kind 0 to 2, at least
// one component; kind 2 only when `allowDoubleByte`).
bool SymsetRecordUsable(const uint8_t *set, size_t size, bool allowDoubleByte);

// The 64-bit requirement mask of a set.
uint64_t SymsetMask(const uint8_t *set);

// Looks character `ch` up: true with its PCL code and the mask of the components that print
// it with that code (kind 0: the byte and the set's mask; kind 1: the code record's). Kind 2
// sets (16-bit codes) are not merged and find nothing here.
bool SymsetLookup(const uint8_t *set, uint16_t ch, uint8_t *code, uint64_t *mask);

// Size in bytes of the merge of a and b (b merged into a).
size_t MergedSize(const uint8_t *a, const uint8_t *b);
// Writes the merge of b into a to `out` (MergedSize bytes): the characters of both as
// ranges rebuilt in character order; per position the code of a when a has the character
// (with b's mask added when b has the same code), else b's; the components of every mask
// bit from 63 down, b's when both have one; kind 1, version 256, 56-byte header.
void WriteMerged(const uint8_t *a, const uint8_t *b, uint8_t *out, size_t outSize);

}  // namespace symset_merge
