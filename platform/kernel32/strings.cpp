// The string helpers: counting, copying, concatenating and comparing 16-bit and 8-bit
// strings, case mapping and stepping through characters. Comparisons go by code unit
// (after case folding where asked), never by locale collation; 8-bit text is compared
// through the active code page.
#include <windows.h>

#include <cstring>
#include <string>

#include "core/text.h"
#include "kernel32/ansi_text.h"

namespace {

template <class C>
size_t length(const C *s) {
  return std::char_traits<C>::length(s);
}

template <class C>
int compare_units(const C *a, size_t an, const C *b, size_t bn) {
  size_t n = an < bn ? an : bn;
  for (size_t i = 0; i < n; ++i) {
    using U = typename std::make_unsigned<C>::type;
    U x = U(a[i]), y = U(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return an == bn ? 0 : an < bn ? -1 : 1;
}

// Characters dropped by NORM_IGNORESYMBOLS: punctuation, symbols and white space.
bool symbol(char16_t c) {
  if (c < 0x80) return !((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'));
  return (c >= 0x80 && c <= 0xBF) || c == 0xD7 || c == 0xF7 || (c >= 0x2000 && c <= 0x2BFF) ||
         (c >= 0x3000 && c <= 0x303F) || (c >= 0xFF00 && c <= 0xFF0F);
}

std::u16string prepare(const char16_t *s, size_t n, DWORD flags) {
  std::u16string out;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    char16_t c = s[i];
    if ((flags & NORM_IGNORESYMBOLS) && symbol(c)) continue;
    if ((flags & NORM_IGNORENONSPACE) && c >= 0x300 && c < 0x370) continue;
    if (flags & NORM_IGNORECASE) c = plat::fold_lower(c);
    out += c;
  }
  return out;
}

int compare_wide(DWORD flags, const char16_t *a, size_t an, const char16_t *b, size_t bn) {
  std::u16string x = prepare(a, an, flags), y = prepare(b, bn, flags);
  return compare_units(x.data(), x.size(), y.data(), y.size());
}

bool upper_half_zero(const void *p) { return (reinterpret_cast<uintptr_t>(p) >> 16) == 0; }

}  // namespace

int WINAPI lstrlenW(LPCWSTR s) { return s ? int(length(s)) : 0; }
int WINAPI lstrlenA(LPCSTR s) { return s ? int(std::strlen(s)) : 0; }

LPWSTR WINAPI lstrcpyW(LPWSTR dst, LPCWSTR src) {
  if (!dst || !src) return nullptr;
  std::memmove(dst, src, (length(src) + 1) * sizeof(WCHAR));
  return dst;
}

LPSTR WINAPI lstrcpyA(LPSTR dst, LPCSTR src) {
  if (!dst || !src) return nullptr;
  std::memmove(dst, src, std::strlen(src) + 1);
  return dst;
}

template <class C>
static C *copy_n(C *dst, const C *src, int max_length) {
  if (!dst || !src) return nullptr;
  if (max_length <= 0) return dst;  // no room even for the terminator: nothing is written
  size_t i = 0;
  for (; i + 1 < size_t(max_length) && src[i]; ++i) dst[i] = src[i];
  dst[i] = 0;
  return dst;
}

LPWSTR WINAPI lstrcpynW(LPWSTR dst, LPCWSTR src, int max_length) { return copy_n(dst, src, max_length); }
LPSTR WINAPI lstrcpynA(LPSTR dst, LPCSTR src, int max_length) { return copy_n(dst, src, max_length); }

LPWSTR WINAPI lstrcatW(LPWSTR dst, LPCWSTR src) {
  if (!dst || !src) return nullptr;
  lstrcpyW(dst + length(dst), src);
  return dst;
}

LPSTR WINAPI lstrcatA(LPSTR dst, LPCSTR src) {
  if (!dst || !src) return nullptr;
  lstrcpyA(dst + std::strlen(dst), src);
  return dst;
}

// A missing string orders before any other, as an empty one would.
int WINAPI lstrcmpW(LPCWSTR a, LPCWSTR b) {
  if (!a || !b) return a == b ? 0 : a ? 1 : -1;
  return compare_units(a, length(a), b, length(b));
}

int WINAPI lstrcmpA(LPCSTR a, LPCSTR b) {
  if (!a || !b) return a == b ? 0 : a ? 1 : -1;
  return compare_units(a, std::strlen(a), b, std::strlen(b));
}

int WINAPI lstrcmpiW(LPCWSTR a, LPCWSTR b) {
  if (!a || !b) return a == b ? 0 : a ? 1 : -1;
  return compare_wide(NORM_IGNORECASE, a, length(a), b, length(b));
}

int WINAPI lstrcmpiA(LPCSTR a, LPCSTR b) {
  if (!a || !b) return a == b ? 0 : a ? 1 : -1;
  std::u16string x = plat::mb_to_u16(a), y = plat::mb_to_u16(b);
  return compare_wide(NORM_IGNORECASE, x.data(), x.size(), y.data(), y.size());
}

static const DWORD kCompareFlags = NORM_IGNORECASE | NORM_IGNORENONSPACE | NORM_IGNORESYMBOLS |
                                   SORT_STRINGSORT | NORM_IGNOREKANATYPE | NORM_IGNOREWIDTH;

int WINAPI CompareStringW(LCID locale, DWORD flags, LPCWSTR a, int a_length, LPCWSTR b, int b_length) {
  (void)locale;
  if (!a || !b) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (flags & ~kCompareFlags) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  size_t an = a_length < 0 ? length(a) : size_t(a_length);
  size_t bn = b_length < 0 ? length(b) : size_t(b_length);
  return CSTR_EQUAL + compare_wide(flags, a, an, b, bn);
}

int WINAPI CompareStringA(LCID locale, DWORD flags, LPCSTR a, int a_length, LPCSTR b, int b_length) {
  if (!a || !b) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string x = plat::mb_to_u16(a, a_length < 0 ? plat::kTerminated : size_t(a_length));
  std::u16string y = plat::mb_to_u16(b, b_length < 0 ? plat::kTerminated : size_t(b_length));
  return CompareStringW(locale, flags, x.c_str(), int(x.size()), y.c_str(), int(y.size()));
}

LPWSTR WINAPI CharUpperW(LPWSTR s) {
  if (upper_half_zero(s)) return reinterpret_cast<LPWSTR>(uintptr_t(plat::fold_upper(char16_t(uintptr_t(s)))));
  for (LPWSTR p = s; *p; ++p) *p = plat::fold_upper(*p);
  return s;
}

LPWSTR WINAPI CharLowerW(LPWSTR s) {
  if (upper_half_zero(s)) return reinterpret_cast<LPWSTR>(uintptr_t(plat::fold_lower(char16_t(uintptr_t(s)))));
  for (LPWSTR p = s; *p; ++p) *p = plat::fold_lower(*p);
  return s;
}

DWORD WINAPI CharUpperBuffW(LPWSTR s, DWORD length) {
  if (!s) return 0;
  for (DWORD i = 0; i < length; ++i) s[i] = plat::fold_upper(s[i]);
  return length;
}

DWORD WINAPI CharLowerBuffW(LPWSTR s, DWORD length) {
  if (!s) return 0;
  for (DWORD i = 0; i < length; ++i) s[i] = plat::fold_lower(s[i]);
  return length;
}

static bool high_surrogate(WCHAR c) { return c >= 0xD800 && c < 0xDC00; }
static bool low_surrogate(WCHAR c) { return c >= 0xDC00 && c < 0xE000; }

LPWSTR WINAPI CharNextW(LPCWSTR s) {
  if (!s) return nullptr;
  if (!*s) return const_cast<LPWSTR>(s);
  if (high_surrogate(s[0]) && low_surrogate(s[1])) return const_cast<LPWSTR>(s + 2);
  return const_cast<LPWSTR>(s + 1);
}

LPWSTR WINAPI CharPrevW(LPCWSTR start, LPCWSTR s) {
  if (!start || !s || s <= start) return const_cast<LPWSTR>(start);
  const WCHAR *p = s - 1;
  if (p > start && low_surrogate(*p) && high_surrogate(p[-1])) --p;
  return const_cast<LPWSTR>(p);
}

// Bytes of the character that starts at `s` in the active code page (a NUL ends text).
static size_t char_bytes(const unsigned char *s) {
  UINT acp = GetACP();
  if (acp == CP_UTF8) {
    size_t len = s[0] >= 0xF0 ? 4 : s[0] >= 0xE0 ? 3 : s[0] >= 0xC0 ? 2 : 1;
    for (size_t k = 1; k < len; ++k)
      if ((s[k] & 0xC0) != 0x80) return k;
    return len;
  }
  return plat::lead_byte(acp, s[0]) && s[1] ? 2 : 1;
}

LPSTR WINAPI CharNextA(LPCSTR s) {
  if (!s) return nullptr;
  if (!*s) return const_cast<LPSTR>(s);
  return const_cast<LPSTR>(s + char_bytes(reinterpret_cast<const unsigned char *>(s)));
}

// Steps forward from the start, since a trail byte cannot be told from a lead byte alone.
LPSTR WINAPI CharPrevA(LPCSTR start, LPCSTR s) {
  if (!start || !s || s <= start) return const_cast<LPSTR>(start);
  const char *p = start;
  for (;;) {
    const char *next = *p ? p + char_bytes(reinterpret_cast<const unsigned char *>(p)) : p + 1;
    if (next >= s) return const_cast<LPSTR>(p);
    p = next;
  }
}

BOOL WINAPI IsCharUpperW(WCHAR c) { return plat::fold_lower(c) != c ? TRUE : FALSE; }
BOOL WINAPI IsCharLowerW(WCHAR c) { return plat::fold_upper(c) != c || c == 0xDF ? TRUE : FALSE; }

BOOL WINAPI IsCharAlphaW(WCHAR c) {
  if (plat::fold_upper(c) != c || plat::fold_lower(c) != c) return TRUE;
  if (c == 0xAA || c == 0xB5 || c == 0xBA || c == 0xDF) return TRUE;
  // Letters without case: Hebrew and Arabic letters, kana, CJK ideographs, Hangul.
  return (c >= 0x5D0 && c <= 0x5EA) || (c >= 0x620 && c <= 0x64A) || (c >= 0x3041 && c <= 0x30FA) ||
                 (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xFF66 && c <= 0xFF9D)
             ? TRUE
             : FALSE;
}

BOOL WINAPI IsCharAlphaNumericW(WCHAR c) {
  if ((c >= u'0' && c <= u'9') || (c >= 0xFF10 && c <= 0xFF19)) return TRUE;
  return IsCharAlphaW(c);
}
