// Writing spooled jobs out to port and output files under a cross-process file lock.
#include "winspool/port_output.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "core/faults.h"
#include "core/paths.h"
#include "core/text.h"
#include "winspool/store.h"

namespace plat {
namespace spl {
namespace {

DWORD errno_error(int e) {
  switch (e) {
    case ENOENT: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case ENOSPC: return ERROR_DISK_FULL;
    default: return ERROR_WRITE_FAULT;
  }
}

bool write_all(int fd, const char *p, size_t n) {
  while (n) {
    ssize_t w = disk_write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= size_t(w);
  }
  return true;
}

// Opens the target and takes its lock (flock: held per open file, so threads of one process
// exclude each other as well as other processes do).
int open_locked(const std::u16string &target, DWORD *err) {
  std::string posix;
  if (!to_posix(target, posix, err)) return -1;
  int fd = ::open(posix.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    *err = errno_error(errno);
    return -1;
  }
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) {
      *err = ERROR_LOCK_VIOLATION;
      ::close(fd);
      return -1;
    }
  }
  return fd;
}

}  // namespace

std::string spool_file(DWORD job) {
  char name[32];
  std::snprintf(name, sizeof(name), "\\%05u.SPL", unsigned(job));
  std::string posix;
  make_directories();
  to_posix(std::u16string(kSpoolDirectory) + from_utf8(name), posix, nullptr);
  return posix;
}

DWORD deliver(const std::string &spool_path, const std::u16string &target, bool append) {
  int src = ::open(spool_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (src < 0) return ERROR_SPOOL_FILE_NOT_FOUND;
  DWORD err = ERROR_SUCCESS;
  int dst = open_locked(target, &err);
  if (dst < 0) {
    ::close(src);
    return err ? err : ERROR_OPEN_FAILED;
  }
  if (append) {
    if (::lseek(dst, 0, SEEK_END) < 0) err = ERROR_WRITE_FAULT;
  } else if (::ftruncate(dst, 0) != 0) {
    err = errno_error(errno);
  }
  // The bytes move inside the kernel where the file systems allow it, else through a buffer.
  bool in_kernel = true;
  while (!err && in_kernel) {
    const long n = disk_copy(src, dst, 1ul << 20);
    if (n > 0) continue;
    if (n == 0) break;  // the whole spool file is out
    if (errno == EINTR) continue;
    if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP) in_kernel = false;
    else err = errno_error(errno);
  }
  char buf[65536];
  while (!err && !in_kernel) {
    ssize_t n = ::read(src, buf, sizeof(buf));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) err = ERROR_READ_FAULT;
    if (n <= 0) break;
    if (!write_all(dst, buf, size_t(n))) err = errno_error(errno);
  }
  ::flock(dst, LOCK_UN);
  if (::close(dst) != 0 && !err) err = ERROR_WRITE_FAULT;
  ::close(src);
  return err;
}

bool truncate_port(const std::u16string &port) {
  DWORD err = 0;
  int fd = open_locked(port, &err);
  if (fd < 0) return false;
  bool ok = ::ftruncate(fd, 0) == 0;
  ::flock(fd, LOCK_UN);
  ::close(fd);
  return ok;
}

}  // namespace spl
}  // namespace plat
