// GetFileVersionInfoSizeW, GetFileVersionInfoW and VerQueryValueW: the VS_VERSIONINFO
// resource of a module file, read through the loader as a data file (no code of the module
// runs), and the walk of its blocks. Each block is its length, its value's length, its type
// (1: text, counted in characters; 0: binary, in bytes), a terminated key, the value and the
// child blocks, each part aligned to 32 bits from the start of the version block. Keys
// compare without case; every length is checked against the block that holds it.
#include <windows.h>

#include <string>
#include <vector>

#include "core/faults.h"
#include "core/text.h"

using namespace plat;

namespace {

constexpr WORD kVersionType = 16;  // RT_VERSION

size_t align4(size_t v) { return (v + 3) & ~size_t{3}; }

struct Block {
  size_t start = 0, end = 0;  // offsets from the version block's start
  size_t value = 0, value_bytes = 0, children = 0;
  WORD value_length = 0, type = 0;
  std::u16string key;
};

WORD rd16(const BYTE *p) { return static_cast<WORD>(p[0] | p[1] << 8); }

// Reads the block at `at`, which must end by `limit`.
bool read_block(const BYTE *base, size_t at, size_t limit, Block *b) {
  if (at + 6 > limit) return false;
  WORD length = rd16(base + at);
  if (length < 6 || length > limit - at) return false;
  b->start = at;
  b->end = at + length;
  b->value_length = rd16(base + at + 2);
  b->type = rd16(base + at + 4);
  b->key.clear();
  size_t p = at + 6;
  for (;; p += 2) {
    if (p + 2 > b->end) return false;
    char16_t c = static_cast<char16_t>(rd16(base + p));
    if (!c) break;
    b->key.push_back(c);
  }
  b->value = align4(p + 2);
  b->value_bytes = b->type == 1 ? size_t{b->value_length} * 2 : b->value_length;
  if (b->value > b->end || b->value_bytes > b->end - b->value) {
    // A block without a value may end right after its key.
    if (b->value_bytes != 0) return false;
    b->value = b->end;
  }
  b->children = std::min(align4(b->value + b->value_bytes), b->end);
  return true;
}

// The version resource of a module file: its bytes, or an error.
bool load_block(LPCWSTR file, std::vector<BYTE> *out, DWORD *err) {
  if (!file || !*file) {
    *err = ERROR_INVALID_PARAMETER;
    return false;
  }
  HMODULE m = LoadLibraryExW(file, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!m) {
    *err = GetLastError() == ERROR_MOD_NOT_FOUND ? ERROR_FILE_NOT_FOUND : GetLastError();
    return false;
  }
  HRSRC r = FindResourceW(m, MAKEINTRESOURCEW(VS_VERSION_INFO), MAKEINTRESOURCEW(kVersionType));
  if (!r) {
    // Any version resource will do when it is not numbered 1.
    struct Find {
      HRSRC r = nullptr;
    } f;
    EnumResourceNamesW(
        m, MAKEINTRESOURCEW(kVersionType),
        [](HMODULE mod, LPCWSTR type, LPWSTR name, LONG_PTR p) -> BOOL {
          reinterpret_cast<Find *>(p)->r = FindResourceW(mod, name, type);
          return FALSE;
        },
        reinterpret_cast<LONG_PTR>(&f));
    r = f.r;
  }
  bool ok = false;
  if (!r) {
    *err = ERROR_RESOURCE_TYPE_NOT_FOUND;
  } else {
    const BYTE *d = static_cast<const BYTE *>(LockResource(LoadResource(m, r)));
    DWORD size = SizeofResource(m, r);
    Block root;
    if (!d || !read_block(d, 0, size, &root) || root.key != u"VS_VERSION_INFO") {
      *err = ERROR_RESOURCE_DATA_NOT_FOUND;
    } else {
      out->assign(d, d + root.end);
      ok = true;
    }
  }
  FreeLibrary(m);
  return ok;
}

}  // namespace

WINBASEAPI DWORD WINAPI GetFileVersionInfoSizeW(LPCWSTR file, LPDWORD handle) {
  if (handle) *handle = 0;
  DWORD err = 0;
  if (fault_hit("GetFileVersionInfoSizeW", &err)) {
    SetLastError(err);
    return 0;
  }
  try {
    std::vector<BYTE> block;
    if (!load_block(file, &block, &err)) {
      SetLastError(err);
      return 0;
    }
    return static_cast<DWORD>(block.size());
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
}

WINBASEAPI BOOL WINAPI GetFileVersionInfoW(LPCWSTR file, DWORD, DWORD size, LPVOID data) {
  if (!data || size == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  try {
    std::vector<BYTE> block;
    DWORD err = 0;
    if (!load_block(file, &block, &err)) {
      SetLastError(err);
      return FALSE;
    }
    // A short buffer gets the start of the block, whose length then says what it holds.
    size_t n = std::min<size_t>(size, block.size());
    std::memcpy(data, block.data(), n);
    if (n < block.size() && n >= 2) {
      WORD len = static_cast<WORD>(n);
      std::memcpy(data, &len, 2);
    }
    return TRUE;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}

WINBASEAPI BOOL WINAPI VerQueryValueW(LPCVOID block, LPCWSTR sub_block, LPVOID *buffer, PUINT size) {
  if (!block || !sub_block || !buffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  try {
    const BYTE *base = static_cast<const BYTE *>(block);
    Block node;
    if (!read_block(base, 0, rd16(base), &node)) {
      SetLastError(ERROR_INVALID_DATA);
      return FALSE;
    }
    // Walk the path one key at a time; empty parts (the leading "\", doubled separators)
    // name nothing.
    std::u16string path(sub_block);
    size_t pos = 0;
    while (pos <= path.size()) {
      size_t next = path.find_first_of(u"\\/", pos);
      if (next == std::u16string::npos) next = path.size();
      std::u16string key = path.substr(pos, next - pos);
      pos = next + 1;
      if (key.empty()) continue;
      Block child;
      bool found = false;
      for (size_t at = node.children; at + 6 <= node.end;) {
        if (!read_block(base, at, node.end, &child)) break;
        if (iequals(child.key, key)) {
          found = true;
          break;
        }
        at = align4(child.end);
      }
      if (!found) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return FALSE;
      }
      node = child;
    }
    if (node.value_bytes == 0 && node.start == 0) {
      SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
      return FALSE;
    }
    *buffer = const_cast<BYTE *>(base + node.value);
    if (size) *size = node.value_length;
    return TRUE;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}
