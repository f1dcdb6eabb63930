// Pictures from files: a .bmp becomes an RT_BITMAP (the file without its 14-byte
// BITMAPFILEHEADER); a .ico/.cur file is split into one RT_ICON/RT_CURSOR per image and an
// RT_GROUP_ICON/RT_GROUP_CURSOR directory (GRPICONDIR) naming them by id.
#include <cstring>

#include "model.h"

namespace rc {
namespace {

uint32_t rd16(const Bytes &b, size_t at) { return uint32_t(b[at] | (b[at + 1] << 8)); }
uint32_t rd32(const Bytes &b, size_t at) { return rd16(b, at) | (rd16(b, at + 2) << 16); }

}  // namespace

bool bitmap_from_file(const Bytes &file, Bytes &dib, std::string &why) {
  if (file.size() < 14 + 12 || file[0] != 'B' || file[1] != 'M') {
    why = "not a .bmp file";
    return false;
  }
  dib.assign(file.begin() + 14, file.end());
  return true;
}

bool split_icon_file(const Bytes &file, bool cursor, uint16_t &next_id, std::vector<Bytes> &images,
                     std::vector<uint16_t> &ids, Bytes &group, std::string &why) {
  if (file.size() < 6 || rd16(file, 0) != 0 || rd16(file, 2) != (cursor ? 2u : 1u)) {
    why = cursor ? "not a .cur file" : "not a .ico file";
    return false;
  }
  uint32_t count = rd16(file, 4);
  if (count == 0 || 6 + size_t(count) * 16 > file.size()) {
    why = "bad image directory";
    return false;
  }
  Writer g;
  g.u16(0);
  g.u16(cursor ? 2 : 1);
  g.u16(count);
  for (uint32_t i = 0; i < count; ++i) {
    size_t e = 6 + size_t(i) * 16;
    uint32_t width = file[e], height = file[e + 1], colors = file[e + 2];
    uint32_t planes = rd16(file, e + 4), bits = rd16(file, e + 6);  // hot spot in a .cur
    uint32_t size = rd32(file, e + 8), offset = rd32(file, e + 12);
    if (offset > file.size() || size > file.size() - offset || size < 4) {
      why = "image " + std::to_string(i) + " lies outside the file";
      return false;
    }
    Bytes img(file.begin() + offset, file.begin() + offset + size);
    // Planes and bit count come from the image's own BITMAPINFOHEADER where the directory
    // does not give them (always for cursors, whose directory holds the hot spot there).
    uint32_t dib_planes = 0, dib_bits = 0;
    if (img.size() >= 16 && rd32(img, 0) == 40) {
      dib_planes = rd16(img, 12);
      dib_bits = rd16(img, 14);
    }
    uint16_t id = next_id++;
    if (cursor) {
      Writer c;
      c.u16(planes);  // hot spot x
      c.u16(bits);    // hot spot y
      c.raw(img);
      images.push_back(c.bytes());
      g.u16(width ? width : 256);
      g.u16((height ? height : 256) * 2);  // the image holds colour and mask
      g.u16(dib_planes);
      g.u16(dib_bits);
      g.u32(size + 4);
    } else {
      images.push_back(img);
      g.u8(width);
      g.u8(height);
      g.u8(colors);
      g.u8(0);
      g.u16(planes ? planes : dib_planes);
      g.u16(bits ? bits : dib_bits);
      g.u32(size);
    }
    g.u16(id);
    ids.push_back(id);
  }
  group = g.bytes();
  return true;
}

}  // namespace rc
