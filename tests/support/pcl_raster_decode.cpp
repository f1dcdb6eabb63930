// Test support: the PCL raster decoder (see pcl_raster_decode.h).
#include "pcl_raster_decode.h"

#include <cstdlib>

namespace pcltest {

InkBitmap::InkBitmap(int width, int height)
    : cx(width), cy(height), rowBytes((width + 7) / 8), bits(static_cast<size_t>((width + 7) / 8) * height, 0) {}

bool InkBitmap::Get(int x, int y) const {
  if (x < 0 || y < 0 || x >= cx || y >= cy) return false;
  return (bits[static_cast<size_t>(y) * rowBytes + x / 8] >> (7 - x % 8)) & 1;
}

void InkBitmap::Set(int x, int y) {
  if (x < 0 || y < 0 || x >= cx || y >= cy) return;
  bits[static_cast<size_t>(y) * rowBytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
}

int InkBitmap::InkCount() const {
  int n = 0;
  for (uint8_t b : bits)
    for (; b; b &= static_cast<uint8_t>(b - 1)) ++n;
  return n;
}

namespace {

bool Fail(std::string *error, const std::string &what) {
  if (error) *error = what;
  return false;
}

// Method 1: pairs of {repeat count - 1... as count + 1, byte}.
bool RunLength(const uint8_t *d, size_t n, std::vector<uint8_t> &row, std::string *error) {
  if (n % 2) return Fail(error, "method 1: odd length");
  std::vector<uint8_t> out;
  for (size_t i = 0; i < n; i += 2) out.insert(out.end(), static_cast<size_t>(d[i]) + 1, d[i + 1]);
  for (size_t k = 0; k < row.size(); ++k) row[k] = k < out.size() ? out[k] : 0;
  return true;
}

// Method 2: a control byte n of 0..127 takes the next n + 1 bytes as they are, -1..-127
// repeats the next byte 1 - n times, -128 is ignored.
bool PackBits(const uint8_t *d, size_t n, std::vector<uint8_t> &row, std::string *error) {
  std::vector<uint8_t> out;
  size_t i = 0;
  while (i < n) {
    const int c = static_cast<int8_t>(d[i++]);
    if (c >= 0) {
      if (i + c + 1 > n) return Fail(error, "method 2: literal runs past the data");
      out.insert(out.end(), d + i, d + i + c + 1);
      i += c + 1;
    } else if (c != -128) {
      if (i >= n) return Fail(error, "method 2: run without its byte");
      out.insert(out.end(), static_cast<size_t>(1 - c), d[i++]);
    }
  }
  for (size_t k = 0; k < row.size(); ++k) row[k] = k < out.size() ? out[k] : 0;
  return true;
}

// Method 3: command byte with the count of replacement bytes less one in bits 5 to 7 and the
// offset from the byte after the previous replacement in bits 0 to 4; an offset of 31 is
// followed by bytes added to it, ending at the first byte below 255.
bool DeltaRow(const uint8_t *d, size_t n, std::vector<uint8_t> &row, std::string *error) {
  size_t i = 0, pos = 0;
  while (i < n) {
    const uint8_t cmd = d[i++];
    const size_t count = (cmd >> 5) + 1;
    size_t offset = cmd & 31;
    if (offset == 31) {
      for (;;) {
        if (i >= n) return Fail(error, "method 3: offset runs past the data");
        const uint8_t e = d[i++];
        offset += e;
        if (e != 255) break;
      }
    }
    pos += offset;
    if (i + count > n) return Fail(error, "method 3: replacement runs past the data");
    for (size_t k = 0; k < count; ++k, ++pos)
      if (pos < row.size()) row[pos] = d[i + k];
    i += count;
  }
  return true;
}

}  // namespace

bool DecodeRow(int method, const uint8_t *data, size_t length, std::vector<uint8_t> &seed, std::string *error) {
  switch (method) {
    case 0:
      for (size_t k = 0; k < seed.size(); ++k) seed[k] = k < length ? data[k] : 0;
      return true;
    case 1: return RunLength(data, length, seed, error);
    case 2: return PackBits(data, length, seed, error);
    case 3: return DeltaRow(data, length, seed, error);
    default: return Fail(error, "row method " + std::to_string(method) + " not known");
  }
}

bool DecodeAdaptive(const uint8_t *data, size_t length, std::vector<uint8_t> &seed,
                    std::vector<std::vector<uint8_t>> &rows, std::string *error) {
  size_t i = 0;
  while (i < length) {
    if (i + 3 > length) return Fail(error, "method 5: record head runs past the data");
    const int code = data[i];
    const size_t value = (static_cast<size_t>(data[i + 1]) << 8) | data[i + 2];
    i += 3;
    if (code == 4 || code == 5) {
      if (code == 4) std::fill(seed.begin(), seed.end(), 0);
      for (size_t k = 0; k < value; ++k) rows.push_back(seed);
      continue;
    }
    if (code > 3) return Fail(error, "method 5: unknown row code " + std::to_string(code));
    if (i + value > length) return Fail(error, "method 5: row runs past the data");
    if (!DecodeRow(code, data + i, value, seed, error)) return false;
    rows.push_back(seed);
    i += value;
  }
  return true;
}

RasterDecode DecodeRaster(const std::string &stream, int cx, int cy, const RasterDecodeOptions &options) {
  RasterDecode out;
  out.page = InkBitmap(cx, cy);
  const auto *s = reinterpret_cast<const uint8_t *>(stream.data());
  const size_t n = stream.size();
  int curX = 0, curY = 0;
  int width = 0;
  int method = 0;
  bool inRaster = false;
  int rasterX = 0, rasterY = 0;
  std::vector<uint8_t> seed;
  RasterGraphic *graphic = nullptr;

  auto paint = [&](const std::vector<uint8_t> &row) {
    bool any = false;
    for (int x = 0; x < width; ++x) {
      if (static_cast<size_t>(x / 8) >= row.size()) break;
      if ((row[x / 8] >> (7 - x % 8)) & 1) {
        any = true;
        const int px = rasterX + x, py = rasterY;
        if (px >= 0 && py >= 0 && px < cx && py < cy) out.page.Set(px, py);
      }
    }
    if (any && (rasterY < 0 || rasterY >= cy)) ++out.rowsOutsidePage;
    ++rasterY;
    if (graphic) ++graphic->rows;
  };
  auto startRaster = [&]() {
    inRaster = true;
    rasterX = curX;
    rasterY = curY;
    seed.assign(static_cast<size_t>((width + 7) / 8), 0);
    out.graphics.emplace_back();
    graphic = &out.graphics.back();
    graphic->x = curX;
    graphic->y = curY;
    graphic->width = width;
  };

  size_t i = 0;
  while (i < n) {
    if (s[i] != 0x1B) {
      ++i;
      continue;
    }
    if (i + 1 >= n) break;
    const uint8_t c1 = s[i + 1];
    if (c1 < 0x21 || c1 > 0x2F) {  // a two-character escape
      i += 2;
      continue;
    }
    if (i + 2 >= n) break;
    const uint8_t group = s[i + 2];
    i += 3;
    // Parameters: [+|-]digits[.digits] then a parameter character; lower case goes on.
    for (;;) {
      if (i >= n) break;
      bool relative = false;
      int sign = 1;
      if (s[i] == '+' || s[i] == '-') {
        relative = true;
        sign = s[i] == '-' ? -1 : 1;
        ++i;
      }
      long value = 0;
      while (i < n && s[i] >= '0' && s[i] <= '9') value = value * 10 + (s[i++] - '0');
      if (i < n && s[i] == '.') {
        ++i;
        while (i < n && s[i] >= '0' && s[i] <= '9') ++i;
      }
      if (i >= n) break;
      const uint8_t p = s[i++];
      const bool last = p >= 0x40 && p <= 0x5E;
      const uint8_t param = last ? p : static_cast<uint8_t>(p - 0x20);
      const long v = sign * value;
      if (c1 == '*' && group == 'p') {
        if (param == 'X') curX = relative ? curX + static_cast<int>(v) : static_cast<int>(v);
        if (param == 'Y') curY = relative ? curY + static_cast<int>(v) : static_cast<int>(v);
      } else if (c1 == '*' && group == 'r') {
        if (param == 'S') width = static_cast<int>(v);
        if (param == 'A') startRaster();
        if (param == 'B' || param == 'C') {
          if (graphic) graphic->endedWithC = param == 'C';
          if (param == 'C') method = 0;
          if (inRaster) curY = rasterY;
          inRaster = false;
          graphic = nullptr;
        }
      } else if (c1 == '*' && group == 'b') {
        if (param == 'M') method = static_cast<int>(v);
        if (param == 'Y' && inRaster) {
          // Rows skipped: they become zero and so does the seed row.
          rasterY += static_cast<int>(v);
          std::fill(seed.begin(), seed.end(), 0);
        }
        if (param == 'W') {
          const size_t len = static_cast<size_t>(value);
          if (i + len > n) {
            out.errors.push_back("row transfer runs past the stream");
            i = n;
            break;
          }
          // A transfer outside raster graphics starts them at the cursor.
          if (!inRaster) startRaster();
          graphic->transfers.push_back({method, static_cast<int>(len)});
          std::string error;
          if (method == 5) {
            if (options.adaptiveBlockResetsSeed) std::fill(seed.begin(), seed.end(), 0);
            std::vector<std::vector<uint8_t>> rows;
            if (!DecodeAdaptive(s + i, len, seed, rows, &error)) out.errors.push_back(error);
            for (const auto &r : rows) paint(r);
          } else {
            if (!DecodeRow(method, s + i, len, seed, &error)) out.errors.push_back(error);
            else paint(seed);
          }
          i += len;
        }
      } else if (param == 'W') {
        // Any other transfer (patterns, fonts, macros) carries its bytes: step over them.
        i += static_cast<size_t>(value) <= n - i ? static_cast<size_t>(value) : n - i;
      }
      if (last) break;
    }
  }
  return out;
}

}  // namespace pcltest
