// The dialog engine's private heap: its own instance of the project's boundary-tag heap, with
// the engine's 4 MB reservation unit and a near-fit search that takes the first block less
// than 32 bytes larger than the request. The engine allocates through these functions and the
// allocation functions of its own classes; it never replaces the process's operator new and
// delete, which on ELF would capture every other module's allocations.
#pragma once

#include <cstddef>

namespace privheap {
class Heap;
}

namespace dlgheap {

// Reservation unit and near-fit slack of the engine's instance.
constexpr size_t kReservationUnit = 4 * 1024 * 1024;
constexpr size_t kNearFit = 32;

// The engine's heap (constructed on first use, never destroyed; detach releases it).
privheap::Heap &EngineHeap();

void _init_heap();
void _release_heap();
// A 16-byte aligned area of at least n bytes, not zeroed; null for 0 and when memory is short.
void *_malloc(size_t n);
// Null, an area already free and an address the heap did not hand out are ignored.
void _free(void *p);
// A zeroed area (the engine's records want zeroed memory).
void *_calloc(size_t n);

}  // namespace dlgheap

// Allocation functions for the engine's classes, so that their objects come from the engine
// heap too.
struct EngineHeapObject {
  static void *operator new(size_t n) { return dlgheap::_malloc(n ? n : 1); }
  static void operator delete(void *p) { dlgheap::_free(p); }
};
