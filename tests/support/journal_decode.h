// Test support: a reader of recorded journals written from the journal's format alone. It
// walks the header, the page directory and every page record by record, decodes the drawing
// records (blts with their bitmaps, palettes, paths, clips, brushes, pens, gradients, fonts,
// embedded faces and text), undoes the bitmap tiles, both row packers and the 24-bit delta
// planes and the path groups, checks that every id names an earlier record of the right type,
// and stops with a message at the first byte that does not fit. It reads the fixed layouts
// through the journal codec (anchored by its golden tests) and shares no code with the
// recorder's encoders, so one misreading cannot hide in both.
#pragma once

#include <windows.h>
#include <winddi.h>

#include <cstdint>
#include <string>
#include <vector>

#include "journal.h"
#include "journal_drawing.h"

namespace jnltest {

struct Bitmap {
  JNLBITMAP head;
  DWORD dataLength = 0;
  // Decoded rows in memory order, each (width x bpp + 7) / 8 bytes; RLE data in `rle`.
  std::vector<std::vector<BYTE>> rows;
  std::vector<BYTE> rle;
  // The row of picture line y (0 at the top).
  const std::vector<BYTE> &Line(int y) const;
};

struct PathBatch {
  DWORD flags = 0;
  DWORD segments = 0;
  std::vector<POINTFIX> points;  // absolute, 28.4
};
struct Path {
  std::vector<PathBatch> batches;
  std::vector<POINTFIX> AllPoints() const;
};

struct Record {
  BYTE type = 0;
  DWORD offset = 0;  // of the type byte
  int page = 0;      // 1-based
  // 40
  WORD escape = 0;
  std::vector<BYTE> data;
  // 28
  JNLBLT blt;
  std::vector<BYTE> colorAdjust;
  bool hasSource = false, hasMask = false;
  Bitmap source, mask;
  // 29
  DWORD id = 0;
  bool bitfields = false;
  std::vector<DWORD> entries;  // as stored: blue, green, red, 0 (or masks)
  // 30 and 41 kind 5
  JNLPATH path;
  Path points;
  // 41
  BYTE clipKind = 0;
  std::vector<RECTL> rects;
  // 15
  WORD brushKind = 0;
  DWORD hatchColour = 0, backColour = 0;
  WORD hatchStyle = 0;
  Bitmap pattern;
  // 17
  DWORD penBrush = 0, penStyle = 0;
  LONG penWidth = 0;
  DWORD miter = 0;
  std::vector<DWORD> styleEntries;
  // 32
  JNLGRADIENTHEAD gradient;
  POINTL origin{};
  std::vector<TRIVERTEX> vertices;
  std::vector<ULONG> meshes;
  // 11
  JNLFONT font;
  std::u16string faceName;
  std::vector<WORD> substitutions;
  float floats[4] = {};
  // 20
  JNLTEXT text;
  RECTL opaque{};
  std::u16string chars;
  std::vector<int32_t> advances;
  DWORD charInc = 0;
  std::vector<RECTL> extras;
  // 31
  std::vector<BYTE> fontFile;
};

struct Journal {
  DOCHEADREC head;
  std::vector<JNLDIRENTRY> directory;
  std::vector<DWORD> bitmapLengths;
  std::vector<Record> records;  // every page's records in order, end-of-page records included
  // The record at `offset` (nullptr when none starts there).
  const Record *At(DWORD offset) const;
  std::vector<const Record *> OfType(BYTE type) const;
};

// Decodes a whole journal file; false with `error` saying where and why.
bool ReadJournal(const std::vector<BYTE> &file, Journal *out, std::string *error);

// The pieces, for the coders' own tests (each false at the first byte that does not fit):
// bitmap data of `head` (rows in memory order); `bgr` reads the 24-bit planes as bytes 2, 1, 0.
bool DecodeBitmapData(const JNLBITMAP &head, const BYTE *data, size_t n, Bitmap *out, std::string *error,
                      bool bgr = false);
bool DecodePackBits(const BYTE *data, size_t n, size_t *used, size_t want, std::vector<BYTE> *out);
bool DecodeDeltas(const BYTE *data, size_t n, size_t *used, size_t want, std::vector<int8_t> *out);
// Path bytes (without the u32 length).
bool DecodePath(const BYTE *data, size_t n, Path *out, std::string *error);

}  // namespace jnltest
