// Merging two symbol sets (see symset_merge.h).
#include "symset_merge.h"

#include <cstring>

namespace symset_merge {
namespace {

uint32_t U32(const uint8_t *p, size_t at) {
  return uint32_t(p[at]) | uint32_t(p[at + 1]) << 8 | uint32_t(p[at + 2]) << 16 | uint32_t(p[at + 3]) << 24;
}
uint16_t U16(const uint8_t *p, size_t at) { return static_cast<uint16_t>(p[at] | p[at + 1] << 8); }
void Put16(uint8_t *p, size_t at, uint16_t v) {
  p[at] = uint8_t(v);
  p[at + 1] = uint8_t(v >> 8);
}
void Put32(uint8_t *p, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[at + i] = uint8_t(v >> (8 * i));
}

bool Inside(uint64_t offset, uint64_t count, uint64_t width, size_t size) { return offset + count * width <= size; }

// Number of positions the ranges address, or -1 when a range is reversed.
long Positions(const uint8_t *set) {
  const uint32_t at = U32(set, kRanges);
  long n = 0;
  for (uint16_t i = 0, c = U16(set, kRangeCount); i < c; ++i) {
    const uint8_t *r = set + at + i * kRangeSize;
    const uint16_t first = U16(r, 0), last = U16(r, 2), pos = U16(r, 4);
    if (last < first) return -1;
    const long end = long(pos) + (last - first) + 1;
    if (end > n) n = end;
  }
  return n;
}

// Position of ch in the set's ranges, or -1.
long PositionOf(const uint8_t *set, uint16_t ch) {
  const uint32_t at = U32(set, kRanges);
  for (uint16_t i = 0, c = U16(set, kRangeCount); i < c; ++i) {
    const uint8_t *r = set + at + i * kRangeSize;
    if (ch >= U16(r, 0) && ch <= U16(r, 2)) return long(U16(r, 4)) + (ch - U16(r, 0));
  }
  return -1;
}

using CharMap = uint64_t[65536 / 64];

void MarkChars(const uint8_t *set, CharMap &map) {
  const uint32_t at = U32(set, kRanges);
  for (uint16_t i = 0, c = U16(set, kRangeCount); i < c; ++i) {
    const uint8_t *r = set + at + i * kRangeSize;
    for (uint32_t ch = U16(r, 0); ch <= U16(r, 2); ++ch) map[ch / 64] |= uint64_t(1) << (ch % 64);
  }
}

bool Marked(const CharMap &map, uint32_t ch) { return (map[ch / 64] >> (ch % 64)) & 1; }

struct Shape {
  uint32_t chars = 0, ranges = 0, components = 0;
};

// The 16-byte component record of `set` that holds `bit`, or nullptr.
const uint8_t *ComponentFor(const uint8_t *set, unsigned bit) {
  const uint32_t at = U32(set, kComponentTable);
  for (uint16_t i = 0, c = U16(set, kComponents); i < c; ++i) {
    const uint8_t *comp = set + at + i * kComponentSize;
    const uint64_t m = uint64_t(U32(comp, 8)) | uint64_t(U32(comp, 12)) << 32;
    if ((m >> bit) & 1) return comp;
  }
  return nullptr;
}

Shape Measure(const uint8_t *a, const uint8_t *b, CharMap &map) {
  memset(map, 0, sizeof(CharMap));
  MarkChars(a, map);
  MarkChars(b, map);
  Shape s;
  bool inRun = false;
  for (uint32_t ch = 0; ch < 65536; ++ch) {
    const bool m = Marked(map, ch);
    if (m) {
      ++s.chars;
      if (!inRun) ++s.ranges;
    }
    inRun = m;
  }
  const uint64_t mask = SymsetMask(a) | SymsetMask(b);
  for (int bit = 63; bit >= 0; --bit)
    if (((mask >> bit) & 1) && (ComponentFor(a, unsigned(bit)) || ComponentFor(b, unsigned(bit)))) ++s.components;
  return s;
}

size_t Align(size_t v, size_t to) { return (v + to - 1) / to * to; }

size_t SizeOf(const Shape &s) {
  size_t n = Align(kMergedHeaderSize + size_t(s.ranges) * kRangeSize, 4);
  n += size_t(s.chars) * kCodeSize;
  n = Align(n, 4) + size_t(s.components) * kComponentSize;
  return Align(n, 8);
}

}  // namespace

bool SymsetRecordUsable(const uint8_t *set, size_t size, bool allowDoubleByte) {
  if (!set || size < kMinHeaderSize || U32(set, kSize) != size) return false;
  const uint32_t kind = U32(set, kKind);
  if (kind > 2 || (kind == 2 && !allowDoubleByte)) return false;
  const uint16_t components = U16(set, kComponents);
  if (components == 0 || !Inside(U32(set, kComponentTable), components, kComponentSize, size)) return false;
  if (!Inside(U32(set, kRanges), U16(set, kRangeCount), kRangeSize, size)) return false;
  const long positions = Positions(set);
  if (positions < 0) return false;
  switch (kind) {
    case 0: return Inside(U32(set, kByteTable), uint64_t(positions), 1, size);
    case 1:
      return U16(set, kCodeCount) >= positions && Inside(U32(set, kCodes), U16(set, kCodeCount), kCodeSize, size);
    default: return Inside(U32(set, kWideTable), uint64_t(positions), 2, size);
  }
}

uint64_t SymsetMask(const uint8_t *set) { return uint64_t(U32(set, kMaskLow)) | uint64_t(U32(set, kMaskHigh)) << 32; }

bool SymsetLookup(const uint8_t *set, uint16_t ch, uint8_t *code, uint64_t *mask) {
  const long pos = PositionOf(set, ch);
  if (pos < 0) return false;
  switch (U32(set, kKind)) {
    case 0:
      *code = set[U32(set, kByteTable) + size_t(pos)];
      *mask = SymsetMask(set);
      return true;
    case 1: {
      const uint8_t *rec = set + U32(set, kCodes) + size_t(pos) * kCodeSize;
      *code = rec[10];
      *mask = uint64_t(U32(rec, 0)) | uint64_t(U32(rec, 4)) << 32;
      return true;
    }
    default: return false;
  }
}

size_t MergedSize(const uint8_t *a, const uint8_t *b) {
  CharMap map;
  const Shape s = Measure(a, b, map);
  if (s.chars > 0xFFFF) return 0;  // positions are 16-bit
  return SizeOf(s);
}

void WriteMerged(const uint8_t *a, const uint8_t *b, uint8_t *out, size_t outSize) {
  CharMap map;
  const Shape s = Measure(a, b, map);
  memset(out, 0, outSize);
  if (s.chars > 0xFFFF || outSize < SizeOf(s)) return;
  const uint64_t mask = SymsetMask(a) | SymsetMask(b);
  Put32(out, kKind, kKindMerged);
  Put16(out, kVersion, kVersionMerged);
  Put16(out, kComponents, static_cast<uint16_t>(s.components));
  Put32(out, kMaskLow, uint32_t(mask));
  Put32(out, kMaskHigh, uint32_t(mask >> 32));
  Put16(out, kRangeCount, static_cast<uint16_t>(s.ranges));
  Put32(out, kRanges, kMergedHeaderSize);
  // Ranges: the runs of marked characters, positions in character order.
  size_t at = kMergedHeaderSize;
  uint32_t position = 0;
  for (uint32_t ch = 0; ch < 65536;) {
    if (!Marked(map, ch)) {
      ++ch;
      continue;
    }
    uint32_t last = ch;
    while (last + 1 < 65536 && Marked(map, last + 1)) ++last;
    Put16(out, at, uint16_t(ch));
    Put16(out, at + 2, uint16_t(last));
    Put16(out, at + 4, uint16_t(position));
    at += kRangeSize;
    position += last - ch + 1;
    ch = last + 1;
  }
  at = Align(at, 4);
  // Code records: the first set that has the character gives the code; the other adds its
  // mask only when it prints the character with the same code.
  Put16(out, kCodeCount, static_cast<uint16_t>(s.chars));
  Put32(out, kCodes, static_cast<uint32_t>(at));
  for (uint32_t ch = 0; ch < 65536; ++ch) {
    if (!Marked(map, ch)) continue;
    uint8_t codeA = 0, codeB = 0, code = 0;
    uint64_t maskA = 0, maskB = 0, m = 0;
    const bool inA = SymsetLookup(a, uint16_t(ch), &codeA, &maskA);
    const bool inB = SymsetLookup(b, uint16_t(ch), &codeB, &maskB);
    if (inA) {
      code = codeA;
      m = maskA | (inB && codeB == codeA ? maskB : 0);
    } else {
      code = codeB;
      m = maskB;
    }
    Put32(out, at, uint32_t(m));
    Put32(out, at + 4, uint32_t(m >> 32));
    Put16(out, at + 8, uint16_t(ch));
    out[at + 10] = code;
    at += kCodeSize;
  }
  at = Align(at, 4);
  Put32(out, kComponentTable, static_cast<uint32_t>(at));
  for (int bit = 63; bit >= 0; --bit) {
    if (!((mask >> bit) & 1)) continue;
    const uint8_t *comp = ComponentFor(b, unsigned(bit));
    if (!comp) comp = ComponentFor(a, unsigned(bit));
    if (!comp) continue;
    memcpy(out + at, comp, kComponentSize);
    at += kComponentSize;
  }
  Put32(out, kSize, static_cast<uint32_t>(SizeOf(s)));
}

}  // namespace symset_merge
