// CreateFile and the calls on an open file: reading, writing, the file pointer, the size.
#include <windows.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "core/faults.h"
#include "core/paths.h"
#include "kernel32/ansi_names.h"
#include "kernel32/file_objects.h"

HANDLE WINAPI CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                          LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                          DWORD dwFlagsAndAttributes, HANDLE hTemplateFile) {
  try {
    DWORD err = 0;
    if (plat::fault_hit("CreateFileW", &err)) {
      SetLastError(err);
      return INVALID_HANDLE_VALUE;
    }
    std::string posix;
    if (!plat::to_posix(lpFileName, posix, &err)) {
      SetLastError(err);
      return INVALID_HANDLE_VALUE;
    }
    if (plat::file_name_has_trailing_separator(lpFileName)) {
      struct stat st;
      bool dir = ::stat(posix.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
      SetLastError(dir ? ERROR_ACCESS_DENIED : ERROR_INVALID_NAME);
      return INVALID_HANDLE_VALUE;
    }
    plat::FileOpen how;
    how.access = dwDesiredAccess;
    how.share = dwShareMode;
    how.disposition = dwCreationDisposition;
    how.flags = dwFlagsAndAttributes;
    bool existed = false;
    HANDLE h = plat::file_open(posix, how, &err, &existed);
    if (!h) {
      SetLastError(err);
      return INVALID_HANDLE_VALUE;
    }
    // A success that replaced or opened an existing file says so, as documented.
    bool says_exists = existed && (dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS);
    SetLastError(says_exists ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return INVALID_HANDLE_VALUE;
  }
}

HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                          LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                          DWORD dwFlagsAndAttributes, HANDLE hTemplateFile) {
  try {
    std::u16string name;
    if (!plat::acp_name_to_wide(lpFileName, name)) return INVALID_HANDLE_VALUE;
    return CreateFileW(name.c_str(), dwDesiredAccess, dwShareMode, lpSecurityAttributes, dwCreationDisposition,
                       dwFlagsAndAttributes, hTemplateFile);
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return INVALID_HANDLE_VALUE;
  }
}

namespace {

// Position an OVERLAPPED names for a synchronous handle, or -1 for "the file pointer".
off_t overlapped_offset(const OVERLAPPED *ov) {
  if (!ov) return -1;
  return off_t((uint64_t(ov->u.s.OffsetHigh) << 32) | ov->u.s.Offset);
}

}  // namespace

namespace {

// The checks every synchronous read or write makes before it moves bytes: the handle, an armed
// failure, the access the handle was opened with, the buffer, and an OVERLAPPED offset. On
// success `io(fd)` runs under the file's lock and gives the call's answer.
template <class Io>
BOOL file_io(HANDLE hFile, const char *call, DWORD access, LPCVOID buffer, DWORD size, LPOVERLAPPED ov, Io &&io) {
  auto f = plat::file_from_handle(hFile);
  if (!f) return FALSE;
  DWORD err = 0;
  if (plat::fault_hit(call, &err)) {
    SetLastError(err);
    return FALSE;
  }
  if (!(f->access() & access)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (!buffer && size) {
    SetLastError(ERROR_NOACCESS);
    return FALSE;
  }
  std::lock_guard<std::mutex> g(f->lock());
  int fd = f->fd();
  if (fd < 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  off_t at = overlapped_offset(ov);
  if (at >= 0 && ::lseek(fd, at, SEEK_SET) < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return io(fd);
}

}  // namespace

BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
                     LPOVERLAPPED lpOverlapped) {
  if (lpNumberOfBytesRead) *lpNumberOfBytesRead = 0;
  return file_io(hFile, "ReadFile", plat::kFileRead, lpBuffer, nNumberOfBytesToRead, lpOverlapped, [&](int fd) {
    // Synchronous semantics: the call returns only when the count is complete or the file ends.
    DWORD done = 0;
    char *p = static_cast<char *>(lpBuffer);
    while (done < nNumberOfBytesToRead) {
      ssize_t n = ::read(fd, p + done, nNumberOfBytesToRead - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        if (lpNumberOfBytesRead) *lpNumberOfBytesRead = done;
        SetLastError(errno == EISDIR ? ERROR_ACCESS_DENIED : ERROR_READ_FAULT);
        return FALSE;
      }
      if (n == 0) break;
      done += DWORD(n);
    }
    if (lpNumberOfBytesRead) *lpNumberOfBytesRead = done;
    return TRUE;
  });
}

BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
                      LPOVERLAPPED lpOverlapped) {
  if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = 0;
  return file_io(hFile, "WriteFile", plat::kFileWrite, lpBuffer, nNumberOfBytesToWrite, lpOverlapped, [&](int fd) {
    DWORD done = 0;
    const char *p = static_cast<const char *>(lpBuffer);
    while (done < nNumberOfBytesToWrite) {
      ssize_t n = ::write(fd, p + done, nNumberOfBytesToWrite - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = done;
        SetLastError(errno == ENOSPC || errno == EDQUOT || errno == EFBIG ? ERROR_DISK_FULL : ERROR_WRITE_FAULT);
        return FALSE;
      }
      done += DWORD(n);
    }
    if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = done;
    return TRUE;
  });
}

DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh, DWORD dwMoveMethod) {
  auto f = plat::file_from_handle(hFile);
  if (!f) return INVALID_SET_FILE_POINTER;
  std::lock_guard<std::mutex> g(f->lock());
  int fd = f->fd();
  if (fd < 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_SET_FILE_POINTER;
  }
  int64_t distance = lpDistanceToMoveHigh
                         ? int64_t((uint64_t(uint32_t(*lpDistanceToMoveHigh)) << 32) | uint32_t(lDistanceToMove))
                         : int64_t(lDistanceToMove);
  int64_t base;
  switch (dwMoveMethod) {
    case FILE_BEGIN: base = 0; break;
    case FILE_CURRENT: base = ::lseek(fd, 0, SEEK_CUR); break;
    case FILE_END: {
      struct stat st;
      base = ::fstat(fd, &st) == 0 ? int64_t(st.st_size) : -1;
      break;
    }
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_SET_FILE_POINTER;
  }
  if (base < 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_SET_FILE_POINTER;
  }
  // Overflow of base + distance cannot happen: base is a file offset and distance 64-bit
  // signed, but guard the sum anyway.
  int64_t pos;
  if (__builtin_add_overflow(base, distance, &pos)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  if (pos < 0) {
    SetLastError(ERROR_NEGATIVE_SEEK);
    return INVALID_SET_FILE_POINTER;
  }
  // Without a high word the caller can only be told a 32-bit position.
  if (!lpDistanceToMoveHigh && pos > int64_t(0xFFFFFFFFu)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  if (::lseek(fd, off_t(pos), SEEK_SET) < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  if (lpDistanceToMoveHigh) *lpDistanceToMoveHigh = LONG(uint64_t(pos) >> 32);
  DWORD low = DWORD(uint64_t(pos) & 0xFFFFFFFFu);
  // A position whose low word looks like the failure value is told apart by a clear error.
  if (low == INVALID_SET_FILE_POINTER) SetLastError(NO_ERROR);
  return low;
}

BOOL WINAPI SetEndOfFile(HANDLE hFile) {
  auto f = plat::file_from_handle(hFile);
  if (!f) return FALSE;
  if (!(f->access() & plat::kFileWrite)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  std::lock_guard<std::mutex> g(f->lock());
  int fd = f->fd();
  off_t pos = fd < 0 ? -1 : ::lseek(fd, 0, SEEK_CUR);
  if (pos < 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (::ftruncate(fd, pos) != 0) {
    SetLastError(plat::file_error_from_errno(errno, f->posix()));
    return FALSE;
  }
  return TRUE;
}

DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
  auto f = plat::file_from_handle(hFile);
  if (!f) return INVALID_FILE_SIZE;
  std::lock_guard<std::mutex> g(f->lock());
  struct stat st;
  if (f->fd() < 0 || ::fstat(f->fd(), &st) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_FILE_SIZE;
  }
  uint64_t size = uint64_t(st.st_size);
  if (lpFileSizeHigh) *lpFileSizeHigh = DWORD(size >> 32);
  DWORD low = DWORD(size & 0xFFFFFFFFu);
  if (low == INVALID_FILE_SIZE) SetLastError(NO_ERROR);
  return low;
}

BOOL WINAPI FlushFileBuffers(HANDLE hFile) {
  auto f = plat::file_from_handle(hFile);
  if (!f) return FALSE;
  if (!(f->access() & plat::kFileWrite)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  std::lock_guard<std::mutex> g(f->lock());
  if (f->fd() < 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (::fsync(f->fd()) != 0 && errno != EINVAL) {
    SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
  }
  return TRUE;
}
