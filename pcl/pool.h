// The allocation pool of one device context: every block the PCL core allocates for a device
// context comes from its pool and is freed in one sweep when the device context ends.
#pragma once

#include <windows.h>

#include <cstddef>

struct PDEVPOOL;

// A new empty pool, or nullptr (last error from GlobalAlloc).
PDEVPOOL *pdlPoolCreate();
// `size` bytes, 16-byte aligned, not zeroed; nullptr when the allocation fails or the size
// cannot be represented.
void *pdlPoolAlloc(PDEVPOOL *pool, size_t size);
// The same, zero-filled.
void *pdlPoolAllocZero(PDEVPOOL *pool, size_t size);
// Frees one block; an address that is not one of the pool's blocks, or a null pool, is ignored.
void pdlPoolFree(PDEVPOOL *pool, void *block);
// Frees every block and the pool itself (nullptr is ignored).
void pdlPoolDestroy(PDEVPOOL *pool);

// Blocks (pool heads included) that pools of this module hold now: tests check that a failed
// enable leaves none behind.
LONG pdlPoolLiveBlocks();
// Blocks one pool holds.
LONG pdlPoolBlockCount(const PDEVPOOL *pool);
