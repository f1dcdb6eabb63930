// Integrity walk of the private heap: every region's blocks in address order and the free
// list in list order, with the tags, links and edge words checked against each other.
#include <set>
#include <sstream>

#include "heap.h"
#include "heap_layout.h"

namespace privheap {

using namespace layout;

namespace {

bool fail(HeapReport *report, const std::string &what, const void *at) {
  std::ostringstream s;
  s << what << " at " << at;
  report->ok = false;
  report->problem = s.str();
  return false;
}

}  // namespace

bool Heap::Check(HeapReport *report) const {
  *report = HeapReport{};
  if (!ready_.load(std::memory_order_acquire)) return true;
  EnterCriticalSection(&mcsHeapLock);
  bool ok = [&]() {
    report->heap_brk = reinterpret_cast<uintptr_t>(_heap_brk);
    report->heap_top = reinterpret_cast<uintptr_t>(_heap_top);
    for (int i = 0; i < nreservations_; ++i)
      report->reservations.push_back({reinterpret_cast<uintptr_t>(reservations_[i].base), reservations_[i].size,
                                      reservations_[i].committed});
    std::set<const char *> free_blocks;
    for (int i = 0; i < _nheaps; ++i) {
      const Region &r = _heaps[i];
      report->regions.push_back({reinterpret_cast<uintptr_t>(r.base), r.size});
      if (load(r.base + kFirstBlock - kTag) != kInUse) return fail(report, "region start word is not 1", r.base);
      if (r.end_tag > r.base + r.size - kTag) return fail(report, "end word outside the committed part", r.end_tag);
      const char *block = r.base + kFirstBlock;
      bool previous_free = false;
      while (block < r.end_tag) {
        uint32_t tag = head(block);
        size_t s = size_of(tag);
        if (s < min_block || (tag & ~kSizeMask & ~kInUse)) return fail(report, "bad size tag", block);
        if (s > size_t(r.end_tag - block)) return fail(report, "block runs past its region", block);
        if (load(block + s - kTag) != tag) return fail(report, "end tag differs from size tag", block);
        if (reinterpret_cast<uintptr_t>(block + kTag) % block_align) return fail(report, "misaligned payload", block);
        bool used = in_use(tag);
        if (!used && previous_free) return fail(report, "two free blocks side by side", block);
        previous_free = !used;
        report->blocks.push_back({reinterpret_cast<uintptr_t>(block + kTag), s, used});
        (used ? report->used_bytes : report->free_bytes) += s;
        if (!used) free_blocks.insert(block);
        block += s;
      }
      if (block != r.end_tag) return fail(report, "blocks do not end on the end word", block);
      if (load(r.end_tag) != kInUse) return fail(report, "end word is not 1", r.end_tag);
    }
    const FreeLinks *sentinel = &_free_list.links;
    bool rover_seen = _landrover == sentinel;
    size_t listed = 0;
    for (const FreeLinks *node = sentinel->next; node != sentinel; node = node->next) {
      if (++listed > free_blocks.size()) return fail(report, "free list longer than the free blocks", node);
      const char *block = reinterpret_cast<const char *>(node) - kTag;
      if (!free_blocks.count(block)) return fail(report, "listed block is not a free block", block);
      if (node->next->prev != node || node->prev->next != node) return fail(report, "broken list links", block);
      if (node == _landrover) rover_seen = true;
      report->free_list.push_back({reinterpret_cast<uintptr_t>(node), size_of(head(block)), false});
    }
    if (listed != free_blocks.size()) return fail(report, "free block missing from the list", nullptr);
    if (!rover_seen) return fail(report, "rover is not on the list", _landrover);
    report->rover = _landrover == sentinel ? 0 : reinterpret_cast<uintptr_t>(_landrover);
    return true;
  }();
  LeaveCriticalSection(&mcsHeapLock);
  return ok;
}

size_t Heap::BlockSize(const void *p) const {
  if (!p || !ready_.load(std::memory_order_acquire)) return 0;
  EnterCriticalSection(&mcsHeapLock);
  const char *block = OwnedBlock(p);
  size_t s = block ? size_of(head(block)) : 0;
  LeaveCriticalSection(&mcsHeapLock);
  return s;
}

}  // namespace privheap
