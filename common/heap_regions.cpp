// The private heap's regions: set-up and release, growth by committing more of the newest
// reservation or reserving a new one, and adding committed memory as a free block.
#include "heap.h"
#include "heap_layout.h"

namespace privheap {

using namespace layout;

Heap::Heap() : Heap(HeapOptions{}) {}

Heap::Heap(const HeapOptions &options) : options_(options) {
  if (options_.reservation_unit < commit_step) options_.reservation_unit = commit_step;
  _free_list.links.prev = _free_list.links.next = &_free_list.links;
  _free_list.size_tag = 0;
  _landrover = &_free_list.links;
}

Heap::~Heap() { _release_heap(); }

void Heap::EnsureInit() {
  if (!ready_.load(std::memory_order_acquire)) _init_heap();
}

void Heap::_init_heap() {
  std::lock_guard<std::mutex> guard(init_guard_);
  if (ready_.load(std::memory_order_relaxed)) return;
  InitializeCriticalSection(&mcsHeapLock);
  _free_list.size_tag = 0;
  _free_list.links.prev = _free_list.links.next = &_free_list.links;
  _landrover = &_free_list.links;
  _nheaps = 0;
  nreservations_ = 0;
  _heap_brk = _heap_top = nullptr;
  ready_.store(true, std::memory_order_release);
}

void Heap::_release_heap() {
  std::lock_guard<std::mutex> guard(init_guard_);
  if (!ready_.load(std::memory_order_relaxed)) return;
  EnterCriticalSection(&mcsHeapLock);
  for (int i = nreservations_ - 1; i >= 0; --i) {
    Reservation &r = reservations_[i];
    if (r.committed) _virt_decommit(r.base, r.committed);
    _virt_release(r.base);
  }
  nreservations_ = 0;
  _nheaps = 0;
  _heap_brk = _heap_top = nullptr;
  _free_list.links.prev = _free_list.links.next = &_free_list.links;
  _landrover = &_free_list.links;
  ready_.store(false, std::memory_order_release);
  LeaveCriticalSection(&mcsHeapLock);
  DeleteCriticalSection(&mcsHeapLock);
}

// A region stays below 4 GB so that no block in it, however merged, outgrows its tags.
bool Heap::CanExtend(const Region &r, size_t more) const {
  return more <= max_region_span && r.size <= max_region_span - more;
}

// Commits `amount` bytes at the end of the newest reservation's committed part and adds them
// to the region that ends there.
int Heap::CommitAtBrk(size_t amount) {
  if (!_heap_brk || nreservations_ == 0 || amount > size_t(_heap_top - _heap_brk)) return -1;
  if (_virt_commit(_heap_brk, amount) != 0) return -1;
  Reservation &r = reservations_[nreservations_ - 1];
  r.committed += amount;
  if (_mheapadd(_heap_brk, amount) != 0) {
    _virt_decommit(_heap_brk, amount);
    r.committed -= amount;
    return -1;
  }
  _heap_brk += amount;
  return 0;
}

// Growth for a block of s bytes. Memory that continues a region becomes a block that merges
// with the region's last block, so s rounded up to 64 KB is enough there; a new region also
// loses its edges (16 bytes), which are added before rounding, or a request within 16 bytes
// of a 64 KB multiple would get a block just too small.
int Heap::_getmem(size_t s) {
  if (s == 0 || s > max_block) return -1;
  EnsureInit();
  EnterCriticalSection(&mcsHeapLock);
  int result = -1;
  size_t more = round_up(s, commit_step);
  size_t fresh = round_up(s + kRegionOverhead, commit_step);
  size_t covered = 0;
  Region *last = nullptr;
  for (int i = 0; i < _nheaps; ++i)
    if (_heap_brk && _heaps[i].base + _heaps[i].size == _heap_brk) last = &_heaps[i];

  do {
    // 1. What is still reserved behind the newest region.
    if (last && _heap_brk < _heap_top) {
      size_t amount = more < size_t(_heap_top - _heap_brk) ? more : size_t(_heap_top - _heap_brk);
      if (!CanExtend(*last, amount)) amount = 0;
      if (amount) {
        if (CommitAtBrk(amount) != 0) break;
        if (amount >= more) {
          result = 0;
          break;
        }
        covered = amount;
      }
    }
    // 2. A new reservation. When it lies right behind the fully committed newest region, it
    // continues that region and only the part not yet covered is committed.
    if (nreservations_ >= max_reservations) break;
    void *base = nullptr;
    size_t reserved = 0;
    if (_virt_reserve(fresh, &base, &reserved, options_.reservation_unit) != 0) break;
    char *start = static_cast<char *>(base);
    bool continues = last && start == _heap_top && _heap_brk == _heap_top && CanExtend(*last, more - covered);
    size_t amount = continues ? more - covered : fresh;
    reservations_[nreservations_++] = Reservation{start, reserved, 0};
    if (_virt_commit(start, amount) != 0) {
      _virt_release(start);
      --nreservations_;
      break;
    }
    reservations_[nreservations_ - 1].committed = amount;
    if (_mheapadd(start, amount) != 0) {  // the region table is full
      _virt_decommit(start, amount);
      _virt_release(start);
      --nreservations_;
      break;
    }
    _heap_brk = start + amount;
    _heap_top = start + reserved;
    result = 0;
  } while (false);

  LeaveCriticalSection(&mcsHeapLock);
  return result;
}

int Heap::_mheapadd(void *address, size_t size) {
  char *a = static_cast<char *>(address);
  if (!a || size < min_block) return -1;
  EnsureInit();
  EnterCriticalSection(&mcsHeapLock);
  int result = -1;
  char *block = nullptr;
  for (int i = 0; i < _nheaps; ++i) {
    Region &r = _heaps[i];
    if (r.base + r.size != a || !CanExtend(r, size)) continue;
    // The new block begins on the region's end word, right behind its last block.
    block = r.end_tag;
    size_t bs = round_down(size_t(a + size - kTag - block), block_align);
    set_tags(block, bs, true);
    store(block + bs, kInUse);
    r.end_tag = block + bs;
    r.size += size;
    break;
  }
  if (!block && reinterpret_cast<uintptr_t>(a) % block_align == 0 && size >= kRegionOverhead + min_block &&
      size <= max_region_span && _nheaps < max_regions) {
    store(a + kFirstBlock - kTag, kInUse);
    block = a + kFirstBlock;
    size_t bs = round_down(size - kRegionOverhead, block_align);
    set_tags(block, bs, true);
    store(block + bs, kInUse);
    _heaps[_nheaps++] = Region{a, size, block + bs};
  }
  if (block) {
    FreeLocked(block);
    result = 0;
  }
  LeaveCriticalSection(&mcsHeapLock);
  return result;
}

}  // namespace privheap
