// Engine semaphores and code-page services (winddi_services.h). A semaphore is a recursive
// lock kept behind a handle of the layer's table, so a driver may take it again on the same
// thread and hand it between threads; the code-page calls convert one character at a time
// through the system's tables, so a buffer that is too short keeps every whole character that
// fits and never half of a double-byte one.
#include <windows.h>
#include <winddi.h>

#include <cstring>
#include <memory>
#include <mutex>

#include "core/handles.h"

namespace {

struct EngSemaphore : plat::Object {
  plat::ObjectKind kind() const override { return plat::ObjectKind::Other; }
  std::recursive_mutex mu;
};

std::shared_ptr<EngSemaphore> semaphore_of(HSEMAPHORE h) {
  auto o = plat::handle_get(reinterpret_cast<HANDLE>(h));
  return o && o->kind() == plat::ObjectKind::Other ? std::dynamic_pointer_cast<EngSemaphore>(o) : nullptr;
}

// Converts up to `wideChars` characters into at most `capacity` bytes; answers bytes written.
ULONG to_multibyte(UINT cp, const WCHAR *wide, ULONG wideChars, char *out, ULONG capacity) {
  ULONG written = 0;
  for (ULONG i = 0; i < wideChars; ++i) {
    char buf[8];
    const int n = WideCharToMultiByte(cp, 0, wide + i, 1, buf, sizeof buf, nullptr, nullptr);
    if (n <= 0) continue;
    if (written + static_cast<ULONG>(n) > capacity) break;
    memcpy(out + written, buf, static_cast<size_t>(n));
    written += static_cast<ULONG>(n);
  }
  return written;
}

// Converts up to `bytes` bytes into at most `capacity` characters; answers characters written.
ULONG to_wide(UINT cp, const char *multi, ULONG bytes, WCHAR *out, ULONG capacity) {
  ULONG written = 0;
  for (ULONG i = 0; i < bytes && written < capacity;) {
    // A lead byte of a double-byte page takes its trail byte with it.
    ULONG len = 1;
    if (cp == 932 || (cp == CP_ACP && GetACP() == 932)) {
      const unsigned char b = static_cast<unsigned char>(multi[i]);
      if (((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) && i + 1 < bytes) len = 2;
    }
    WCHAR w[2];
    const int n = MultiByteToWideChar(cp, 0, multi + i, static_cast<int>(len), w, 2);
    i += len;
    if (n <= 0) continue;
    out[written++] = w[0];
  }
  return written;
}

}  // namespace

WINGDIAPI HSEMAPHORE APIENTRY EngCreateSemaphore(VOID) {
  auto s = std::shared_ptr<EngSemaphore>(new (std::nothrow) EngSemaphore);
  if (!s) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return reinterpret_cast<HSEMAPHORE>(plat::handle_insert(s));
}

WINGDIAPI VOID APIENTRY EngAcquireSemaphore(HSEMAPHORE hsem) {
  if (auto s = semaphore_of(hsem)) s->mu.lock();
}

WINGDIAPI VOID APIENTRY EngReleaseSemaphore(HSEMAPHORE hsem) {
  if (auto s = semaphore_of(hsem)) s->mu.unlock();
}

WINGDIAPI VOID APIENTRY EngDeleteSemaphore(HSEMAPHORE hsem) {
  if (semaphore_of(hsem)) plat::handle_remove(reinterpret_cast<HANDLE>(hsem));
}

WINGDIAPI INT APIENTRY EngWideCharToMultiByte(UINT CodePage, LPWSTR WideCharString, INT BytesInWideCharString,
                                              LPSTR MultiByteString, INT BytesInMultiByteString) {
  if (!WideCharString || !MultiByteString || BytesInWideCharString < 0 || BytesInMultiByteString < 0) return -1;
  return static_cast<INT>(to_multibyte(CodePage, WideCharString, static_cast<ULONG>(BytesInWideCharString) / 2,
                                       MultiByteString, static_cast<ULONG>(BytesInMultiByteString)));
}

WINGDIAPI INT APIENTRY EngMultiByteToWideChar(UINT CodePage, LPWSTR WideCharString, INT BytesInWideCharString,
                                              LPSTR MultiByteString, INT BytesInMultiByteString) {
  if (!WideCharString || !MultiByteString || BytesInWideCharString < 0 || BytesInMultiByteString < 0) return -1;
  const ULONG chars = to_wide(CodePage, MultiByteString, static_cast<ULONG>(BytesInMultiByteString), WideCharString,
                              static_cast<ULONG>(BytesInWideCharString) / 2);
  return static_cast<INT>(chars * 2);
}

WINGDIAPI VOID APIENTRY EngUnicodeToMultiByteN(LPSTR MultiByteString, ULONG MaxBytesInMultiByteString,
                                               PULONG BytesInMultiByteString, PWSTR UnicodeString,
                                               ULONG BytesInUnicodeString) {
  ULONG n = 0;
  if (MultiByteString && UnicodeString)
    n = to_multibyte(CP_ACP, UnicodeString, BytesInUnicodeString / 2, MultiByteString, MaxBytesInMultiByteString);
  if (BytesInMultiByteString) *BytesInMultiByteString = n;
}

WINGDIAPI VOID APIENTRY EngMultiByteToUnicodeN(LPWSTR UnicodeString, ULONG MaxBytesInUnicodeString,
                                               PULONG BytesInUnicodeString, PCHAR MultiByteString,
                                               ULONG BytesInMultiByteString) {
  ULONG n = 0;
  if (UnicodeString && MultiByteString)
    n = to_wide(CP_ACP, MultiByteString, BytesInMultiByteString, UnicodeString, MaxBytesInUnicodeString / 2) * 2;
  if (BytesInUnicodeString) *BytesInUnicodeString = n;
}

WINGDIAPI VOID APIENTRY EngGetCurrentCodePage(PUSHORT OemCodePage, PUSHORT AnsiCodePage) {
  if (OemCodePage) *OemCodePage = static_cast<USHORT>(GetOEMCP());
  if (AnsiCodePage) *AnsiCodePage = static_cast<USHORT>(GetACP());
}
