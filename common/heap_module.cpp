// The heap of the module that links this library. Each module is a shared object built with
// hidden visibility, so each gets its own instance.
#include <new>

#include "heap.h"

namespace privheap {

// Never destroyed: a module's detach releases it, and it must stay usable by anything that
// runs at process exit before that. It lives in the module's own static storage rather than
// on the process heap, so unloading the module leaves nothing behind.
Heap &ModuleHeap() {
  alignas(Heap) static unsigned char storage[sizeof(Heap)];
  static Heap *heap = new (storage) Heap;
  return *heap;
}

}  // namespace privheap
