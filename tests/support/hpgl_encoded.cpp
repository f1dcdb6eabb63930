// Test support: the encoded polyline form of HP-GL/2 coordinates.
#include "hpgl_encoded.h"

namespace pcltest {

std::string PE(long x, long y) {
  std::string s;
  for (long v : {x, y}) {
    unsigned long long z = v >= 0 ? 2ull * v : 1ull - 2ull * v;
    while (z >= 64) {
      s += static_cast<char>(63 + z % 64);
      z /= 64;
    }
    s += static_cast<char>(191 + z);
  }
  return s;
}

}  // namespace pcltest
