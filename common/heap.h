// The private heap that the PCL core and the job-finishing core each carry: boundary-tagged
// blocks on a best-fit free list, in regions of reserved virtual memory committed 64 KB at a
// time. Everything lives in namespace privheap, so two modules that link this library keep
// two separate heaps and neither replaces the process's own malloc or operator new.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace privheap {

// Reservation unit: a new region reserves a multiple of this.
constexpr size_t heap_size = 0x800000;
// Growth unit: memory is committed in multiples of this, one page at a time.
constexpr size_t commit_step = 0x10000;
constexpr size_t page_size = 4096;
// Regions the heap keeps blocks in; a reservation that continues the newest region does not
// start a new one.
constexpr int max_regions = 64;
// Reservations the heap tracks for release (several can make up one region).
constexpr int max_reservations = 256;
// Block sizes are multiples of 16 and every payload is 16-byte aligned. The smallest block
// is 32 bytes: a free block keeps two 8-byte list links in its payload, behind a 4-byte
// size tag and in front of the 4-byte copy of it at its end.
constexpr size_t block_align = 16;
constexpr size_t min_block = 32;
// A block's payload is its size less its two tags.
constexpr size_t block_overhead = 8;
// The largest block handed out. Tags are 32 bits wide; regions are also kept below 4 GB (see
// max_region_span) so that merging free blocks can never overflow a tag.
constexpr size_t max_block = 0x80000000u;
constexpr size_t max_region_span = 0xFFFF0000u;

// The block size that carries n bytes (n + 8 rounded up to 16, at least min_block); 0 for
// n = 0 and for sizes beyond max_block.
size_t BlockSizeFor(size_t n);

// Links of a free block, at the start of its payload; the list sentinel has them too.
struct FreeLinks {
  FreeLinks *prev;
  FreeLinks *next;
};

// What Heap::Check found: the regions and reservations, every block in address order, the
// free list in list order from the sentinel, and the first inconsistency (ok false).
struct HeapReport {
  struct Region {
    uintptr_t base;       // where the region's memory starts
    size_t committed;     // bytes committed from base on
  };
  struct Reservation {
    uintptr_t base;
    size_t size;
    size_t committed;
  };
  struct Block {
    uintptr_t payload;
    size_t size;
    bool in_use;
  };
  bool ok = true;
  std::string problem;
  std::vector<Region> regions;
  std::vector<Reservation> reservations;
  std::vector<Block> blocks;
  std::vector<Block> free_list;
  uintptr_t heap_brk = 0, heap_top = 0;
  uintptr_t rover = 0;  // payload of the rover's block, 0 while it is on the sentinel
  size_t used_bytes = 0, free_bytes = 0;
};

// What a module may vary in its own instance: the reservation unit, and a near-fit slack
// (the first block found that exceeds the request by less than it is taken at once; 0 takes
// only an exact fit at once).
struct HeapOptions {
  size_t reservation_unit = heap_size;
  size_t near_fit = 0;
};

class Heap {
 public:
  Heap();
  explicit Heap(const HeapOptions &options);
  ~Heap();  // releases whatever is still reserved
  Heap(const Heap &) = delete;
  Heap &operator=(const Heap &) = delete;

  // Creates the lock and an empty free list. Safe to call more than once and from several
  // threads; allocation calls it by itself, so a first allocation on another thread before
  // the module's own start-up cannot find the heap half made.
  void _init_heap();
  // Decommits and releases every reservation, newest first, and deletes the lock. The heap
  // can be set up again afterwards.
  void _release_heap();

  // A 16-byte aligned payload of at least n bytes, not zeroed; NULL for 0, for sizes beyond
  // max_block and when no memory can be had.
  void *_malloc(size_t n);
  // Releases a payload. NULL, a block already free and an address this heap did not hand out
  // are ignored.
  void _free(void *p);
  // Resizes a block: n = 0 frees it and gives NULL, NULL allocates; otherwise in place when
  // possible, else into the free block in front of it, else into a new block. NULL when the
  // block cannot be had (the old block is then untouched).
  void *_realloc(void *p, size_t n);
  // Resizes a block only in place (taking from the free block behind it and committing more
  // of its region where that is needed); NULL when that cannot be done. Shrinking never fails.
  void *_resize(void *p, size_t n);

  // Grows the heap so that a free block of `block_size` bytes exists: 0, or -1 on failure.
  int _getmem(size_t block_size);
  // Adds committed memory as one free block: continuing a region whose committed end is at
  // `address`, else as a new region (address 16-aligned). 0, or -1 on failure.
  int _mheapadd(void *address, size_t size);

  // The virtual-memory steps: 0 on success, -1 on failure. Commits and decommits go page by
  // page; a commit that fails part-way decommits what it committed.
  static int _virt_reserve(size_t size, void **address, size_t *reserved, size_t unit = heap_size);
  static int _virt_commit(void *address, size_t size);
  static int _virt_decommit(void *address, size_t size);
  static int _virt_release(void *address);

  // Walks every region and the free list and checks the tags and links; false with
  // report->problem set at the first inconsistency. For tests and diagnostics.
  bool Check(HeapReport *report) const;
  // The size of the in-use block at payload p, or 0 when p is not one of this heap's
  // in-use blocks.
  size_t BlockSize(const void *p) const;

 private:
  struct Region {
    char *base;     // start of the committed memory
    size_t size;    // bytes committed from base on
    char *end_tag;  // the in-use word behind the region's last block
  };
  struct Reservation {
    char *base;
    size_t size;
    size_t committed;
  };
  // The list sentinel: a pseudo-block whose size tag (0) sits just in front of its links, as
  // a real block's tag sits in front of its payload.
  struct alignas(16) Sentinel {
    uint32_t unused[3];
    uint32_t size_tag;
    FreeLinks links;
  };

  void EnsureInit();
  // Under the lock.
  void *Search(size_t block_size);
  void Unlink(FreeLinks *node);
  void InsertFront(FreeLinks *node);
  void Replace(FreeLinks *old_node, FreeLinks *new_node);
  void FreeLocked(char *block);
  int FindRegion(const void *p) const;
  char *OwnedBlock(const void *p) const;
  bool CanExtend(const Region &r, size_t more) const;
  int CommitAtBrk(size_t amount);
  void *GrowInPlace(char *block, size_t have, size_t want);
  void SplitTail(char *block, size_t keep, size_t have);

  HeapOptions options_;
  mutable CRITICAL_SECTION mcsHeapLock;
  std::atomic<bool> ready_{false};
  // Serialises set-up and release; the heap's own lock cannot, as it is what set-up makes.
  std::mutex init_guard_;
  Sentinel _free_list;
  FreeLinks *_landrover;
  Region _heaps[max_regions];
  int _nheaps = 0;
  Reservation reservations_[max_reservations];
  int nreservations_ = 0;
  char *_heap_brk = nullptr;
  char *_heap_top = nullptr;
};

// The heap of the module that links this library: one per module, never destroyed (the
// module's detach releases it with _release_heap).
Heap &ModuleHeap();

// The module heap under the names its callers use.
inline void _init_heap() { ModuleHeap()._init_heap(); }
inline void _release_heap() { ModuleHeap()._release_heap(); }
inline void *_malloc(size_t n) { return ModuleHeap()._malloc(n); }
inline void _free(void *p) { ModuleHeap()._free(p); }
inline void *_realloc(void *p, size_t n) { return ModuleHeap()._realloc(p, n); }
inline void *_resize(void *p, size_t n) { return ModuleHeap()._resize(p, n); }

}  // namespace privheap
