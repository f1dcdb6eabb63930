// File mappings: CreateFileMappingW on an open file, and views of it (MapViewOfFile,
// UnmapViewOfFile). A mapping keeps its own open of the file, so the file stays open (and
// keeps its share locks) after the file handle is closed, as on the real system.
#include <windows.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>

#include "core/handles.h"
#include "kernel32/file_objects.h"

namespace {

constexpr uint64_t kGranularity = 65536;  // views start on allocation-granularity boundaries

class MappingObject : public plat::Object {
 public:
  MappingObject(int fd, uint64_t size, DWORD protect) : fd_(fd), size_(size), protect_(protect) {}
  ~MappingObject() override {
    if (fd_ >= 0) ::close(fd_);
  }
  plat::ObjectKind kind() const override { return plat::ObjectKind::Mapping; }
  int fd() const { return fd_; }
  uint64_t size() const { return size_; }
  DWORD protect() const { return protect_; }

 private:
  int fd_;
  uint64_t size_;
  DWORD protect_;
};

std::mutex g_views_lock;
std::map<uintptr_t, size_t> &views() {  // base address -> length
  static auto *m = new std::map<uintptr_t, size_t>;
  return *m;
}

}  // namespace

HANDLE WINAPI CreateFileMappingW(HANDLE hFile, LPSECURITY_ATTRIBUTES lpFileMappingAttributes, DWORD flProtect,
                                 DWORD dwMaximumSizeHigh, DWORD dwMaximumSizeLow, LPCWSTR lpName) {
  try {
    if (hFile == INVALID_HANDLE_VALUE) {
      // Mappings backed by the paging file are not offered.
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    auto f = plat::file_from_handle(hFile);
    if (!f) return nullptr;
    DWORD protect = flProtect & 0xFF;  // the SEC_* bits above are accepted and ignored
    unsigned needs;
    switch (protect) {
      case PAGE_READONLY:
      case PAGE_WRITECOPY: needs = plat::kFileRead; break;
      case PAGE_READWRITE: needs = plat::kFileRead | plat::kFileWrite; break;
      default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if ((f->access() & needs) != needs) {
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
    std::lock_guard<std::mutex> g(f->lock());
    struct stat st;
    if (f->fd() < 0 || ::fstat(f->fd(), &st) != 0) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    uint64_t file_size = uint64_t(st.st_size);
    uint64_t want = (uint64_t(dwMaximumSizeHigh) << 32) | dwMaximumSizeLow;
    if (want == 0) {
      if (file_size == 0) {
        SetLastError(ERROR_FILE_INVALID);  // an empty file cannot be mapped whole
        return nullptr;
      }
      want = file_size;
    } else if (want > file_size) {
      if (protect != PAGE_READWRITE) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);  // a read-only mapping cannot grow its file
        return nullptr;
      }
      if (::ftruncate(f->fd(), off_t(want)) != 0) {
        SetLastError(ERROR_DISK_FULL);
        return nullptr;
      }
    }
    int fd = ::fcntl(f->fd(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
      SetLastError(ERROR_TOO_MANY_OPEN_FILES);
      return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    return plat::handle_insert(std::make_shared<MappingObject>(fd, want, protect));
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

LPVOID WINAPI MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh,
                            DWORD dwFileOffsetLow, SIZE_T dwNumberOfBytesToMap) {
  try {
    auto m = plat::handle_get_as<MappingObject>(hFileMappingObject, plat::ObjectKind::Mapping);
    if (!m) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    bool write = (dwDesiredAccess & FILE_MAP_WRITE) != 0;
    bool copy = (dwDesiredAccess & FILE_MAP_COPY) != 0 && !write;
    if (!(dwDesiredAccess & (FILE_MAP_READ | FILE_MAP_WRITE | FILE_MAP_COPY))) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    if (write && m->protect() != PAGE_READWRITE) {
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
    uint64_t offset = (uint64_t(dwFileOffsetHigh) << 32) | dwFileOffsetLow;
    if (offset % kGranularity) {
      SetLastError(ERROR_MAPPED_ALIGNMENT);
      return nullptr;
    }
    if (offset >= m->size()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
    uint64_t len = dwNumberOfBytesToMap ? uint64_t(dwNumberOfBytesToMap) : m->size() - offset;
    if (len > m->size() - offset) {
      SetLastError(ERROR_ACCESS_DENIED);  // a view may not reach past the mapping
      return nullptr;
    }
    // A copy-on-write view is private and writable; the others share the file's pages.
    int prot = write || copy ? PROT_READ | PROT_WRITE : PROT_READ;
    int flags = copy ? MAP_PRIVATE : MAP_SHARED;
    void *p = ::mmap(nullptr, size_t(len), prot, flags, m->fd(), off_t(offset));
    if (p == MAP_FAILED) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    std::lock_guard<std::mutex> g(g_views_lock);
    views()[reinterpret_cast<uintptr_t>(p)] = size_t(len);
    SetLastError(ERROR_SUCCESS);
    return p;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

BOOL WINAPI UnmapViewOfFile(LPCVOID lpBaseAddress) {
  uintptr_t a = reinterpret_cast<uintptr_t>(lpBaseAddress);
  std::lock_guard<std::mutex> g(g_views_lock);
  auto &v = views();
  // Any address inside a view names it.
  auto it = v.upper_bound(a);
  if (it == v.begin()) {
    SetLastError(ERROR_INVALID_ADDRESS);
    return FALSE;
  }
  --it;
  if (a >= it->first + it->second) {
    SetLastError(ERROR_INVALID_ADDRESS);
    return FALSE;
  }
  ::munmap(reinterpret_cast<void *>(it->first), it->second);
  v.erase(it);
  return TRUE;
}
