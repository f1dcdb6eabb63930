// The heap of the module that links this library. Each module is a shared object built with
// hidden visibility, so each gets its own instance.
#include "heap.h"

namespace privheap {

// Never destroyed: a module's detach releases it, and it must stay usable by anything that
// runs at process exit before that.
Heap &ModuleHeap() {
  static Heap *heap = new Heap;
  return *heap;
}

}  // namespace privheap
