// Private heaps: each heap is a handle-table object that owns its blocks, so destroying the
// heap frees every block still allocated in it. The process heap lives as long as the
// process.
#include <malloc.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "core/faults.h"
#include "core/handles.h"

namespace plat {
namespace {

constexpr size_t kMaxBlock = size_t(1) << 40;

struct Heap : Object {
  std::mutex lock;
  std::unordered_map<void *, size_t> blocks;  // address -> requested size
  size_t maximum = 0;  // 0: grows as needed
  size_t total = 0;    // bytes of live blocks
  bool process = false;
  ObjectKind kind() const override { return ObjectKind::Heap; }
  bool on_close() override {  // heaps go through HeapDestroy
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  ~Heap() override {
    for (auto &b : blocks) std::free(b.first);
  }
  // Whether `more` bytes still fit a heap of fixed maximum size.
  bool fits(size_t more) const { return maximum == 0 || (more <= maximum && total <= maximum - more); }
};

std::shared_ptr<Heap> heap_of(HANDLE h) {
  auto heap = handle_get_as<Heap>(h, ObjectKind::Heap);
  if (!heap) SetLastError(ERROR_INVALID_HANDLE);
  return heap;
}

HANDLE process_heap() {
  static HANDLE h = [] {
    auto heap = std::make_shared<Heap>();
    heap->process = true;
    return handle_insert(heap);
  }();
  return h;
}

}  // namespace
}  // namespace plat

using namespace plat;

HANDLE WINAPI GetProcessHeap(void) { return process_heap(); }

HANDLE WINAPI HeapCreate(DWORD options, SIZE_T initial_size, SIZE_T maximum_size) {
  (void)options;
  DWORD err = ERROR_NOT_ENOUGH_MEMORY;
  if (fault_hit("HeapCreate", &err)) {
    SetLastError(err);
    return nullptr;
  }
  auto heap = std::make_shared<Heap>();
  // A fixed-size heap is never smaller than its initial commitment.
  heap->maximum = maximum_size && maximum_size < initial_size ? initial_size : maximum_size;
  return handle_insert(heap);
}

BOOL WINAPI HeapDestroy(HANDLE h) {
  auto heap = heap_of(h);
  if (!heap) return FALSE;
  if (heap->process) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  handle_remove(h);  // the last reference frees the blocks
  return TRUE;
}

LPVOID WINAPI HeapAlloc(HANDLE h, DWORD flags, SIZE_T bytes) {
  auto heap = heap_of(h);
  if (!heap) return nullptr;
  DWORD err = ERROR_NOT_ENOUGH_MEMORY;
  if (fault_hit("HeapAlloc", &err)) {
    SetLastError(err);
    return nullptr;
  }
  std::lock_guard<std::mutex> g(heap->lock);
  void *p = nullptr;
  if (bytes <= kMaxBlock && heap->fits(bytes)) {
    size_t n = bytes ? bytes : 1;
    p = (flags & HEAP_ZERO_MEMORY) ? std::calloc(1, n) : std::malloc(n);
  }
  if (!p) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  heap->blocks.emplace(p, bytes);
  heap->total += bytes;
  return p;
}

LPVOID WINAPI HeapReAlloc(HANDLE h, DWORD flags, LPVOID mem, SIZE_T bytes) {
  auto heap = heap_of(h);
  if (!heap) return nullptr;
  std::lock_guard<std::mutex> g(heap->lock);
  auto it = mem ? heap->blocks.find(mem) : heap->blocks.end();
  if (it == heap->blocks.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  DWORD err = ERROR_NOT_ENOUGH_MEMORY;
  if (fault_hit("HeapReAlloc", &err)) {
    SetLastError(err);
    return nullptr;
  }
  size_t old = it->second;
  if (bytes > kMaxBlock || (bytes > old && !heap->fits(bytes - old))) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  void *p = mem;
  if (bytes > malloc_usable_size(mem)) {
    if (flags & HEAP_REALLOC_IN_PLACE_ONLY) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    p = std::realloc(mem, bytes);
    if (!p) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
  }
  if ((flags & HEAP_ZERO_MEMORY) && bytes > old) std::memset(static_cast<char *>(p) + old, 0, bytes - old);
  heap->blocks.erase(it);
  heap->blocks.emplace(p, bytes);
  heap->total = heap->total - old + bytes;
  return p;
}

BOOL WINAPI HeapFree(HANDLE h, DWORD flags, LPVOID mem) {
  (void)flags;
  auto heap = heap_of(h);
  if (!heap) return FALSE;
  if (!mem) return TRUE;
  std::lock_guard<std::mutex> g(heap->lock);
  auto it = heap->blocks.find(mem);
  if (it == heap->blocks.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  heap->total -= it->second;
  heap->blocks.erase(it);
  std::free(mem);
  return TRUE;
}

SIZE_T WINAPI HeapSize(HANDLE h, DWORD flags, LPCVOID mem) {
  (void)flags;
  auto heap = heap_of(h);
  if (!heap) return SIZE_T(-1);
  std::lock_guard<std::mutex> g(heap->lock);
  auto it = heap->blocks.find(const_cast<void *>(mem));
  if (!mem || it == heap->blocks.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SIZE_T(-1);
  }
  return it->second;
}
