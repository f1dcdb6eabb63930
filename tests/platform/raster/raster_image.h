// Test helper: spans drawn into small text pictures ('#' painted, '.' not) so expectations
// can be written as images.
#pragma once

#include <string>
#include <vector>

#include "raster/types.h"

namespace plat::raster {

inline std::string picture(const SpanList &spans, int w, int h, int x0 = 0, int y0 = 0) {
  std::vector<std::string> rows(size_t(h), std::string(size_t(w), '.'));
  for (const Span &s : spans)
    for (int x = s.x0; x < s.x1; ++x) {
      int cx = x - x0, cy = s.y - y0;
      if (cx >= 0 && cy >= 0 && cx < w && cy < h) {
        char &c = rows[size_t(cy)][size_t(cx)];
        c = c == '.' ? '#' : '2';  // '2' marks a pixel painted twice
      }
    }
  std::string out;
  for (auto &r : rows) out += r + "\n";
  return out;
}

}  // namespace plat::raster
