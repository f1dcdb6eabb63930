// The growable buffer and the journal's bitmap and path coders (coders.h).
#include "coders.h"

#include <cstdlib>
#include <cstring>

#include "recorder.h"

// ---- buffer -------------------------------------------------------------------------------------
void jfBufInit(JFBUF *b, BYTE *area, DWORD cbArea) {
  b->pData = area;
  b->fOwned = FALSE;
  b->cbUsed = 0;
  b->cbCapacity = cbArea;
  b->iReserved = 0;
  b->fFailed = FALSE;
}

namespace {

BOOL Grow(JFBUF *b, DWORD n) {
  if (b->fFailed) return FALSE;
  if (n < b->cbCapacity - b->cbUsed) return TRUE;
  const unsigned long long want = (static_cast<unsigned long long>(b->cbUsed) + n + JF_BUF_STEP) / JF_BUF_STEP *
                                  JF_BUF_STEP;
  if (want >= JF_MAX_OFFSET) {
    b->fFailed = TRUE;
    return FALSE;
  }
  BYTE *p;
  if (b->fOwned) {
    p = static_cast<BYTE *>(jfHeapRealloc(b->pData, static_cast<size_t>(want)));
  } else {
    p = static_cast<BYTE *>(jfAlloc(static_cast<size_t>(want)));
    if (p && b->cbUsed) std::memcpy(p, b->pData, b->cbUsed);
  }
  if (!p) {
    b->fFailed = TRUE;
    return FALSE;
  }
  b->pData = p;
  b->fOwned = TRUE;
  b->cbCapacity = static_cast<DWORD>(want);
  return TRUE;
}

}  // namespace

BOOL jfBufAppend(JFBUF *b, const void *data, DWORD n) {
  if (n == 0) return !b->fFailed;
  if (!Grow(b, n)) return FALSE;
  std::memcpy(b->pData + b->cbUsed, data, n);
  b->cbUsed += n;
  return TRUE;
}

BOOL jfBufAppendByte(JFBUF *b, BYTE v) { return jfBufAppend(b, &v, 1); }

BOOL jfBufReserve(JFBUF *b, DWORD n) {
  if (!Grow(b, n)) return FALSE;
  std::memset(b->pData + b->cbUsed, 0, n);
  b->iReserved = b->cbUsed;
  b->cbUsed += n;
  return TRUE;
}

void jfBufPatch(JFBUF *b, const void *data, DWORD n) {
  if (b->fFailed || b->iReserved + n > b->cbUsed) return;
  std::memcpy(b->pData + b->iReserved, data, n);
}

void jfBufReset(JFBUF *b, BYTE *area, DWORD cbArea, BOOL final) {
  b->cbUsed = 0;
  b->iReserved = 0;
  if (final) {
    if (b->fOwned) jfFree(b->pData);
    jfBufInit(b, area, cbArea);
  }
}

// ---- rows ---------------------------------------------------------------------------------------
void jfXorRow(BYTE *dst, const BYTE *row, const BYTE *prev, DWORD n) {
  if (!prev) {
    std::memcpy(dst, row, n);
    return;
  }
  for (DWORD i = 0; i < n; ++i) dst[i] = static_cast<BYTE>(row[i] ^ prev[i]);
}

BOOL jfPackBits(JFBUF *b, const BYTE *p, DWORD n) {
  DWORD i = 0;
  while (i < n) {
    DWORD run = 1;
    while (i + run < n && run < 129 && p[i + run] == p[i]) ++run;
    if (run >= 3) {
      const BYTE item[2] = {static_cast<BYTE>(1 - static_cast<int>(run)), p[i]};
      if (!jfBufAppend(b, item, 2)) return FALSE;
      i += run;
      continue;
    }
    // Literals up to 128, ending where three equal bytes begin.
    DWORD j = i;
    while (j < n && j - i < 128 && !(j + 2 < n && p[j] == p[j + 1] && p[j] == p[j + 2])) ++j;
    if (!jfBufAppendByte(b, static_cast<BYTE>(j - i - 1)) || !jfBufAppend(b, p + i, j - i)) return FALSE;
    i = j;
  }
  return TRUE;
}

void jfDeltaRow(BYTE *dst, const BYTE *row, const BYTE *prev, DWORD pixels, BOOL bgr) {
  BYTE last = 0;
  DWORD o = 0;
  for (int plane = 0; plane < 3; ++plane) {
    const int k = bgr ? 2 - plane : plane;
    for (DWORD x = 0; x < pixels; ++x) {
      const BYTE v = row[3 * x + k];
      const BYTE d = static_cast<BYTE>(prev ? v - prev[3 * x + k] : v);
      dst[o++] = static_cast<BYTE>(d - last);
      last = d;
    }
  }
}

namespace {

bool Nibble(BYTE v) {
  const int s = static_cast<signed char>(v);
  return s >= -8 && s <= 7;
}

}  // namespace

BOOL jfPackDeltas(JFBUF *b, const BYTE *p, DWORD n) {
  DWORD i = 0;
  while (i < n) {
    if (p[i] == 0 && (i + 1 == n || p[i + 1] == 0)) {
      DWORD j = i;
      while (j < n && p[j] == 0 && j - i < 64) ++j;
      if (!jfBufAppendByte(b, static_cast<BYTE>(0xC0 | (j - i - 1)))) return FALSE;
      i = j;
    } else if (Nibble(p[i])) {
      DWORD j = i;
      while (j < n && j - i < 64 && Nibble(p[j]) &&
             !(j + 2 < n && p[j] == 0 && p[j + 1] == 0 && p[j + 2] == 0))
        ++j;
      const DWORD count = j - i;
      if (count == 1) {
        if (!jfBufAppendByte(b, static_cast<BYTE>(0x80 | (p[i] & 0x0F)))) return FALSE;
      } else {
        if (!jfBufAppendByte(b, static_cast<BYTE>(0x40 | (count - 1)))) return FALSE;
        for (DWORD k = 0; k < count; k += 2) {
          const BYTE lo = p[i + k] & 0x0F;
          const BYTE hi = k + 1 < count ? static_cast<BYTE>((p[i + k + 1] & 0x0F) << 4) : 0;
          if (!jfBufAppendByte(b, static_cast<BYTE>(lo | hi))) return FALSE;
        }
      }
      i = j;
    } else {
      DWORD j = i;
      while (j < n && j - i < 64) {
        if (j + 1 < n && p[j] == 0 && p[j + 1] == 0) break;
        if (j + 3 < n && Nibble(p[j]) && Nibble(p[j + 1]) && Nibble(p[j + 2]) && Nibble(p[j + 3])) break;
        ++j;
      }
      if (j == i) ++j;  // the value that opened the run is never a nibble
      if (!jfBufAppendByte(b, static_cast<BYTE>(j - i - 1)) || !jfBufAppend(b, p + i, j - i)) return FALSE;
      i = j;
    }
  }
  return TRUE;
}

// ---- tiles --------------------------------------------------------------------------------------
DWORD jfTileSize(DWORD bpp) { return bpp == 1 ? 512 : 256; }

BOOL jfEncodeTiles(JFBUF *b, const JFBITMAPSRC &s, PFN_JFROWSINK sink, void *context) {
  const DWORD tile = jfTileSize(s.cBpp);
  const DWORD maxBytes = (tile * s.cBpp + 7) / 8;
  BYTE *scratch = static_cast<BYTE *>(jfAlloc(maxBytes));
  if (!scratch) {
    b->fFailed = TRUE;
    return FALSE;
  }
  BOOL ok = TRUE;
  for (DWORD band = 0; ok && band < s.cRows; band += tile) {
    const DWORD rows = s.cRows - band < tile ? s.cRows - band : tile;
    for (DWORD tx = 0; ok && tx < s.cPixels; tx += tile) {
      const DWORD pixels = s.cPixels - tx < tile ? s.cPixels - tx : tile;
      const DWORD bytes = static_cast<DWORD>((static_cast<unsigned long long>(pixels) * s.cBpp + 7) / 8);
      const DWORD start = s.cbOffset + static_cast<DWORD>(static_cast<unsigned long long>(tx) * s.cBpp / 8);
      for (DWORD r = 0; ok && r < rows; ++r) {
        const BYTE *row = s.pFirst + static_cast<long long>(band + r) * s.lStep + start;
        const BYTE *prev = r ? row - s.lStep : nullptr;
        switch (s.cBpp) {
          case 24:
            jfDeltaRow(scratch, row, prev, pixels, s.fBgr);
            ok = jfPackDeltas(b, scratch, bytes);
            break;
          case 16:
          case 32:
            ok = jfBufAppend(b, row, bytes);
            break;
          default:
            jfXorRow(scratch, row, prev, bytes);
            ok = jfPackBits(b, scratch, bytes);
            break;
        }
        if (ok && sink) ok = sink(context, b);
      }
    }
  }
  jfFree(scratch);
  return ok;
}

// ---- paths --------------------------------------------------------------------------------------
namespace {

constexpr long long kClassMax[4] = {7, 127, 32767, 2147483647LL};

int ClassOf(long long m) {
  for (int c = 0; c < 3; ++c)
    if (m <= kClassMax[c]) return c;
  return 3;
}

struct Group {
  DWORD at = 0;  // position of its header byte
  int n = 0;
  int cls = 0;
  bool raw = false;
};

BOOL CloseGroup(JFBUF *b, const Group &g) {
  if (g.n == 0) return TRUE;
  if (b->fFailed) return FALSE;
  b->pData[g.at] = static_cast<BYTE>(((g.n - 1) << 3) | (g.cls << 1) | (g.raw ? 1 : 0));
  return TRUE;
}

BOOL PutDelta(JFBUF *b, int cls, LONG dx, LONG dy) {
  BYTE v[8];
  switch (cls) {
    case 0:
      return jfBufAppendByte(b, static_cast<BYTE>((dx & 0x0F) | ((dy & 0x0F) << 4)));
    case 1:
      v[0] = static_cast<BYTE>(dx);
      v[1] = static_cast<BYTE>(dy);
      return jfBufAppend(b, v, 2);
    case 2:
      v[0] = static_cast<BYTE>(dx);
      v[1] = static_cast<BYTE>(dx >> 8);
      v[2] = static_cast<BYTE>(dy);
      v[3] = static_cast<BYTE>(dy >> 8);
      return jfBufAppend(b, v, 4);
    default:
      for (int i = 0; i < 4; ++i) v[i] = static_cast<BYTE>(static_cast<DWORD>(dx) >> (8 * i));
      for (int i = 0; i < 4; ++i) v[4 + i] = static_cast<BYTE>(static_cast<DWORD>(dy) >> (8 * i));
      return jfBufAppend(b, v, 8);
  }
}

long long Abs(LONG v) { return v < 0 ? -static_cast<long long>(v) : v; }

}  // namespace

BOOL jfEncodeBatch(JFBUF *b, const PATHDATA &pd, POINTFIX *prev) {
  const bool begin = (pd.flags & PD_BEGINSUBPATH) != 0;
  const ULONG points = pd.count;
  ULONG segments = points - (begin && points ? 1 : 0);
  if (pd.flags & PD_BEZIERS) segments /= 3;
  // Counts compare unsigned: a batch of its begin point alone has the count 0xFFFFFFFF,
  // which only the u32 form holds.
  const DWORD count = segments - 1;
  const BYTE flags = static_cast<BYTE>(pd.flags & PD_ALL);
  int form = count <= 31 ? 0 : count <= 255 ? 1 : count <= 65535 ? 2 : 3;
  BYTE head = static_cast<BYTE>((flags ? 1 : 0) | (form << 1) | (form == 0 ? count << 3 : 0));
  if (!jfBufAppendByte(b, head)) return FALSE;
  if (flags && !jfBufAppendByte(b, flags)) return FALSE;
  BYTE c[4];
  for (int i = 0; i < 4; ++i) c[i] = static_cast<BYTE>(count >> (8 * i));
  if (form == 1 && !jfBufAppend(b, c, 1)) return FALSE;
  if (form == 2 && !jfBufAppend(b, c, 2)) return FALSE;
  if (form == 3 && !jfBufAppend(b, c, 4)) return FALSE;
  if (begin) *prev = POINTFIX{0, 0};
  Group g;
  for (ULONG i = 0; i < points; ++i) {
    const POINTFIX p = pd.pptfx[i];
    LONG dx = static_cast<LONG>(static_cast<DWORD>(p.x) - static_cast<DWORD>(prev->x));
    LONG dy = static_cast<LONG>(static_cast<DWORD>(p.y) - static_cast<DWORD>(prev->y));
    *prev = p;
    const bool raw = (dx % 16) != 0 || (dy % 16) != 0;
    const long long fixMag = Abs(dx) > Abs(dy) ? Abs(dx) : Abs(dy);
    const long long own = raw ? fixMag : fixMag / 16;
    bool join = g.n > 0 && g.n < 32 && (g.raw || !raw);
    if (join) {
      const long long inGroup = g.raw ? fixMag : own;
      join = inGroup <= kClassMax[g.cls] && (g.cls == 0 || own > kClassMax[g.cls - 1]);
    }
    if (!join) {
      if (!CloseGroup(b, g)) return FALSE;
      g = Group{};
      g.raw = raw;
      g.cls = ClassOf(own);
      if (!jfBufReserve(b, 1)) return FALSE;
      g.at = b->iReserved;
    }
    ++g.n;
    const LONG sx = g.raw ? dx : dx / 16, sy = g.raw ? dy : dy / 16;
    if (!PutDelta(b, g.cls, sx, sy)) return FALSE;
  }
  return CloseGroup(b, g);
}

BOOL jfEncodePathBatches(JFBUF *b, PATHOBJ *ppo) {
  if (!ppo) return TRUE;
  PATHOBJ_vEnumStart(ppo);
  POINTFIX prev{0, 0};
  BOOL more;
  do {
    PATHDATA pd{};
    more = PATHOBJ_bEnum(ppo, &pd);
    if (pd.count == 0 && !(pd.flags & PD_BEGINSUBPATH)) continue;
    if (!jfEncodeBatch(b, pd, &prev)) return FALSE;
  } while (more);
  return TRUE;
}
