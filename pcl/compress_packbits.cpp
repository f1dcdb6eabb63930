// PCL compression method 2 (TIFF PackBits), see compress.h.
#include "compress.h"

DWORD pdlPackBits(const BYTE *row, BYTE *out, DWORD length) {
  if (!row || !out || length == 0) return PCL_NOT_ENCODED;
  DWORD in = 0, used = 0;
  while (in < length) {
    // A run of two or more equal bytes.
    DWORD run = 1;
    while (in + run < length && run < PACKBITS_MAX_RUN && row[in + run] == row[in]) ++run;
    if (run >= 2) {
      if (used + 2 >= length) return PCL_NOT_ENCODED;
      out[used++] = static_cast<BYTE>(-static_cast<int>(run - 1));
      out[used++] = row[in];
      in += run;
      continue;
    }
    // A literal stretch up to the next run of two equal bytes.
    DWORD lit = 1;
    while (in + lit < length && lit < PACKBITS_MAX_RUN &&
           !(in + lit + 1 < length && row[in + lit] == row[in + lit + 1]))
      ++lit;
    if (used + 1 + lit >= length) return PCL_NOT_ENCODED;
    out[used++] = static_cast<BYTE>(lit - 1);
    for (DWORD i = 0; i < lit; ++i) out[used++] = row[in + i];
    in += lit;
  }
  return used;
}
