// Enhanced metafiles as objects: checking an image record by record before it gets a handle,
// building images (the converter and the recorder both write through Writer), and the
// calls on the handle: SetEnhMetaFileBits, GetEnhMetaFileBits, GetEnhMetaFileHeader and
// DeleteEnhMetaFile.
#include <windows.h>

#include <algorithm>

#include "core/faults.h"
#include "gdi32/metafile_format.h"

using namespace plat;
using namespace plat::gdi::emf;

namespace plat::gdi::emf {

DWORD min_record_size(DWORD type) {
  switch (type) {
    case EMR_HEADER: return 88;
    case EMR_POLYGON:
    case EMR_POLYLINE: return sizeof(EmrPoly);
    case EMR_SETWINDOWEXTEX:
    case EMR_SETWINDOWORGEX:
    case EMR_SETVIEWPORTEXTEX:
    case EMR_SETVIEWPORTORGEX:
    case EMR_MOVETOEX:
    case EMR_LINETO: return 16;
    case EMR_EOF: return sizeof(EmrEof);
    case EMR_SETMAPMODE:
    case EMR_SETBKMODE:
    case EMR_SETPOLYFILLMODE:
    case EMR_SETROP2:
    case EMR_SETTEXTALIGN:
    case EMR_SETTEXTCOLOR:
    case EMR_SETBKCOLOR:
    case EMR_RESTOREDC:
    case EMR_SELECTOBJECT:
    case EMR_DELETEOBJECT: return 12;
    case EMR_SAVEDC: return 8;
    case EMR_SETWORLDTRANSFORM: return sizeof(EmrXform);
    case EMR_CREATEPEN: return sizeof(EmrCreatePen);
    case EMR_CREATEBRUSHINDIRECT: return sizeof(EmrCreateBrush);
    case EMR_RECTANGLE: return sizeof(EmrRect);
    case EMR_EXTCREATEFONTINDIRECTW: return sizeof(EmrCreateFont);
    case EMR_EXTTEXTOUTW: return sizeof(EmrExtTextOutW);
    default: return 8;
  }
}

namespace {

bool inside(DWORD off, uint64_t len, DWORD size) { return off <= size && len <= size - off; }

// The variable parts of a record lie inside it.
bool record_parts_ok(const BYTE *r, DWORD type, DWORD size) {
  if (type == EMR_POLYGON || type == EMR_POLYLINE) {
    DWORD n = read_as<DWORD>(r + offsetof(EmrPoly, cptl));
    return inside(sizeof(EmrPoly), uint64_t{n} * sizeof(POINTL), size);
  }
  if (type == EMR_EXTTEXTOUTW) {
    EmrText t = read_as<EmrText>(r + offsetof(EmrExtTextOutW, emrtext));
    if (!inside(t.offString, uint64_t{t.nChars} * 2, size)) return false;
    if (t.offDx != 0 && !inside(t.offDx, uint64_t{t.nChars} * 4, size)) return false;
  }
  return true;
}

}  // namespace

bool valid_image(const BYTE *data, size_t size) {
  if (!data || size < 88 || size > 0x7FFFFFFF) return false;
  ENHMETAHEADER h{};
  std::memcpy(&h, data, std::min<size_t>(sizeof h, size));
  if (h.iType != EMR_HEADER || h.dSignature != ENHMETA_SIGNATURE || h.nSize < 88 || h.nSize > size ||
      h.nSize % 4 != 0 || h.nBytes > size || h.nBytes < h.nSize || h.nHandles == 0)
    return false;
  DWORD off = 0;
  bool eof = false;
  while (off < h.nBytes) {
    if (eof || h.nBytes - off < 8) return false;  // records after EOF, or a cut record
    DWORD type = read_as<DWORD>(data + off), rsize = read_as<DWORD>(data + off + 4);
    if (rsize < 8 || rsize % 4 != 0 || rsize > h.nBytes - off) return false;
    if (off == 0 ? type != EMR_HEADER : type == EMR_HEADER) return false;
    if (rsize < min_record_size(type)) return false;
    if (!record_parts_ok(data + off, type, rsize)) return false;
    if (type == EMR_EOF) eof = true;
    off += rsize;
  }
  return eof;
}

bool valid_record(const BYTE *rec, size_t size) {
  if (!rec || size < 8) return false;
  DWORD type = read_as<DWORD>(rec), rsize = read_as<DWORD>(rec + 4);
  return rsize >= 8 && rsize <= size && rsize >= min_record_size(type) && record_parts_ok(rec, type, rsize);
}

HENHMETAFILE insert_metafile(std::vector<BYTE> bytes) {
  if (!valid_image(bytes.data(), bytes.size())) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  auto m = std::make_shared<EnhMetaFile>();
  DWORD used = read_as<DWORD>(bytes.data() + offsetof(ENHMETAHEADER, nBytes));
  bytes.resize(used);
  m->bytes = std::move(bytes);
  return static_cast<HENHMETAFILE>(handle_insert(m));
}

std::shared_ptr<EnhMetaFile> metafile_get(HENHMETAFILE h) {
  auto o = handle_get(h);
  if (!o || o->kind() != ObjectKind::Other) return nullptr;
  auto m = std::dynamic_pointer_cast<EnhMetaFile>(o);
  if (!m || m->tag != EnhMetaFile::kTag) return nullptr;
  return m;
}

Writer::Writer() { out_.resize(sizeof(ENHMETAHEADER)); }

void Writer::add_bytes(const void *p, size_t n) {
  const BYTE *b = static_cast<const BYTE *>(p);
  out_.insert(out_.end(), b, b + n);
  ++records_;
}

void Writer::add_with_tail(const void *fixed, size_t n, const void *tail, size_t tail_n) {
  size_t at = out_.size();
  const BYTE *f = static_cast<const BYTE *>(fixed);
  out_.insert(out_.end(), f, f + n);
  if (tail_n) {
    const BYTE *t = static_cast<const BYTE *>(tail);
    out_.insert(out_.end(), t, t + tail_n);
  }
  while ((out_.size() - at) % 4) out_.push_back(0);
  DWORD size = static_cast<DWORD>(out_.size() - at);
  std::memcpy(&out_[at + 4], &size, 4);
  ++records_;
}

void Writer::add_dword(DWORD type, DWORD v) { add(EmrDword{{type, sizeof(EmrDword)}, v}); }
void Writer::add_point(DWORD type, LONG x, LONG y) { add(EmrPoint{{type, sizeof(EmrPoint)}, {x, y}}); }
void Writer::add_size(DWORD type, LONG cx, LONG cy) { add(EmrSize{{type, sizeof(EmrSize)}, {cx, cy}}); }

void Writer::add_poly(DWORD type, const POINTL *pts, DWORD count) {
  EmrPoly r{{type, 0}, {0, 0, -1, -1}, count};
  if (count) {
    r.rclBounds = RECTL{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
    for (DWORD i = 1; i < count; ++i) {
      r.rclBounds.left = std::min(r.rclBounds.left, pts[i].x);
      r.rclBounds.top = std::min(r.rclBounds.top, pts[i].y);
      r.rclBounds.right = std::max(r.rclBounds.right, pts[i].x);
      r.rclBounds.bottom = std::max(r.rclBounds.bottom, pts[i].y);
    }
  }
  add_with_tail(&r, sizeof r, pts, size_t{count} * sizeof(POINTL));
}

void Writer::add_text(LONG x, LONG y, UINT options, const RECT *rect, const WCHAR *text, DWORD count,
                      const INT *dx) {
  EmrExtTextOutW r{};
  r.emr.iType = EMR_EXTTEXTOUTW;
  r.rclBounds = RECTL{0, 0, -1, -1};
  r.iGraphicsMode = GM_COMPATIBLE;
  r.exScale = r.eyScale = 1;
  r.emrtext.ptlReference = POINTL{x, y};
  r.emrtext.nChars = count;
  r.emrtext.fOptions = options;
  if (rect) r.emrtext.rcl = RECTL{rect->left, rect->top, rect->right, rect->bottom};
  DWORD text_bytes = (count * 2 + 3) & ~3u;
  r.emrtext.offString = sizeof r;
  r.emrtext.offDx = dx ? sizeof r + text_bytes : 0;
  std::vector<BYTE> tail(text_bytes + (dx ? count * 4 : 0), 0);
  if (count) std::memcpy(tail.data(), text, count * 2);
  if (dx && count) std::memcpy(tail.data() + text_bytes, dx, count * 4);
  add_with_tail(&r, sizeof r, tail.data(), tail.size());
}

std::vector<BYTE> Writer::finish(const RECTL &bounds, const RECTL &frame, SIZEL device_px, SIZEL device_mm,
                                 SIZEL device_um) {
  add(EmrEof{{EMR_EOF, sizeof(EmrEof)}, 0, sizeof(EmrEof) - 4, sizeof(EmrEof)});
  ENHMETAHEADER h{};
  h.iType = EMR_HEADER;
  h.nSize = sizeof h;
  h.rclBounds = bounds;
  h.rclFrame = frame;
  h.dSignature = ENHMETA_SIGNATURE;
  h.nVersion = 0x10000;
  h.nBytes = static_cast<DWORD>(out_.size());
  h.nRecords = records_;
  h.nHandles = static_cast<WORD>(std::min<DWORD>(handles_, 0xFFFF));
  h.szlDevice = device_px;
  h.szlMillimeters = device_mm;
  h.szlMicrometers = device_um;
  std::memcpy(out_.data(), &h, sizeof h);
  return std::move(out_);
}

}  // namespace plat::gdi::emf

WINGDIAPI HENHMETAFILE WINAPI SetEnhMetaFileBits(UINT size, const BYTE *data) {
  if (!data || size == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  try {
    return insert_metafile(std::vector<BYTE>(data, data + size));
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

WINGDIAPI UINT WINAPI GetEnhMetaFileBits(HENHMETAFILE h, UINT size, LPBYTE data) {
  auto m = metafile_get(h);
  if (!m) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  UINT need = static_cast<UINT>(m->bytes.size());
  if (!data) return need;
  if (size < need) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(data, m->bytes.data(), need);
  return need;
}

WINGDIAPI UINT WINAPI GetEnhMetaFileHeader(HENHMETAFILE h, UINT size, LPENHMETAHEADER header) {
  auto m = metafile_get(h);
  if (!m) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  UINT have = std::min<UINT>(read_as<DWORD>(m->bytes.data() + 4), sizeof(ENHMETAHEADER));
  if (!header) return have;
  // The documented answer: as much of the header as fits, and its size.
  UINT n = std::min(size, have);
  if (n < 8) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::memset(header, 0, std::min<UINT>(size, sizeof(ENHMETAHEADER)));
  std::memcpy(header, m->bytes.data(), n);
  return n;
}

WINGDIAPI BOOL WINAPI DeleteEnhMetaFile(HENHMETAFILE h) {
  if (!metafile_get(h)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  handle_remove(h);
  return TRUE;
}
