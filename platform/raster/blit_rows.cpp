// The blit engine's fast rows (see blit_rows.h), each giving exactly the pixels of the
// general per-pixel row:
// - 1-bpp targets: 64 pixels per step. Source and mask bits are shifted into place a word at
//   a time; a source of another format is first reduced to bits through the translation,
//   one row at a time. ROP3s work bit by bit, so only bit 0 of a source, pattern or colour
//   value counts on a 1-bpp target. Two cases go faster still: a glyph (a mask of at most
//   128 pixels a row with a solid colour over the target) takes one or two words per row
//   with its shifts and edge masks worked out once, and a solid fill sets the inner bytes at
//   once.
// - 8, 16, 24 and 32-bpp targets with a solid brush or none: the source row translated once,
//   pixels addressed directly, and 64 mask bits read at a time (runs of pixels a mask leaves
//   alone are skipped); a fill that does not read the target stores one value.
// - Same-format copies of 8 bpp and more without translation: one memmove per row.
#include "raster/blit_rows.h"

#include <algorithm>
#include <cstring>

#include "raster/rop.h"

namespace plat::raster::detail {

namespace {

// Bytes of a row that hold pixels (rows may be packed tighter than row_bytes, as glyphs are).
int64_t pixel_bytes(const Surface &s) { return (int64_t(s.width) * bits_per_pixel(s.format) + 7) / 8; }

inline uint64_t load_be8(const uint8_t *p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return __builtin_bswap64(v);
}

// n bytes (1 to 8) as the top of a word, the first byte highest.
inline uint64_t load_be(const uint8_t *p, int n) {
  if (n == 8) return load_be8(p);
  uint64_t v = 0;
  std::memcpy(&v, p, static_cast<size_t>(n));  // little-endian: byte 0 lowest, so swapped to the top
  return __builtin_bswap64(v);
}

inline void store_be(uint8_t *p, int n, uint64_t v) {
  if (n == 8) {
    v = __builtin_bswap64(v);
    std::memcpy(p, &v, 8);
    return;
  }
  for (int i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(v >> (56 - 8 * i));
}

// 64 pixels of a 1-bpp row of n bytes from pixel pos on (pixels outside the row are 0).
inline uint64_t bits_at(const uint8_t *row, int64_t n, int64_t pos) {
  const int64_t b = pos >> 3;  // rounds down for negative positions too
  const int off = static_cast<int>(pos & 7);
  uint64_t hi, lo;
  if (b >= 0 && b + 9 <= n) {
    hi = load_be8(row + b);
    lo = row[b + 8];
  } else {
    hi = 0;
    for (int i = 0; i < 8; ++i) {
      const int64_t k = b + i;
      if (k >= 0 && k < n) hi |= uint64_t(row[k]) << (56 - 8 * i);
    }
    lo = (b + 8 >= 0 && b + 8 < n) ? row[b + 8] : 0;
  }
  return off ? (hi << off) | (lo >> (8 - off)) : hi;
}

inline uint32_t load_px(const uint8_t *p, int bytes) {
  switch (bytes) {
    case 1: return p[0];
    case 2: return uint32_t(p[0]) | uint32_t(p[1]) << 8;
    case 3: return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    default: {
      uint32_t v;
      std::memcpy(&v, p, 4);
      return v;  // the build is little-endian, as the stored values are
    }
  }
}

inline void store_px(uint8_t *p, int bytes, uint32_t v) {
  switch (bytes) {
    case 1: p[0] = static_cast<uint8_t>(v); return;
    case 2: p[0] = static_cast<uint8_t>(v); p[1] = static_cast<uint8_t>(v >> 8); return;
    case 3:
      p[0] = static_cast<uint8_t>(v); p[1] = static_cast<uint8_t>(v >> 8); p[2] = static_cast<uint8_t>(v >> 16);
      return;
    default: std::memcpy(p, &v, 4); return;
  }
}

}  // namespace

uint32_t FastRows::translate(const Job &j, uint32_t v) {
  if (!j.xlate) return v;
  if (memo_ && v == memo_in_) return memo_out_;
  memo_in_ = v;
  memo_out_ = (*j.xlate)(v);
  memo_ = true;
  return memo_out_;
}

bool FastRows::prepare(const Job &j) {
  kind_ = Kind::None;
  use_s_ = j.src && (rop3_uses_source(j.fg) || rop3_uses_source(j.bg));
  use_p_ = j.brush && (rop3_uses_pattern(j.fg) || rop3_uses_pattern(j.bg));
  if (j.mask && j.mask->format != Format::Bpp1) return false;
  mask_bytes_ = j.mask ? pixel_bytes(*j.mask) : 0;
  mask_wide_ = j.mask && (j.mask->stride >= 8 || j.mask->stride <= -8);
  src_wide_ = j.src && (j.src->stride >= 8 || j.src->stride <= -8);
  dst_bytes_row_ = pixel_bytes(*j.dst);
  raw_source_ = use_s_ && j.src->format == Format::Bpp1;
  src_bytes_ = use_s_ ? pixel_bytes(*j.src) : 0;
  const bool pattern = use_p_ && j.brush->pattern;
  switch (j.dst->format) {
    case Format::Bpp1:
      if (use_s_ && j.src->format == Format::Bpp1) {
        s0_ = (translate(j, 0) & 1) ? ~uint64_t(0) : 0;
        s1_ = (translate(j, 1) & 1) ? ~uint64_t(0) : 0;
      } else if (use_s_) {
        sbits_.assign(row_bytes(Format::Bpp1, j.dst->width) + 8, 0);
      }
      if (pattern) {
        if (j.brush->pattern->width <= 0 || j.brush->pattern->height <= 0) return false;
        prows_.assign(static_cast<size_t>(j.brush->pattern->height), {});
      } else {
        pword_ = (use_p_ && (j.brush->color & 1)) ? ~uint64_t(0) : 0;
      }
      kind_ = Kind::Mono;
      if (!j.mask && !use_s_ && !pattern) {
        // A solid fill (or none): the ROP is a function of the target alone.
        kind_ = Kind::Fill;
        r0_ = rop3_apply<uint64_t>(j.fg, pword_, 0, 0);
        r1_ = rop3_apply<uint64_t>(j.fg, pword_, 0, ~uint64_t(0));
      }
      if (j.mask && j.bg == 0xAA && !use_s_ && !pattern && mask_bytes_ <= 16 && mask_bytes_ > 0) {
        // A glyph: the brush (solid, or none) and no source make the ROP a function of the
        // target alone, the same for every word.
        kind_ = Kind::Glyph;
        r0_ = rop3_apply<uint64_t>(j.fg, pword_, 0, 0);
        r1_ = rop3_apply<uint64_t>(j.fg, pword_, 0, ~uint64_t(0));
      }
      return true;
    case Format::Bpp8:
    case Format::Bpp16:
    case Format::Bpp24:
    case Format::Bpp32:
      if (pattern) return false;
      dst_bytes_ = bits_per_pixel(j.dst->format) / 8;
      pvalue_ = use_p_ ? j.brush->color : 0;
      if (use_s_ && j.fg == 0xCC && j.bg == 0xCC && j.src->format == j.dst->format && (!j.xlate || j.xlate->trivial()))
        kind_ = Kind::Copy;
      else if (!use_s_ && !j.mask && !rop3_uses_dest(j.fg))
        kind_ = Kind::DeepFill;  // every pixel of a span takes one value
      else
        kind_ = Kind::Deep;
      return true;
    case Format::Bpp4:
      return false;
  }
  return false;
}

void FastRows::row(const Job &j, int32_t y, int32_t x0, int32_t x1) {
  if (x0 >= x1) return;
  switch (kind_) {
    case Kind::Mono: row_mono(j, y, x0, x1); return;
    case Kind::Glyph: row_glyph(j, y, x0, x1); return;
    case Kind::Fill: row_fill(j, y, x0, x1); return;
    case Kind::DeepFill: row_deep_fill(j, y, x0, x1); return;
    case Kind::Deep: row_deep(j, y, x0, x1); return;
    case Kind::Copy: row_copy(j, y, x0, x1); return;
    case Kind::None: row_general(j, y, x0, x1); return;
  }
}

void FastRows::rect(const Job &j, const Rect &r) {
  if (r.left >= r.right) return;
  switch (kind_) {
    case Kind::Glyph:
      rect_glyph(j, r);
      return;
    case Kind::Mono:
      for (int32_t y = r.top; y < r.bottom; ++y) row_mono(j, y, r.left, r.right);
      return;
    case Kind::Fill:
      for (int32_t y = r.top; y < r.bottom; ++y) row_fill(j, y, r.left, r.right);
      return;
    default:
      for (int32_t y = r.top; y < r.bottom; ++y) row(j, y, r.left, r.right);
      return;
  }
}

// The pattern row under target row y, as bits at the target's columns over the call's bounds.
const uint8_t *FastRows::pattern_bits(const Job &j, int32_t y) {
  const Surface &pat = *j.brush->pattern;
  const int32_t py = pos_mod(int64_t(y) - j.org.y, pat.height);
  std::vector<uint8_t> &r = prows_[static_cast<size_t>(py)];
  if (r.empty()) {
    r.assign(row_bytes(Format::Bpp1, j.dst->width) + 8, 0);
    pvalues_.resize(static_cast<size_t>(pat.width));
    for (int32_t px = 0; px < pat.width; ++px) {
      uint32_t v = get_pixel(pat, px, py);
      pvalues_[static_cast<size_t>(px)] = (j.brush->pattern_xlate ? (*j.brush->pattern_xlate)(v) : v) & 1;
    }
    const int32_t x0 = std::max(j.bounds.left, 0), x1 = std::min(j.bounds.right, j.dst->width);
    int32_t px = x0 < x1 ? pos_mod(int64_t(x0) - j.org.x, pat.width) : 0;
    for (int32_t x = x0; x < x1; ++x) {
      if (pvalues_[static_cast<size_t>(px)]) r[static_cast<size_t>(x >> 3)] |= static_cast<uint8_t>(0x80 >> (x & 7));
      if (++px == pat.width) px = 0;
    }
  }
  return r.data();
}

// A source of more than one bit per pixel reduced to bit 0 of its translated values, at the
// target's columns.
const uint8_t *FastRows::mono_source(const Job &j, int32_t y, int32_t x0, int32_t x1) {
  const Surface &src = *j.src;
  const int32_t sy = y + j.sdy;
  uint8_t *bits = sbits_.data();
  for (int32_t x = x0; x < x1; ++x) {
    const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
    if (translate(j, get_pixel(src, x + j.sdx, sy)) & 1) bits[x >> 3] |= bit;
    else bits[x >> 3] &= static_cast<uint8_t>(~bit);
  }
  return bits;
}

namespace {

// The 1-bpp bits a row of the fast path reads: a whole row of at most eight bytes (a
// glyph's, mostly) is loaded once as one word, longer rows are read where needed.
struct BitRow {
  const uint8_t *row = nullptr;
  int64_t n = 0;      // bytes of the row
  int64_t offset = 0; // row pixel = target pixel + offset
  uint64_t word = 0;  // the whole row, when n <= 8
  // `wide`: eight bytes may be read from the row's start (rows that far apart), though
  // fewer hold its pixels; what lies past them is never used.
  void start(const uint8_t *r, int64_t bytes, int64_t off, bool wide) {
    row = r;
    n = bytes;
    offset = off;
    if (n <= 8) word = wide ? load_be8(r) : n > 0 ? load_be(r, static_cast<int>(n)) : 0;
  }
  // 64 pixels from target pixel x on.
  uint64_t at(int64_t x) const {
    const int64_t pos = x + offset;
    if (n > 8) return bits_at(row, n, pos);
    if (pos >= 64 || pos <= -64) return 0;
    return pos >= 0 ? word << pos : word >> -pos;
  }
};

}  // namespace

void FastRows::row_mono(const Job &j, int32_t y, int32_t x0, int32_t x1) {
  uint8_t *d = j.dst->row(y);
  BitRow src, mask;
  const uint8_t *prow = nullptr;
  if (use_s_) {
    if (raw_source_) src.start(j.src->row(y + j.sdy), src_bytes_, j.sdx, src_wide_);
    else src.start(mono_source(j, y, x0, x1), static_cast<int64_t>(sbits_.size()), 0, true);
  }
  if (j.mask) mask.start(j.mask->row(y + j.mdy), mask_bytes_, j.mdx, mask_wide_);
  if (use_p_ && j.brush->pattern) prow = pattern_bits(j, y);
  const bool keep_bg = j.mask && j.bg == 0xAA;  // the mask's 0 bits leave the target alone
  const int32_t b0 = x0 >> 3, b1 = (x1 - 1) >> 3;
  for (int32_t b = b0; b <= b1;) {
    const int n = static_cast<int>(std::min<int32_t>(8, b1 - b + 1));
    const int64_t px = int64_t(b) * 8;
    uint64_t em = n == 8 ? ~uint64_t(0) : ~(~uint64_t(0) >> (8 * n));
    if (b == b0) em &= ~uint64_t(0) >> (x0 & 7);
    if (b + n - 1 == b1) em &= ~uint64_t(0) << (63 - (int64_t(x1 - 1) - px));
    uint64_t m = ~uint64_t(0);
    if (j.mask) {
      m = mask.at(px);
      if (keep_bg && !(m & em)) {
        b += n;
        continue;
      }
    }
    uint64_t s = 0;
    if (use_s_) {
      const uint64_t raw = src.at(px);
      s = raw_source_ ? ((raw & s1_) | (~raw & s0_)) : raw;
    }
    // A short last word still goes as eight bytes while the row has them: the bytes past
    // the rectangle are written back as they were (em leaves them out).
    const int w = b + 8 <= dst_bytes_row_ ? 8 : n;
    const uint64_t p = prow ? load_be(prow + b, n) : pword_;
    const uint64_t dv = load_be(d + b, w);
    uint64_t r = rop3_apply<uint64_t>(j.fg, p, s, dv);
    if (keep_bg) r = (r & m) | (dv & ~m);
    else if (j.mask) r = (r & m) | (rop3_apply<uint64_t>(j.bg, p, s, dv) & ~m);
    store_be(d + b, w, (dv & ~em) | (r & em));
    b += n;
  }
}

// A mask of at most 64 pixels a row (loaded as one word) over a target row of at most eight
// bytes; wider rows go the ordinary way.
void FastRows::row_glyph(const Job &j, int32_t y, int32_t x0, int32_t x1) {
  const int32_t b0 = x0 >> 3, b1 = (x1 - 1) >> 3;
  if (b1 - b0 >= 8 || mask_bytes_ > 8) {
    row_mono(j, y, x0, x1);
    return;
  }
  const int n = b1 - b0 + 1;
  const uint8_t *mrow = j.mask->row(y + j.mdy);
  const uint64_t mw = mask_wide_ ? load_be8(mrow) : load_be(mrow, static_cast<int>(mask_bytes_));
  const int64_t px = int64_t(b0) * 8, pos = px + j.mdx;
  const uint64_t m = pos >= 64 || pos <= -64 ? 0 : pos >= 0 ? mw << pos : mw >> -pos;
  uint64_t em = n == 8 ? ~uint64_t(0) : ~(~uint64_t(0) >> (8 * n));
  em &= ~uint64_t(0) >> (x0 & 7);
  em &= ~uint64_t(0) << (63 - (int64_t(x1 - 1) - px));
  const uint64_t mm = m & em;
  if (!mm) return;
  uint8_t *d = j.dst->row(y) + b0;
  const int w = b0 + 8 <= dst_bytes_row_ ? 8 : n;  // bytes past the rectangle go back unchanged
  const uint64_t dv = load_be(d, w);
  const uint64_t r = (r0_ & ~dv) | (r1_ & dv);
  store_be(d, w, (dv & ~mm) | (r & mm));
}

// A 1-bpp span under a ROP of the target alone: the inner bytes set at once when the result
// does not depend on the target (0, 1, a solid colour), else turned a word at a time; the
// end bytes keep their pixels outside the span.
void FastRows::row_fill(const Job &j, int32_t y, int32_t x0, int32_t x1) {
  uint8_t *d = j.dst->row(y);
  const int32_t b0 = x0 >> 3, b1 = (x1 - 1) >> 3;
  const uint8_t m0 = static_cast<uint8_t>(0xFF >> (x0 & 7)), m1 = static_cast<uint8_t>(0xFF << (7 - ((x1 - 1) & 7)));
  auto one = [&](int32_t b, uint8_t em) {
    const uint8_t dv = d[b];
    const uint8_t r = static_cast<uint8_t>((r0_ & ~dv) | (r1_ & dv));
    d[b] = static_cast<uint8_t>((dv & ~em) | (r & em));
  };
  if (b0 == b1) {
    one(b0, static_cast<uint8_t>(m0 & m1));
    return;
  }
  one(b0, m0);
  one(b1, m1);
  int32_t b = b0 + 1;
  if (r0_ == r1_) {
    std::memset(d + b, static_cast<uint8_t>(r0_), static_cast<size_t>(b1 - b));
    return;
  }
  if (r0_ == 0 && r1_ == ~uint64_t(0)) return;  // the target stays
  for (; b + 8 <= b1; b += 8) {
    uint64_t dv;
    std::memcpy(&dv, d + b, 8);
    dv = (r0_ & ~dv) | (r1_ & dv);  // byte order does not matter: every bit alike
    std::memcpy(d + b, &dv, 8);
  }
  for (; b < b1; ++b) d[b] = static_cast<uint8_t>((r0_ & ~d[b]) | (r1_ & d[b]));
}

// Every row of a glyph's rectangle: the words, masks and shifts are the same for each row,
// only the mask's and the target's rows move on.
void FastRows::rect_glyph(const Job &j, const Rect &r) {
  const int32_t x0 = r.left, x1 = r.right;
  const int32_t b0 = x0 >> 3, b1 = (x1 - 1) >> 3;
  if (b1 - b0 >= 16) {
    for (int32_t y = r.top; y < r.bottom; ++y) row_mono(j, y, x0, x1);
    return;
  }
  if (b1 - b0 >= 8 || mask_bytes_ > 8) {
    rect_glyph_wide(j, r);
    return;
  }
  const int n = b1 - b0 + 1;
  const int64_t px = int64_t(b0) * 8, pos = px + j.mdx;
  if (pos >= 64 || pos <= -64) return;  // no mask pixel falls in the words
  const int left = pos >= 0 ? static_cast<int>(pos) : 0, right = pos < 0 ? static_cast<int>(-pos) : 0;
  uint64_t em = n == 8 ? ~uint64_t(0) : ~(~uint64_t(0) >> (8 * n));
  em &= ~uint64_t(0) >> (x0 & 7);
  em &= ~uint64_t(0) << (63 - (int64_t(x1 - 1) - px));
  const int w = b0 + 8 <= dst_bytes_row_ ? 8 : n;  // bytes past the rectangle go back unchanged
  const uint8_t *mrow = j.mask->row(r.top + j.mdy);
  uint8_t *d = j.dst->row(r.top) + b0;
  const ptrdiff_t mstep = j.mask->stride, dstep = j.dst->stride;
  // The loop once for masks whose rows may be read as whole words (the glyph cache's) and
  // once for masks packed in bytes.
  auto rows = [&](auto load_mask) {
    for (int32_t y = r.top; y < r.bottom; ++y, mrow += mstep, d += dstep) {
      const uint64_t mm = ((load_mask(mrow) << left) >> right) & em;
      if (!mm) continue;
      const uint64_t dv = w == 8 ? load_be8(d) : load_be(d, w);
      const uint64_t v = (r0_ & ~dv) | (r1_ & dv);
      store_be(d, w, (dv & ~mm) | (v & mm));
    }
  };
  const int mn = static_cast<int>(mask_bytes_);
  if (mask_wide_) rows([](const uint8_t *m) { return load_be8(m); });
  else rows([mn](const uint8_t *m) { return load_be(m, mn); });
}

namespace {

// 64 bits of the 128-bit string hi:lo from bit p on (bits outside it are 0).
inline uint64_t bits128(uint64_t hi, uint64_t lo, int64_t p) {
  if (p <= -64 || p >= 128) return 0;
  if (p < 0) return hi >> -p;
  if (p == 0) return hi;
  if (p < 64) return (hi << p) | (lo >> (64 - p));
  if (p == 64) return lo;
  return lo << (p - 64);
}

}  // namespace

// A glyph of at most 128 pixels a row (two words of mask) over a target row of at most
// sixteen bytes: two words a row.
void FastRows::rect_glyph_wide(const Job &j, const Rect &r) {
  const int32_t x0 = r.left, x1 = r.right;
  const int32_t b0 = x0 >> 3, b1 = (x1 - 1) >> 3;
  const int n = b1 - b0 + 1;  // 1 to 16 bytes
  const int64_t px = int64_t(b0) * 8, pos = px + j.mdx;
  // The words' edge masks: the first from x0, the last up to x1 - 1.
  uint64_t em[2] = {~uint64_t(0), n <= 8 ? 0 : n == 16 ? ~uint64_t(0) : ~(~uint64_t(0) >> (8 * (n - 8)))};
  if (n < 8) em[0] = ~(~uint64_t(0) >> (8 * n));
  em[0] &= ~uint64_t(0) >> (x0 & 7);
  const int lastWord = n > 8 ? 1 : 0;
  em[lastWord] &= ~uint64_t(0) << (63 - (int64_t(x1 - 1) - px - 64 * lastWord));
  const int w0 = n >= 8 ? 8 : n;  // bytes of the first word (the row holds them: b0 + 8 <= b1 + 1 when n >= 8)
  const int w0write = b0 + 8 <= dst_bytes_row_ ? 8 : w0;
  const int w1 = b0 + 16 <= dst_bytes_row_ ? 8 : n - 8;
  const int mn = static_cast<int>(mask_bytes_);
  const bool wide16 = j.mask->stride >= 16 || j.mask->stride <= -16;
  const uint8_t *mrow = j.mask->row(r.top + j.mdy);
  uint8_t *d = j.dst->row(r.top) + b0;
  const ptrdiff_t mstep = j.mask->stride, dstep = j.dst->stride;
  auto put = [&](uint8_t *p, int bytes, uint64_t mm) {
    if (!mm) return;
    const uint64_t dv = bytes == 8 ? load_be8(p) : load_be(p, bytes);
    const uint64_t v = (r0_ & ~dv) | (r1_ & dv);
    store_be(p, bytes, (dv & ~mm) | (v & mm));
  };
  for (int32_t y = r.top; y < r.bottom; ++y, mrow += mstep, d += dstep) {
    uint64_t hi, lo = 0;
    if (mn > 8) {
      hi = load_be8(mrow);
      lo = wide16 ? load_be8(mrow + 8) : load_be(mrow + 8, mn - 8);
    } else {
      hi = mask_wide_ ? load_be8(mrow) : load_be(mrow, mn);
    }
    put(d, w0write, bits128(hi, lo, pos) & em[0]);
    if (lastWord) put(d + 8, w1, bits128(hi, lo, pos + 64) & em[1]);
  }
}

void FastRows::deep_source(const Job &j, int32_t y, int32_t x0, int32_t x1) {
  const Surface &src = *j.src;
  const int32_t sy = y + j.sdy;
  svalues_.resize(static_cast<size_t>(x1 - x0));
  uint32_t *out = svalues_.data();
  if (src.format == Format::Bpp1) {
    const uint32_t v0 = translate(j, 0), v1 = j.xlate ? (*j.xlate)(1) : 1;
    const uint8_t *r = src.row(sy);
    for (int32_t x = x0; x < x1; ++x) {
      const int32_t sx = x + j.sdx;
      *out++ = ((r[sx >> 3] >> (7 - (sx & 7))) & 1) ? v1 : v0;
    }
    return;
  }
  for (int32_t x = x0; x < x1; ++x) *out++ = translate(j, get_pixel(src, x + j.sdx, sy));
}

void FastRows::row_deep(const Job &j, int32_t y, int32_t x0, int32_t x1) {
  const int bytes = dst_bytes_;
  uint8_t *d = j.dst->row(y);
  if (use_s_) deep_source(j, y, x0, x1);
  const uint32_t *s = use_s_ ? svalues_.data() : nullptr;
  BitRow mask;
  if (j.mask) mask.start(j.mask->row(y + j.mdy), mask_bytes_, j.mdx, mask_wide_);
  const uint32_t p = pvalue_;
  const bool fg_d = rop3_uses_dest(j.fg), bg_d = rop3_uses_dest(j.bg);
  for (int32_t x = x0; x < x1;) {
    const int32_t run = std::min<int32_t>(64, x1 - x);
    const uint64_t m = j.mask ? mask.at(x) : ~uint64_t(0);
    if (j.bg == 0xAA && !(m & (~uint64_t(0) << (64 - run)))) {
      x += run;
      continue;
    }
    for (int32_t i = 0; i < run; ++i) {
      const bool fore = (m >> (63 - i)) & 1;
      const uint8_t rop = fore ? j.fg : j.bg;
      if (rop == 0xAA) continue;  // the target stays
      uint8_t *px = d + size_t(x + i) * size_t(bytes);
      const uint32_t dv = (fore ? fg_d : bg_d) ? load_px(px, bytes) : 0;
      store_px(px, bytes, rop3_apply<uint32_t>(rop, p, s ? s[x + i - x0] : 0, dv));
    }
    x += run;
  }
}

void FastRows::row_deep_fill(const Job &j, int32_t y, int32_t x0, int32_t x1) {
  const uint32_t v = rop3_apply<uint32_t>(j.fg, pvalue_, 0, 0);
  uint8_t *d = j.dst->row(y) + size_t(x0) * size_t(dst_bytes_);
  const size_t n = size_t(x1 - x0);
  switch (dst_bytes_) {
    case 1: std::memset(d, static_cast<uint8_t>(v), n); return;
    case 3:
      for (size_t i = 0; i < n; ++i, d += 3) store_px(d, 3, v);
      return;
    default:
      for (size_t i = 0; i < n; ++i, d += dst_bytes_) store_px(d, dst_bytes_, v);
      return;
  }
}

void FastRows::row_copy(const Job &j, int32_t y, int32_t x0, int32_t x1) {
  const size_t bytes = static_cast<size_t>(dst_bytes_);
  std::memmove(j.dst->row(y) + size_t(x0) * bytes, j.src->row(y + j.sdy) + size_t(x0 + j.sdx) * bytes,
               size_t(x1 - x0) * bytes);
}

}  // namespace plat::raster::detail
