// ui_art: writes the pictures of the printer interface DLL at build time, the resources the
// property pages fall back to when the language module has no picture of that id: the four
// page banners (490 x 33, 16 colours), the information picture shown beside a warning
// (16 x 16) and the 83 parts of the printer picture (64 x 104 each, drawn over one another
// by the image control; magenta is the transparent key colour).
//
// usage: ui_art output-folder
#include <cstdio>
#include <string>

#include "../../lang/tools/art_dib.h"

namespace {

using namespace art;

constexpr uint8_t KEY = 13;  // magenta: transparent in the printer picture's parts
constexpr uint8_t RED = 9, GREEN = 10, YELLOW = 11;

Bytes bitmap4(const Canvas &c) {
  Bytes dib;
  info_header(dib, c.w, c.h, 4, row_bytes(c.w, 4) * uint32_t(c.h), 16);
  for (auto &q : kVga) rgbquad(dib, q[0], q[1], q[2]);
  pixel_rows(dib, c, 4);
  return bitmap_file(dib, 40 + 16 * 4);
}

// A banner: a band in the page's colour with a printer silhouette at the left and a stripe
// pattern that tells the pages apart.
Canvas banner(uint8_t colour, int stripes) {
  Canvas c(490, 33, colour);
  c.frame(0, 0, 489, 32, DKGRAY);
  c.fill(8, 8, 40, 24, LTGRAY);
  c.fill(14, 4, 34, 8, WHITE);
  c.fill(12, 22, 36, 26, WHITE);
  for (int i = 0; i < stripes; ++i) c.fill(60 + i * 14, 12, 66 + i * 14, 20, WHITE);
  return c;
}

Canvas information() {
  Canvas c(16, 16, KEY);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      if ((x - 7.5) * (x - 7.5) + (y - 7.5) * (y - 7.5) <= 56) c.set(x, y, BLUE);
  c.fill(7, 3, 8, 4, WHITE);
  c.fill(7, 6, 8, 12, WHITE);
  return c;
}

// Piece n of the printer picture. Pieces 0 to 14 are the printer and its units, 15 to 38 the
// punch positions, 39 to 50 the staple positions, 51 to 61 the binding images, 62 to 65 the
// arrows, 66 to 82 the installed options; each draws its mark where it sits on the picture.
Canvas mimic_part(int n) {
  Canvas c(64, 104, KEY);
  if (n == 0 || n == 1) {  // the printer, plain and selected
    c.fill(8, 30, 55, 70, n ? LTGRAY : WHITE);
    c.frame(8, 30, 55, 70, BLACK);
  } else if (n <= 14) {  // units and page styles
    const int y = 72 + (n % 4) * 7;
    c.fill(8, y, 55, y + 5, n % 2 ? DKGRAY : TEAL);
  } else if (n <= 38) {  // punch holes: side (left, right, top) by group of four
    const int k = n - 15, side = (k / 4) % 3;
    for (int h = 0; h <= k % 4; ++h) {
      const int x = side == 0 ? 12 : side == 1 ? 50 : 16 + h * 8, y = side == 2 ? 34 : 36 + h * 8;
      c.fill(x, y, x + 2, y + 2, BLACK);
    }
  } else if (n <= 50) {  // staples
    const int k = n - 39;
    c.fill(10 + (k % 4) * 12, 32, 16 + (k % 4) * 12, 33, RED);
  } else if (n <= 61) {  // binding images
    const int k = n - 51;
    c.fill(4, 20 + k * 4, 8, 22 + k * 4, GREEN);
  } else if (n <= 65) {  // arrows
    const int k = n - 62;
    for (int i = 0; i < 6; ++i) c.fill(28 - i, 4 + i + k * 5, 28 + i, 4 + i + k * 5, YELLOW);
  } else {  // installed options: drawers below, output units to the right, the rest on top
    const int k = n - 66;
    if (k < 4) c.fill(8, 88, 55, 88 + 3 * k + 3, k ? DKGRAY : LTGRAY);
    else if (k < 7) c.fill(56, 34, 58 + 2 * (k - 4), 66, NAVY);
    else c.fill(10 + (k - 7) * 5, 24, 13 + (k - 7) * 5, 28, TEAL);
  }
  return c;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: ui_art output-folder\n");
    return 2;
  }
  const std::string dir = argv[1];
  bool ok = write_file(dir + "/banner_main.bmp", bitmap4(banner(NAVY, 1))) &&
            write_file(dir + "/banner_paper.bmp", bitmap4(banner(TEAL, 2))) &&
            write_file(dir + "/banner_advanced.bmp", bitmap4(banner(DKGRAY, 3))) &&
            write_file(dir + "/banner_configuration.bmp", bitmap4(banner(BLUE, 5))) &&
            write_file(dir + "/information.bmp", bitmap4(information()));
  for (int n = 0; ok && n < 83; ++n) {
    char name[32];
    std::snprintf(name, sizeof(name), "/mimic%02d.bmp", n);
    ok = write_file(dir + name, bitmap4(mimic_part(n)));
  }
  return ok ? 0 : 1;
}
