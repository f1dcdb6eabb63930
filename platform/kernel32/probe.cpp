// Pointer probes: whether a range can be read or written without a fault. The range is
// tested without touching it: reads are tried through process_vm_readv on this process
// (or a write into a pipe where that call is refused), writability is looked up in the
// process's own mapping list.
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr uintptr_t kPage = 4096;

// One probe address per page of [start, end]: the first byte, then every page start.
template <class F>
bool each_page(uintptr_t start, uintptr_t last, F &&f) {
  for (uintptr_t p = start;;) {
    if (!f(p)) return false;
    uintptr_t next = (p & ~(kPage - 1)) + kPage;
    if (next <= p || next > last) return true;
    p = next;
  }
}

bool readable_by_pipe(uintptr_t start, uintptr_t last) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  bool ok = each_page(start, last, [&](uintptr_t p) {
    if (::write(fds[1], reinterpret_cast<const void *>(p), 1) != 1) return false;
    char c;
    return ::read(fds[0], &c, 1) == 1;
  });
  ::close(fds[0]);
  ::close(fds[1]);
  return ok;
}

bool readable(uintptr_t start, uintptr_t last) {
  constexpr int kBatch = 256;
  iovec remote[kBatch];
  char sink[kBatch];
  iovec local{sink, sizeof sink};
  int n = 0;
  bool refused = false;
  auto flush = [&]() {
    if (n == 0) return true;
    ssize_t got = ::process_vm_readv(::getpid(), &local, 1, remote, unsigned(n), 0);
    if (got < 0 && (errno == ENOSYS || errno == EPERM)) refused = true;
    bool ok = got == n;
    n = 0;
    return ok;
  };
  bool ok = each_page(start, last, [&](uintptr_t p) {
    remote[n].iov_base = reinterpret_cast<void *>(p);
    remote[n].iov_len = 1;
    return ++n < kBatch || flush();
  }) && flush();
  if (refused) return readable_by_pipe(start, last);
  return ok;
}

// Whether every byte of [start, last] lies in a writable mapping of this process.
bool writable(uintptr_t start, uintptr_t last) {
  FILE *f = std::fopen("/proc/self/maps", "re");
  if (!f) return false;
  uintptr_t need = start;  // first byte not yet shown writable
  char line[512];
  bool done = false;
  while (!done && std::fgets(line, sizeof line, f)) {
    unsigned long long lo = 0, hi = 0;
    char perms[8] = {};
    if (std::sscanf(line, "%llx-%llx %7s", &lo, &hi, perms) != 3) continue;
    if (hi <= need) continue;
    if (lo > need || perms[1] != 'w') break;  // a gap or a read-only stretch
    if (hi - 1 >= last) done = true;
    need = uintptr_t(hi);
  }
  std::fclose(f);
  return done;
}

bool range(const void *p, UINT_PTR bytes, uintptr_t *start, uintptr_t *last) {
  *start = reinterpret_cast<uintptr_t>(p);
  *last = *start + (bytes - 1);
  return *last >= *start;  // a range that wraps around the address space is never valid
}

}  // namespace

BOOL WINAPI IsBadReadPtr(const void *p, UINT_PTR bytes) {
  if (!p) return TRUE;
  if (bytes == 0) return FALSE;
  uintptr_t start, last;
  if (!range(p, bytes, &start, &last)) return TRUE;
  return readable(start, last) ? FALSE : TRUE;
}

BOOL WINAPI IsBadWritePtr(LPVOID p, UINT_PTR bytes) {
  if (!p) return TRUE;
  if (bytes == 0) return FALSE;
  uintptr_t start, last;
  if (!range(p, bytes, &start, &last)) return TRUE;
  return writable(start, last) ? FALSE : TRUE;
}
