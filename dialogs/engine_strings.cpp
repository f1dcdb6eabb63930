// GetString, GetStringEx with the redirection, long strings and the decimal parsers.
//
// Settled here: a replacement text longer than a slot is cut at the slot; the redirection
// takes effect only when the text after the last "," (or the whole text) is decimal digits up
// to its end, so a text such as "A4, 210 x 297" stays as it is.
#include "engine_strings.h"

#include <cstring>

#include "engine_heap.h"
#include "replaced_resources.h"

WCHAR *StringSlot(DI *di, int slot) {
  if (!di || slot < 0 || slot >= DI_STRING_SLOTS) return nullptr;
  if (!di->pStrings) {
    di->pStrings = static_cast<WCHAR *>(
        dlgheap::_calloc(sizeof(WCHAR) * DI_STRING_SLOTS * static_cast<size_t>(DI_STRING_SLOT_CHARS)));
    if (!di->pStrings) return nullptr;
  }
  return di->pStrings + static_cast<size_t>(slot) * DI_STRING_SLOT_CHARS;
}

LONG LoadLongString(HMODULE module, LONG id, WCHAR *destination, LONG maximum) {
  if (!destination || maximum <= 0) return 0;
  destination[0] = 0;
  HRSRC r = FindResourceW(module, MAKEINTRESOURCEW(id & 0xFFFF), MAKEINTRESOURCEW(RT_LONGSTRING));
  if (!r) return 0;
  HGLOBAL g = LoadResource(module, r);
  const auto *text = static_cast<const WCHAR *>(LockResource(g));
  if (!text) return 0;
  LONG n = static_cast<LONG>(SizeofResource(module, r) / sizeof(WCHAR));
  LONG length = 0;
  while (length < n && length < maximum - 1 && text[length]) ++length;
  std::memcpy(destination, text, static_cast<size_t>(length) * sizeof(WCHAR));
  destination[length] = 0;
  return length;
}

namespace {

// The module's string id (a long string when asked) into out; its length.
LONG Load(HMODULE module, LONG id, WCHAR *out, LONG maximum, bool asLong) {
  out[0] = 0;
  if (!module || id == 0) return 0;
  if (asLong) return LoadLongString(module, id, out, maximum);
  const int n = LoadStringW(module, static_cast<UINT>(id), out, maximum);
  if (n <= 0) out[0] = 0;
  return n > 0 ? n : 0;
}

LONG Length(const WCHAR *s) {
  LONG n = 0;
  while (s[n]) ++n;
  return n;
}

// The number a text names when it is all decimal digits (at least one); -1 otherwise.
LONG DigitsOnly(const WCHAR *s) {
  if (!*s) return -1;
  LONG v = 0;
  for (; *s; ++s) {
    if (*s < u'0' || *s > u'9') return -1;
    if (v > 100000000) return -1;
    v = v * 10 + (*s - u'0');
  }
  return v;
}

}  // namespace

const WCHAR *GetString(DI *di, HMODULE module, LONG id, int slot) {
  if (slot < 0 || slot > 2) return nullptr;
  WCHAR *out = StringSlot(di, slot);
  if (!out) return nullptr;
  if (GetReplacedString(di, id, out, DI_STRING_SLOT_CHARS)) return out;
  Load(module, id, out, DI_STRING_SLOT_CHARS, id > 65536);
  return out;
}

const WCHAR *GetStringEx(DI *di, HMODULE fallback, HMODULE language, LONG id, int slot) {
  if (slot < 3 || slot > 4) return nullptr;
  WCHAR *out = StringSlot(di, slot);
  if (!out) return nullptr;
  if (GetReplacedString(di, id, out, DI_STRING_SLOT_CHARS)) return out;
  if (!fallback || Load(fallback, id, out, DI_STRING_SLOT_CHARS, id > 65536) == 0) {
    Load(language, id, out, DI_STRING_SLOT_CHARS, id > 65536);
    return out;
  }
  WCHAR *comma = nullptr;
  for (WCHAR *p = out; *p; ++p)
    if (*p == u',') comma = p;
  WCHAR *number = comma ? comma + 1 : out;
  const LONG n = DigitsOnly(number);
  if (n <= 0) return out;
  *number = 0;  // keep the text up to and with the comma
  WCHAR *appended = StringSlot(di, 6);
  Load(language, n, appended, DI_STRING_SLOT_CHARS, id > 65536);
  const LONG have = Length(out);
  LONG add = Length(appended);
  if (have + add > DI_STRING_SLOT_CHARS - 1) add = DI_STRING_SLOT_CHARS - 1 - have;
  std::memcpy(out + have, appended, static_cast<size_t>(add) * sizeof(WCHAR));
  out[have + add] = 0;
  return out;
}

WCHAR *GetString(HMODULE module, LONG id) {
  auto *block = static_cast<WCHAR *>(dlgheap::_malloc(8192));
  if (!block) return nullptr;
  if (Load(module, id, block, 8192 / sizeof(WCHAR), id > 65536) == 0) {
    dlgheap::_free(block);
    return nullptr;
  }
  return block;
}

BOOL FindString(HMODULE module, LONG id) {
  if (id < 0) return FALSE;
  return FindResourceW(module, MAKEINTRESOURCEW(id / 16 + 1), RT_STRING) != nullptr;
}

UINT GetUInt(const WCHAR **text, WCHAR separator) {
  if (!text || !*text) return 0;
  const WCHAR *p = *text;
  UINT v = 0;
  while (*p) {
    if (separator && *p == separator) {
      ++p;
      break;
    }
    if (*p >= u'0' && *p <= u'9') v = v * 10 + static_cast<UINT>(*p - u'0');
    else if (!separator) break;
    ++p;
  }
  *text = p;
  return v;
}

INT GetInt(const WCHAR **text, WCHAR separator) {
  if (!text || !*text) return 0;
  bool negative = false;
  if (**text == u'-') {
    negative = true;
    ++*text;
  }
  const UINT v = GetUInt(text, separator);
  return negative ? -static_cast<INT>(v) : static_cast<INT>(v);
}
