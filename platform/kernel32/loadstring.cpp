// LoadStringW and LoadStringA: strings of a module's string table. String `id` lives in
// RT_STRING block id / 16 + 1 at position id % 16; a block is 16 length-prefixed UTF-16
// strings, an absent string having length 0.
#include <windows.h>

#include <cstring>

#include "kernel32/module_internal.h"
#include "kernel32/resource_lookup.h"

namespace plat {
namespace {

// Finds string `id`: its units (not terminated) and length. False with the last error set
// when the block or the module is missing or the block is malformed.
bool find_string(HINSTANCE instance, UINT id, const char16_t *&text, size_t &length) {
  FoundResource f;
  DWORD err = 0;
  if (!resource_find(instance, RT_STRING, MAKEINTRESOURCEW((id >> 4) + 1), 0, f, &err)) {
    SetLastError(err);
    return false;
  }
  size_t pos = 0;
  for (UINT i = 0; i < 16; ++i) {
    if (pos + 2 > f.size) break;
    WORD len;
    std::memcpy(&len, f.data + pos, 2);
    pos += 2;
    if (size_t(len) * 2 > f.size - pos) break;
    if (i == (id & 15)) {
      // The block lives in the module at its 8-aligned offset, so the units are aligned.
      text = reinterpret_cast<const char16_t *>(f.data + pos);
      length = len;
      // An absent string of an existing block has length 0: the call answers 0, a failure.
      if (len == 0) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return true;
    }
    pos += size_t(len) * 2;
  }
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return false;
}

}  // namespace
}  // namespace plat

int WINAPI LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int buffer_max) {
  if (!buffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const char16_t *text = nullptr;
  size_t length = 0;
  if (!plat::find_string(instance, id, text, length)) return 0;
  if (buffer_max == 0) {
    // The documented zero-size form: a read-only pointer to the string itself, which is not
    // terminated; the answer is its length.
    const char16_t *p = text;
    std::memcpy(buffer, &p, sizeof p);
    return int(length);
  }
  if (buffer_max < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t n = length < size_t(buffer_max - 1) ? length : size_t(buffer_max - 1);
  std::memcpy(buffer, text, n * sizeof(char16_t));
  buffer[n] = 0;
  return int(n);
}

int WINAPI LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int buffer_max) {
  if (!buffer || buffer_max <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const char16_t *text = nullptr;
  size_t length = 0;
  if (!plat::find_string(instance, id, text, length)) return 0;
  std::u16string w(length, u'\0');
  if (length) std::memcpy(&w[0], text, length * sizeof(char16_t));
  std::string a = plat::wide_to_ansi(w);
  size_t n = a.size() < size_t(buffer_max - 1) ? a.size() : size_t(buffer_max - 1);
  std::memcpy(buffer, a.data(), n);
  buffer[n] = 0;
  return int(n);
}
