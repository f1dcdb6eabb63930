// The private heap's virtual-memory steps: reserving whole regions, committing and
// decommitting page by page, releasing.
#include "heap.h"
#include "heap_layout.h"

namespace privheap {

int Heap::_virt_reserve(size_t size, void **address, size_t *reserved, size_t unit) {
  if (!address || !reserved || size == 0 || unit == 0) return -1;
  size_t want = layout::round_up(size, unit);
  if (want < size) return -1;
  void *p = VirtualAlloc(nullptr, want, MEM_RESERVE, PAGE_NOACCESS);
  if (!p) return -1;
  *address = p;
  *reserved = want;
  return 0;
}

// One page at a time, so that a failure part-way leaves exactly the pages of this call to
// give back.
int Heap::_virt_commit(void *address, size_t size) {
  char *start = static_cast<char *>(address);
  for (size_t done = 0; done < size; done += page_size) {
    if (!VirtualAlloc(start + done, page_size, MEM_COMMIT, PAGE_READWRITE)) {
      if (done) _virt_decommit(start, done);
      return -1;
    }
  }
  return 0;
}

int Heap::_virt_decommit(void *address, size_t size) {
  char *start = static_cast<char *>(address);
  int result = 0;
  for (size_t done = 0; done < size; done += page_size)
    if (!VirtualFree(start + done, page_size, MEM_DECOMMIT)) result = -1;
  return result;
}

int Heap::_virt_release(void *address) { return VirtualFree(address, 0, MEM_RELEASE) ? 0 : -1; }

}  // namespace privheap
