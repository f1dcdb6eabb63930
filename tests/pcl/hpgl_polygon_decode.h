// Test support of the clipped polygon fill: a decoder of the HP-GL/2 polygon the fill sends
// (absolute moves, encoded polyline runs, subpolygon and fill commands), written from the
// language's definition independently of the driver's encoder, and a check of the dots the
// decoded polygon fills, by winding number at each dot centre, under both fill rules.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace clipfilltest {

struct Decoded {
  std::vector<std::vector<POINTL>> subpolygons;  // each closed implicitly
  std::string fill;                              // "FP" or "FP1"
  bool ok = true;
};

inline bool ReadCoordinate(const std::string &s, size_t &i, long &v) {
  long long z = 0, scale = 1;
  while (i < s.size()) {
    const unsigned char b = static_cast<unsigned char>(s[i++]);
    if (b >= 63 && b <= 126) {
      z += (b - 63) * scale;
      scale *= 64;
    } else if (b >= 191 && b <= 254) {
      z += (b - 191) * scale;
      v = static_cast<long>(z % 2 == 0 ? z / 2 : -(z - 1) / 2);
      return true;
    } else {
      return false;
    }
  }
  return false;
}

inline bool IsDigit(char c) {
  const unsigned char b = static_cast<unsigned char>(c);
  return (b >= 63 && b <= 126) || (b >= 191 && b <= 254);
}

// The polygon from its first absolute move on.
inline Decoded Decode(const std::string &s) {
  Decoded d;
  size_t i = s.find("PE=<");
  if (i == std::string::npos) {
    d.ok = false;
    return d;
  }
  POINTL pen{0, 0};
  auto Starts = [&](const char *t) { return s.compare(i, std::char_traits<char>::length(t), t) == 0; };
  while (i < s.size() && d.ok) {
    long x = 0, y = 0;
    if (Starts("PE=<")) {
      i += 4;
      d.ok = ReadCoordinate(s, i, x) && ReadCoordinate(s, i, y) && i < s.size() && s[i] == ';';
      ++i;
      pen = POINTL{static_cast<LONG>(x), static_cast<LONG>(y)};
      d.subpolygons.push_back({pen});
    } else if (Starts("PE")) {
      i += 2;
      while (d.ok && i < s.size() && IsDigit(s[i])) {
        d.ok = ReadCoordinate(s, i, x) && ReadCoordinate(s, i, y) && !d.subpolygons.empty();
        if (!d.ok) break;
        pen = POINTL{static_cast<LONG>(pen.x + x), static_cast<LONG>(pen.y + y)};
        d.subpolygons.back().push_back(pen);
      }
    } else if (Starts(";")) {
      i += 1;
    } else if (Starts("PM1") || Starts("PM2")) {
      i += 3;
    } else if (Starts("PM")) {
      i += 2;
    } else if (Starts("FP1")) {
      d.fill = "FP1";
      i += 3;
    } else if (Starts("FP")) {
      d.fill = "FP";
      i += 2;
    } else {
      d.ok = false;
    }
  }
  return d;
}

// The winding numbers of the dot centres of row y, x from x0 to x1 (exclusive).
inline std::vector<int> RowWinding(const Decoded &d, LONG y, LONG x0, LONG x1) {
  std::vector<std::pair<double, int>> cross;
  const double yc = y + 0.5;
  for (const auto &sub : d.subpolygons) {
    for (size_t k = 0; k < sub.size(); ++k) {
      const POINTL a = sub[k], b = sub[(k + 1) % sub.size()];
      if ((a.y < yc) == (b.y < yc)) continue;
      const double x = a.x + (yc - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y);
      cross.emplace_back(x, b.y > a.y ? 1 : -1);
    }
  }
  std::sort(cross.begin(), cross.end());
  std::vector<int> w;
  size_t c = 0;
  int winding = 0;
  for (LONG x = x0; x < x1; ++x) {
    while (c < cross.size() && cross[c].first < x + 0.5) winding += cross[c++].second;
    w.push_back(winding);
  }
  return w;
}

// Every dot centre of the area is filled (under either fill rule) exactly when `expected` says.
template <class F>
void ExpectFilled(const Decoded &d, RECTL area, F expected) {
  ASSERT_TRUE(d.ok);
  int wrong = 0;
  for (LONG y = area.top; y < area.bottom; ++y) {
    const std::vector<int> w = RowWinding(d, y, area.left, area.right);
    for (LONG x = area.left; x < area.right; ++x) {
      const int n = w[static_cast<size_t>(x - area.left)];
      const bool want = expected(x, y);
      if ((n != 0) != want || ((n % 2) != 0) != want) {
        if (++wrong <= 5) ADD_FAILURE() << "dot " << x << "," << y << " winding " << n << " expected " << want;
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

inline bool In(const RECTL &r, LONG x, LONG y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

}  // namespace clipfilltest
