// The symbol-set list of a device context (see symsets.h).
#include "symsets.h"

#include <cstring>

#include "fontrecord_layout.h"
#include "fontres.h"
#include "module_frame.h"
#include "pool.h"

namespace {

using fontrecord::ReadU16;
DWORD U32(const BYTE *p, DWORD at) { return fontrecord::ReadU32(p, at); }
WORD U16(const BYTE *p, DWORD at) { return ReadU16(p, at); }

// The process's merged sets: global-memory copies, appended under the module's semaphore and
// never freed, so a pointer into the list stays good for the life of the process.
constexpr LONG kSharedCapacity = 256;
const BYTE *g_shared[kSharedCapacity];
LONG g_sharedCount = 0;
LONG g_mergeCount = 0;

bool MaskIs(const BYTE *set, DWORD low, DWORD high) {
  return U32(set, SYMSET_MASK_LOW) == low && U32(set, SYMSET_MASK_HIGH) == high;
}

bool IsDefaultAlias(DWORD low, DWORD high) { return (high & 0x10000000) || (low == 0x07FFFFFF && high == 0); }

const BYTE *SharedWithMask(DWORD low, DWORD high) {
  for (LONG i = 0; i < g_sharedCount; ++i)
    if (MaskIs(g_shared[i], low, high)) return g_shared[i];
  return nullptr;
}

bool InDeviceList(const PDEV *pdev, const BYTE *set) {
  for (LONG i = 0; i < pdev->symbolSets.cSets; ++i)
    if (pdev->symbolSets.ppSets[i] == set) return true;
  return false;
}

}  // namespace

bool pdlSymbolSetUsable(const BYTE *set, ULONG size, DWORD modelFlags) {
  return symset_merge::SymsetRecordUsable(set, size, (modelFlags & MODELFLAG_DOUBLEBYTE) != 0);
}

BOOL pdlAddSymbolSet(PDEV *pdev, const BYTE *set) {
  PDEVSYMSETS &s = pdev->symbolSets;
  if (s.cSets == s.cCapacity) {
    const LONG capacity = s.cCapacity ? s.cCapacity * 2 : 16;
    auto **grown = static_cast<const BYTE **>(pdlPoolAlloc(pdev->pPool, sizeof(BYTE *) * capacity));
    if (!grown) return FALSE;
    if (s.cSets) memcpy(grown, s.ppSets, sizeof(BYTE *) * s.cSets);
    pdlPoolFree(pdev->pPool, s.ppSets);
    s.ppSets = grown;
    s.cCapacity = capacity;
  }
  s.ppSets[s.cSets++] = set;
  if (!s.pDefault && MaskIs(set, FONTRES_DEFAULT_MASK_LOW, FONTRES_DEFAULT_MASK_HIGH)) {
    s.pDefault = set;
    s.pDefaultComponents = set + U32(set, SYMSET_COMPONENT_TABLE);
  }
  return TRUE;
}

void pdlReleaseSymbolSets(PDEV *pdev) {
  PDEVSYMSETS &s = pdev->symbolSets;
  pdlPoolFree(pdev->pPool, s.ppSets);
  s = PDEVSYMSETS{};
}

BOOL pdlLoadSymbolSets(PDEV *pdev) {
  pdlReleaseSymbolSets(pdev);
  HMODULE module = pdev->head.pMCB->hFontRes;
  if (!module) return FALSE;
  const DWORD flags = pdev->dwModelFlags;
  // Ids follow without gaps; the list ends at the first missing id. The bound only keeps a
  // broken module from making this loop run for ever.
  for (int id = FONTRES_FIRST_SYMBOLSET; id < 0x10000; ++id) {
    ULONG size = 0;
    const auto *set = static_cast<const BYTE *>(EngFindResource(module, id, RT_SYMBOLSET, &size));
    if (!set) break;
    if (!pdlSymbolSetUsable(set, size, flags)) continue;
    if (!pdlAddSymbolSet(pdev, set)) return FALSE;
  }
  pdlLockSymbolSetList();
  BOOL ok = TRUE;
  for (LONG i = 0; ok && i < g_sharedCount; ++i) ok = pdlAddSymbolSet(pdev, g_shared[i]);
  pdlUnlockSymbolSetList();
  if (!ok) return FALSE;
  if (!pdev->symbolSets.pDefault) pdlMergeSymbolSets(pdev, FONTRES_DEFAULT_MASK_LOW, FONTRES_DEFAULT_MASK_HIGH);
  return pdev->symbolSets.pDefault ? TRUE : FALSE;
}

const BYTE *pdlFindSymbolSet(PDEV *pdev, DWORD maskLow, DWORD maskHigh) {
  if (IsDefaultAlias(maskLow, maskHigh)) return pdev->symbolSets.pDefault;
  if (maskLow == 0 && maskHigh == 0) return nullptr;
  const PDEVSYMSETS &s = pdev->symbolSets;
  for (LONG i = 0; i < s.cSets; ++i)
    if (MaskIs(s.ppSets[i], maskLow, maskHigh)) return s.ppSets[i];
  return pdlMergeSymbolSets(pdev, maskLow, maskHigh);
}

const BYTE *pdlShareSymbolSet(const BYTE *set) {
  const DWORD low = U32(set, SYMSET_MASK_LOW), high = U32(set, SYMSET_MASK_HIGH);
  pdlLockSymbolSetList();
  const BYTE *shared = SharedWithMask(low, high);
  if (!shared && g_sharedCount < kSharedCapacity) {
    const DWORD size = U32(set, SYMSET_SIZE);
    auto *copy = static_cast<BYTE *>(GlobalAlloc(GMEM_FIXED, size));
    if (copy) {
      memcpy(copy, set, size);
      g_shared[g_sharedCount++] = copy;
      shared = copy;
    }
  }
  pdlUnlockSymbolSetList();
  return shared;
}

const BYTE *pdlMergeSymbolSets(PDEV *pdev, DWORD maskLow, DWORD maskHigh) {
  const unsigned long long want = static_cast<unsigned long long>(maskHigh) << 32 | maskLow;
  if (!want) return nullptr;
  // Another device context may have merged this mask since this one loaded its list.
  pdlLockSymbolSetList();
  const BYTE *shared = SharedWithMask(maskLow, maskHigh);
  pdlUnlockSymbolSetList();
  if (shared) {
    if (!InDeviceList(pdev, shared) && !pdlAddSymbolSet(pdev, shared)) return nullptr;
    return shared;
  }
  PDEVPOOL *pool = pdev->pPool;
  BYTE *result = nullptr;
  const LONG count = pdev->symbolSets.cSets;
  for (LONG i = 0; i < count; ++i) {
    const BYTE *set = pdev->symbolSets.ppSets[i];
    const DWORD kind = U32(set, SYMSET_KIND);
    if (kind > 1 || U16(set, SYMSET_COMPONENTS) != 1 || !(symset_merge::SymsetMask(set) & want)) continue;
    if (!result) {
      const DWORD size = U32(set, SYMSET_SIZE);
      result = static_cast<BYTE *>(pdlPoolAlloc(pool, size));
      if (!result) return nullptr;
      memcpy(result, set, size);
      continue;
    }
    const size_t size = symset_merge::MergedSize(result, set);
    auto *next = size ? static_cast<BYTE *>(pdlPoolAlloc(pool, size)) : nullptr;
    if (!next) {
      pdlPoolFree(pool, result);
      return nullptr;
    }
    symset_merge::WriteMerged(result, set, next, size);
    pdlPoolFree(pool, result);
    result = next;
  }
  if (!result) return nullptr;
  if (!MaskIs(result, maskLow, maskHigh)) {
    pdlPoolFree(pool, result);
    return nullptr;
  }
  InterlockedIncrement(&g_mergeCount);
  if (!pdlAddSymbolSet(pdev, result)) {
    pdlPoolFree(pool, result);
    return nullptr;
  }
  pdlShareSymbolSet(result);
  return result;
}

LONG pdlSymbolSetMergeCount() { return g_mergeCount; }
LONG pdlSharedSymbolSetCount() {
  pdlLockSymbolSetList();
  const LONG n = g_sharedCount;
  pdlUnlockSymbolSetList();
  return n;
}

const BYTE *pdlSharedSymbolSet(LONG index) {
  pdlLockSymbolSetList();
  const BYTE *set = index >= 0 && index < g_sharedCount ? g_shared[index] : nullptr;
  pdlUnlockSymbolSetList();
  return set;
}

DWORD pdlSymbolSetKind(const BYTE *set) { return U32(set, SYMSET_KIND); }

DWORD pdlSymbolSetPositions(const BYTE *set) {
  const DWORD at = U32(set, SYMSET_RANGES);
  DWORD n = 0;
  for (WORD i = 0, c = U16(set, SYMSET_RANGE_COUNT); i < c; ++i) {
    const BYTE *r = set + at + i * symset_merge::kRangeSize;
    const DWORD end = static_cast<DWORD>(U16(r, 4)) + U16(r, 2) - U16(r, 0) + 1;
    if (end > n) n = end;
  }
  return n;
}

WORD pdlSymbolSetComponentCount(const BYTE *set) { return U16(set, SYMSET_COMPONENTS); }

const BYTE *pdlSymbolSetComponent(const BYTE *set, DWORD index) {
  if (index >= U16(set, SYMSET_COMPONENTS)) return nullptr;
  return set + U32(set, SYMSET_COMPONENT_TABLE) + index * SYMSET_COMPONENT_SIZE;
}

LONG pdlSymbolSetPosition(const BYTE *set, WCHAR ch) {
  const DWORD at = U32(set, SYMSET_RANGES);
  for (WORD i = 0, c = U16(set, SYMSET_RANGE_COUNT); i < c; ++i) {
    const BYTE *r = set + at + i * symset_merge::kRangeSize;
    if (ch >= U16(r, 0) && ch <= U16(r, 2)) return static_cast<LONG>(U16(r, 4)) + (ch - U16(r, 0));
  }
  return -1;
}

DWORD pdlSymbolSetCode(PDEV *pdev, const BYTE *set, DWORD glyph, BOOL hpgl, DWORD *component) {
  if (component) *component = 0;
  if (!set || glyph >= pdlSymbolSetPositions(set)) return 0;
  switch (U32(set, SYMSET_KIND)) {
    case 0: return set[U32(set, symset_merge::kByteTable) + glyph];
    case 1: {
      const BYTE *rec = set + U32(set, symset_merge::kCodes) + glyph * symset_merge::kCodeSize;
      const unsigned long long mask = static_cast<unsigned long long>(U32(rec, 4)) << 32 | U32(rec, 0);
      const LONG current = hpgl ? pdev->chan.iSymbolSetHPGL : pdev->chan.iSymbolSetPCL;
      LONG first = -1;
      for (WORD i = 0, c = U16(set, SYMSET_COMPONENTS); i < c; ++i) {
        const BYTE *comp = pdlSymbolSetComponent(set, i);
        const unsigned long long m = static_cast<unsigned long long>(U32(comp, 12)) << 32 | U32(comp, 8);
        if (!(m & mask)) continue;
        if (first < 0) first = i;
        if (U16(comp, 6) == current) {
          first = i;
          break;
        }
      }
      if (first < 0) return 0;
      if (component) *component = static_cast<DWORD>(first);
      return rec[10];
    }
    case 2: return U16(set, U32(set, SYMSET_WIDE_TABLE) + 2 * glyph);
    default: return 0;
  }
}
