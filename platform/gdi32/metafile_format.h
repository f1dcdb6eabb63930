// The byte layouts of the enhanced-metafile records this layer writes and plays (one struct
// per record type, sizes and offsets checked), the Windows metafile function numbers the
// converter reads, the enhanced metafile object behind an HENHMETAFILE, and the record
// walker that bounds-checks a metafile before anything reads it.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "core/handles.h"

namespace plat::gdi::emf {

struct Emr {
  DWORD iType;
  DWORD nSize;
};
struct EmrDword {  // SETMAPMODE, SETBKMODE, SETPOLYFILLMODE, SETROP2, SETTEXTALIGN, colours,
  Emr emr;         // SELECTOBJECT, DELETEOBJECT, RESTOREDC
  DWORD value;
};
struct EmrSize {   // SETWINDOWEXTEX, SETVIEWPORTEXTEX
  Emr emr;
  SIZEL szl;
};
struct EmrPoint {  // SETWINDOWORGEX, SETVIEWPORTORGEX, MOVETOEX, LINETO
  Emr emr;
  POINTL ptl;
};
struct EmrRect {   // RECTANGLE
  Emr emr;
  RECTL rcl;
};
struct EmrXform {  // SETWORLDTRANSFORM
  Emr emr;
  XFORM xform;
};
struct EmrPoly {   // POLYGON, POLYLINE: followed by cptl POINTLs
  Emr emr;
  RECTL rclBounds;
  DWORD cptl;
};
struct EmrCreatePen {
  Emr emr;
  DWORD ihPen;
  LOGPEN lopn;
};
struct LogBrush32 {  // LOGBRUSH as stored: the hatch is 32 bits
  UINT lbStyle;
  COLORREF lbColor;
  DWORD lbHatch;
};
struct EmrCreateBrush {
  Emr emr;
  DWORD ihBrush;
  LogBrush32 lb;
};
struct EmrCreateFont {  // longer records carry the extended font record after the LOGFONTW
  Emr emr;
  DWORD ihFont;
  LOGFONTW lf;
};
struct EmrText {
  POINTL ptlReference;
  DWORD nChars;
  DWORD offString;  // from the start of the record
  DWORD fOptions;
  RECTL rcl;
  DWORD offDx;      // from the start of the record; nChars 32-bit advances
};
struct EmrExtTextOutW {
  Emr emr;
  RECTL rclBounds;
  DWORD iGraphicsMode;
  FLOAT exScale;
  FLOAT eyScale;
  EmrText emrtext;
};
struct EmrEof {
  Emr emr;
  DWORD nPalEntries;
  DWORD offPalEntries;
  DWORD nSizeLast;
};

static_assert(sizeof(Emr) == 8 && sizeof(EmrDword) == 12, "EMR layouts");
static_assert(sizeof(EmrSize) == 16 && sizeof(EmrPoint) == 16 && sizeof(EmrRect) == 24, "EMR layouts");
static_assert(sizeof(EmrXform) == 32, "EMRSETWORLDTRANSFORM is 32 bytes");
static_assert(sizeof(EmrPoly) == 28, "EMRPOLYLINE is 28 bytes before its points");
static_assert(sizeof(EmrCreatePen) == 28, "EMRCREATEPEN is 28 bytes");
static_assert(sizeof(EmrCreateBrush) == 24, "EMRCREATEBRUSHINDIRECT is 24 bytes");
static_assert(sizeof(EmrCreateFont) == 104 && offsetof(EmrCreateFont, lf) == 12, "EMREXTCREATEFONTINDIRECTW");
static_assert(sizeof(EmrText) == 40, "EMRTEXT is 40 bytes");
static_assert(sizeof(EmrExtTextOutW) == 76 && offsetof(EmrExtTextOutW, emrtext) == 36, "EMREXTTEXTOUTW");
static_assert(sizeof(EmrEof) == 20, "EMREOF is 20 bytes");

// The smallest size a record of a type may have to be played (0: any size from 8).
DWORD min_record_size(DWORD type);

// Walks the records of a metafile image. valid() checks the whole image first: the header
// (type, size, signature, nBytes within the image), every record's size (at least 8, a
// multiple of 4, inside nBytes, at least its type's minimum), variable parts inside their
// record, and an EOF record last.
bool valid_image(const BYTE *data, size_t size);
// One record on its own (PlayEnhMetaFileRecord gets records from the caller): its size and
// variable parts fit `size` bytes.
bool valid_record(const BYTE *rec, size_t size);

// Copies a record field out of possibly unaligned bytes.
template <class T>
T read_as(const BYTE *p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// An enhanced metafile: its bytes, starting with the ENHMETAHEADER.
struct EnhMetaFile : Object {
  ObjectKind kind() const override { return ObjectKind::Other; }
  static constexpr DWORD kTag = 0x454D4631;  // tells this Other object apart
  DWORD tag = kTag;
  std::vector<BYTE> bytes;
  // The header; fields past a short (88-byte) header read 0.
  ENHMETAHEADER header() const {
    ENHMETAHEADER h{};
    std::memcpy(&h, bytes.data(), std::min<size_t>(sizeof h, read_as<DWORD>(bytes.data() + 4)));
    return h;
  }
};

// Hands out a handle for a checked image; nullptr with ERROR_INVALID_DATA when it is not one.
HENHMETAFILE insert_metafile(std::vector<BYTE> bytes);
std::shared_ptr<EnhMetaFile> metafile_get(HENHMETAFILE h);

// Builds an enhanced metafile image record by record.
class Writer {
 public:
  Writer();
  template <class T>
  void add(const T &rec) {
    add_bytes(&rec, sizeof rec);
  }
  void add_bytes(const void *p, size_t n);
  // Appends a record of a fixed part and a variable tail (points, text).
  void add_with_tail(const void *fixed, size_t n, const void *tail, size_t tail_n);
  void add_dword(DWORD type, DWORD v);
  void add_point(DWORD type, LONG x, LONG y);
  void add_size(DWORD type, LONG cx, LONG cy);
  void add_poly(DWORD type, const POINTL *pts, DWORD count);
  void add_text(LONG x, LONG y, UINT options, const RECT *rect, const WCHAR *text, DWORD count, const INT *dx);
  void note_handles(DWORD highest) {
    if (highest + 1 > handles_) handles_ = highest + 1;
  }
  // Ends with EOF and fills in the header.
  std::vector<BYTE> finish(const RECTL &bounds, const RECTL &frame, SIZEL device_px, SIZEL device_mm,
                           SIZEL device_um);

 private:
  std::vector<BYTE> out_;
  DWORD records_ = 1;
  DWORD handles_ = 1;
};

// Windows metafile function numbers of the records the converter understands.
enum : WORD {
  META_EOF = 0x0000,
  META_SAVEDC = 0x001E,
  META_SETBKMODE = 0x0102,
  META_SETMAPMODE = 0x0103,
  META_SETROP2 = 0x0104,
  META_SETPOLYFILLMODE = 0x0106,
  META_RESTOREDC = 0x0127,
  META_SELECTOBJECT = 0x012D,
  META_SETTEXTALIGN = 0x012E,
  META_DELETEOBJECT = 0x01F0,
  META_SETBKCOLOR = 0x0201,
  META_SETTEXTCOLOR = 0x0209,
  META_SETWINDOWORG = 0x020B,
  META_SETWINDOWEXT = 0x020C,
  META_SETVIEWPORTORG = 0x020D,
  META_SETVIEWPORTEXT = 0x020E,
  META_LINETO = 0x0213,
  META_MOVETO = 0x0214,
  META_CREATEPENINDIRECT = 0x02FA,
  META_CREATEFONTINDIRECT = 0x02FB,
  META_CREATEBRUSHINDIRECT = 0x02FC,
  META_POLYGON = 0x0324,
  META_POLYLINE = 0x0325,
  META_RECTANGLE = 0x041B,
  META_TEXTOUT = 0x0521,
  META_EXTTEXTOUT = 0x0A32,
};

}  // namespace plat::gdi::emf
