// Conversion between 8-bit text and UTF-16: the active and OEM code pages, the single-byte
// pages 1252, 1255, 437, 28591 and 20127, the double-byte page 932, UTF-8 and the symbol
// page, with the documented length, termination and buffer rules.
#include <windows.h>

#include <cstring>
#include <mutex>
#include <unordered_map>

#include "core/state.h"
#include "kernel32/ansi_text.h"
#include "kernel32/cp_tables.h"

namespace plat {
namespace {

enum class Kind { Single, Double, Utf8, Symbol };

struct Page {
  UINT id;
  Kind kind;
  const char16_t *high;  // single-byte pages: bytes 0x80-0xFF; NULL is Latin-1 itself
  bool ascii_only;       // 20127: no upper half at all
  char16_t unicode_default;  // what an undecodable byte becomes
};

const Page kPages[] = {
    {1252, Kind::Single, kCp1252High, false, u'?'},
    {1255, Kind::Single, kCp1255High, false, u'?'},
    {437, Kind::Single, kCp437High, false, u'?'},
    {28591, Kind::Single, nullptr, false, u'?'},
    {20127, Kind::Single, nullptr, true, u'?'},
    {932, Kind::Double, nullptr, false, 0x30FB},  // KATAKANA MIDDLE DOT, the page's default
    {CP_UTF8, Kind::Utf8, nullptr, false, 0xFFFD},
    {CP_SYMBOL, Kind::Symbol, nullptr, false, u'?'},
};

UINT oem_page(UINT acp) { return acp == 932 ? 932 : 437; }

const Page *find_page(UINT cp) {
  UINT acp = machine().acp;
  if (cp == CP_ACP || cp == CP_THREAD_ACP) cp = acp;
  else if (cp == CP_OEMCP) cp = oem_page(acp);
  for (const Page &p : kPages)
    if (p.id == cp) return p.kind == Kind::Double && !cp932_table() ? nullptr : &p;
  return nullptr;
}

char16_t single_to_wide(const Page &p, unsigned char b) {
  if (b < 0x80) return b;
  if (p.ascii_only) return 0;
  return p.high ? p.high[b - 0x80] : char16_t(b);
}

// Reverse maps of the single-byte pages, built on first use.
const std::unordered_map<char16_t, unsigned char> &single_reverse(const Page &p) {
  static std::mutex lock;
  static auto *maps = new std::unordered_map<UINT, std::unordered_map<char16_t, unsigned char>>;
  std::lock_guard<std::mutex> g(lock);
  auto it = maps->find(p.id);
  if (it != maps->end()) return it->second;
  auto &m = (*maps)[p.id];
  for (unsigned b = 0x80; b < 0x100; ++b)
    if (char16_t w = single_to_wide(p, static_cast<unsigned char>(b))) m.emplace(w, static_cast<unsigned char>(b));
  return m;
}

// Decodes UTF-8; each byte of an ill-formed sequence becomes U+FFFD.
bool decode_utf8(const unsigned char *s, size_t n, bool strict, std::u16string &out) {
  size_t i = 0;
  while (i < n) {
    unsigned char b = s[i];
    if (b < 0x80) {
      out += char16_t(b);
      ++i;
      continue;
    }
    size_t len = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 && b < 0xF0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
    uint32_t c = len == 4 ? b & 0x07u : len == 3 ? b & 0x0Fu : b & 0x1Fu;
    bool ok = len != 0 && i + len <= n;
    for (size_t k = 1; ok && k < len; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) ok = false;
      else c = (c << 6) | (s[i + k] & 0x3Fu);
    }
    if (ok && ((len == 3 && (c < 0x800 || (c >= 0xD800 && c < 0xE000))) || (len == 4 && (c < 0x10000 || c > 0x10FFFF))))
      ok = false;
    if (!ok) {
      if (strict) return false;
      out += char16_t(0xFFFD);
      ++i;
      continue;
    }
    i += len;
    if (c >= 0x10000) {
      c -= 0x10000;
      out += char16_t(0xD800 + (c >> 10));
      out += char16_t(0xDC00 + (c & 0x3FF));
    } else {
      out += char16_t(c);
    }
  }
  return true;
}

bool decode(const Page &p, const unsigned char *s, size_t n, bool strict, std::u16string &out) {
  out.reserve(n);
  if (p.kind == Kind::Utf8) return decode_utf8(s, n, strict, out);
  if (p.kind == Kind::Symbol) {
    for (size_t i = 0; i < n; ++i) out += s[i] < 0x20 ? char16_t(s[i]) : char16_t(0xF000 + s[i]);
    return true;
  }
  const DoubleBytePage *dbcs = p.kind == Kind::Double ? cp932_table() : nullptr;
  for (size_t i = 0; i < n;) {
    unsigned char b = s[i];
    char16_t w = 0;
    size_t used = 1;
    if (dbcs && cp932_lead(b)) {
      // A lead byte takes a valid trail byte with it, mapped or not; a lead byte cut off by
      // the end of the input or followed by anything else stands alone.
      if (i + 1 < n && cp932_trail(s[i + 1])) {
        w = dbcs->to_wide[b << 8 | s[i + 1]];
        used = 2;
      }
    } else if (dbcs) {
      w = dbcs->to_wide[b];
    } else {
      w = single_to_wide(p, b);
    }
    if (!w && b != 0) {
      if (strict) return false;
      w = p.unicode_default;
    }
    out += w;
    i += used;
  }
  return true;
}

// Latin letters with a combining mark that the composite check folds into one character.
char16_t compose(char16_t base, char16_t mark) {
  // Decompositions of U+00C0-U+00FF: base letter and mark for each, '\0' where none.
  static const char kBase[] = "AAAAAA\0CEEEEIIII\0NOOOOO\0\0UUUUY\0\0aaaaaa\0ceeeeiiii\0nooooo\0\0uuuuy\0y";
  static const char16_t kMark[] = {0x300, 0x301, 0x302, 0x303, 0x308, 0x30A, 0, 0x327, 0x300, 0x301, 0x302,
                                   0x308, 0x300, 0x301, 0x302, 0x308, 0, 0x303, 0x300, 0x301, 0x302, 0x303,
                                   0x308, 0, 0, 0x300, 0x301, 0x302, 0x308, 0x301, 0, 0};
  for (unsigned i = 0; i < 64; ++i) {
    char16_t m = kMark[i % 32];
    if (m && m == mark && char16_t(static_cast<unsigned char>(kBase[i])) == base) return char16_t(0xC0 + i);
  }
  return 0;
}

bool combining(char16_t c) { return c >= 0x300 && c < 0x370; }

void encode_utf8(const char16_t *s, size_t n, std::string &out) {
  for (size_t i = 0; i < n; ++i) {
    uint32_t c = s[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
}

// Encodes into `out`; `fallback` is the default character's bytes (1 or 2).
void encode(const Page &p, DWORD flags, const char16_t *s, size_t n, const std::string &fallback,
            std::string &out, bool *used_default) {
  if (p.kind == Kind::Utf8) return encode_utf8(s, n, out);
  const DoubleBytePage *dbcs = p.kind == Kind::Double ? cp932_table() : nullptr;
  const auto *reverse = p.kind == Kind::Single ? &single_reverse(p) : nullptr;
  auto lookup = [&](char16_t c, std::string &to) {
    if (p.kind == Kind::Symbol) {
      if (c < 0x100) return to += char(c), true;
      if (c >= 0xF020 && c <= 0xF0FF) return to += char(c - 0xF000), true;
      return false;
    }
    if (dbcs) {
      uint16_t v = dbcs->from_wide[c];
      if (!v && c) return false;
      if (v >= 0x100) to += char(v >> 8);
      to += char(v & 0xFF);
      return true;
    }
    if (c < 0x80) return to += char(c), true;
    auto it = reverse->find(c);
    if (it == reverse->end()) return false;
    to += char(it->second);
    return true;
  };
  bool check = (flags & WC_COMPOSITECHECK) != 0;
  for (size_t i = 0; i < n; ++i) {
    char16_t c = s[i];
    if (check && i + 1 < n && combining(s[i + 1])) {
      char16_t whole = compose(c, s[i + 1]);
      std::string tmp;
      if (whole && lookup(whole, tmp)) {
        out += tmp;
        ++i;
        continue;
      }
      if (flags & WC_DEFAULTCHAR) {  // the pair cannot be had as one character
        out += fallback;
        if (used_default) *used_default = true;
        ++i;
        continue;
      }
      if (flags & WC_DISCARDNS) {
        if (!lookup(c, out)) {
          out += fallback;
          if (used_default) *used_default = true;
        }
        ++i;
        continue;
      }
    }
    // A surrogate pair is one character that no 8-bit page here holds.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) ++i;
    else if (lookup(c, out)) continue;
    out += fallback;
    if (used_default) *used_default = true;
  }
}

bool overlap(const void *a, size_t an, const void *b, size_t bn) {
  auto x = reinterpret_cast<uintptr_t>(a), y = reinterpret_cast<uintptr_t>(b);
  return x < y + bn && y < x + an;
}

int fail(DWORD err) {
  SetLastError(err);
  return 0;
}

}  // namespace

std::u16string mb_to_u16(const char *s, size_t n, UINT cp) {
  std::u16string out;
  if (!s) return out;
  if (n == kTerminated) n = std::strlen(s);
  const Page *p = find_page(cp);
  if (!p) p = find_page(1252);
  decode(*p, reinterpret_cast<const unsigned char *>(s), n, false, out);
  return out;
}

std::string u16_to_mb(const char16_t *s, size_t n, UINT cp, bool *used_default) {
  std::string out;
  if (!s) return out;
  if (n == kTerminated) n = std::char_traits<char16_t>::length(s);
  const Page *p = find_page(cp);
  if (!p) p = find_page(1252);
  encode(*p, 0, s, n, "?", out, used_default);
  return out;
}

bool lead_byte(UINT cp, unsigned char b) {
  const Page *p = find_page(cp);
  return p && p->kind == Kind::Double && cp932_lead(b);
}

}  // namespace plat

using namespace plat;

int WINAPI MultiByteToWideChar(UINT code_page, DWORD flags, LPCSTR multi, int multi_bytes, LPWSTR wide,
                               int wide_chars) {
  if (!multi || multi_bytes == 0 || multi_bytes < -1 || wide_chars < 0 || (wide_chars && !wide))
    return fail(ERROR_INVALID_PARAMETER);
  const Page *p = find_page(code_page);
  if (!p) return fail(ERROR_INVALID_PARAMETER);
  const DWORD known = MB_PRECOMPOSED | MB_COMPOSITE | MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS;
  if ((flags & ~known) || ((flags & MB_PRECOMPOSED) && (flags & MB_COMPOSITE)))
    return fail(ERROR_INVALID_FLAGS);
  if ((p->kind == Kind::Utf8 || p->kind == Kind::Symbol) && (flags & ~DWORD(MB_ERR_INVALID_CHARS)))
    return fail(ERROR_INVALID_FLAGS);
  // A length of -1 takes the terminator along, and it is counted in the result.
  size_t n = multi_bytes == -1 ? std::strlen(multi) + 1 : size_t(multi_bytes);
  if (wide_chars && overlap(multi, n, wide, size_t(wide_chars) * sizeof(WCHAR))) return fail(ERROR_INVALID_PARAMETER);
  std::u16string out;
  if (!decode(*p, reinterpret_cast<const unsigned char *>(multi), n, (flags & MB_ERR_INVALID_CHARS) != 0, out))
    return fail(ERROR_NO_UNICODE_TRANSLATION);
  if (out.size() > size_t(INT32_MAX)) return fail(ERROR_INVALID_PARAMETER);
  if (wide_chars == 0) return int(out.size());  // a size query
  if (out.size() > size_t(wide_chars)) return fail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(wide, out.data(), out.size() * sizeof(WCHAR));
  return int(out.size());
}

int WINAPI WideCharToMultiByte(UINT code_page, DWORD flags, LPCWSTR wide, int wide_chars, LPSTR multi,
                               int multi_bytes, LPCSTR default_char, LPBOOL used_default_char) {
  if (!wide || wide_chars == 0 || wide_chars < -1 || multi_bytes < 0 || (multi_bytes && !multi))
    return fail(ERROR_INVALID_PARAMETER);
  const Page *p = find_page(code_page);
  if (!p) return fail(ERROR_INVALID_PARAMETER);
  if (p->kind == Kind::Utf8 || p->kind == Kind::Symbol) {
    if (flags) return fail(ERROR_INVALID_FLAGS);
    // UTF-8 holds every character: there is no default to give or to report.
    if (p->kind == Kind::Utf8 && (default_char || used_default_char)) return fail(ERROR_INVALID_PARAMETER);
  }
  const DWORD known = WC_COMPOSITECHECK | WC_DISCARDNS | WC_SEPCHARS | WC_DEFAULTCHAR | WC_NO_BEST_FIT_CHARS;
  const DWORD composite = WC_DISCARDNS | WC_SEPCHARS | WC_DEFAULTCHAR;
  DWORD how = flags & composite;
  if ((flags & ~known) || (how && !(flags & WC_COMPOSITECHECK)) || (how & (how - 1))) return fail(ERROR_INVALID_FLAGS);
  size_t n = wide_chars == -1 ? std::char_traits<char16_t>::length(wide) + 1 : size_t(wide_chars);
  if (multi_bytes && overlap(wide, n * sizeof(WCHAR), multi, size_t(multi_bytes))) return fail(ERROR_INVALID_PARAMETER);
  // The default character: the caller's (a whole double-byte character when it starts
  // with a lead byte), else the page's own, '?'.
  std::string fallback = "?";
  if (default_char) {
    fallback.assign(1, default_char[0]);
    if (p->kind == Kind::Double && cp932_lead(static_cast<unsigned char>(default_char[0])) && default_char[1])
      fallback += default_char[1];
  }
  std::string out;
  bool used = false;
  encode(*p, flags, wide, n, fallback, out, &used);
  if (used_default_char) *used_default_char = used ? TRUE : FALSE;
  if (out.size() > size_t(INT32_MAX)) return fail(ERROR_INVALID_PARAMETER);
  if (multi_bytes == 0) return int(out.size());
  if (out.size() > size_t(multi_bytes)) return fail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(multi, out.data(), out.size());
  return int(out.size());
}

UINT WINAPI GetACP(void) { return machine().acp; }
UINT WINAPI GetOEMCP(void) { return oem_page(machine().acp); }

BOOL WINAPI IsValidCodePage(UINT code_page) {
  // The pseudo pages (active, OEM, thread) are not code pages of their own.
  if (code_page == CP_ACP || code_page == CP_OEMCP || code_page == CP_MACCP || code_page == CP_THREAD_ACP)
    return FALSE;
  return find_page(code_page) ? TRUE : FALSE;
}

BOOL WINAPI IsDBCSLeadByte(BYTE test_char) { return lead_byte(CP_ACP, test_char) ? TRUE : FALSE; }

BOOL WINAPI IsDBCSLeadByteEx(UINT code_page, BYTE test_char) {
  if (!find_page(code_page)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return lead_byte(code_page, test_char) ? TRUE : FALSE;
}

BOOL WINAPI GetCPInfo(UINT code_page, LPCPINFO info) {
  const Page *p = info ? find_page(code_page) : nullptr;
  if (!p) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::memset(info, 0, sizeof *info);
  info->MaxCharSize = p->kind == Kind::Double ? 2 : p->kind == Kind::Utf8 ? 4 : 1;
  info->DefaultChar[0] = '?';
  if (p->kind == Kind::Double) {
    const BYTE ranges[] = {0x81, 0x9F, 0xE0, 0xFC};
    std::memcpy(info->LeadByte, ranges, sizeof ranges);
  }
  return TRUE;
}
