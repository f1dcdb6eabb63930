// Test support: a decoder of the PCL raster graphics in a print stream. It reads the stream
// as a printer would (raster width, cursor, start and end of raster graphics, compression
// method, row transfers of methods 0, 1, 2, 3 and 5) and paints the ink of every row into a
// page bitmap, so tests compare what was drawn with what the stream carries. It knows the
// compression methods from their PCL definitions only and shares no code with the writers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pcltest {

// One bit per pixel, most significant bit first, rows of whole bytes; a set bit is ink.
struct InkBitmap {
  int cx = 0, cy = 0;
  int rowBytes = 0;
  std::vector<uint8_t> bits;

  InkBitmap() = default;
  InkBitmap(int width, int height);
  bool Get(int x, int y) const;
  void Set(int x, int y);
  int InkCount() const;
  bool operator==(const InkBitmap &o) const { return cx == o.cx && cy == o.cy && bits == o.bits; }
};

// One row transfer as it was read.
struct RowTransfer {
  int method;       // the compression method in force
  int length;       // bytes of the transfer
};

// One raster graphic (start raster to end raster).
struct RasterGraphic {
  int x = 0, y = 0;         // where it started
  int width = 0;            // raster width in pixels
  int rows = 0;             // rows it painted
  std::vector<RowTransfer> transfers;
  bool endedWithC = false;  // "\e*rC" (else "\e*rB", or not ended)
};

struct RasterDecode {
  InkBitmap page;
  std::vector<RasterGraphic> graphics;
  std::vector<std::string> errors;  // what a printer would not have accepted
  int rowsOutsidePage = 0;          // ink rows that fell outside the page bitmap
};

struct RasterDecodeOptions {
  // Whether each method-5 transfer starts from a zero seed row (else the seed row carries over
  // from the previous transfer of the same raster graphic).
  bool adaptiveBlockResetsSeed = true;
};

// Decodes the raster graphics of `stream` onto a page of cx by cy pixels. Cursor positions
// are taken as device pixels.
RasterDecode DecodeRaster(const std::string &stream, int cx, int cy, const RasterDecodeOptions &options = {});

// Decodes one row of `method` (0, 1, 2 or 3) onto `seed` (the previous row; it becomes the
// new row, `rowBytes` long). False when the data is malformed.
bool DecodeRow(int method, const uint8_t *data, size_t length, std::vector<uint8_t> &seed, std::string *error);

// Decodes the data of one method-5 transfer from `seed` (updated); appends every row it gives
// to `rows`. False when the data is malformed.
bool DecodeAdaptive(const uint8_t *data, size_t length, std::vector<uint8_t> &seed,
                    std::vector<std::vector<uint8_t>> &rows, std::string *error);

}  // namespace pcltest
