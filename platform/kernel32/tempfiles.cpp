// The temporary folder and temporary file names.
//
// The folder follows TMPDIR (a POSIX path, shown as its Windows name); without it the
// machine's C:\TEMP\. New temporary file numbers come from a counter kept in the state
// directory, so a fresh machine hands out the same names every time and several processes
// never pick the same number; O_EXCL makes the final choice.
#include <windows.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/paths.h"
#include "core/state.h"
#include "core/text.h"
#include "kernel32/ansi_names.h"
#include "kernel32/file_objects.h"

namespace {

std::u16string temp_folder() {
  const char *t = std::getenv("TMPDIR");
  if (t && *t) {
    std::string p = t;
    if (p[0] != '/') {
      std::vector<char> buf(4096);
      if (::getcwd(buf.data(), buf.size())) p = std::string(buf.data()) + "/" + p;
    }
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    std::u16string w = plat::to_windows(p);
    if (w.empty() || w.back() != u'\\') w += u'\\';
    if (w.size() < MAX_PATH) return w;
  }
  return u"C:\\TEMP\\";
}

std::u16string hex_upper(UINT v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%X", v);
  return plat::from_utf8(buf);
}

// Reads and advances the machine's temporary-file counter under a lock; the next number to
// try is returned and `advance` numbers are reserved past it on success.
class TempCounter {
 public:
  TempCounter() {
    std::string path = plat::state_root() + "/tempfile.counter";
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ >= 0)
      while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
  }
  ~TempCounter() {
    if (fd_ >= 0) ::close(fd_);  // releases the lock
  }
  UINT next() const {
    if (fd_ < 0) return 1;
    char buf[32] = {};
    ssize_t n = ::pread(fd_, buf, sizeof buf - 1, 0);
    if (n <= 0) return 1;
    unsigned long v = std::strtoul(buf, nullptr, 10);
    return UINT(v & 0xFFFF) ? UINT(v & 0xFFFF) : 1;
  }
  void store(UINT v) const {
    if (fd_ < 0) return;
    char buf[32];
    int n = std::snprintf(buf, sizeof buf, "%u\n", v);
    if (::ftruncate(fd_, 0) != 0) return;
    // A counter that failed to advance only costs a few O_EXCL retries next time.
    ssize_t w = ::pwrite(fd_, buf, size_t(n), 0);
    (void)w;
  }

 private:
  int fd_ = -1;
};

// Builds "path\" + prefix (3 characters at most) + hex + ".TMP".
std::u16string temp_name(const std::u16string &path, const std::u16string &prefix, UINT unique) {
  std::u16string name = path;
  if (!name.empty() && name.back() != u'\\' && name.back() != u'/') name += u'\\';
  name += prefix.substr(0, 3);
  name += hex_upper(unique & 0xFFFF);
  name += u".TMP";
  return name;
}

// The work of GetTempFileNameW on strings; 0 with the last error on failure.
UINT make_temp_name(const std::u16string &path, const std::u16string &prefix, UINT unique, std::u16string &out) {
  if (path.size() > MAX_PATH - 14) {
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return 0;
  }
  if (unique) {
    out = temp_name(path, prefix, unique);
    return unique;
  }
  std::string dir;
  DWORD err = 0;
  std::u16string folder = path.empty() ? u"." : path;
  if (!plat::to_posix(folder, dir, &err)) {
    SetLastError(err);
    return 0;
  }
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_DIRECTORY);
    return 0;
  }
  TempCounter counter;
  UINT n = counter.next();
  for (UINT tries = 0; tries < 0xFFFF; ++tries) {
    std::u16string name = temp_name(path, prefix, n);
    std::string posix;
    if (!plat::to_posix(name, posix, &err)) {
      SetLastError(err);
      return 0;
    }
    // The file may hold a whole job's data: readable by its owner only.
    int fd = ::open(posix.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::fchmod(fd, 0600);
      ::close(fd);
      counter.store(n == 0xFFFF ? 1 : n + 1);
      out = name;
      return n;
    }
    if (errno != EEXIST) {
      SetLastError(plat::file_error_from_errno(errno, posix));
      return 0;
    }
    n = n == 0xFFFF ? 1 : n + 1;
  }
  SetLastError(ERROR_FILE_EXISTS);
  return 0;
}

}  // namespace

DWORD WINAPI GetTempPathW(DWORD nBufferLength, LPWSTR lpBuffer) {
  try {
    return plat::copy_path_answer(temp_folder(), lpBuffer, nBufferLength);
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
}

DWORD WINAPI GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer) {
  try {
    return plat::copy_path_answer_acp(temp_folder(), lpBuffer, nBufferLength);
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
}

UINT WINAPI GetTempFileNameW(LPCWSTR lpPathName, LPCWSTR lpPrefixString, UINT uUnique, LPWSTR lpTempFileName) {
  try {
    if (!lpPathName || !lpTempFileName) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    std::u16string out;
    UINT r = make_temp_name(lpPathName, lpPrefixString ? lpPrefixString : u"", uUnique, out);
    if (!r) return 0;
    if (out.size() >= MAX_PATH) {
      SetLastError(ERROR_BUFFER_OVERFLOW);
      return 0;
    }
    plat::copy_path_answer(out, lpTempFileName, MAX_PATH);
    return r;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
}

UINT WINAPI GetTempFileNameA(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique, LPSTR lpTempFileName) {
  try {
    if (!lpPathName || !lpTempFileName) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    std::u16string path, prefix;
    if (!plat::acp_name_to_wide(lpPathName, path)) return 0;
    if (lpPrefixString && !plat::acp_name_to_wide(lpPrefixString, prefix)) return 0;
    std::u16string out;
    UINT r = make_temp_name(path, prefix, uUnique, out);
    if (!r) return 0;
    std::string a = plat::wide_name_to_acp(out);
    if (a.size() >= MAX_PATH) {
      SetLastError(ERROR_BUFFER_OVERFLOW);
      return 0;
    }
    plat::copy_path_answer_acp(out, lpTempFileName, MAX_PATH);
    return r;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
}
