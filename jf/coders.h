// The recorder's growable byte buffer and the journal's row and path coders: the XOR rows and
// the PackBits variant of 1, 4 and 8 bpp tiles, the three-plane delta rows of 24 bpp tiles and
// their nibble/zero/raw packer, the tiling of a bitmap band by band in memory order, and the
// compact path coding. They write into a buffer only, so the blt, brush, clip and path
// recorders share them and their tests and benchmarks run without a journal.
#pragma once

#include <windows.h>
#include <winddi.h>

// The growable buffer: it starts on a caller's area (the 4096 bytes inside JFSTATE) and moves
// to an owned block of the module heap, growing in 8192-byte steps.
struct JFBUF {
  BYTE *pData;
  BOOL fOwned;
  DWORD cbUsed;
  DWORD cbCapacity;
  DWORD iReserved;
  BOOL fFailed;  // an append could not grow the buffer
};
constexpr DWORD JF_BUF_STEP = 8192;

void jfBufInit(JFBUF *b, BYTE *area, DWORD cbArea);
BOOL jfBufAppend(JFBUF *b, const void *data, DWORD n);
BOOL jfBufAppendByte(JFBUF *b, BYTE v);
// Reserves n bytes (filled with zero) and remembers their position for jfBufPatch.
BOOL jfBufReserve(JFBUF *b, DWORD n);
void jfBufPatch(JFBUF *b, const void *data, DWORD n);
inline DWORD jfBufLength(const JFBUF *b) { return b->cbUsed; }
// Empties the buffer; with `final` also frees an owned block and returns to the caller's area.
void jfBufReset(JFBUF *b, BYTE *area, DWORD cbArea, BOOL final);

// Row coders.
void jfXorRow(BYTE *dst, const BYTE *row, const BYTE *prev, DWORD n);  // prev nullptr: copy
BOOL jfPackBits(JFBUF *b, const BYTE *row, DWORD n);
// 24 bpp: three planes of deltas from `prev` (nullptr: the values themselves), each minus the
// previous delta; `bgr` takes the planes as bytes 2, 1, 0.
void jfDeltaRow(BYTE *dst, const BYTE *row, const BYTE *prev, DWORD pixels, BOOL bgr);
BOOL jfPackDeltas(JFBUF *b, const BYTE *coded, DWORD n);

// A bitmap's covered part as the tiler reads it: row k of memory order starts at
// pFirst + k * lStep (lStep the signed distance between memory rows), cBytesOffset bytes in.
struct JFBITMAPSRC {
  const BYTE *pFirst;
  LONG lStep;
  DWORD cRows;
  DWORD cbOffset;  // byte of the first covered column within a row
  DWORD cPixels;   // covered columns
  DWORD cBpp;      // 1, 4, 8, 16, 24, 32
  BOOL fBgr;       // 24 bpp plane order 2, 1, 0
};
// Called after every coded row with the buffer; answers FALSE to stop (a failed write).
typedef BOOL (*PFN_JFROWSINK)(void *context, JFBUF *b);
// Tiles and codes the bitmap; with a sink the buffer is handed over (and emptied) after every
// row, without one everything stays in the buffer.
BOOL jfEncodeTiles(JFBUF *b, const JFBITMAPSRC &src, PFN_JFROWSINK sink, void *context);
DWORD jfTileSize(DWORD bpp);

// The compact path coding of every batch of `ppo` into the buffer (without the u32 length).
BOOL jfEncodePathBatches(JFBUF *b, PATHOBJ *ppo);
// One batch, continuing from `prev` (updated to the batch's last point).
BOOL jfEncodeBatch(JFBUF *b, const PATHDATA &pd, POINTFIX *prev);
