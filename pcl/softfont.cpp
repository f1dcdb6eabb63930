// The soft-font cache and the printer-memory budget (see softfont.h).
#include "softfont.h"

#include <cstring>

#include "channel.h"
#include "model_access.h"
#include "record_stream.h"

namespace {

constexpr LONG kHalfMegabyte = 524288;
constexpr LONG kMegabyte = 1048576;
constexpr DWORD MODELFLAG_NO_UNICODE_MAP = 0x80;
// Ids 16383 (bit 0) and, for HP-GL/2's copy of a typeface that does not fit 15 bits, 1 (bit
// 16382) never come from the allocator; nor does 0.
constexpr LONG kFirstBit = 1, kLastBit = 16381;

SOFTFONT *&Head(PDEV *pdev) { return reinterpret_cast<SOFTFONT *&>(pdev->softFonts.pList); }

bool BitSet(const BYTE *map, LONG b) { return (map[b / 8] >> (b % 8)) & 1; }
void SetBit(BYTE *map, LONG b, bool on) {
  if (on)
    map[b / 8] |= static_cast<BYTE>(1 << (b % 8));
  else
    map[b / 8] &= static_cast<BYTE>(~(1 << (b % 8)));
}

// The first run of `count` free bits scanning upwards, or -1.
LONG FindRun(const BYTE *map, LONG count) {
  LONG run = 0;
  for (LONG b = kFirstBit; b <= kLastBit; ++b) {
    run = BitSet(map, b) ? 0 : run + 1;
    if (run == count) return b - count + 1;
  }
  return -1;
}

// The least recently used temporary font other than `keep`.
SOFTFONT *LeastRecentTemporary(PDEV *pdev, const SOFTFONT *keep) {
  SOFTFONT *best = nullptr;
  for (SOFTFONT *s = Head(pdev); s; s = s->pNext)
    if (s != keep && s->fTemporary && (!best || s->iUse < best->iUse)) best = s;
  return best;
}

void ForgetCurrentFonts(PDEV *pdev) {
  pdev->textRun.dwFontPCL = 0;
  pdev->textRun.dwFontHPGL = 0;
}

void Unlink(PDEV *pdev, SOFTFONT *sf) {
  for (SOFTFONT **p = &Head(pdev); *p; p = &(*p)->pNext)
    if (*p == sf) {
      *p = sf->pNext;
      break;
    }
}

// Frees a font already unlinked or about to be: ids, header block, pool.
void Free(PDEV *pdev, SOFTFONT *sf) {
  Unlink(pdev, sf);
  for (ULONG k = 0; k < sf->cFonts; ++k) SetBit(pdev->softFonts.abIdsInUse, sf->iFirstId - 1 + static_cast<LONG>(k), false);
  if (sf->hHeader) GlobalFree(sf->hHeader);
  pdlPoolDestroy(sf->pPool);  // the object itself lives in its pool
}

void Release(PDEV *pdev, SOFTFONT *sf, bool deletes) {
  // The font's first id is deleted in the printer, and every further PCL font of it that
  // reached the printer (bitmap fonts' too), so that its ids can be defined afresh.
  if (deletes) {
    const bool bitmap = (sf->flags & SOFTFONT_BITMAP) != 0;
    for (ULONG k = 0; k < sf->cFonts; ++k) {
      const bool first = k == 0 && !bitmap;
      if (!first && (!BitSet(sf->pbFonts, static_cast<LONG>(k)) || (sf->fUnicodeMapped && k > 0))) continue;
      pdlWriteEscape(pdev, "*cD", pdlSoftFontId(sf, k));
      pdlWriteEscape(pdev, "*cF", 2);
    }
  }
  pdlGiveMemory(pdev, sf->cbCharged);
  sf->cbCharged = 0;
  Free(pdev, sf);
}

void ReleaseWhere(PDEV *pdev, BOOL all, bool deletes) {
  for (SOFTFONT *s = Head(pdev); s;) {
    SOFTFONT *next = s->pNext;
    if (all || s->fTemporary) Release(pdev, s, deletes);
    s = next;
  }
  ForgetCurrentFonts(pdev);
}

LONG SpaceGlyph(SOFTFONT *sf, FONTOBJ *pfo) {
  if (!(sf->flags & SOFTFONT_BITMAP)) {
    WORD g = 0;
    if (pdlCharToGlyph(&sf->reader, 0x20, &g)) return g;
  }
  const FD_GLYPHSET *gs = FONTOBJ_pfdg(pfo);
  for (ULONG r = 0; gs && r < gs->cRuns; ++r) {
    const WCRUN &w = gs->awcrun[r];
    if (0x20 >= w.wcLow && 0x20 < w.wcLow + w.cGlyphs) return static_cast<LONG>(w.phg ? w.phg[0x20 - w.wcLow] : 0x20);
  }
  return -1;
}

bool AnyFontDownloaded(const SOFTFONT *sf) {
  for (ULONG k = 0; k < sf->cFonts; ++k)
    if (BitSet(sf->pbFonts, static_cast<LONG>(k))) return true;
  return false;
}

}  // namespace

SOFTFONT *pdlCreateSoftFont(PDEV *pdev, ULONG glyphs, FONTOBJ *pfo, BOOL outline, STROBJ *pstro) {
  if (!pfo) return nullptr;
  if (glyphs == 0) glyphs = 1;
  const ULONG fonts = (glyphs + SOFTFONT_GLYPHS_PER_FONT - 1) / SOFTFONT_GLYPHS_PER_FONT;
  if (fonts > static_cast<ULONG>(kLastBit)) return nullptr;
  PDEVPOOL *pool = pdlPoolCreate();
  if (!pool) return nullptr;
  const IFIMETRICS *ifi = FONTOBJ_pifi(pfo);
  const size_t ifiBytes = ifi && ifi->cjThis >= sizeof(IFIMETRICS) ? ifi->cjThis : sizeof(IFIMETRICS);
  auto *sf = static_cast<SOFTFONT *>(pdlPoolAllocZero(pool, sizeof(SOFTFONT)));
  BYTE *bits = static_cast<BYTE *>(pdlPoolAllocZero(pool, (glyphs + 7) / 8 + (fonts + 7) / 8));
  auto *ifiCopy = static_cast<IFIMETRICS *>(pdlPoolAllocZero(pool, ifiBytes));
  if (!sf || !bits || !ifiCopy) {
    pdlPoolDestroy(pool);
    return nullptr;
  }
  if (ifi) memcpy(ifiCopy, ifi, ifiBytes);
  sf->cbSize = sizeof(SOFTFONT);
  sf->pPool = pool;
  sf->iUniq = pfo->iUniq;
  sf->iTTUniq = pfo->iTTUniq;
  sf->cGlyphs = glyphs;
  sf->cFonts = fonts;
  sf->pbGlyphs = bits;
  sf->pbFonts = bits + (glyphs + 7) / 8;
  sf->pifi = ifiCopy;
  sf->fTemporary = TRUE;
  sf->wcLowest = ifi ? ifi->wcFirstChar : 0;
  if (ifi && ifi->wcDefaultChar < sf->wcLowest) sf->wcLowest = ifi->wcDefaultChar;
  if (ifi && ifi->wcBreakChar < sf->wcLowest) sf->wcLowest = ifi->wcBreakChar;
  sf->reader.pool = pool;
  sf->reader.ifi = ifiCopy;
  sf->reader.charBias = ifiCopy->lCharBias;
  if (ifi && ifi->dpwszFaceName > 0 && static_cast<ULONG>(ifi->dpwszFaceName) < ifiBytes)
    sf->reader.faceName = reinterpret_cast<const WCHAR *>(reinterpret_cast<BYTE *>(ifiCopy) + ifi->dpwszFaceName);
  // Outline download when the TrueType file is there and readable; else bitmap glyphs.
  bool outlineOk = false;
  if (outline) {
    ULONG cj = 0;
    const void *file = FONTOBJ_pvTrueTypeFontFile(pfo, &cj);
    if (file && cj) {
      sf->pvFile = file;
      sf->cjFile = cj;
      outlineOk = pdlSetupTrueTypeFont(&sf->reader, static_cast<const BYTE *>(file), cj) != FALSE;
    }
  }
  const bool symbolCharset = ifiCopy->jWinCharSet == SYMBOL_CHARSET;
  if (!outlineOk) {
    sf->flags |= SOFTFONT_BITMAP;
    sf->fGlyphIndex = TRUE;
    sf->pvFile = nullptr;
    sf->cjFile = 0;
  } else {
    sf->fUnicodeMapped = !(pdev->dwModelFlags & MODELFLAG_NO_UNICODE_MAP) && !symbolCharset;
    sf->fGlyphIndex = !(symbolCharset || (sf->reader.flags & TTF_SYMBOL_CMAP));
  }
  if (pstro && (pstro->flAccel & SO_GLYPHINDEX_TEXTOUT)) sf->fGlyphIndex = TRUE;
  sf->reader.glyphIndexHandles = sf->fGlyphIndex;

  // Ids: the first free run, making room by releasing the least recently used temporary
  // fonts.
  BYTE *map = pdev->softFonts.abIdsInUse;
  LONG start;
  while ((start = FindRun(map, static_cast<LONG>(fonts))) < 0) {
    SOFTFONT *victim = LeastRecentTemporary(pdev, nullptr);
    if (!victim) {
      pdlPoolDestroy(pool);
      return nullptr;
    }
    Release(pdev, victim, true);
  }
  for (ULONG k = 0; k < fonts; ++k) SetBit(map, start + static_cast<LONG>(k), true);
  const LONG last = start + static_cast<LONG>(fonts) - 1;
  sf->iFirstId = last - static_cast<LONG>(fonts) + 2;
  sf->iUse = pdev->softFonts.iCreated++;
  sf->pNext = Head(pdev);
  Head(pdev) = sf;
  sf->iSpaceGlyph = SpaceGlyph(sf, pfo);
  return sf;
}

SOFTFONT *pdlFindSoftFont(PDEV *pdev, FONTOBJ *pfo, BOOL outline) {
  if (!pfo) return nullptr;
  for (SOFTFONT *s = Head(pdev); s; s = s->pNext) {
    if (outline ? (!(s->flags & SOFTFONT_BITMAP) && s->iTTUniq == pfo->iTTUniq) : s->iUniq == pfo->iUniq) return s;
  }
  return nullptr;
}

BOOL pdlRefreshSoftFont(PDEV *pdev, SOFTFONT *sf, FONTOBJ *pfo) {
  const IFIMETRICS *ifi = FONTOBJ_pifi(pfo);
  if (ifi) memcpy(sf->pifi, ifi, sizeof(IFIMETRICS));
  sf->iUse = pdev->softFonts.iCreated++;
  if (sf->flags & SOFTFONT_BITMAP) return TRUE;
  ULONG cj = 0;
  const void *file = FONTOBJ_pvTrueTypeFontFile(pfo, &cj);
  if (cj != sf->cjFile) return FALSE;
  if (file != sf->pvFile) {
    sf->pvFile = file;
    if (!pdlSetupTrueTypeFont(&sf->reader, static_cast<const BYTE *>(file), cj)) return FALSE;
  }
  return TRUE;
}

void pdlDeleteSoftFontFonts(PDEV *pdev, SOFTFONT *sf) {
  for (ULONG k = 0; k < sf->cFonts; ++k) {
    if (!BitSet(sf->pbFonts, static_cast<LONG>(k))) continue;
    if (!sf->fUnicodeMapped || k == 0) {
      pdlWriteEscape(pdev, "*cD", pdlSoftFontId(sf, k));
      pdlWriteEscape(pdev, "*cF", 2);
    }
    SetBit(sf->pbFonts, static_cast<LONG>(k), false);
  }
  memset(sf->pbGlyphs, 0, (sf->cGlyphs + 7) / 8);
  pdlGiveMemory(pdev, sf->cbCharged);
  sf->cbCharged = 0;
}

void pdlChargeSoftFont(PDEV *pdev, SOFTFONT *sf, LONG bytes) {
  const LONG state = pdlTakeMemory(pdev, bytes);
  const bool spent = state == 0;
  while (pdlMemoryState(pdev) == 0) {
    if (SOFTFONT *victim = LeastRecentTemporary(pdev, sf)) {
      Release(pdev, victim, true);
    } else if (AnyFontDownloaded(sf) || sf->cbCharged) {
      pdlDeleteSoftFontFonts(pdev, sf);
    } else {
      break;  // nothing left to free: the download goes ahead
    }
  }
  if (spent) {
    pdlWriteEscape(pdev, "*cD", pdlSoftFontId(sf, 0));
    pdlWriteFormat(pdev, LANG_PCL, "\x1b(0%dX", pdlSoftFontId(sf, 0));
  }
  if (!sf->fCharged) {
    sf->fCharged = TRUE;
    sf->fTemporary = pdev->output.fRecordMode && pdev->iRenderMode == RENDER_VECTOR ? state != 2 : TRUE;
  }
  pdlSetDownloadData(pdev, sf);
  sf->cbCharged += bytes;
}

void pdlChargeSoftFontHeader(PDEV *pdev, SOFTFONT *sf, LONG headerBytes, LONG wholeBytes) {
  const bool whole = pdev->output.fRecordMode && pdlMemoryStateAfter(pdev, wholeBytes) == 2;
  pdlChargeSoftFont(pdev, sf, whole ? wholeBytes : headerBytes);
}

void pdlSetDownloadData(PDEV *pdev, SOFTFONT *sf) { pdlSetOutputDataType(pdev, sf && !sf->fTemporary); }
void pdlSetOrdinaryData(PDEV *pdev) { pdlSetOutputDataType(pdev, FALSE); }

void pdlReleaseSoftFont(PDEV *pdev, SOFTFONT *sf) {
  if (sf) Release(pdev, sf, false);
}
void pdlReleaseSoftFonts(PDEV *pdev, BOOL all) { ReleaseWhere(pdev, all, true); }
void pdlForgetSoftFonts(PDEV *pdev, BOOL all) { ReleaseWhere(pdev, all, false); }

void pdlMoveSoftFonts(PDEV *newPdev, PDEV *oldPdev) {
  if (newPdev == oldPdev) return;
  pdlForgetSoftFonts(newPdev, TRUE);
  PDEVSOFTFONTS &to = newPdev->softFonts, &from = oldPdev->softFonts;
  to.iCreated = from.iCreated;
  to.pList = from.pList;
  memcpy(to.abIdsInUse, from.abIdsInUse, sizeof to.abIdsInUse);
  // The fonts' memory moves with them.
  for (SOFTFONT *s = Head(newPdev); s; s = s->pNext) {
    pdlGiveMemory(oldPdev, s->cbCharged);
    pdlTakeMemory(newPdev, s->cbCharged);
  }
  from.iCreated = 0;
  from.pList = nullptr;
  memset(from.abIdsInUse, 0, sizeof from.abIdsInUse);
}

LONG pdlSoftFontCount(const PDEV *pdev) {
  LONG n = 0;
  for (const SOFTFONT *s = static_cast<const SOFTFONT *>(pdev->softFonts.pList); s; s = s->pNext) ++n;
  return n;
}

// ---- the budget ----------------------------------------------------------------------------

void pdlInitFontMemory(PDEV *pdev) {
  MCB *mcb = pdev->head.pMCB;
  CDEVMODE *rec = PdevSettings(pdev);
  long long usable = pdlGetPrinterMemory(mcb, rec);
  // The halftone cells are downloaded too, once per orientation of the pattern origin.
  if (pdev->pHalftone) usable -= 2ll * pdev->pHalftone->wPatternMemory;
  if (usable < 0) usable = 0;
  pdlSetFontMemory(pdev, static_cast<LONG>(usable));
}

void pdlSetFontMemory(PDEV *pdev, LONG usable) {
  const LONG m = usable >= kMegabyte ? usable - kHalfMegabyte : kHalfMegabyte;
  pdev->lSoftFontBudget = m;
  pdev->lSoftFontMemory = m;
  pdev->lSoftFontLowWater = pdlLowWaterMark(pdev);
}

LONG pdlLowWaterMark(const PDEV *pdev) {
  const LONG m = pdev->lSoftFontBudget;
  if (!pdev->output.fRecordMode) return m;
  return m / 3 > kHalfMegabyte ? m / 3 : m;
}

LONG pdlMemoryStateAfter(const PDEV *pdev, LONG bytes) {
  const long long left = static_cast<long long>(pdev->lSoftFontMemory) - bytes;
  if (left <= 0) return 0;
  return left < pdlLowWaterMark(pdev) ? 1 : 2;
}

LONG pdlMemoryState(const PDEV *pdev) { return pdlMemoryStateAfter(pdev, 0); }

LONG pdlTakeMemory(PDEV *pdev, LONG bytes) {
  const long long left = static_cast<long long>(pdev->lSoftFontMemory) - bytes;
  pdev->lSoftFontMemory = static_cast<LONG>(left < -0x7FFFFFFFll ? -0x7FFFFFFFll : left);
  return pdlMemoryState(pdev);
}

void pdlGiveMemory(PDEV *pdev, LONG bytes) {
  const long long left = static_cast<long long>(pdev->lSoftFontMemory) + bytes;
  pdev->lSoftFontMemory = static_cast<LONG>(left > 0x7FFFFFFFll ? 0x7FFFFFFFll : left);
}
