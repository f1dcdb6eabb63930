// The address space: reservations on 64 KB boundaries made as inaccessible mappings, pages
// committed (zero-filled) and decommitted inside them with mprotect, and whole reservations
// released. The provider's placement and a limit on live reservations can be set by tests.
#include <platform_test.h>
#include <sys/mman.h>
#include <windows.h>

#include <map>
#include <mutex>
#include <vector>

#include "core/faults.h"

#ifndef MAP_FIXED_NOREPLACE
#define MAP_FIXED_NOREPLACE 0x100000  // older C libraries lack the name; the kernel knows it
#endif

namespace plat {
namespace {

constexpr uintptr_t kPage = 4096;
constexpr uintptr_t kGranule = 65536;

uintptr_t round_up(uintptr_t v, uintptr_t unit) { return (v + unit - 1) & ~(unit - 1); }
uintptr_t round_down(uintptr_t v, uintptr_t unit) { return v & ~(unit - 1); }

struct Region {
  uintptr_t size;
  std::vector<bool> committed;  // one flag per page
};

struct Space {
  std::mutex lock;
  std::map<uintptr_t, Region> regions;  // by base address
  uintptr_t last_end = 0;               // end of the most recent reservation
  // Address space held back for adjacent placement, so that nothing else the process maps
  // can land behind a reservation. Never given back; released regions in it are reset.
  uintptr_t arena = 0, arena_end = 0;
  int max_reservations = 0;
  plattest::VirtualPlacement placement = plattest::VirtualPlacement::System;
};

Space &space() {
  static Space *s = new Space;
  return *s;
}

constexpr int kMapFlags = MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE;

// Maps exactly [at, at + size) if that range is free.
bool map_exact(uintptr_t at, uintptr_t size) {
  void *p = ::mmap(reinterpret_cast<void *>(at), size, PROT_NONE, kMapFlags | MAP_FIXED_NOREPLACE, -1, 0);
  if (p == MAP_FAILED) return false;
  if (reinterpret_cast<uintptr_t>(p) != at) {  // a kernel that took the address as a hint
    ::munmap(p, size);
    return false;
  }
  return true;
}

// Maps `size` bytes at a granule boundary the system picks, `lead` bytes after the start
// of a larger inaccessible span that is trimmed again.
uintptr_t map_anywhere(uintptr_t size, uintptr_t lead) {
  uintptr_t span = size + kGranule + lead;
  void *p = ::mmap(nullptr, span, PROT_NONE, kMapFlags, -1, 0);
  if (p == MAP_FAILED) return 0;
  uintptr_t start = reinterpret_cast<uintptr_t>(p);
  uintptr_t base = round_up(start + lead, kGranule);
  if (base > start) ::munmap(p, base - start);
  uintptr_t end = base + size;
  if (start + span > end) ::munmap(reinterpret_cast<void *>(end), start + span - end);
  return base;
}

int to_prot(DWORD protect, bool *ok) {
  *ok = true;
  switch (protect & ~DWORD(PAGE_GUARD | PAGE_NOCACHE)) {
    case PAGE_NOACCESS: return PROT_NONE;
    case PAGE_READONLY: return PROT_READ;
    case PAGE_READWRITE:
    case PAGE_WRITECOPY: return PROT_READ | PROT_WRITE;
    case PAGE_EXECUTE:
    case PAGE_EXECUTE_READ: return PROT_READ | PROT_EXEC;
    case PAGE_EXECUTE_READWRITE:
    case PAGE_EXECUTE_WRITECOPY: return PROT_READ | PROT_WRITE | PROT_EXEC;
    default: *ok = false; return PROT_NONE;
  }
}

// The region holding [start, end), or regions.end().
std::map<uintptr_t, Region>::iterator find_region(Space &s, uintptr_t start, uintptr_t end) {
  auto it = s.regions.upper_bound(start);
  if (it == s.regions.begin()) return s.regions.end();
  --it;
  if (start < it->first || end > it->first + it->second.size || end < start) return s.regions.end();
  return it;
}

bool overlaps_any(Space &s, uintptr_t start, uintptr_t end) {
  auto it = s.regions.lower_bound(start);
  if (it != s.regions.end() && it->first < end) return true;
  if (it != s.regions.begin()) {
    --it;
    if (it->first + it->second.size > start) return true;
  }
  return false;
}

constexpr uintptr_t kArenaSize = uintptr_t(4) << 30;

bool in_arena(const Space &s, uintptr_t start, uintptr_t end) {
  return s.arena && start >= s.arena && end <= s.arena_end;
}

// Gives a range back to its inaccessible, untouched state (contents dropped).
bool reset_range(uintptr_t start, uintptr_t size) {
  void *p = ::mmap(reinterpret_cast<void *>(start), size, PROT_NONE, kMapFlags | MAP_FIXED, -1, 0);
  return p != MAP_FAILED;
}

// A reservation right after the previous one: inside the arena, which is started afresh
// when the next range does not fit in it.
uintptr_t place_adjacent(Space &s, uintptr_t size) {
  uintptr_t at = round_up(s.last_end, kGranule);
  if (in_arena(s, at, at + size) && !overlaps_any(s, at, at + size) && reset_range(at, size)) return at;
  if (size > kArenaSize) return 0;
  uintptr_t arena = map_anywhere(kArenaSize, 0);
  if (!arena) return 0;
  s.arena = arena;
  s.arena_end = arena + kArenaSize;
  return arena;
}

// Reserves; returns the base or 0 with *err set. Called with the lock held.
uintptr_t reserve(Space &s, uintptr_t want, uintptr_t size, DWORD *err) {
  if (fault_hit("VirtualAlloc.reserve", err)) return 0;
  if (s.max_reservations > 0 && int(s.regions.size()) >= s.max_reservations) {
    *err = ERROR_NOT_ENOUGH_MEMORY;
    return 0;
  }
  uintptr_t base = 0;
  if (want) {
    base = round_down(want, kGranule);
    size = round_up(want + size, kPage) - base;
    // Checked before mapping: a range in the arena is mapped over, which must never hit a
    // live reservation.
    if (overlaps_any(s, base, base + size) ||
        !(in_arena(s, base, base + size) ? reset_range(base, size) : map_exact(base, size))) {
      *err = ERROR_INVALID_ADDRESS;
      return 0;
    }
  } else {
    size = round_up(size, kPage);
    using P = plattest::VirtualPlacement;
    if (s.placement == P::Adjacent) base = place_adjacent(s, size);
    // "Apart" leaves at least one granule free before the new reservation, so it can never
    // start where an existing one ends.
    if (!base) base = map_anywhere(size, s.placement == P::Apart ? kGranule : 0);
    if (!base) {
      *err = ERROR_NOT_ENOUGH_MEMORY;
      return 0;
    }
  }
  s.regions[base] = Region{size, std::vector<bool>(size / kPage, false)};
  s.last_end = base + size;
  return base;
}

void release(Space &s, std::map<uintptr_t, Region>::iterator it) {
  if (in_arena(s, it->first, it->first + it->second.size)) reset_range(it->first, it->second.size);
  else ::munmap(reinterpret_cast<void *>(it->first), it->second.size);
  s.regions.erase(it);
}

// Commits [start, end) inside region `it`. Pages not yet committed read as zeros: they
// were never touched, or their contents were dropped when they were decommitted.
bool commit(std::map<uintptr_t, Region>::iterator it, uintptr_t start, uintptr_t end, int prot, DWORD *err) {
  if (fault_hit("VirtualAlloc.commit", err)) return false;
  if (::mprotect(reinterpret_cast<void *>(start), end - start, prot) != 0) {
    *err = ERROR_NOT_ENOUGH_MEMORY;
    return false;
  }
  for (uintptr_t p = start; p < end; p += kPage) it->second.committed[(p - it->first) / kPage] = true;
  return true;
}

void decommit(std::map<uintptr_t, Region>::iterator it, uintptr_t start, uintptr_t end) {
  ::madvise(reinterpret_cast<void *>(start), end - start, MADV_DONTNEED);
  ::mprotect(reinterpret_cast<void *>(start), end - start, PROT_NONE);
  for (uintptr_t p = start; p < end; p += kPage) it->second.committed[(p - it->first) / kPage] = false;
}

LPVOID fail(DWORD err) {
  SetLastError(err);
  return nullptr;
}

}  // namespace
}  // namespace plat

using namespace plat;

LPVOID WINAPI VirtualAlloc(LPVOID address, SIZE_T size, DWORD type, DWORD protect) {
  const DWORD known = MEM_COMMIT | MEM_RESERVE | MEM_TOP_DOWN;
  if (size == 0 || (type & ~known) || !(type & (MEM_COMMIT | MEM_RESERVE))) return fail(ERROR_INVALID_PARAMETER);
  bool ok = false;
  int prot = to_prot(protect, &ok);
  if (!ok) return fail(ERROR_INVALID_PARAMETER);
  uintptr_t addr = reinterpret_cast<uintptr_t>(address);
  if (size > (uintptr_t(1) << 46) || addr + size < addr) return fail(ERROR_INVALID_PARAMETER);

  Space &s = space();
  std::lock_guard<std::mutex> g(s.lock);
  DWORD err = ERROR_NOT_ENOUGH_MEMORY;
  // A commit without an address reserves too, as MEM_COMMIT | MEM_RESERVE would.
  if ((type & MEM_RESERVE) || !address) {
    uintptr_t base = reserve(s, addr, size, &err);
    if (!base) return fail(err);
    if (!(type & MEM_COMMIT)) return reinterpret_cast<LPVOID>(base);
    auto it = s.regions.find(base);
    uintptr_t start = addr ? round_down(addr, kPage) : base;
    uintptr_t end = addr ? round_up(addr + size, kPage) : base + round_up(size, kPage);
    if (!commit(it, start, end, prot, &err)) {
      release(s, it);
      return fail(err);
    }
    return reinterpret_cast<LPVOID>(start);
  }
  uintptr_t start = round_down(addr, kPage), end = round_up(addr + size, kPage);
  auto it = find_region(s, start, end);
  if (it == s.regions.end()) return fail(ERROR_INVALID_ADDRESS);
  if (!commit(it, start, end, prot, &err)) return fail(err);
  return reinterpret_cast<LPVOID>(start);
}

BOOL WINAPI VirtualFree(LPVOID address, SIZE_T size, DWORD type) {
  if (type != MEM_DECOMMIT && type != MEM_RELEASE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  uintptr_t addr = reinterpret_cast<uintptr_t>(address);
  Space &s = space();
  std::lock_guard<std::mutex> g(s.lock);
  if (type == MEM_RELEASE) {
    if (size != 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    auto it = s.regions.find(addr);
    if (!addr || it == s.regions.end()) {
      SetLastError(ERROR_INVALID_ADDRESS);
      return FALSE;
    }
    release(s, it);
    return TRUE;
  }
  if (!addr || addr + size < addr) {
    SetLastError(ERROR_INVALID_ADDRESS);
    return FALSE;
  }
  uintptr_t start = round_down(addr, kPage);
  auto it = find_region(s, start, start);
  if (it == s.regions.end()) {
    SetLastError(ERROR_INVALID_ADDRESS);
    return FALSE;
  }
  uintptr_t region_end = it->first + it->second.size;
  // No size: from the address to the end of the reservation (all of it from its base).
  uintptr_t end = size ? round_up(addr + size, kPage) : region_end;
  if (end > region_end || start == region_end) {
    SetLastError(ERROR_INVALID_ADDRESS);
    return FALSE;
  }
  decommit(it, start, end);
  return TRUE;
}

namespace plattest {

void SetVirtualProvider(int max_reservations, VirtualPlacement placement) {
  Space &s = space();
  std::lock_guard<std::mutex> g(s.lock);
  s.max_reservations = max_reservations;
  s.placement = placement;
}

int LiveReservations() {
  Space &s = space();
  std::lock_guard<std::mutex> g(s.lock);
  return int(s.regions.size());
}

}  // namespace plattest
