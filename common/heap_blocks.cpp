// The private heap's blocks: size classes, the best-fit search from the rover, splitting,
// release with merging of both neighbours, and the free list itself.
#include "heap.h"
#include "heap_layout.h"

namespace privheap {

using namespace layout;

size_t BlockSizeFor(size_t n) {
  if (n == 0 || n > max_block - block_overhead) return 0;
  size_t b = round_up(n + block_overhead, block_align);
  return b < min_block ? min_block : b;
}

void *Heap::_malloc(size_t n) {
  size_t b = BlockSizeFor(n);
  if (!b) return nullptr;
  EnsureInit();
  EnterCriticalSection(&mcsHeapLock);
  void *p = Search(b);
  if (!p && _getmem(b) == 0) p = Search(b);
  LeaveCriticalSection(&mcsHeapLock);
  return p;
}

void Heap::_free(void *p) {
  if (!p || !ready_.load(std::memory_order_acquire)) return;
  EnterCriticalSection(&mcsHeapLock);
  if (char *block = OwnedBlock(p)) FreeLocked(block);
  LeaveCriticalSection(&mcsHeapLock);
}

// Once around the list from the rover: an exact fit (or, with a near-fit slack, the first
// block less than the slack larger) is taken at once, otherwise the smallest larger block.
// The sentinel's size reads as 0, so it never fits.
void *Heap::Search(size_t want) {
  FreeLinks *start = _landrover, *node = start, *best = nullptr;
  size_t best_size = 0;
  do {
    size_t s = size_of(head(block_of_links(node)));
    if (s == want || (s > want && s - want < options_.near_fit)) {
      best = node;
      best_size = s;
      break;
    }
    if (s > want && (!best || s < best_size)) {
      best = node;
      best_size = s;
    }
    node = node->next;
  } while (node != start);
  if (!best) return nullptr;

  char *block = block_of_links(best);
  if (best_size - want >= min_block) {
    // The front is handed out; the rest keeps the found block's place in the list and is
    // where the next search starts.
    char *rest = block + want;
    Replace(best, links_of(rest));
    _landrover = links_of(rest);
    set_tags(rest, best_size - want, false);
    set_tags(block, want, true);
  } else {
    Unlink(best);
    set_tags(block, best_size, true);
  }
  return payload_of(block);
}

void Heap::Unlink(FreeLinks *node) {
  if (_landrover == node) _landrover = node->next;
  node->prev->next = node->next;
  node->next->prev = node->prev;
}

void Heap::InsertFront(FreeLinks *node) {
  FreeLinks *sentinel = &_free_list.links;
  node->prev = sentinel;
  node->next = sentinel->next;
  sentinel->next->prev = node;
  sentinel->next = node;
}

void Heap::Replace(FreeLinks *old_node, FreeLinks *new_node) {
  FreeLinks prev_next = *old_node;  // read first: the new links may be written over the old block
  new_node->prev = prev_next.prev;
  new_node->next = prev_next.next;
  new_node->prev->next = new_node;
  new_node->next->prev = new_node;
  if (_landrover == old_node) _landrover = new_node;
}

// Frees an in-use block, merging it with a free block in front (which stays where it is in
// the list) and with a free block behind (which leaves the list). A tag of size 0 is never
// taken for a free neighbour: the region edges carry 1, so only a damaged heap shows one.
void Heap::FreeLocked(char *block) {
  size_t own = size_of(head(block));
  char *start = block;
  size_t size = own;
  bool merged_front = false;
  uint32_t before = load(block - kTag);
  if (!in_use(before) && size_of(before) != 0) {
    start = block - size_of(before);
    size += size_of(before);
    merged_front = true;
  }
  char *next = block + own;
  uint32_t after = head(next);
  if (!in_use(after) && size_of(after) != 0) {
    Unlink(links_of(next));
    size += size_of(after);
  }
  set_tags(start, size, false);
  if (!merged_front) InsertFront(links_of(start));
}

int Heap::FindRegion(const void *p) const {
  const char *c = static_cast<const char *>(p);
  for (int i = 0; i < _nheaps; ++i)
    if (c >= _heaps[i].base + kRegionOverhead && c < _heaps[i].end_tag) return i;
  return -1;
}

// The block of payload p when p is one of this heap's in-use blocks with consistent tags;
// anything else (another heap's block, a freed or stray address) gives NULL.
char *Heap::OwnedBlock(const void *p) const {
  if (reinterpret_cast<uintptr_t>(p) % block_align) return nullptr;
  int r = FindRegion(p);
  if (r < 0) return nullptr;
  char *block = block_of(p);
  uint32_t tag = head(block);
  if (!in_use(tag) || (tag & ~kSizeMask & ~kInUse) != 0) return nullptr;
  size_t s = size_of(tag);
  if (s < min_block || s > size_t(_heaps[r].end_tag - block)) return nullptr;
  if (load(block + s - kTag) != tag) return nullptr;
  return block;
}

}  // namespace privheap
