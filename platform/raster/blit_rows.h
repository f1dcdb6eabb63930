// Inside the blit engine: one call's inputs resolved once (the Job), the general per-pixel
// row and the fast rows chosen once per call for the common cases. Only blit.cpp and
// blit_rows.cpp include this.
#pragma once

#include <cstdint>
#include <vector>

#include "raster/blit.h"

namespace plat::raster::detail {

struct Job {
  const Surface *dst = nullptr;
  const Surface *src = nullptr;
  int32_t sdx = 0, sdy = 0;  // source pixel = target pixel + offset
  const Xlate *xlate = nullptr;
  const Surface *mask = nullptr;
  int32_t mdx = 0, mdy = 0;
  const Brush *brush = nullptr;
  Point org;
  uint8_t fg = 0xCC, bg = 0xCC;
  Rect bounds;  // every pixel the call may touch lies inside
};

int32_t pos_mod(int64_t a, int32_t m);
uint32_t brush_value(const Job &j, int32_t x, int32_t y);
// The reference: every pixel read, combined and written one at a time.
void row_general(const Job &j, int32_t y, int32_t x0, int32_t x1);

// The fast rows. prepare() picks the path for the whole call (false: none serves it, use
// row_general); row() then draws pixels [x0, x1) of row y exactly as row_general would.
class FastRows {
 public:
  bool prepare(const Job &j);
  void row(const Job &j, int32_t y, int32_t x0, int32_t x1);
  // Every row of r, the same as row() on each.
  void rect(const Job &j, const Rect &r);

 private:
  enum class Kind { None, Mono, Glyph, Fill, Deep, DeepFill, Copy };
  void row_mono(const Job &j, int32_t y, int32_t x0, int32_t x1);
  void row_glyph(const Job &j, int32_t y, int32_t x0, int32_t x1);
  void rect_glyph(const Job &j, const Rect &r);
  void rect_glyph_wide(const Job &j, const Rect &r);
  void row_fill(const Job &j, int32_t y, int32_t x0, int32_t x1);
  void row_deep(const Job &j, int32_t y, int32_t x0, int32_t x1);
  void row_deep_fill(const Job &j, int32_t y, int32_t x0, int32_t x1);
  void row_copy(const Job &j, int32_t y, int32_t x0, int32_t x1);
  const uint8_t *pattern_bits(const Job &j, int32_t y);
  const uint8_t *mono_source(const Job &j, int32_t y, int32_t x0, int32_t x1);
  void deep_source(const Job &j, int32_t y, int32_t x0, int32_t x1);
  uint32_t translate(const Job &j, uint32_t v);

  Kind kind_ = Kind::None;
  bool use_s_ = false, use_p_ = false;
  bool raw_source_ = false;  // a 1-bpp source read as it is
  bool mask_wide_ = false, src_wide_ = false;  // eight bytes may be read from a row's start
  uint64_t r0_ = 0, r1_ = 0;  // glyphs and fills: the result over target bits 0 and 1
  int64_t src_bytes_ = 0, mask_bytes_ = 0, dst_bytes_row_ = 0;
  // 1-bpp targets: a 1-bpp source's two values as all-zero/all-one words, the solid
  // pattern's word, the pattern's rows expanded over the call's bounds.
  uint64_t s0_ = 0, s1_ = ~uint64_t(0), pword_ = 0;
  std::vector<uint32_t> pvalues_;            // pattern values of one pattern row, translated
  std::vector<std::vector<uint8_t>> prows_;  // per pattern row: bits of the target columns
  std::vector<uint8_t> sbits_;               // a deep source row reduced to bits
  // Deeper targets: the source row translated to target values.
  std::vector<uint32_t> svalues_;
  int dst_bytes_ = 0;
  uint32_t pvalue_ = 0;
  // The last source value translated and its result (rows repeat values).
  uint32_t memo_in_ = 0, memo_out_ = 0;
  bool memo_ = false;
};

}  // namespace plat::raster::detail
