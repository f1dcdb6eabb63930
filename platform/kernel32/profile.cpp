// The profile functions: reading and writing keys of WIN.INI and of private INI files.
//
// Files are read afresh on every call (tests and other processes edit them between calls).
// A write locks the file, reads it, and replaces it by a complete new file renamed over it,
// so a reader in any process sees either the old text or the new one. The [Intl] keys of
// WIN.INI that the real system keeps with the user's locale (sDecimal, iMeasure, iCountry)
// answer from the machine's locale when the file does not set them.
#include <windows.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "core/paths.h"
#include "core/state.h"
#include "core/text.h"
#include "kernel32/ansi_names.h"
#include "kernel32/file_objects.h"
#include "kernel32/ini_file.h"

namespace {

using plat::IniText;

constexpr size_t kMaxIniBytes = 16u << 20;  // larger files are not initialization files

struct IniPath {
  std::string posix;
  bool win_ini = false;
};

// A name without a folder lives in the Windows folder; NULL names WIN.INI.
bool resolve_ini(LPCWSTR file, IniPath &out) {
  std::u16string name = file && *file ? file : u"WIN.INI";
  if (name.find_first_of(u"\\/:") == std::u16string::npos) name = u"C:\\WINDOWS\\" + name;
  DWORD err = 0;
  if (!plat::to_posix(name, out.posix, &err)) {
    SetLastError(err);
    return false;
  }
  std::string win_ini;
  out.win_ini = plat::to_posix(u"C:\\WINDOWS\\WIN.INI", win_ini, nullptr) && plat::iequals_utf8(win_ini, out.posix);
  return true;
}

bool read_all(int fd, std::string &bytes) {
  bytes.clear();
  char buf[8192];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    bytes.append(buf, size_t(n));
    if (bytes.size() > kMaxIniBytes) return false;
  }
}

bool read_ini(const IniPath &path, IniText &ini) {
  int fd = ::open(path.posix.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  std::string bytes;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && read_all(fd, bytes);
  ::close(fd);
  if (ok) ini = IniText::parse(bytes);
  return ok;
}

bool intl_default(const std::u16string &key, std::u16string &out) {
  plat::MachineFacts m = plat::machine();
  if (plat::iequals(key, u"sDecimal")) out = plat::from_utf8(m.decimal);
  else if (plat::iequals(key, u"iMeasure")) out = plat::from_utf8(m.measure);
  else if (plat::iequals(key, u"iCountry")) out = plat::from_utf8(m.country);
  else return false;
  return true;
}

// One value, or a list of names that goes out as NUL-separated strings ending in two NULs.
struct Answer {
  std::vector<std::u16string> items;
  bool list = false;
};

std::u16string strip_quotes(const std::u16string &v) {
  if (v.size() >= 2 && (v[0] == u'"' || v[0] == u'\'') && v.back() == v[0]) return v.substr(1, v.size() - 2);
  return v;
}

std::u16string trimmed_default(LPCWSTR def) {
  std::u16string d = def ? def : u"";
  while (!d.empty() && (d.back() == u' ' || d.back() == u'\t')) d.pop_back();
  return d;
}

// The lookup shared by the string, integer and A forms. *found tells whether the value came
// from the file (or the locale) rather than the default.
Answer lookup(LPCWSTR app, LPCWSTR key, LPCWSTR def, LPCWSTR file, bool *found) {
  Answer a;
  *found = false;
  IniPath path;
  if (!resolve_ini(file, path)) {
    a.items.push_back(trimmed_default(def));
    return a;
  }
  IniText ini;
  bool have = read_ini(path, ini);
  DWORD err = ERROR_FILE_NOT_FOUND;
  if (!app) {
    a.list = true;
    if (have) {
      a.items = ini.sections();
      err = ERROR_SUCCESS;
      *found = true;
    }
  } else if (!key) {
    if (have && ini.keys(app, a.items)) {
      a.list = true;
      err = ERROR_SUCCESS;
      *found = true;
    } else {
      a.items.push_back(trimmed_default(def));
    }
  } else {
    std::u16string v;
    if (have && ini.value(app, key, v)) {
      a.items.push_back(strip_quotes(v));
      err = ERROR_SUCCESS;
      *found = true;
    } else if (path.win_ini && plat::iequals(app, u"intl") && intl_default(key, v)) {
      a.items.push_back(v);
      err = ERROR_SUCCESS;
      *found = true;
    } else {
      a.items.push_back(trimmed_default(def));
    }
  }
  SetLastError(err);
  return a;
}

// Writes an answer into a caller's buffer of `size` units (T: WCHAR or CHAR) with the
// documented cut rules: a value is cut to size-1 (and the count says so), a list is cut with
// its last string ended by two NULs and the count size-2.
template <class T, class S>
DWORD emit(const std::vector<S> &items, bool list, T *buf, DWORD size) {
  if (!buf || size == 0) return 0;
  if (!list) {
    const S &s = items.empty() ? S() : items[0];
    size_t n = std::min<size_t>(s.size(), size - 1);
    std::memcpy(buf, s.data(), n * sizeof(T));
    buf[n] = 0;
    return DWORD(n);
  }
  S all;
  for (auto &s : items) {
    all += s;
    all += T(0);
  }
  if (all.size() + 1 <= size) {
    std::memcpy(buf, all.data(), all.size() * sizeof(T));
    buf[all.size()] = 0;
    if (all.empty() && size >= 2) buf[1] = 0;
    return DWORD(all.size());
  }
  if (size < 2) {
    buf[0] = 0;
    return 0;
  }
  std::memcpy(buf, all.data(), (size - 2) * sizeof(T));
  buf[size - 2] = 0;
  buf[size - 1] = 0;
  return size - 2;
}

DWORD emit_wide(const Answer &a, LPWSTR buf, DWORD size) { return emit(a.items, a.list, buf, size); }

DWORD emit_acp(const Answer &a, LPSTR buf, DWORD size) {
  std::vector<std::string> items;
  for (auto &s : a.items) items.push_back(plat::wide_name_to_acp(s));
  return emit(items, a.list, buf, size);
}

UINT parse_int(const std::u16string &v, INT def) {
  if (v.empty()) return UINT(def);
  size_t i = 0;
  bool neg = false;
  if (v[i] == u'-' || v[i] == u'+') neg = v[i++] == u'-';
  uint32_t n = 0;
  for (; i < v.size() && v[i] >= u'0' && v[i] <= u'9'; ++i) n = n * 10 + uint32_t(v[i] - u'0');
  return neg ? UINT(0u - n) : UINT(n);
}

// Holds the write lock of an INI file: the open file, locked, and still the one the name
// points to (a writer that renamed a new file over it may have run while we waited).
class IniWriteLock {
 public:
  IniWriteLock(const std::string &posix, bool create) : posix_(posix) {
    // Each retry means another writer replaced the file meanwhile, so this ends when they do.
    for (;;) {
      fd_ = ::open(posix.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0666);
      if (fd_ < 0) {
        error_ = errno;
        return;
      }
      while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
      struct stat held, named;
      if (::fstat(fd_, &held) == 0 && ::stat(posix.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
          held.st_dev == named.st_dev) {
        mode_ = held.st_mode;
        return;
      }
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~IniWriteLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  int fd() const { return fd_; }
  int error() const { return error_; }
  mode_t mode() const { return mode_; }

 private:
  std::string posix_;
  int fd_ = -1;
  int error_ = 0;
  mode_t mode_ = 0644;
};

bool replace_file(const std::string &posix, const std::string &bytes, mode_t mode, DWORD *err) {
  std::string tmpl = posix + ".~XXXXXX";
  int fd = ::mkostemp(&tmpl[0], O_CLOEXEC);
  if (fd < 0) {
    *err = plat::file_error_from_errno(errno, posix);
    return false;
  }
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *err = errno == ENOSPC ? DWORD(ERROR_DISK_FULL) : DWORD(ERROR_WRITE_FAULT);
      ::close(fd);
      ::unlink(tmpl.c_str());
      return false;
    }
    done += size_t(n);
  }
  ::fchmod(fd, mode & 07777);
  ::close(fd);
  if (::rename(tmpl.c_str(), posix.c_str()) != 0) {
    *err = plat::file_error_from_errno(errno, posix);
    ::unlink(tmpl.c_str());
    return false;
  }
  return true;
}

BOOL write_profile(LPCWSTR app, LPCWSTR key, LPCWSTR value, LPCWSTR file) {
  if (!app) {
    // All three NULL asks to flush a cache this layer does not keep; the documented answer
    // for that request is zero.
    if (!key && !value) return FALSE;
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  IniPath path;
  if (!resolve_ini(file, path)) return FALSE;
  bool adds = key && value;
  struct stat st;
  if (::stat(path.posix.c_str(), &st) == 0 && plat::file_mode_readonly(st.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  IniWriteLock lock(path.posix, adds);
  if (lock.fd() < 0) {
    if (!adds && lock.error() == ENOENT) return TRUE;  // nothing to delete
    SetLastError(plat::file_error_from_errno(lock.error(), path.posix));
    return FALSE;
  }
  std::string bytes;
  if (!read_all(lock.fd(), bytes)) {
    SetLastError(ERROR_READ_FAULT);
    return FALSE;
  }
  IniText ini = IniText::parse(bytes);
  bool changed = !key ? ini.remove_section(app) : !value ? ini.remove_key(app, key) : ini.set(app, key, value);
  if (!changed && !(adds && bytes.empty())) return TRUE;
  DWORD err = 0;
  if (!replace_file(path.posix, ini.serialize(), lock.mode(), &err)) {
    SetLastError(err);
    return FALSE;
  }
  return TRUE;
}

bool acp_opt(LPCSTR s, std::u16string &out) { return !s || plat::acp_name_to_wide(s, out); }

}  // namespace

DWORD WINAPI GetPrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpDefault,
                                      LPWSTR lpReturnedString, DWORD nSize, LPCWSTR lpFileName) {
  try {
    bool found = false;
    Answer a = lookup(lpAppName, lpKeyName, lpDefault, lpFileName, &found);
    return emit_wide(a, lpReturnedString, nSize);
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
}

DWORD WINAPI GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString,
                                      DWORD nSize, LPCSTR lpFileName) {
  try {
    std::u16string app, key, def, file;
    if (!acp_opt(lpAppName, app) || !acp_opt(lpKeyName, key) || !acp_opt(lpDefault, def) ||
        !acp_opt(lpFileName, file))
      return 0;
    bool found = false;
    Answer a = lookup(lpAppName ? app.c_str() : nullptr, lpKeyName ? key.c_str() : nullptr,
                      lpDefault ? def.c_str() : nullptr, lpFileName ? file.c_str() : nullptr, &found);
    return emit_acp(a, lpReturnedString, nSize);
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
}

UINT WINAPI GetPrivateProfileIntW(LPCWSTR lpAppName, LPCWSTR lpKeyName, INT nDefault, LPCWSTR lpFileName) {
  try {
    if (!lpAppName || !lpKeyName) return UINT(nDefault);
    bool found = false;
    Answer a = lookup(lpAppName, lpKeyName, u"", lpFileName, &found);
    if (!found || a.items.empty()) return UINT(nDefault);
    return parse_int(a.items[0], nDefault);
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return UINT(nDefault);
  }
}

DWORD WINAPI GetPrivateProfileSectionW(LPCWSTR lpAppName, LPWSTR lpReturnedString, DWORD nSize, LPCWSTR lpFileName) {
  try {
    Answer a;
    a.list = true;
    if (!lpAppName) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return emit_wide(a, lpReturnedString, nSize);
    }
    IniPath path;
    IniText ini;
    if (!resolve_ini(lpFileName, path)) return emit_wide(a, lpReturnedString, nSize);
    bool ok = read_ini(path, ini) && ini.entries(lpAppName, a.items);
    SetLastError(ok ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
    return emit_wide(a, lpReturnedString, nSize);
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
}

BOOL WINAPI WritePrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpString, LPCWSTR lpFileName) {
  try {
    return write_profile(lpAppName, lpKeyName, lpString, lpFileName);
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}

BOOL WINAPI WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName) {
  try {
    std::u16string app, key, value, file;
    if (!acp_opt(lpAppName, app) || !acp_opt(lpKeyName, key) || !acp_opt(lpString, value) ||
        !acp_opt(lpFileName, file))
      return FALSE;
    return write_profile(lpAppName ? app.c_str() : nullptr, lpKeyName ? key.c_str() : nullptr,
                         lpString ? value.c_str() : nullptr, lpFileName ? file.c_str() : nullptr);
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}

DWORD WINAPI GetProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpDefault, LPWSTR lpReturnedString,
                               DWORD nSize) {
  return GetPrivateProfileStringW(lpAppName, lpKeyName, lpDefault, lpReturnedString, nSize, u"WIN.INI");
}

UINT WINAPI GetProfileIntW(LPCWSTR lpAppName, LPCWSTR lpKeyName, INT nDefault) {
  return GetPrivateProfileIntW(lpAppName, lpKeyName, nDefault, u"WIN.INI");
}

BOOL WINAPI WriteProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpString) {
  return WritePrivateProfileStringW(lpAppName, lpKeyName, lpString, u"WIN.INI");
}
