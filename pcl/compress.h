// The PCL raster compression helpers shared by every raster writer of the PCL core: PackBits
// (method 2), delta row (method 3) and the block builder of adaptive compression (method 5).
// They work on byte buffers only, rows already in printer polarity (a set bit is ink), so
// each writer only frames their results with escape sequences.
#pragma once

#include <windows.h>

// What an encoder answers when its result would not serve (not shorter, or does not fit).
constexpr DWORD PCL_NOT_ENCODED = 0x80000000;

// The longest run or literal stretch of one PackBits count byte.
constexpr DWORD PACKBITS_MAX_RUN = 128;
// The most changed bytes one delta-row command byte covers, and the offset that asks for
// extension bytes.
constexpr DWORD DELTAROW_MAX_STRETCH = 8;
constexpr DWORD DELTAROW_OFFSET_EXTENDED = 31;

// PackBits of `length` bytes into `out` (room for `length` bytes). Answers the encoded length,
// or PCL_NOT_ENCODED when it would not be shorter than the row (also for an empty row).
DWORD pdlPackBits(const BYTE *row, BYTE *out, DWORD length);
// The same, answering PCL_NOT_ENCODED as soon as the result cannot be shorter than `limit`
// bytes (at most `length`): for a choice between methods where another one already gives
// `limit`. Any result it answers is the one pdlPackBits gives.
DWORD pdlPackBitsWithin(const BYTE *row, BYTE *out, DWORD length, DWORD limit);
// The fewest bytes PackBits can make of a row of `length` bytes (each count byte covers at
// most PACKBITS_MAX_RUN bytes and has at least one data byte after it).
constexpr DWORD pdlPackBitsLeast(DWORD length) { return 2 * ((length + PACKBITS_MAX_RUN - 1) / PACKBITS_MAX_RUN); }
// A lower bound of PackBits' result for this row: the row falls into stretches of equal
// bytes, and PackBits sends at least one byte of each (a single byte in a literal, a longer
// stretch as runs). Answers their number, or any number from `enough` on once it gets there.
DWORD pdlPackBitsAtLeast(const BYTE *row, DWORD length, DWORD enough);

// Delta row of `row` against `seed` (both `length` bytes) into `out` (room for `length`
// bytes); the first byte of the row counts only under `firstByteMask`. Answers the encoded
// length (0: the row equals the seed), or PCL_NOT_ENCODED when it would exceed the row.
DWORD pdlDeltaRow(const BYTE *seed, const BYTE *row, BYTE *out, DWORD length, BYTE firstByteMask);

// ---- adaptive compression (method 5) ------------------------------------------------------

// The most data bytes one method-5 transfer carries.
constexpr DWORD ADAPTIVE_BLOCK_LIMIT = 32761;
// Row codes inside a method-5 block.
enum : BYTE {
  ADAPTIVE_UNENCODED = 0,
  ADAPTIVE_PACKBITS = 2,
  ADAPTIVE_DELTAROW = 3,
  ADAPTIVE_EMPTY = 4,
  ADAPTIVE_DUPLICATE = 5,
};
// The longest run one repeat record counts (its count is 16 bits).
constexpr DWORD ADAPTIVE_MAX_REPEAT = 0xFFFF;

struct ADAPTIVEBLOCK {
  DWORD cbRow;        // bytes of every row
  BYTE *pSeed;        // the previous row (cbRow bytes)
  BYTE *pPacked;      // PackBits result (cbRow bytes)
  BYTE *pDelta;       // delta-row result (cbRow bytes)
  BYTE *pBlock;       // the block being built (ADAPTIVE_BLOCK_LIMIT bytes)
  DWORD cbBlock;      // bytes of the block so far
  BYTE bRepeatCode;   // code of the pending repeat record (0: none)
  DWORD cRepeat;      // rows it counts
  BOOL fSeedValid;    // the seed row may be used (not the first row after a block split)
};

// Work bytes an adaptive block of rows of `cbRow` bytes needs; 0 when a row cannot fit one
// block at all (such rows go as method 0/3 rows).
size_t pdlAdaptiveWorkSize(DWORD cbRow);
// Starts the first block of a raster graphic in `work` (pdlAdaptiveWorkSize bytes): the seed
// row is all zero, as the printer's is at the start of raster graphics.
void pdlAdaptiveBegin(ADAPTIVEBLOCK *block, BYTE *work, DWORD cbRow);
// The code the row would take now, and into *data and *cbData the bytes a coded row carries
// (none for the repeat codes).
BYTE pdlAdaptiveChooseCode(ADAPTIVEBLOCK *block, const BYTE *row, const BYTE **data, DWORD *cbData);
// Adds one row. FALSE when the block is full: the caller writes out the block (after
// pdlAdaptiveFinish), calls pdlAdaptiveNextBlock and adds the row again.
BOOL pdlAdaptiveAddRow(ADAPTIVEBLOCK *block, const BYTE *row);
// Writes the pending repeat record into the block; the block is then ready to go out.
void pdlAdaptiveFinish(ADAPTIVEBLOCK *block);
// Empties the block after it has gone out. The seed row is cleared, and the next row is
// coded without it, so that it decodes the same whether or not a printer keeps its seed row
// from one transfer to the next.
void pdlAdaptiveNextBlock(ADAPTIVEBLOCK *block);
