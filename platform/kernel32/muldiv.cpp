// MulDiv: a * b / c through a 64-bit intermediate, rounded to the nearest integer with
// halves away from zero; -1 for a zero divisor or a result outside 32 bits.
#include <windows.h>

int WINAPI MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  int64_t product = int64_t(number) * numerator;
  bool negative = (product < 0) != (denominator < 0);
  uint64_t p = product < 0 ? uint64_t(-product) : uint64_t(product);
  uint64_t d = denominator < 0 ? uint64_t(-int64_t(denominator)) : uint64_t(denominator);
  uint64_t q = (p + d / 2) / d;
  if (negative ? q > uint64_t(INT32_MAX) + 1 : q > uint64_t(INT32_MAX)) return -1;
  return negative ? int(-int64_t(q)) : int(q);
}
