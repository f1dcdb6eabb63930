// Resizing blocks of the private heap: in place (shrinking, or growing into the free block
// behind, committing more of the region where the block sits at its end), into the free
// block in front, or by moving to a new block.
#include <cstring>

#include "heap.h"
#include "heap_layout.h"

namespace privheap {

using namespace layout;

// Cuts an in-use block of `have` bytes to `keep`; the tail is freed, so it merges with a free
// block behind it.
void Heap::SplitTail(char *block, size_t keep, size_t have) {
  set_tags(block, keep, true);
  char *tail = block + keep;
  set_tags(tail, have - keep, true);
  FreeLocked(tail);
}

// Grows an in-use block from `have` to `want` bytes without moving it; NULL when it cannot.
void *Heap::GrowInPlace(char *block, size_t have, size_t want) {
  char *next = block + have;
  uint32_t after = head(next);
  size_t avail = have + (in_use(after) ? 0 : size_of(after));
  if (avail < want) {
    // Only at the end of the newest region is there reserved memory to commit: the block, or
    // the free block behind it, must end on that region's end word.
    char *area_end = in_use(after) ? next : next + size_of(after);
    Region *last = nullptr;
    for (int i = 0; i < _nheaps; ++i)
      if (_heap_brk && _heaps[i].base + _heaps[i].size == _heap_brk) last = &_heaps[i];
    if (!last || area_end != last->end_tag) return nullptr;
    size_t need = round_up(want - avail, commit_step);
    if (need > size_t(_heap_top - _heap_brk) || !CanExtend(*last, need)) return nullptr;
    if (CommitAtBrk(need) != 0) return nullptr;
    after = head(next);  // the new memory is now a free block behind, or part of it
    if (in_use(after)) return nullptr;
    avail = have + size_of(after);
    if (avail < want) return nullptr;
  }
  if (avail - want >= min_block) {
    char *rest = block + want;
    Replace(links_of(next), links_of(rest));
    set_tags(rest, avail - want, false);
    set_tags(block, want, true);
  } else {
    Unlink(links_of(next));
    set_tags(block, avail, true);
  }
  return payload_of(block);
}

void *Heap::_resize(void *p, size_t n) {
  if (!p || !ready_.load(std::memory_order_acquire)) return nullptr;
  size_t want = BlockSizeFor(n ? n : 1);
  if (!want) return nullptr;
  EnterCriticalSection(&mcsHeapLock);
  void *result = nullptr;
  if (char *block = OwnedBlock(p)) {
    size_t have = size_of(head(block));
    result = p;
    if (want < have) {
      if (have - want >= min_block) SplitTail(block, want, have);
    } else if (want > have) {
      result = GrowInPlace(block, have, want);
    }
  }
  LeaveCriticalSection(&mcsHeapLock);
  return result;
}

void *Heap::_realloc(void *p, size_t n) {
  if (!p) return _malloc(n);
  if (n == 0) {
    _free(p);
    return nullptr;
  }
  size_t want = BlockSizeFor(n);
  if (!want || !ready_.load(std::memory_order_acquire)) return nullptr;
  EnterCriticalSection(&mcsHeapLock);
  void *result = nullptr;
  char *block = OwnedBlock(p);
  if (block) result = _resize(p, n);
  if (block && !result) {
    size_t have = size_of(head(block));
    uint32_t before = load(block - kTag);
    size_t front = in_use(before) ? 0 : size_of(before);
    if (front >= min_block && front + have >= want) {
      // Into the free block in front: the data moves down over it.
      char *start = block - front;
      Unlink(links_of(start));
      std::memmove(payload_of(start), p, have - block_overhead);
      set_tags(start, front + have, true);
      if (front + have - want >= min_block) SplitTail(start, want, front + have);
      result = payload_of(start);
    } else if (void *q = _malloc(n)) {
      std::memcpy(q, p, have - block_overhead);
      FreeLocked(block);
      result = q;
    }
  }
  LeaveCriticalSection(&mcsHeapLock);
  return result;
}

}  // namespace privheap
