// Device-independent bitmaps as gdi32 reads and writes them: parsing a BITMAPINFO or
// BITMAPCOREINFO (header, bit-field masks, colour table, both colour-table usages), a
// raster view of DIB bits, RLE decoding, and the row conversion between any two formats
// that SetDIBits, GetDIBits, CreateDIBitmap and the pattern brushes share. The drawing area's
// StretchDIBits and SetDIBitsToDevice use the same functions.
#pragma once

#include <windows.h>

#include <cstddef>
#include <vector>

#include "gdi32/gdi_objects.h"
#include "raster/surface.h"

namespace plat::gdi {

// A DIB as described by a BITMAPINFO (or BITMAPCOREINFO): the parsed header, the colour
// table, and where the bits start in a packed DIB.
struct DibInfo {
  int32_t width = 0, height = 0;  // height positive
  bool top_down = false;
  int bpp = 0;
  DWORD compression = BI_RGB;
  DWORD masks[3] = {};              // 16 and 32 bpp: the channel masks in use
  DWORD size_image = 0;
  size_t header_size = 0;           // bytes of header and masks before the colour table
  size_t table_entries = 0;         // entries present in the colour table
  size_t entry_size = 4;            // RGBQUAD 4, RGBTRIPLE 3, palette index 2
  bool core = false;                // BITMAPCOREHEADER
  std::vector<raster::Rgb> colors;  // resolved colour table (palette indices looked up)
  size_t row_bytes() const;         // stride of the DIB rows (4-byte aligned)
  size_t image_bytes() const { return row_bytes() * static_cast<size_t>(height); }
  size_t bits_offset() const { return header_size + table_entries * entry_size; }
  raster::Format format() const;
};

// Parses the header and colour table of `info`, of which `avail` bytes are readable
// (SIZE_MAX: as many as the header says). DIB_PAL_COLORS tables are resolved through `pal`
// (the DC's palette; the default palette when null). False for a malformed or unsupported
// header (the last error is then ERROR_INVALID_PARAMETER).
bool parse_dib_info(const void *info, size_t avail, UINT usage, const PaletteObj *pal, DibInfo *out);

// A raster view of uncompressed DIB bits described by `d` (palette and masks point into d).
raster::Surface dib_surface(const DibInfo &d, const void *bits);

// Decodes BI_RLE8 / BI_RLE4 bits (size bytes) into an 8- or 4-bpp top-down bitmap of the
// DIB's size; pixels the codes skip stay index 0. False for a truncated or wild stream.
bool decode_rle(const DibInfo &d, const BYTE *bits, size_t size, raster::Bitmap *out);

// Copies `rows` rows of `width` pixels from src row sy to dst row dy, translating colours.
void convert_rows(const raster::Surface &src, int32_t sy, const raster::Surface &dst, int32_t dy, int32_t rows,
                  int32_t width);

// The palette a DIB_PAL_COLORS index resolves through when a DC has none.
const PaletteObj &default_palette();

}  // namespace plat::gdi
