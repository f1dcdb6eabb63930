// wsprintfW/wsprintfA (output capped at 1024 units with the terminator) and the bounded
// forms wnsprintfW/wnsprintfA, all on the shared formatter.
#include <windows.h>

#include <cstring>

#include "kernel32/format.h"

namespace {

constexpr size_t kCap = 1024;  // units, the terminator included

template <class C, class F>
int write_out(C *out, size_t size, const C *format, va_list args, F &&engine) {
  plat::VaListArgs source(args);
  std::basic_string<C> text = engine(format, source, size - 1);
  std::memcpy(out, text.data(), text.size() * sizeof(C));
  out[text.size()] = 0;
  return int(text.size());
}

}  // namespace

int WINAPI wvsprintfW(LPWSTR out, LPCWSTR format, va_list args) {
  if (!out || !format) return 0;
  return write_out(out, kCap, format, args, [](const char16_t *f, plat::FormatArgs &a, size_t n) {
    return plat::format_wide(f, a, n);
  });
}

int WINAPI wvsprintfA(LPSTR out, LPCSTR format, va_list args) {
  if (!out || !format) return 0;
  return write_out(out, kCap, format, args,
                   [](const char *f, plat::FormatArgs &a, size_t n) { return plat::format_narrow(f, a, n); });
}

int WINAPIV wsprintfW(LPWSTR out, LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  int n = wvsprintfW(out, format, args);
  va_end(args);
  return n;
}

int WINAPIV wsprintfA(LPSTR out, LPCSTR format, ...) {
  va_list args;
  va_start(args, format);
  int n = wvsprintfA(out, format, args);
  va_end(args);
  return n;
}

int WINAPI wvnsprintfW(LPWSTR out, int size, LPCWSTR format, va_list args) {
  if (!out || !format || size <= 0) return -1;
  return write_out(out, size_t(size), format, args, [](const char16_t *f, plat::FormatArgs &a, size_t n) {
    return plat::format_wide(f, a, n);
  });
}

int WINAPI wvnsprintfA(LPSTR out, int size, LPCSTR format, va_list args) {
  if (!out || !format || size <= 0) return -1;
  return write_out(out, size_t(size), format, args,
                   [](const char *f, plat::FormatArgs &a, size_t n) { return plat::format_narrow(f, a, n); });
}

int WINAPIV wnsprintfW(LPWSTR out, int size, LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  int n = wvnsprintfW(out, size, format, args);
  va_end(args);
  return n;
}

int WINAPIV wnsprintfA(LPSTR out, int size, LPCSTR format, ...) {
  va_list args;
  va_start(args, format);
  int n = wvnsprintfA(out, size, format, args);
  va_end(args);
  return n;
}
