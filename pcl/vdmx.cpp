// Vertical device metrics blocks (see vdmx.h).
#include "vdmx.h"

#include <cstring>
#include <new>

#include "heap.h"

namespace {

WORD Be16(const BYTE *p) { return static_cast<WORD>(p[0] << 8 | p[1]); }
WORD Le16(const BYTE *p) { return static_cast<WORD>(p[0] | p[1] << 8); }
DWORD Le32(const BYTE *p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24; }
void PutLe16(BYTE *p, WORD v) {
  p[0] = BYTE(v);
  p[1] = BYTE(v >> 8);
}
void PutLe32(BYTE *p, DWORD v) {
  for (int i = 0; i < 4; ++i) p[i] = BYTE(v >> (8 * i));
}

}  // namespace

VdmxTable::VdmxTable(const BYTE *block, DWORD size) : block_(block), size_(size) {}
VdmxTable::~VdmxTable() = default;

void *VdmxTable::operator new(size_t n) noexcept { return privheap::_malloc(n); }
void VdmxTable::operator delete(void *p) { privheap::_free(p); }

const BYTE *VdmxTable::Find(LONG h) const {
  if (!block_ || size_ < VDMX_BLOCK_HEADER || Le32(block_ + 4) != 1) return nullptr;
  const DWORD dataSize = Le32(block_ + 8), dataAt = Le32(block_ + 12);
  if (dataSize < 4 || static_cast<unsigned long long>(dataAt) + dataSize > size_) return nullptr;
  const BYTE *data = block_ + dataAt;
  const WORD entries = Le16(data);
  if (4ull + 6ull * entries > dataSize) return nullptr;
  for (WORD i = 0; i < entries; ++i) {
    const BYTE *e = data + 4 + 6 * i;
    const LONG height = static_cast<SHORT>(Le16(e));
    const LONG yMax = static_cast<SHORT>(Le16(e + 2)), yMin = static_cast<SHORT>(Le16(e + 4));
    if (h >= 0 ? yMax - yMin == h : (-h < 255 && height == -h)) return e;
  }
  return nullptr;
}

VdmxBuilder::~VdmxBuilder() {
  if (data_) privheap::_free(data_);
}

void *VdmxBuilder::operator new(size_t n) noexcept { return privheap::_malloc(n); }
void VdmxBuilder::operator delete(void *p) { privheap::_free(p); }

BOOL VdmxBuilder::Build(const BYTE *vdmx, DWORD length) {
  if (data_) privheap::_free(data_);
  data_ = nullptr;
  size_ = 0;
  if (!vdmx || length < 6) return FALSE;
  const WORD ratios = Be16(vdmx + 4);
  const unsigned long long offsetsAt = 6ull + 4ull * ratios;
  if (offsetsAt + 2ull * ratios > length) return FALSE;
  for (WORD r = 0; r < ratios; ++r) {
    const BYTE *rec = vdmx + 6 + 4 * r;
    const BYTE x = rec[1], yStart = rec[2], yEnd = rec[3];
    if (!((x == 1 && yStart <= 1 && yEnd != 0) || (x == 0 && yStart == 0 && yEnd == 0))) continue;
    const DWORD group = Be16(vdmx + offsetsAt + 2 * r);
    if (group + 4ull > length) return FALSE;
    const WORD entries = Be16(vdmx + group);
    if (group + 4ull + 6ull * entries > length) return FALSE;
    const DWORD size = 4 + 6 * DWORD(entries);
    auto *data = static_cast<BYTE *>(privheap::_malloc(size));
    if (!data) return FALSE;
    PutLe16(data, entries);
    data[2] = vdmx[group + 2];
    data[3] = vdmx[group + 3];
    for (DWORD i = 0; i < 3ull * entries; ++i) PutLe16(data + 4 + 2 * i, Be16(vdmx + group + 4 + 2 * i));
    data_ = data;
    size_ = size;
    return TRUE;
  }
  return FALSE;
}

void VdmxBuilder::Write(BYTE *out) const {
  if (!data_) return;
  PutLe32(out, 0);
  PutLe32(out + 4, 1);
  PutLe32(out + 8, size_);
  PutLe32(out + 12, VDMX_BLOCK_HEADER);
  memcpy(out + VDMX_BLOCK_HEADER, data_, size_);
}

DWORD pdlMakeVdmxRecord(const BYTE *vdmx, DWORD length, BYTE *out) {
  auto *builder = new VdmxBuilder;
  if (!builder) return 0;
  DWORD size = 0;
  if (builder->Build(vdmx, length)) {
    size = builder->RecordSize();
    if (out) builder->Write(out);
  }
  delete builder;
  return size;
}
