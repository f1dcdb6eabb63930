// The per-device-context pool: blocks from GlobalAlloc, each with a link in front of it that
// chains it into the pool's list, so the whole pool goes in one sweep.
#include "pool.h"

#include <atomic>
#include <cstdint>
#include <cstring>

namespace {

// Every block starts with this link; the caller's memory begins behind it. The link is a
// full 16 bytes so the caller's memory keeps the 16-byte alignment of the block.
struct alignas(16) POOLLINK {
  POOLLINK *pNext;
};
static_assert(sizeof(POOLLINK) == 16, "the link keeps user memory 16-byte aligned");

std::atomic<LONG> g_liveBlocks{0};

void *RawAlloc(size_t size) {
  void *p = GlobalAlloc(GMEM_FIXED, size);
  if (p) ++g_liveBlocks;
  return p;
}
void RawFree(void *p) {
  if (!p) return;
  GlobalFree(p);
  --g_liveBlocks;
}

}  // namespace

struct PDEVPOOL {
  POOLLINK *pFirst;
  LONG cBlocks;
};

PDEVPOOL *pdlPoolCreate() {
  auto *pool = static_cast<PDEVPOOL *>(RawAlloc(sizeof(PDEVPOOL)));
  if (!pool) return nullptr;
  pool->pFirst = nullptr;
  pool->cBlocks = 0;
  return pool;
}

void *pdlPoolAlloc(PDEVPOOL *pool, size_t size) {
  if (!pool) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (size > SIZE_MAX - sizeof(POOLLINK)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto *link = static_cast<POOLLINK *>(RawAlloc(sizeof(POOLLINK) + size));
  if (!link) return nullptr;
  link->pNext = pool->pFirst;
  pool->pFirst = link;
  ++pool->cBlocks;
  return link + 1;
}

void *pdlPoolAllocZero(PDEVPOOL *pool, size_t size) {
  void *p = pdlPoolAlloc(pool, size);
  if (p) memset(p, 0, size);
  return p;
}

void pdlPoolFree(PDEVPOOL *pool, void *block) {
  if (!pool || !block) return;
  for (POOLLINK **at = &pool->pFirst; *at; at = &(*at)->pNext) {
    if (*at + 1 == block) {
      POOLLINK *found = *at;
      *at = found->pNext;
      --pool->cBlocks;
      RawFree(found);
      return;
    }
  }
}

void pdlPoolDestroy(PDEVPOOL *pool) {
  if (!pool) return;
  POOLLINK *link = pool->pFirst;
  while (link) {
    POOLLINK *next = link->pNext;
    RawFree(link);
    link = next;
  }
  RawFree(pool);
}

LONG pdlPoolLiveBlocks() { return g_liveBlocks.load(); }
LONG pdlPoolBlockCount(const PDEVPOOL *pool) { return pool ? pool->cBlocks : 0; }
