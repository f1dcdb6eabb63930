// FormatMessage (system texts, strings with inserts, allocated or caller's buffers), the
// debug output and the process error mode.
#include <windows.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "core/faults.h"
#include "core/text.h"
#include "kernel32/ansi_text.h"
#include "kernel32/error_texts.h"
#include "kernel32/format.h"

namespace plat {
namespace {

// Codes of the system's error range that the table has no text for get this one.
constexpr DWORD kSystemCodeLimit = 16000;

std::u16string generic_message(DWORD code) {
  return u"The operation could not be completed (system error " + from_utf8(std::to_string(code)) + u").\r\n";
}

// The arguments of the inserts, indexed from 1.
struct Inserts {
  const DWORD_PTR *array = nullptr;
  std::vector<DWORD_PTR> copied;
  DWORD_PTR get(unsigned i) const {
    if (array) return array[i - 1];
    return i <= copied.size() ? copied[i - 1] : 0;
  }
};

class OneArg : public FormatArgs {
 public:
  explicit OneArg(DWORD_PTR v) : v_(v) {}
  int32_t next_int() override { return int32_t(v_); }
  int64_t next_int64() override { return int64_t(v_); }
  const void *next_pointer() override { return reinterpret_cast<const void *>(v_); }

 private:
  DWORD_PTR v_;
};

// The highest insert number (%1 ... %99) a message uses.
unsigned highest_insert(const std::u16string &text) {
  unsigned high = 0;
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != u'%') continue;
    char16_t c = text[i + 1];
    if (c >= u'1' && c <= u'9') {
      unsigned n = c - u'0';
      if (i + 2 < text.size() && text[i + 2] >= u'0' && text[i + 2] <= u'9') n = n * 10 + (text[i + 2] - u'0');
      if (n > high) high = n;
    }
    ++i;  // "%%" and the like are one escape
  }
  return high;
}

// Expands a message: the escapes %0 (end, no line break) %n %r %t %% %. %! %space, the
// inserts %1-%99 with an optional !format! (default "s"), and the line-width rule.
// `ansi` makes string inserts 8-bit text. Returns false when an insert has no argument.
bool expand(const std::u16string &text, DWORD flags, const Inserts *inserts, bool ansi, std::u16string &out) {
  bool ignore_inserts = (flags & FORMAT_MESSAGE_IGNORE_INSERTS) != 0;
  bool join_lines = (flags & FORMAT_MESSAGE_MAX_WIDTH_MASK) != 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c == u'\r' || c == u'\n') {
      if (!join_lines) {
        out += c;
      } else {
        // Regular line breaks of the text fold into one space; only %n breaks a line.
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        out += u' ';
      }
      continue;
    }
    if (c != u'%' || i + 1 >= text.size()) {
      out += c;
      continue;
    }
    char16_t e = text[++i];
    if (e >= u'1' && e <= u'9') {
      unsigned n = e - u'0';
      size_t start = i - 1;
      if (i + 1 < text.size() && text[i + 1] >= u'0' && text[i + 1] <= u'9') n = n * 10 + (text[++i] - u'0');
      std::u16string spec = u"s";
      if (i + 1 < text.size() && text[i + 1] == u'!') {
        size_t close = text.find(u'!', i + 2);
        if (close != std::u16string::npos) {
          spec = text.substr(i + 2, close - i - 2);
          i = close;
        }
      }
      if (ignore_inserts) {
        out.append(text, start, i + 1 - start);
        continue;
      }
      if (!inserts) return false;
      OneArg arg(inserts->get(n));
      if (ansi) {
        std::string f = "%" + u16_to_mb(spec);
        out += mb_to_u16(format_narrow(f.c_str(), arg, 32768));
      } else {
        std::u16string f = u"%" + spec;
        out += format_wide(f.c_str(), arg, 32768);
      }
      continue;
    }
    switch (e) {
      case u'0': return true;
      case u'n': out += u"\r\n"; break;
      case u'r': out += u'\r'; break;
      case u't': out += u'\t'; break;
      case u'b': out += u' '; break;
      default: out += e; break;  // %% %. %! %space and anything else stand for the character
    }
  }
  return true;
}

bool language_available(DWORD language) {
  DWORD primary = language & 0x3FF;
  return primary == LANG_NEUTRAL || primary == LANG_ENGLISH;
}

// The common part of both widths: finds and expands the message into `out`. Returns false
// with *err set.
bool build(DWORD flags, LPCVOID source, DWORD id, DWORD language, va_list *args, bool ansi, std::u16string &out,
           DWORD *err) {
  const DWORD sources = FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_FROM_SYSTEM;
  DWORD from = flags & sources;
  if (!from || ((from & FORMAT_MESSAGE_FROM_STRING) && from != FORMAT_MESSAGE_FROM_STRING)) {
    *err = ERROR_INVALID_PARAMETER;
    return false;
  }
  std::u16string text;
  if (from == FORMAT_MESSAGE_FROM_STRING) {
    if (!source) {
      *err = ERROR_INVALID_PARAMETER;
      return false;
    }
    text = ansi ? mb_to_u16(static_cast<const char *>(source)) : std::u16string(static_cast<const char16_t *>(source));
  } else {
    // Modules carry no message tables here, so a module search finds nothing of its own.
    if (!(from & FORMAT_MESSAGE_FROM_SYSTEM)) {
      *err = ERROR_RESOURCE_TYPE_NOT_FOUND;
      return false;
    }
    if (!language_available(language)) {
      *err = ERROR_RESOURCE_LANG_NOT_FOUND;
      return false;
    }
    if (const char16_t *t = system_message(id)) text = t;
    else if (id < kSystemCodeLimit) text = generic_message(id);
    else {
      *err = ERROR_MR_MID_NOT_FOUND;
      return false;
    }
  }
  Inserts inserts;
  bool have_args = args != nullptr;
  if (have_args && !(flags & FORMAT_MESSAGE_IGNORE_INSERTS)) {
    if (flags & FORMAT_MESSAGE_ARGUMENT_ARRAY) {
      inserts.array = reinterpret_cast<const DWORD_PTR *>(args);
    } else {
      // Only as many arguments are read as the message has inserts.
      unsigned n = highest_insert(text);
      for (unsigned k = 0; k < n; ++k) inserts.copied.push_back(va_arg(*args, DWORD_PTR));
    }
  }
  if (!expand(text, flags, have_args ? &inserts : nullptr, ansi, out)) {
    *err = ERROR_INVALID_PARAMETER;
    return false;
  }
  return true;
}

template <class C>
DWORD deliver(const std::basic_string<C> &text, DWORD flags, C *buffer, DWORD size) {
  if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
    if (!buffer) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    size_t units = text.size() + 1 > size ? text.size() + 1 : size;
    auto *block = static_cast<C *>(LocalAlloc(LMEM_FIXED, units * sizeof(C)));
    if (!block) return 0;  // LocalAlloc set the error
    std::memcpy(block, text.c_str(), (text.size() + 1) * sizeof(C));
    *reinterpret_cast<C **>(buffer) = block;
    return DWORD(text.size());
  }
  if (!buffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (text.size() + 1 > size) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(buffer, text.c_str(), (text.size() + 1) * sizeof(C));
  return DWORD(text.size());
}

std::atomic<UINT> g_error_mode{0};

}  // namespace
}  // namespace plat

using namespace plat;

DWORD WINAPI FormatMessageW(DWORD flags, LPCVOID source, DWORD message_id, DWORD language_id, LPWSTR buffer,
                            DWORD size, va_list *arguments) {
  std::u16string text;
  DWORD err = 0;
  if (!build(flags, source, message_id, language_id, arguments, false, text, &err)) {
    SetLastError(err);
    return 0;
  }
  return deliver(text, flags, buffer, size);
}

DWORD WINAPI FormatMessageA(DWORD flags, LPCVOID source, DWORD message_id, DWORD language_id, LPSTR buffer,
                            DWORD size, va_list *arguments) {
  std::u16string text;
  DWORD err = 0;
  if (!build(flags, source, message_id, language_id, arguments, true, text, &err)) {
    SetLastError(err);
    return 0;
  }
  return deliver(u16_to_mb(text), flags, buffer, size);
}

void WINAPI OutputDebugStringW(LPCWSTR text) {
  if (text) debug_append(to_utf8(text).c_str());
}

void WINAPI OutputDebugStringA(LPCSTR text) {
  if (text) debug_append(to_utf8(mb_to_u16(text)).c_str());
}

UINT WINAPI SetErrorMode(UINT mode) { return g_error_mode.exchange(mode); }
