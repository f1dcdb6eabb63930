// cmemmove, cstrchr and cstrrchr.
#include "cstrings.h"

#include <cstring>

void *cmemmove(void *destination, const void *source, size_t length) {
  auto *d = static_cast<unsigned char *>(destination);
  const auto *s = static_cast<const unsigned char *>(source);
  if (d == s || length == 0) return destination;
  constexpr size_t W = sizeof(size_t);
  if (d < s) {
    size_t i = 0;
    for (; i + W <= length; i += W) {
      size_t word;
      std::memcpy(&word, s + i, W);
      std::memcpy(d + i, &word, W);
    }
    for (; i < length; ++i) d[i] = s[i];
  } else {
    size_t i = length;
    while (i % W) {
      --i;
      d[i] = s[i];
    }
    while (i) {
      i -= W;
      size_t word;
      std::memcpy(&word, s + i, W);
      std::memcpy(d + i, &word, W);
    }
  }
  return destination;
}

WCHAR *cstrchr(const WCHAR *text, WCHAR character) {
  if (!text) return nullptr;
  for (const WCHAR *p = text; *p; p = CharNextW(p))
    if (*p == character) return const_cast<WCHAR *>(p);
  return nullptr;
}

WCHAR *cstrrchr(const WCHAR *text, WCHAR character) {
  if (!text) return nullptr;
  const WCHAR *found = nullptr;
  for (const WCHAR *p = text; *p; p = CharNextW(p))
    if (*p == character) found = p;
  return const_cast<WCHAR *>(found);
}

char *cstrchr(const char *text, char character) {
  if (!text) return nullptr;
  for (const char *p = text; *p; p = CharNextA(p))
    if (*p == character) return const_cast<char *>(p);
  return nullptr;
}
