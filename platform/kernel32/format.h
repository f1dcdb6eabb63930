// The system formatter shared by wsprintfW/wsprintfA, their bounded forms and the inserts of
// FormatMessage: one engine for both text widths, reading its arguments through a source
// so a va_list and an argument array are read alike.
#pragma once

#include <windows.h>

#include <cstdarg>
#include <string>

namespace plat {

class FormatArgs {
 public:
  virtual ~FormatArgs() = default;
  virtual int32_t next_int() = 0;       // %d %u %x %c and friends (promoted to int)
  virtual int64_t next_int64() = 0;     // the I64 size prefix
  virtual const void *next_pointer() = 0;  // %s %S %p
};

class VaListArgs : public FormatArgs {
 public:
  explicit VaListArgs(va_list args) { va_copy(args_, args); }
  ~VaListArgs() override { va_end(args_); }
  VaListArgs(const VaListArgs &) = delete;
  VaListArgs &operator=(const VaListArgs &) = delete;
  int32_t next_int() override { return va_arg(args_, int32_t); }
  int64_t next_int64() override { return va_arg(args_, int64_t); }
  const void *next_pointer() override { return va_arg(args_, const void *); }

 private:
  va_list args_;
};

// Formats with the system's rules: %s takes text of the output's own width and %S the
// other (%hs 8-bit, %ls 16-bit in either), %c/%C likewise; flags '-', '#', '0'; a width;
// a precision (minimum digits on integers, maximum units on text); d i u x X p; the size
// prefixes h, l and I64; no floating point. An unknown conversion writes its letter.
// The result holds at most `limit` units; *truncated says whether more would have come.
std::u16string format_wide(const char16_t *format, FormatArgs &args, size_t limit, bool *truncated = nullptr);
std::string format_narrow(const char *format, FormatArgs &args, size_t limit, bool *truncated = nullptr);

}  // namespace plat
