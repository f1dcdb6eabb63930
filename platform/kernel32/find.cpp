// FindFirstFileW / FindNextFileW / FindClose: listing a folder by a pattern with the
// wildcards * and ?, compared without case. The listing is taken when the search starts and
// given in name order.
#include <windows.h>
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "core/handles.h"
#include "core/paths.h"
#include "core/state.h"
#include "core/text.h"

namespace {

class FindObject : public plat::Object {
 public:
  plat::ObjectKind kind() const override { return plat::ObjectKind::Find; }
  // A search handle is closed by FindClose, never by CloseHandle.
  bool on_close() override {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  std::vector<WIN32_FIND_DATAW> entries;
  size_t next = 0;
};

// Matches `name` against `pat` (both folded to upper case): * any run, ? one character.
bool wild_match(const std::u16string &pat, const std::u16string &name) {
  size_t p = 0, n = 0, star = std::u16string::npos, mark = 0;
  while (n < name.size()) {
    if (p < pat.size() && (pat[p] == u'?' || pat[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pat.size() && pat[p] == u'*') {
      star = p++;
      mark = n;
    } else if (star != std::u16string::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pat.size() && pat[p] == u'*') ++p;
  return p == pat.size();
}

// The system's reading of a pattern: "*.*" and a trailing ".*" also take names without a dot,
// a trailing "." takes only names without one.
bool pattern_match(const std::u16string &pat, const std::u16string &name) {
  bool has_dot = name.find(u'.') != std::u16string::npos;
  if (wild_match(pat, name)) return true;
  if (pat.size() >= 2 && pat.compare(pat.size() - 2, 2, u".*") == 0 && !has_dot)
    return wild_match(pat.substr(0, pat.size() - 2), name);
  if (!pat.empty() && pat.back() == u'.' && !has_dot) return wild_match(pat.substr(0, pat.size() - 1), name);
  return false;
}

bool fits_short_form(const std::u16string &name) {
  if (name == u"." || name == u"..") return true;
  size_t dot = name.find(u'.');
  if (dot != name.rfind(u'.')) return false;
  std::u16string base = dot == std::u16string::npos ? name : name.substr(0, dot);
  std::u16string ext = dot == std::u16string::npos ? std::u16string() : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  for (char16_t c : name) {
    if (c == u'.') continue;
    if (c <= u' ' || c >= 0x7F || std::strchr("+,;=[]", char(c))) return false;
  }
  return true;
}

// "LONGNA~1.EXT": the short name a long name gets; `seen` numbers equal stems in order.
std::u16string short_form(const std::u16string &name, std::map<std::u16string, int> &seen) {
  auto clean = [](const std::u16string &s, size_t max) {
    std::u16string out;
    for (char16_t c : s) {
      if (out.size() == max) break;
      if (c == u' ' || c == u'.') continue;
      if (c >= 0x7F || c < u' ' || std::strchr("+,;=[]", char(c))) c = u'_';
      out += plat::fold_upper(c);
    }
    return out;
  };
  size_t dot = name.rfind(u'.');
  std::u16string base = clean(dot == std::u16string::npos || dot == 0 ? name : name.substr(0, dot), 6);
  std::u16string ext = dot == std::u16string::npos || dot == 0 ? std::u16string() : clean(name.substr(dot + 1), 3);
  if (base.empty()) base.push_back(u'_');
  std::u16string stem = base;
  stem.append(1, u'.').append(ext);
  int n = ++seen[stem];
  std::u16string num = plat::from_utf8(std::to_string(n));
  size_t keep = std::min(base.size(), size_t(7) - std::min<size_t>(num.size(), 6));
  std::u16string s(base, 0, keep);
  s.append(1, u'~').append(num);
  if (!ext.empty()) s.append(1, u'.').append(ext);
  return s;
}

FILETIME to_filetime(const struct timespec &ts) {
  // 100-ns ticks from 1601 to 1970.
  const uint64_t kEpochDelta = 116444736000000000ull;
  int64_t ticks = int64_t(ts.tv_sec) * 10000000 + ts.tv_nsec / 100;
  uint64_t v = ticks + int64_t(kEpochDelta) < 0 ? 0 : uint64_t(ticks + int64_t(kEpochDelta));
  FILETIME ft;
  ft.dwLowDateTime = DWORD(v & 0xFFFFFFFFu);
  ft.dwHighDateTime = DWORD(v >> 32);
  return ft;
}

void fill(WIN32_FIND_DATAW &d, const std::u16string &name, const struct stat &st, const std::u16string &alt) {
  std::memset(&d, 0, sizeof d);
  if (S_ISDIR(st.st_mode)) {
    d.dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
  } else {
    DWORD a = 0;
    if (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR)) a |= FILE_ATTRIBUTE_READONLY;
    if (!(st.st_mode & S_ISVTX)) a |= FILE_ATTRIBUTE_ARCHIVE;
    d.dwFileAttributes = a ? a : FILE_ATTRIBUTE_NORMAL;
    uint64_t size = uint64_t(st.st_size);
    d.nFileSizeHigh = DWORD(size >> 32);
    d.nFileSizeLow = DWORD(size & 0xFFFFFFFFu);
  }
  // POSIX keeps no creation time everywhere; the last change of the contents stands in.
  d.ftCreationTime = to_filetime(st.st_mtim);
  d.ftLastAccessTime = to_filetime(st.st_atim);
  d.ftLastWriteTime = to_filetime(st.st_mtim);
  std::memcpy(d.cFileName, name.data(), name.size() * sizeof(WCHAR));
  std::memcpy(d.cAlternateFileName, alt.data(), std::min<size_t>(alt.size(), 13) * sizeof(WCHAR));
}

}  // namespace

HANDLE WINAPI FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData) {
  try {
    if (!lpFileName || !lpFindFileData) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_HANDLE_VALUE;
    }
    std::u16string request(lpFileName);
    if (request.size() >= MAX_PATH) {
      SetLastError(ERROR_FILENAME_EXCED_RANGE);
      return INVALID_HANDLE_VALUE;
    }
    size_t k = request.find_last_of(u"\\/");
    if (k == std::u16string::npos && request.size() >= 2 && request[1] == u':') k = 1;
    std::u16string folder = k == std::u16string::npos ? u"." : request.substr(0, k + 1);
    if (folder.size() == 2 && folder[1] == u':') folder += u'\\';
    std::u16string pattern = k == std::u16string::npos ? request : request.substr(k + 1);
    if (pattern.empty()) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return INVALID_HANDLE_VALUE;
    }

    std::string dir;
    DWORD err = 0;
    if (!plat::to_posix(folder, dir, &err)) {
      SetLastError(err == ERROR_INVALID_NAME ? DWORD(ERROR_INVALID_NAME) : DWORD(ERROR_PATH_NOT_FOUND));
      return INVALID_HANDLE_VALUE;
    }
    DIR *d = ::opendir(dir.c_str());
    if (!d) {
      SetLastError(ERROR_PATH_NOT_FOUND);
      return INVALID_HANDLE_VALUE;
    }
    // A drive's root has no "." and ".." entries.
    bool is_root = dir == "/" || dir == plat::drive_c_root();
    std::u16string upat = plat::upper(pattern);
    std::vector<std::pair<std::u16string, std::string>> names;  // (Windows name, POSIX name)
    while (dirent *e = ::readdir(d)) {
      std::string raw = e->d_name;
      if (is_root && (raw == "." || raw == "..")) continue;
      std::u16string w = plat::from_utf8(raw);
      if (w.size() >= MAX_PATH) continue;
      if (pattern_match(upat, plat::upper(w))) names.emplace_back(w, raw);
    }
    ::closedir(d);
    if (names.empty()) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return INVALID_HANDLE_VALUE;
    }
    std::sort(names.begin(), names.end(), [](const auto &a, const auto &b) {
      std::u16string ua = plat::upper(a.first), ub = plat::upper(b.first);
      return ua != ub ? ua < ub : a.first < b.first;
    });

    auto obj = std::make_shared<FindObject>();
    std::map<std::u16string, int> seen;
    for (auto &n : names) {
      std::string full = (dir == "/" ? "" : dir) + "/" + n.second;
      struct stat st;
      if (::stat(full.c_str(), &st) != 0 && ::lstat(full.c_str(), &st) != 0) continue;
      WIN32_FIND_DATAW data;
      fill(data, n.first, st, fits_short_form(n.first) ? std::u16string() : short_form(n.first, seen));
      obj->entries.push_back(data);
    }
    if (obj->entries.empty()) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return INVALID_HANDLE_VALUE;
    }
    *lpFindFileData = obj->entries[0];
    obj->next = 1;
    SetLastError(ERROR_SUCCESS);
    return plat::handle_insert(std::move(obj));
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return INVALID_HANDLE_VALUE;
  }
}

BOOL WINAPI FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData) {
  auto f = plat::handle_get_as<FindObject>(hFindFile, plat::ObjectKind::Find);
  if (!f) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!lpFindFileData) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (f->next >= f->entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  *lpFindFileData = f->entries[f->next++];
  return TRUE;
}

BOOL WINAPI FindClose(HANDLE hFindFile) {
  if (!plat::handle_get_as<FindObject>(hFindFile, plat::ObjectKind::Find) || !plat::handle_remove(hFindFile)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
