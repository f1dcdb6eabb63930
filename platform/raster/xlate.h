// Colour translation between surfaces (what an XLATEOBJ carries): the identity, a table
// indexed by source value, or a conversion through RGB between any two formats/palettes.
#pragma once

#include <cstdint>
#include <vector>

#include "raster/surface.h"

namespace plat::raster {

// A 32-bpp layout whose pixel values are COLORREFs (red in the low byte): the source or
// target description for translations to and from plain RGB.
Surface rgb_layout();

class Xlate {
 public:
  Xlate() = default;  // identity
  // Source value v becomes t[v]; values past the table become 0.
  static Xlate table(std::vector<uint32_t> t);
  // Source pixel values to target pixel values through each side's palette or masks.
  // Indexed sources get a table; the same layout on both sides gives the identity.
  static Xlate between(const Surface &src, const Surface &dst);
  static Xlate to_rgb(const Surface &src) { return between(src, rgb_layout()); }
  static Xlate from_rgb(const Surface &dst) { return between(rgb_layout(), dst); }

  uint32_t operator()(uint32_t v) const {
    switch (kind_) {
      case Kind::Identity: return v;
      case Kind::Table: return v < table_.size() ? table_[v] : 0;
      case Kind::Convert: return rgb_to_pixel(dst_, pixel_to_rgb(src_, v));
    }
    return v;
  }
  bool trivial() const { return kind_ == Kind::Identity; }
  bool is_table() const { return kind_ == Kind::Table; }
  const std::vector<uint32_t> &entries() const { return table_; }

 private:
  enum class Kind { Identity, Table, Convert };
  Kind kind_ = Kind::Identity;
  std::vector<uint32_t> table_;
  Surface src_, dst_;  // layouts only; palettes point into the vectors below
  std::vector<Rgb> src_pal_, dst_pal_;
 public:
  Xlate(const Xlate &o) { *this = o; }
  Xlate &operator=(const Xlate &o);
};

}  // namespace plat::raster
