// The dialog engine's heap instance and its allocation functions.
#include "engine_heap.h"

#include <cstring>
#include <new>

#include "heap.h"

namespace dlgheap {

privheap::Heap &EngineHeap() {
  alignas(privheap::Heap) static unsigned char storage[sizeof(privheap::Heap)];
  static privheap::Heap *heap = new (storage) privheap::Heap(privheap::HeapOptions{kReservationUnit, kNearFit});
  return *heap;
}

void _init_heap() { EngineHeap()._init_heap(); }
void _release_heap() { EngineHeap()._release_heap(); }
void *_malloc(size_t n) { return EngineHeap()._malloc(n); }
void _free(void *p) { EngineHeap()._free(p); }

void *_calloc(size_t n) {
  void *p = _malloc(n);
  if (p) std::memset(p, 0, n);
  return p;
}

}  // namespace dlgheap
