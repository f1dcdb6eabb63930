// The block builder of PCL compression method 5 (adaptive compression), see compress.h. A
// block is a sequence of row records: {code, big-endian 16-bit count} for runs of empty or
// duplicate rows, {code, big-endian 16-bit length, data} for unencoded, PackBits and
// delta-row rows.
#include "compress.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr DWORD kRecordHead = 3;

void PutHead(ADAPTIVEBLOCK *b, BYTE code, DWORD value) {
  b->pBlock[b->cbBlock++] = code;
  b->pBlock[b->cbBlock++] = static_cast<BYTE>(value >> 8);
  b->pBlock[b->cbBlock++] = static_cast<BYTE>(value);
}

bool AllZero(const BYTE *row, DWORD n) {
  DWORD i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    memcpy(&w, row + i, 8);
    if (w) return false;
  }
  for (; i < n; ++i)
    if (row[i]) return false;
  return true;
}

}  // namespace

size_t pdlAdaptiveWorkSize(DWORD cbRow) {
  // One coded row and the pending repeat record must fit an empty block.
  if (cbRow == 0 || static_cast<unsigned long long>(cbRow) + 2 * kRecordHead > ADAPTIVE_BLOCK_LIMIT) return 0;
  return 3 * static_cast<size_t>(cbRow) + ADAPTIVE_BLOCK_LIMIT;
}

void pdlAdaptiveBegin(ADAPTIVEBLOCK *b, BYTE *work, DWORD cbRow) {
  b->cbRow = cbRow;
  b->pSeed = work;
  b->pPacked = work + cbRow;
  b->pDelta = work + 2 * static_cast<size_t>(cbRow);
  b->pBlock = work + 3 * static_cast<size_t>(cbRow);
  b->cbBlock = 0;
  b->bRepeatCode = 0;
  b->cRepeat = 0;
  memset(b->pSeed, 0, cbRow);
  // The printer's seed row is zero at the start of raster graphics.
  b->fSeedValid = TRUE;
}

BYTE pdlAdaptiveChooseCode(ADAPTIVEBLOCK *b, const BYTE *row, const BYTE **data, DWORD *cbData) {
  *data = nullptr;
  *cbData = 0;
  if (AllZero(row, b->cbRow)) return ADAPTIVE_EMPTY;
  if (b->fSeedValid && memcmp(row, b->pSeed, b->cbRow) == 0) return ADAPTIVE_DUPLICATE;
  // Of two results of equal length the delta row wins: PackBits is tried only for a result
  // shorter than the delta row's, and not at all when the delta row is as short as PackBits
  // can ever be, or as short as PackBits can be for this row's stretches of equal bytes.
  const DWORD delta = b->fSeedValid ? pdlDeltaRow(b->pSeed, row, b->pDelta, b->cbRow, 0xFF) : PCL_NOT_ENCODED;
  const bool deltaOk = delta != PCL_NOT_ENCODED && delta < b->cbRow;
  const DWORD packed = deltaOk && (delta <= pdlPackBitsLeast(b->cbRow) || pdlPackBitsAtLeast(row, b->cbRow, delta) >= delta)
                           ? PCL_NOT_ENCODED
                           : pdlPackBitsWithin(row, b->pPacked, b->cbRow, deltaOk ? delta : b->cbRow);
  const bool packedOk = packed != PCL_NOT_ENCODED && packed < b->cbRow;
  if (deltaOk && (!packedOk || delta <= packed)) {
    *data = b->pDelta;
    *cbData = delta;
    return ADAPTIVE_DELTAROW;
  }
  if (packedOk) {
    *data = b->pPacked;
    *cbData = packed;
    return ADAPTIVE_PACKBITS;
  }
  *data = row;
  *cbData = b->cbRow;
  return ADAPTIVE_UNENCODED;
}

BOOL pdlAdaptiveAddRow(ADAPTIVEBLOCK *b, const BYTE *row) {
  const BYTE *data;
  DWORD cbData;
  const BYTE code = pdlAdaptiveChooseCode(b, row, &data, &cbData);
  const bool repeat = code == ADAPTIVE_EMPTY || code == ADAPTIVE_DUPLICATE;
  // Room for the pending repeat record (when this row ends it, or when it goes on and is
  // written at the end of the block) and for this row's own record.
  const bool endsRun = b->bRepeatCode && (b->bRepeatCode != code || b->cRepeat >= ADAPTIVE_MAX_REPEAT);
  const bool extendsRun = b->bRepeatCode && !endsRun;
  unsigned long long need = b->cbBlock;
  if (b->bRepeatCode) need += kRecordHead;
  if (!extendsRun) need += kRecordHead + (repeat ? 0 : cbData);
  if (need > ADAPTIVE_BLOCK_LIMIT) return FALSE;

  if (endsRun) {
    PutHead(b, b->bRepeatCode, b->cRepeat);
    b->bRepeatCode = 0;
    b->cRepeat = 0;
  }
  if (repeat) {
    b->bRepeatCode = code;
    ++b->cRepeat;
  } else {
    PutHead(b, code, cbData);
    memcpy(b->pBlock + b->cbBlock, data, cbData);
    b->cbBlock += cbData;
  }
  memcpy(b->pSeed, row, b->cbRow);
  b->fSeedValid = TRUE;
  return TRUE;
}

void pdlAdaptiveFinish(ADAPTIVEBLOCK *b) {
  if (b->bRepeatCode) {
    PutHead(b, b->bRepeatCode, b->cRepeat);
    b->bRepeatCode = 0;
    b->cRepeat = 0;
  }
}

void pdlAdaptiveNextBlock(ADAPTIVEBLOCK *b) {
  b->cbBlock = 0;
  b->bRepeatCode = 0;
  b->cRepeat = 0;
  memset(b->pSeed, 0, b->cbRow);
  b->fSeedValid = FALSE;
}
