// The symbol-set list of a device context (see symsets.h).
#include "symsets.h"

#include <cstring>

#include "fontres.h"
#include "pool.h"

namespace {

DWORD U32(const BYTE *p, DWORD at) {
  DWORD v;
  memcpy(&v, p + at, sizeof v);
  return v;
}
WORD U16(const BYTE *p, DWORD at) {
  WORD v;
  memcpy(&v, p + at, sizeof v);
  return v;
}

// A table of `count` entries of `width` bytes at `offset` lies inside `size` bytes.
bool TableInside(DWORD offset, DWORD count, DWORD width, ULONG size) {
  const unsigned long long end = static_cast<unsigned long long>(offset) + 1ull * count * width;
  return end <= size;
}

}  // namespace

bool pdlSymbolSetUsable(const BYTE *set, ULONG size, DWORD modelFlags) {
  if (!set || size < SYMSET_HEADER_SIZE || U32(set, SYMSET_SIZE) != size) return false;
  const DWORD kind = U32(set, SYMSET_KIND);
  if (kind > 2 || (kind == 2 && !(modelFlags & MODELFLAG_DOUBLEBYTE))) return false;
  const WORD components = U16(set, SYMSET_COMPONENTS);
  if (components == 0 || !TableInside(U32(set, SYMSET_COMPONENT_TABLE), components, SYMSET_COMPONENT_SIZE, size))
    return false;
  if (!TableInside(U32(set, 28), U16(set, 26), 6, size)) return false;  // ranges
  if (kind == 1 && !TableInside(U32(set, 36), U16(set, 32), 16, size)) return false;
  return true;
}

BOOL pdlAddSymbolSet(PDEV *pdev, const BYTE *set) {
  PDEVSYMSETS &s = pdev->symbolSets;
  if (s.cSets == s.cCapacity) {
    const LONG capacity = s.cCapacity ? s.cCapacity * 2 : 8;
    auto **grown = static_cast<const BYTE **>(pdlPoolAlloc(pdev->pPool, sizeof(BYTE *) * capacity));
    if (!grown) return FALSE;
    if (s.cSets) memcpy(grown, s.ppSets, sizeof(BYTE *) * s.cSets);
    pdlPoolFree(pdev->pPool, s.ppSets);
    s.ppSets = grown;
    s.cCapacity = capacity;
  }
  s.ppSets[s.cSets++] = set;
  if (!s.pDefault && U32(set, SYMSET_MASK_LOW) == FONTRES_DEFAULT_MASK_LOW &&
      U32(set, SYMSET_MASK_HIGH) == FONTRES_DEFAULT_MASK_HIGH) {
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
  return pdev->symbolSets.pDefault ? TRUE : FALSE;
}

const BYTE *pdlFindSymbolSet(PDEV *pdev, DWORD maskLow, DWORD maskHigh) {
  if ((maskHigh & 0x10000000) || (maskLow == 0x07FFFFFF && maskHigh == 0)) return pdev->symbolSets.pDefault;
  if (maskLow == 0 && maskHigh == 0) return nullptr;
  const PDEVSYMSETS &s = pdev->symbolSets;
  for (LONG i = 0; i < s.cSets; ++i)
    if (U32(s.ppSets[i], SYMSET_MASK_LOW) == maskLow && U32(s.ppSets[i], SYMSET_MASK_HIGH) == maskHigh)
      return s.ppSets[i];
  return nullptr;
}
