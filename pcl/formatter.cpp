// The PCL core's own small formatter (pdlVFormat): one letter per conversion, no flags, widths
// or precisions, every argument one pointer-sized word (see channel.h).
#include <cstring>

#include "channel.h"

namespace {

struct Out {
  char *p;
  DWORD size;
  DWORD n;
  void Put(char c) {
    if (n + 1 < size) p[n++] = c;
  }
  void Put(const char *s) {
    for (; s && *s; ++s) Put(*s);
  }
};

void PutUnsigned(Out &o, unsigned long long v, unsigned base, int minDigits) {
  char digits[24];
  int k = 0;
  do {
    const unsigned d = static_cast<unsigned>(v % base);
    digits[k++] = static_cast<char>(d < 10 ? '0' + d : 'A' + d - 10);
    v /= base;
  } while (v && k < 23);
  while (k < minDigits) digits[k++] = '0';
  while (k) o.Put(digits[--k]);
}

void PutSigned(Out &o, LONG v) {
  long long w = v;
  if (w < 0) {
    o.Put('-');
    w = -w;
  }
  PutUnsigned(o, static_cast<unsigned long long>(w), 10, 1);
}

// 24.8 fixed point: the magnitude's integer part and up to three decimals, trailing zeros cut.
void PutFixed(Out &o, LONG v) {
  long long w = v;
  if (w < 0) {
    o.Put('-');
    w = -w;
  }
  PutUnsigned(o, static_cast<unsigned long long>(w >> 8), 10, 1);
  const long long frac = w & 0xFF;
  if (!frac) return;
  long long thousandths = (frac * 1000 + 128) / 256;  // rounded
  if (thousandths == 0) return;
  char d[3] = {static_cast<char>('0' + thousandths / 100), static_cast<char>('0' + thousandths / 10 % 10),
               static_cast<char>('0' + thousandths % 10)};
  int last = 2;
  while (last >= 0 && d[last] == '0') --last;
  o.Put('.');
  for (int i = 0; i <= last; ++i) o.Put(d[i]);
}

}  // namespace

DWORD pdlVFormat(char *buffer, DWORD size, const char *format, const LONG_PTR *args, int count) {
  if (!buffer || size == 0) return 0;
  Out o{buffer, size, 0};
  int next = 0;
  auto arg = [&]() -> LONG_PTR { return (args && next < count) ? args[next++] : (next++, 0); };
  for (const char *f = format; f && *f; ++f) {
    if (*f != '%') {
      o.Put(*f);
      continue;
    }
    const char c = *++f;
    if (!c) break;  // a trailing percent sign gives nothing
    switch (c) {
      case 'd':
      case 'l':
        PutSigned(o, static_cast<LONG>(arg()));
        break;
      case 'u':
        PutUnsigned(o, static_cast<DWORD>(arg()), 10, 1);
        break;
      case 'x':
      case 'X':
        PutUnsigned(o, static_cast<DWORD>(arg()), 16, 2);
        break;
      case 'c':
        o.Put(static_cast<char>(arg() & 0xFF));
        break;
      case 's':
        o.Put(reinterpret_cast<const char *>(arg()));
        break;
      case 'b':
        o.Put(arg() ? "true" : "false");
        break;
      case 'f':
        PutFixed(o, static_cast<LONG>(arg()));
        break;
      default:
        o.Put(c);
        break;
    }
  }
  buffer[o.n] = 0;
  return o.n;
}
