// The clipboard, per process (shared with no other process): one opener at a time, data as
// movable global memory the clipboard owns once set, CF_TEXT and CF_UNICODETEXT each made from
// the other (through the active code page) when only one was set.
#include <windows.h>

#include <map>
#include <mutex>

#include "core/faults.h"

namespace {

// Keeps handles by format in two maps guarded by one mutex: those a program has set, and text made
// from them on request. Calls that read or change the contents work only between OpenClipboard and
// CloseClipboard on the same thread, while the queries at the end need no opening. EmptyClipboard
// is what turns the window given at opening into the owner. A new handle set for a format discards
// the converted text, so later requests convert afresh.
struct Clipboard {
  std::mutex mu;
  bool open = false;
  DWORD opener = 0;  // thread
  HWND open_owner = nullptr, owner = nullptr;
  std::map<UINT, HANDLE> data;
  std::map<UINT, HANDLE> made;  // formats converted on request
};

// Allocated once and never destroyed, so calls made while the process shuts down still find a live
// mutex and maps.
Clipboard &cb() {
  static auto *c = new Clipboard;
  return *c;
}

void free_all(std::map<UINT, HANDLE> &m) {
  for (auto &kv : m)
    if (kv.second) GlobalFree(kv.second);
  m.clear();
}

// Whether this thread holds the clipboard open; the error is set when not.
bool opened_by_me(Clipboard &c) {
  // The caller must already hold mu, since the two fields are read together.
  if (c.open && c.opener == GetCurrentThreadId()) return true;
  SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
  return false;
}

// The block is movable because the clipboard hands out global memory handles; the caller owns the
// result.
HANDLE global_copy(const void *p, size_t bytes) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (!h) return nullptr;
  memcpy(GlobalLock(h), p, bytes);
  GlobalUnlock(h);
  return h;
}

// Locks the source only while reading it and returns a new block, or null when the source can't be
// locked.
HANDLE convert(HANDLE from, UINT to) {
  void *p = GlobalLock(from);
  if (!p) return nullptr;
  SIZE_T size = GlobalSize(from);
  HANDLE out = nullptr;
  if (to == CF_TEXT) {
    auto *w = static_cast<const WCHAR *>(p);
    // Counts up to the terminator or the last whole character in the block: with 5 bytes and no
    // terminator it stops at 2 characters.
    int chars = 0;
    while (static_cast<SIZE_T>(chars + 1) * sizeof(WCHAR) <= size && w[chars]) ++chars;
    // The length is passed explicitly, so n leaves out the terminator and the string adds one:
    // "abc" becomes 4 bytes, and empty text a single zero.
    int n = WideCharToMultiByte(CP_ACP, 0, w, chars, nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<size_t>(n > 0 ? n : 0) + 1, '\0');
    if (n > 0) WideCharToMultiByte(CP_ACP, 0, w, chars, s.data(), n, nullptr, nullptr);
    out = global_copy(s.data(), s.size());
  } else {
    auto *a = static_cast<const char *>(p);
    int bytes = 0;
    while (static_cast<SIZE_T>(bytes) < size && a[bytes]) ++bytes;
    int n = MultiByteToWideChar(CP_ACP, 0, a, bytes, nullptr, 0);
    std::u16string s(static_cast<size_t>(n > 0 ? n : 0) + 1, u'\0');
    if (n > 0) MultiByteToWideChar(CP_ACP, 0, a, bytes, reinterpret_cast<LPWSTR>(s.data()), n);
    out = global_copy(s.data(), s.size() * sizeof(char16_t));
  }
  GlobalUnlock(from);
  return out;
}

}  // namespace

WINUSERAPI BOOL WINAPI OpenClipboard(HWND owner) {
  DWORD err = 0;
  if (plat::fault_hit("OpenClipboard", &err)) {
    SetLastError(err);
    return FALSE;
  }
  Clipboard &c = cb();
  std::lock_guard<std::mutex> g(c.mu);
  // The same thread may open again, which just replaces open_owner; another thread is refused
  // until the opener closes.
  if (c.open && c.opener != GetCurrentThreadId()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  c.open = true;
  c.opener = GetCurrentThreadId();
  c.open_owner = owner;
  return TRUE;
}

WINUSERAPI BOOL WINAPI CloseClipboard(void) {
  Clipboard &c = cb();
  std::lock_guard<std::mutex> g(c.mu);
  if (!opened_by_me(c)) return FALSE;
  c.open = false;
  c.opener = 0;
  return TRUE;
}

WINUSERAPI BOOL WINAPI EmptyClipboard(void) {
  Clipboard &c = cb();
  std::lock_guard<std::mutex> g(c.mu);
  if (!opened_by_me(c)) return FALSE;
  free_all(c.data);
  free_all(c.made);
  // Ownership changes here and not at opening, so opening just to read leaves the old owner in
  // place.
  c.owner = c.open_owner;
  return TRUE;
}

WINUSERAPI HANDLE WINAPI SetClipboardData(UINT format, HANDLE data) {
  Clipboard &c = cb();
  std::lock_guard<std::mutex> g(c.mu);
  if (!opened_by_me(c)) return nullptr;
  auto it = c.data.find(format);
  // The clipboard owns the handle it replaces, but setting the same handle again must not free it.
  if (it != c.data.end() && it->second && it->second != data) GlobalFree(it->second);
  c.data[format] = data;
  // Converted text may come from the data just replaced, so handles given out from made end here
  // too.
  free_all(c.made);
  return data;
}

WINUSERAPI HANDLE WINAPI GetClipboardData(UINT format) {
  Clipboard &c = cb();
  std::lock_guard<std::mutex> g(c.mu);
  if (!opened_by_me(c)) return nullptr;
  auto it = c.data.find(format);
  if (it != c.data.end()) return it->second;
  auto m = c.made.find(format);
  if (m != c.made.end()) return m->second;
  // Zero means the format has no text counterpart, so the lookup below fails.
  UINT other = format == CF_TEXT ? CF_UNICODETEXT : format == CF_UNICODETEXT ? CF_TEXT : 0;
  auto o = other ? c.data.find(other) : c.data.end();
  if (o == c.data.end() || !o->second) {
    SetLastError(ERROR_NOT_FOUND);
    return nullptr;
  }
  HANDLE h = convert(o->second, format);
  // Kept so that repeated requests return the same handle and free_all can release it; a failed
  // conversion is not stored, so the next request tries again.
  if (h) c.made[format] = h;
  return h;
}

WINUSERAPI BOOL WINAPI IsClipboardFormatAvailable(UINT format) {
  Clipboard &c = cb();
  std::lock_guard<std::mutex> g(c.mu);
  if (c.data.count(format)) return TRUE;
  if (format == CF_TEXT) return c.data.count(CF_UNICODETEXT) ? TRUE : FALSE;
  if (format == CF_UNICODETEXT) return c.data.count(CF_TEXT) ? TRUE : FALSE;
  return FALSE;
}

WINUSERAPI HWND WINAPI GetClipboardOwner(void) {
  Clipboard &c = cb();
  std::lock_guard<std::mutex> g(c.mu);
  return c.owner;
}

WINUSERAPI int WINAPI CountClipboardFormats(void) {
  Clipboard &c = cb();
  std::lock_guard<std::mutex> g(c.mu);
  int n = static_cast<int>(c.data.size());
  // One text format alone implies the other: CF_TEXT alone counts as 2, and both set also count as
  // 2.
  if (c.data.count(CF_TEXT) != c.data.count(CF_UNICODETEXT)) ++n;
  return n;
}
