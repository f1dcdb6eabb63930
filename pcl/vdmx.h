// The vertical device metrics of a TrueType font (its VDMX table) as the PCL core keeps them
// inside a font record: a 16-byte little-endian header {0, version 1, data size, data offset
// 16}, then {u16 entries, u8 first and u8 last pixel size, entries x (i16 pixel height, i16
// yMax, i16 yMin)}. VdmxBuilder makes such a block from a VDMX table; VdmxTable looks an
// entry up in one. Both allocate through the PCL core's private heap.
#pragma once

#include <windows.h>

constexpr DWORD VDMX_BLOCK_HEADER = 16;

class VdmxTable {
 public:
  // `block` is a whole block of `size` bytes (checked here before any entry is read).
  VdmxTable(const BYTE *block, DWORD size);
  virtual ~VdmxTable();
  // h >= 0: the first entry with yMax - yMin = h; h < 0 with -h below 255: the first entry of
  // pixel height -h; otherwise nothing. Answers the entry's 6 bytes or nullptr.
  const BYTE *Find(LONG h) const;

  static void *operator new(size_t n) noexcept;  // null when the heap is full
  static void operator delete(void *p);

 private:
  const BYTE *block_;
  DWORD size_;
};

class VdmxBuilder {
 public:
  VdmxBuilder() = default;
  virtual ~VdmxBuilder();
  VdmxBuilder(const VdmxBuilder &) = delete;
  VdmxBuilder &operator=(const VdmxBuilder &) = delete;
  // From a big-endian VDMX table of `length` bytes: the group of the first ratio with x ratio
  // 1, y start ratio 0 or 1 and a nonzero y end ratio, or with all three 0.
  BOOL Build(const BYTE *vdmx, DWORD length);
  BOOL IsValid() const { return data_ != nullptr; }
  DWORD RecordSize() const { return size_ + VDMX_BLOCK_HEADER; }
  // Writes the block (RecordSize bytes).
  void Write(BYTE *out) const;

  static void *operator new(size_t n) noexcept;  // null when the heap is full
  static void operator delete(void *p);

 private:
  DWORD size_ = 0;
  BYTE *data_ = nullptr;
};

// Builds the block of a VDMX table; writes it to `out` when given (RecordSize bytes). Answers
// the block's size, 0 when the table has no usable group.
DWORD pdlMakeVdmxRecord(const BYTE *vdmx, DWORD length, BYTE *out);
