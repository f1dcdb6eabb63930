// Global and local memory blocks. A fixed block is handed out as its own address; a movable
// block gets a number from the handle table and keeps its data pointer and lock count there,
// so a handle stored in 32 bits still finds it. Local blocks are the same blocks under
// their other name.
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

// Sizes beyond this are refused before they reach the allocator.
constexpr size_t kMaxBlock = size_t(1) << 40;

struct MovableBlock : Object {
  void *data = nullptr;  // NULL while discarded (or allocated with no bytes)
  size_t size = 0;
  unsigned locks = 0;
  UINT flags = 0;
  ObjectKind kind() const override { return ObjectKind::GlobalBlock; }
  // Movable memory goes back through GlobalFree/LocalFree, never CloseHandle.
  bool on_close() override {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  ~MovableBlock() override { std::free(data); }
};

// Every live block, so a value handed to these functions is identified without guessing
// from its numeric range.
struct Blocks {
  std::mutex lock;
  std::unordered_map<void *, size_t> fixed;          // address -> size
  std::unordered_map<void *, HANDLE> movable_data;   // data pointer -> its handle
};

Blocks &blocks() {
  static Blocks *b = new Blocks;  // outlives every static destructor that may free a block
  return *b;
}

// Room a block has without moving: what the allocator really gave.
size_t capacity_of(void *p) { return p ? malloc_usable_size(p) : 0; }

void *raw_alloc(size_t bytes, bool zero) {
  if (bytes > kMaxBlock) return nullptr;
  size_t n = bytes ? bytes : 1;
  return zero ? std::calloc(1, n) : std::malloc(n);
}

std::shared_ptr<MovableBlock> movable(HGLOBAL h) {
  return handle_get_as<MovableBlock>(h, ObjectKind::GlobalBlock);
}

HGLOBAL fail(DWORD error) {
  SetLastError(error);
  return nullptr;
}

HGLOBAL block_alloc(UINT flags, SIZE_T bytes, const char *fault_point) {
  DWORD err = ERROR_NOT_ENOUGH_MEMORY;
  if (fault_hit(fault_point, &err)) return fail(err);
  bool zero = (flags & GMEM_ZEROINIT) != 0;
  Blocks &b = blocks();
  if (!(flags & GMEM_MOVEABLE)) {
    void *p = raw_alloc(bytes, zero);
    if (!p) return fail(ERROR_NOT_ENOUGH_MEMORY);
    std::lock_guard<std::mutex> g(b.lock);
    b.fixed.emplace(p, bytes);
    return p;
  }
  auto blk = std::make_shared<MovableBlock>();
  blk->flags = flags;
  if (bytes) {  // a movable block of no bytes starts out discarded
    blk->data = raw_alloc(bytes, zero);
    if (!blk->data) return fail(ERROR_NOT_ENOUGH_MEMORY);
    blk->size = bytes;
  }
  std::lock_guard<std::mutex> g(b.lock);
  HANDLE h = handle_insert(blk);
  if (blk->data) b.movable_data.emplace(blk->data, h);
  return h;
}

// Resizes the allocation behind `data` (size `old_size`) to `bytes`. In place only when
// `may_move` is false. Zeroes the added bytes on request. Returns the (possibly new) data
// pointer, or NULL with `data` untouched.
void *resize(void *data, size_t old_size, size_t bytes, bool may_move, bool zero) {
  if (bytes > kMaxBlock) return nullptr;
  void *out = data;
  if (bytes > capacity_of(data)) {
    if (!may_move) return nullptr;
    out = std::realloc(data, bytes ? bytes : 1);
    if (!out) return nullptr;
  }
  if (zero && bytes > old_size) std::memset(static_cast<char *>(out) + old_size, 0, bytes - old_size);
  return out;
}

HGLOBAL block_realloc(HGLOBAL h, SIZE_T bytes, UINT flags, const char *fault_point) {
  if (!h) return fail(ERROR_INVALID_HANDLE);
  Blocks &b = blocks();
  std::unique_lock<std::mutex> g(b.lock);
  bool zero = (flags & GMEM_ZEROINIT) != 0;
  auto f = b.fixed.find(h);
  if (f != b.fixed.end()) {
    if (flags & GMEM_MODIFY) {
      if (!(flags & GMEM_MOVEABLE)) return h;
      // A fixed block turned movable: its memory is kept and now has a handle.
      auto blk = std::make_shared<MovableBlock>();
      blk->data = h;
      blk->size = f->second;
      blk->flags = flags & ~GMEM_MODIFY;
      b.fixed.erase(f);
      HANDLE nh = handle_insert(blk);
      b.movable_data.emplace(blk->data, nh);
      return nh;
    }
    DWORD err = ERROR_NOT_ENOUGH_MEMORY;
    if (fault_hit(fault_point, &err)) return fail(err);
    // A fixed block moves only when the caller allows it with GMEM_MOVEABLE.
    void *p = resize(h, f->second, bytes, (flags & GMEM_MOVEABLE) != 0, zero);
    if (!p) return fail(ERROR_NOT_ENOUGH_MEMORY);
    b.fixed.erase(f);
    b.fixed.emplace(p, bytes);
    return p;
  }
  auto blk = movable(h);
  if (!blk) return fail(ERROR_INVALID_HANDLE);
  if (flags & GMEM_MODIFY) {
    blk->flags = (blk->flags & ~GMEM_DISCARDABLE) | (flags & GMEM_DISCARDABLE);
    return h;
  }
  DWORD err = ERROR_NOT_ENOUGH_MEMORY;
  if (fault_hit(fault_point, &err)) return fail(err);
  if (bytes == 0) {
    if (blk->locks) {
      blk->size = 0;  // a locked block keeps its address; it only forgets its bytes
      return h;
    }
    if (blk->data) b.movable_data.erase(blk->data);
    std::free(blk->data);
    blk->data = nullptr;  // discarded: the handle stays valid
    blk->size = 0;
    return h;
  }
  if (!blk->data) {
    blk->data = raw_alloc(bytes, zero);
    if (!blk->data) return fail(ERROR_NOT_ENOUGH_MEMORY);
    blk->size = bytes;
    b.movable_data.emplace(blk->data, h);
    return h;
  }
  // A locked block must stay where its caller's pointer points unless the caller allows a
  // move with GMEM_MOVEABLE; an unlocked one may move freely behind its handle.
  bool may_move = blk->locks == 0 || (flags & GMEM_MOVEABLE);
  void *p = resize(blk->data, blk->size, bytes, may_move, zero);
  if (!p) return fail(ERROR_NOT_ENOUGH_MEMORY);
  if (p != blk->data) {
    b.movable_data.erase(blk->data);
    b.movable_data.emplace(p, h);
    blk->data = p;
  }
  blk->size = bytes;
  return h;
}

HGLOBAL block_free(HGLOBAL h) {
  if (!h) return nullptr;
  Blocks &b = blocks();
  std::unique_lock<std::mutex> g(b.lock);
  auto f = b.fixed.find(h);
  if (f != b.fixed.end()) {
    b.fixed.erase(f);
    g.unlock();
    std::free(h);
    return nullptr;
  }
  auto blk = movable(h);
  if (!blk) {
    SetLastError(ERROR_INVALID_HANDLE);
    return h;
  }
  // A locked block is freed all the same, as the system does.
  if (blk->data) b.movable_data.erase(blk->data);
  handle_remove(h);
  return nullptr;
}

LPVOID block_lock(HGLOBAL h) {
  if (!h) return fail(ERROR_INVALID_HANDLE);
  Blocks &b = blocks();
  std::lock_guard<std::mutex> g(b.lock);
  if (b.fixed.count(h)) return h;
  auto blk = movable(h);
  if (!blk) return fail(ERROR_INVALID_HANDLE);
  if (!blk->data) return fail(ERROR_DISCARDED);
  ++blk->locks;
  return blk->data;
}

BOOL block_unlock(HGLOBAL h) {
  if (!h) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  Blocks &b = blocks();
  std::lock_guard<std::mutex> g(b.lock);
  if (b.fixed.count(h)) return TRUE;  // fixed blocks carry no lock count
  auto blk = movable(h);
  if (!blk) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (blk->locks == 0) {
    SetLastError(ERROR_NOT_LOCKED);
    return FALSE;
  }
  if (--blk->locks > 0) return TRUE;
  SetLastError(NO_ERROR);  // unlocked for good: FALSE, and the error says it is no failure
  return FALSE;
}

SIZE_T block_size(HGLOBAL h) {
  Blocks &b = blocks();
  std::lock_guard<std::mutex> g(b.lock);
  auto f = b.fixed.find(h);
  if (f != b.fixed.end()) return f->second;
  auto blk = movable(h);
  if (!blk) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return blk->size;
}

}  // namespace
}  // namespace plat

using namespace plat;

HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T bytes) { return block_alloc(flags, bytes, "GlobalAlloc"); }
HGLOBAL WINAPI GlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags) {
  return block_realloc(mem, bytes, flags, "GlobalReAlloc");
}
HGLOBAL WINAPI GlobalFree(HGLOBAL mem) { return block_free(mem); }
LPVOID WINAPI GlobalLock(HGLOBAL mem) { return block_lock(mem); }
BOOL WINAPI GlobalUnlock(HGLOBAL mem) { return block_unlock(mem); }
SIZE_T WINAPI GlobalSize(HGLOBAL mem) { return block_size(mem); }

UINT WINAPI GlobalFlags(HGLOBAL mem) {
  Blocks &b = blocks();
  std::lock_guard<std::mutex> g(b.lock);
  if (mem && b.fixed.count(mem)) return 0;
  auto blk = movable(mem);
  if (!blk) {
    SetLastError(ERROR_INVALID_HANDLE);
    return GMEM_INVALID_HANDLE;
  }
  UINT f = (blk->locks > GMEM_LOCKCOUNT ? GMEM_LOCKCOUNT : blk->locks) | (blk->flags & GMEM_DISCARDABLE);
  if (!blk->data) f |= GMEM_DISCARDED;
  return f;
}

HGLOBAL WINAPI GlobalHandle(LPCVOID mem) {
  Blocks &b = blocks();
  std::lock_guard<std::mutex> g(b.lock);
  void *p = const_cast<void *>(mem);
  if (p && b.fixed.count(p)) return p;
  auto m = b.movable_data.find(p);
  if (p && m != b.movable_data.end()) return m->second;
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

HLOCAL WINAPI LocalAlloc(UINT flags, SIZE_T bytes) { return block_alloc(flags, bytes, "LocalAlloc"); }
HLOCAL WINAPI LocalReAlloc(HLOCAL mem, SIZE_T bytes, UINT flags) {
  return block_realloc(mem, bytes, flags, "LocalReAlloc");
}
HLOCAL WINAPI LocalFree(HLOCAL mem) { return block_free(mem); }
LPVOID WINAPI LocalLock(HLOCAL mem) { return block_lock(mem); }
BOOL WINAPI LocalUnlock(HLOCAL mem) { return block_unlock(mem); }
SIZE_T WINAPI LocalSize(HLOCAL mem) { return block_size(mem); }
