// Bitmaps and DIBs: device bitmaps and DIB sections, GetObjectW's BITMAP and DIBSECTION,
// SetDIBits/GetDIBits round trips through every format (1/4/8/16/24/32 bpp, BI_RGB and
// BI_BITFIELDS, bottom-up and top-down, colour tables of both usages, RLE input), partial
// scan lines, GetBitmapBits/SetBitmapBits, and memory DCs holding bitmaps.
#include <gtest/gtest.h>
#include <machine_test.h>
#include <windows.h>

#include <cstring>
#include <vector>

namespace {

class GdiDibTest : public plattest::MachineTest {};

// A BITMAPINFO with room for bit-field masks and a full colour table.
struct Info {
  std::vector<BYTE> bytes = std::vector<BYTE>(sizeof(BITMAPINFOHEADER) + 256 * 4 + 12, 0);
  BITMAPINFO *get() { return reinterpret_cast<BITMAPINFO *>(bytes.data()); }
  BITMAPINFOHEADER &h() { return get()->bmiHeader; }
  DWORD *masks() { return reinterpret_cast<DWORD *>(bytes.data() + sizeof(BITMAPINFOHEADER)); }
};

Info MakeInfo(int bpp, LONG w, LONG h, DWORD compression = BI_RGB) {
  Info i;
  i.h().biSize = sizeof(BITMAPINFOHEADER);
  i.h().biWidth = w;
  i.h().biHeight = h;
  i.h().biPlanes = 1;
  i.h().biBitCount = static_cast<WORD>(bpp);
  i.h().biCompression = compression;
  return i;
}

size_t Stride(int bpp, int w) { return (static_cast<size_t>(w) * bpp + 31) / 32 * 4; }

// Eight colours every standard table holds exactly.
const COLORREF kColors[8] = {RGB(0, 0, 0),     RGB(255, 255, 255), RGB(255, 0, 0),   RGB(0, 255, 0),
                             RGB(0, 0, 255),   RGB(255, 255, 0),   RGB(0, 255, 255), RGB(255, 0, 255)};

// A 4 x 2 picture, top row colours 0-3, bottom row 4-7, as 32-bpp top-down bits.
std::vector<DWORD> Picture() {
  std::vector<DWORD> px;
  for (COLORREF c : kColors) px.push_back(GetBValue(c) | GetGValue(c) << 8 | GetRValue(c) << 16);
  return px;
}

// Reads a bitmap back as 32-bpp top-down pixels 0x00RRGGBB.
std::vector<DWORD> Read32(HBITMAP bm, int w, int h) {
  Info i = MakeInfo(32, w, -h);
  std::vector<DWORD> out(static_cast<size_t>(w) * h, 0xDEADBEEF);
  EXPECT_EQ(GetDIBits(nullptr, bm, 0, static_cast<UINT>(h), out.data(), i.get(), DIB_RGB_COLORS), h);
  return out;
}

HBITMAP MakePictureBitmap() {
  HBITMAP bm = CreateBitmap(4, 2, 1, 32, nullptr);
  Info i = MakeInfo(32, 4, -2);
  std::vector<DWORD> px = Picture();
  EXPECT_EQ(SetDIBits(nullptr, bm, 0, 2, px.data(), i.get(), DIB_RGB_COLORS), 2);
  return bm;
}

TEST_F(GdiDibTest, DeviceBitmapsReportTheirShape) {
  HBITMAP bm = CreateBitmap(3, 5, 1, 1, nullptr);
  ASSERT_NE(bm, nullptr);
  EXPECT_EQ(GetObjectType(bm), static_cast<DWORD>(OBJ_BITMAP));
  EXPECT_EQ(GetObjectW(bm, 0, nullptr), static_cast<int>(sizeof(BITMAP)));
  BITMAP b{};
  ASSERT_EQ(GetObjectW(bm, sizeof b, &b), static_cast<int>(sizeof b));
  EXPECT_EQ(b.bmWidth, 3);
  EXPECT_EQ(b.bmHeight, 5);
  EXPECT_EQ(b.bmWidthBytes, 2);  // rows padded to 16 bits
  EXPECT_EQ(b.bmPlanes, 1);
  EXPECT_EQ(b.bmBitsPixel, 1);
  EXPECT_EQ(b.bmBits, nullptr);
  // Depths round up to the ones bitmaps keep.
  HBITMAP b3 = CreateBitmap(2, 2, 1, 3, nullptr);
  GetObjectW(b3, sizeof b, &b);
  EXPECT_EQ(b.bmBitsPixel, 4);
  // An empty size gives the shared 1x1 monochrome bitmap, which is never deleted.
  HBITMAP empty = CreateBitmap(0, 7, 1, 1, nullptr);
  ASSERT_NE(empty, nullptr);
  GetObjectW(empty, sizeof b, &b);
  EXPECT_EQ(b.bmWidth, 1);
  EXPECT_EQ(b.bmHeight, 1);
  EXPECT_TRUE(DeleteObject(empty));
  EXPECT_EQ(GetObjectType(empty), static_cast<DWORD>(OBJ_BITMAP));
  EXPECT_EQ(CreateBitmap(-1, 2, 1, 1, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  BITMAP ind{0, 16, 2, 2, 1, 1, nullptr};
  HBITMAP bi = CreateBitmapIndirect(&ind);
  ASSERT_NE(bi, nullptr);
  DeleteObject(bm);
  DeleteObject(b3);
  DeleteObject(bi);
}

TEST_F(GdiDibTest, BitmapBitsUseWordAlignedTopDownRows) {
  const BYTE rows[] = {0xF0, 0x0F, 0xAA, 0x55};  // 16 x 2, 1 bpp
  HBITMAP bm = CreateBitmap(16, 2, 1, 1, rows);
  EXPECT_EQ(GetBitmapBits(bm, 0, nullptr), 4);
  BYTE back[4] = {};
  EXPECT_EQ(GetBitmapBits(bm, sizeof back, back), 4);
  EXPECT_EQ(std::memcmp(back, rows, 4), 0);
  const BYTE next[] = {0x01, 0x02, 0x03};
  EXPECT_EQ(SetBitmapBits(bm, sizeof next, next), 3);
  EXPECT_EQ(GetBitmapBits(bm, 4, back), 4);
  EXPECT_EQ(back[0], 0x01);
  EXPECT_EQ(back[2], 0x03);
  EXPECT_EQ(back[3], 0x55);
  // Monochrome: bit 7 is the leftmost pixel, 0 black and 1 white.
  std::vector<DWORD> px = Read32(bm, 16, 2);
  EXPECT_EQ(px[7], 0xFFFFFFu & 0x00FFFFFF);
  EXPECT_EQ(px[0], 0u);
  EXPECT_EQ(px[16 + 6], 0xFFFFFFu);  // 0x03 sets pixels 6 and 7 of row 1
  DeleteObject(bm);
}

TEST_F(GdiDibTest, EveryFormatRoundTrips) {
  struct Case {
    int bpp;
    DWORD compression;
    DWORD masks[3];
  } cases[] = {
      {1, BI_RGB, {}},        {4, BI_RGB, {}},  {8, BI_RGB, {}},
      {16, BI_RGB, {}},       {16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}},
      {24, BI_RGB, {}},       {32, BI_RGB, {}}, {32, BI_BITFIELDS, {0x0000FF, 0x00FF00, 0xFF0000}},
  };
  HBITMAP src = MakePictureBitmap();
  ASSERT_EQ(Read32(src, 4, 2), Picture());
  for (const Case &c : cases) {
    for (LONG height : {2, -2}) {
      SCOPED_TRACE(testing::Message() << c.bpp << " bpp, compression " << c.compression << ", height " << height);
      Info i = MakeInfo(c.bpp, 4, height, c.compression);
      std::memcpy(i.masks(), c.masks, sizeof c.masks);
      std::vector<BYTE> bits(Stride(c.bpp, 4) * 2);
      ASSERT_EQ(GetDIBits(nullptr, src, 0, 2, bits.data(), i.get(), DIB_RGB_COLORS), 2);
      EXPECT_EQ(i.h().biSizeImage, bits.size());
      HBITMAP dst = CreateBitmap(4, 2, 1, 32, nullptr);
      ASSERT_EQ(SetDIBits(nullptr, dst, 0, 2, bits.data(), i.get(), DIB_RGB_COLORS), 2);
      std::vector<DWORD> want = Picture();
      if (c.bpp == 1) {
        // Nearest of black and white: the dark primaries go black, the light mixtures white.
        for (DWORD &p : want) {
          int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
          p = (r + g + b) > 384 ? 0xFFFFFF : 0;
        }
      }
      EXPECT_EQ(Read32(dst, 4, 2), want);
      DeleteObject(dst);
    }
  }
  DeleteObject(src);
}

TEST_F(GdiDibTest, DibRowOrderAndByteLayout) {
  HBITMAP src = MakePictureBitmap();
  // Bottom-up 24 bpp: the first stored row is the bottom row (blue, yellow, cyan, magenta).
  Info up = MakeInfo(24, 4, 2);
  std::vector<BYTE> bits(Stride(24, 4) * 2);
  ASSERT_EQ(GetDIBits(nullptr, src, 0, 2, bits.data(), up.get(), DIB_RGB_COLORS), 2);
  const BYTE bottom[12] = {255, 0, 0, 0, 255, 255, 255, 255, 0, 255, 0, 255};
  EXPECT_EQ(std::memcmp(bits.data(), bottom, 12), 0);
  const BYTE top[12] = {0, 0, 0, 255, 255, 255, 0, 0, 255, 0, 255, 0};
  EXPECT_EQ(std::memcmp(bits.data() + Stride(24, 4), top, 12), 0);
  // One scan line from the bottom-up origin: scan line 1 is the top row.
  std::vector<BYTE> one(Stride(24, 4), 0);
  ASSERT_EQ(GetDIBits(nullptr, src, 1, 1, one.data(), up.get(), DIB_RGB_COLORS), 1);
  EXPECT_EQ(std::memcmp(one.data(), top, 12), 0);
  // Lines past the end are not copied.
  EXPECT_EQ(GetDIBits(nullptr, src, 1, 5, one.data(), up.get(), DIB_RGB_COLORS), 1);
  // 1 bpp: bit 7 is the leftmost pixel; the colour table comes back black and white.
  Info mono = MakeInfo(1, 4, -2);
  std::vector<BYTE> mbits(Stride(1, 4) * 2);
  ASSERT_EQ(GetDIBits(nullptr, src, 0, 2, mbits.data(), mono.get(), DIB_RGB_COLORS), 2);
  EXPECT_EQ(mbits[0], 0x40);  // black, white, red, green
  EXPECT_EQ(mbits[4], 0x70);  // blue, yellow, cyan, magenta
  RGBQUAD *t = mono.get()->bmiColors;
  EXPECT_EQ(t[0].rgbRed + t[0].rgbGreen + t[0].rgbBlue, 0);
  EXPECT_EQ(t[1].rgbRed & t[1].rgbGreen & t[1].rgbBlue, 255);

  // Writing one scan line changes that row only.
  Info row = MakeInfo(32, 4, 2);
  DWORD grey[4] = {0x808080, 0x808080, 0x808080, 0x808080};
  ASSERT_EQ(SetDIBits(nullptr, src, 0, 1, grey, row.get(), DIB_RGB_COLORS), 1);
  std::vector<DWORD> now = Read32(src, 4, 2);
  EXPECT_EQ(now[0], Picture()[0]);
  EXPECT_EQ(now[4], 0x808080u);
  DeleteObject(src);
}

TEST_F(GdiDibTest, DescriptionQueryFillsTheHeader) {
  HBITMAP bm = CreateBitmap(7, 3, 1, 24, nullptr);
  Info i;
  i.h().biSize = sizeof(BITMAPINFOHEADER);
  EXPECT_NE(GetDIBits(nullptr, bm, 0, 0, nullptr, i.get(), DIB_RGB_COLORS), 0);
  EXPECT_EQ(i.h().biWidth, 7);
  EXPECT_EQ(i.h().biHeight, 3);
  EXPECT_EQ(i.h().biBitCount, 24);
  EXPECT_EQ(i.h().biSizeImage, Stride(24, 7) * 3);
  // With a depth and no bits: the colour table and image size.
  Info p = MakeInfo(8, 7, 3);
  EXPECT_NE(GetDIBits(nullptr, bm, 0, 3, nullptr, p.get(), DIB_RGB_COLORS), 0);
  EXPECT_EQ(p.h().biSizeImage, Stride(8, 7) * 3);
  EXPECT_EQ(p.get()->bmiColors[255].rgbRed, 255);
  EXPECT_EQ(GetDIBits(nullptr, nullptr, 0, 3, nullptr, p.get(), DIB_RGB_COLORS), 0);
  Info bad = MakeInfo(8, 7, 3, BI_RLE8);
  std::vector<BYTE> out(100);
  EXPECT_EQ(GetDIBits(nullptr, bm, 0, 3, out.data(), bad.get(), DIB_RGB_COLORS), 0);
  DeleteObject(bm);
}

TEST_F(GdiDibTest, DibSectionsExposeTheirBits) {
  Info i = MakeInfo(8, 3, 2);
  i.h().biClrUsed = 3;
  RGBQUAD *t = i.get()->bmiColors;
  t[0] = RGBQUAD{0, 0, 0, 0};
  t[1] = RGBQUAD{0, 0, 200, 0};    // red 200
  t[2] = RGBQUAD{100, 50, 25, 0};  // b 100 g 50 r 25
  void *bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, i.get(), DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(dib, nullptr);
  ASSERT_NE(bits, nullptr);
  // Bottom-up: the first stored row is the bottom one.
  auto *b = static_cast<BYTE *>(bits);
  b[0] = 1;
  b[Stride(8, 3) + 2] = 2;
  std::vector<DWORD> px = Read32(dib, 3, 2);
  EXPECT_EQ(px[3], 0xC80000u);       // bottom-left
  EXPECT_EQ(px[2], 0x193264u);       // top-right
  EXPECT_EQ(GetObjectW(dib, 0, nullptr), static_cast<int>(sizeof(DIBSECTION)));
  DIBSECTION ds{};
  ASSERT_EQ(GetObjectW(dib, sizeof ds, &ds), static_cast<int>(sizeof ds));
  EXPECT_EQ(ds.dsBm.bmWidth, 3);
  EXPECT_EQ(ds.dsBm.bmHeight, 2);
  EXPECT_EQ(ds.dsBm.bmWidthBytes, 4);
  EXPECT_EQ(ds.dsBm.bmBits, bits);
  EXPECT_EQ(ds.dsBmih.biBitCount, 8);
  EXPECT_EQ(ds.dsBmih.biHeight, 2);
  EXPECT_EQ(ds.dsBmih.biSizeImage, 8u);
  EXPECT_EQ(ds.dshSection, nullptr);
  BITMAP bmp{};
  EXPECT_EQ(GetObjectW(dib, sizeof bmp, &bmp), static_cast<int>(sizeof bmp));

  // The colour table through a memory DC.
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, dib);
  RGBQUAD got[4] = {};
  EXPECT_EQ(GetDIBColorTable(dc, 0, 4, got), 3u);
  EXPECT_EQ(got[1].rgbRed, 200);
  RGBQUAD white{255, 255, 255, 0};
  EXPECT_EQ(SetDIBColorTable(dc, 1, 1, &white), 1u);
  DeleteDC(dc);
  EXPECT_EQ(Read32(dib, 3, 2)[3], 0xFFFFFFu);

  // Top-down 16-bpp bit fields: the first stored row is the top one.
  Info f = MakeInfo(16, 2, -2, BI_BITFIELDS);
  f.masks()[0] = 0xF800, f.masks()[1] = 0x07E0, f.masks()[2] = 0x001F;
  HBITMAP d16 = CreateDIBSection(nullptr, f.get(), DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(d16, nullptr);
  static_cast<WORD *>(bits)[0] = 0xF800;
  static_cast<WORD *>(bits)[1] = 0x001F;
  px = Read32(d16, 2, 2);
  EXPECT_EQ(px[0], 0xFF0000u);
  EXPECT_EQ(px[1], 0x0000FFu);
  GetObjectW(d16, sizeof ds, &ds);
  EXPECT_EQ(ds.dsBitfields[0], 0xF800u);
  EXPECT_EQ(ds.dsBmih.biHeight, -2);

  Info rle = MakeInfo(8, 2, 2, BI_RLE8);
  EXPECT_EQ(CreateDIBSection(nullptr, rle.get(), DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  EXPECT_EQ(bits, nullptr);
  DeleteObject(dib);
  DeleteObject(d16);
}

TEST_F(GdiDibTest, DibSectionInAFileMapping) {
  std::u16string path = plattest::MapToWindows(root() + "/section.bin");
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  std::vector<BYTE> zeros(4096);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(file, zeros.data(), 4096, &written, nullptr));
  HANDLE map = CreateFileMappingW(file, nullptr, PAGE_READWRITE, 0, 4096, nullptr);
  ASSERT_NE(map, nullptr) << GetLastError();
  Info i = MakeInfo(32, 2, 2);
  void *bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, i.get(), DIB_RGB_COLORS, &bits, map, 16);
  ASSERT_NE(dib, nullptr);
  static_cast<DWORD *>(bits)[0] = 0x123456;
  auto *view = static_cast<BYTE *>(MapViewOfFile(map, FILE_MAP_READ, 0, 0, 64));
  ASSERT_NE(view, nullptr);
  DWORD v;
  std::memcpy(&v, view + 16, 4);
  EXPECT_EQ(v, 0x123456u);
  DIBSECTION ds{};
  GetObjectW(dib, sizeof ds, &ds);
  EXPECT_EQ(ds.dshSection, map);
  EXPECT_EQ(ds.dsOffset, 16u);
  EXPECT_EQ(CreateDIBSection(nullptr, i.get(), DIB_RGB_COLORS, &bits, map, 3), nullptr);
  UnmapViewOfFile(view);
  DeleteObject(dib);
  CloseHandle(map);
  CloseHandle(file);
}

TEST_F(GdiDibTest, CreateDIBitmapInitialisesAndFollowsTheDc) {
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD c[2];
  } mono{};
  mono.h.biSize = sizeof mono.h;
  mono.h.biWidth = 8;
  mono.h.biHeight = 1;
  mono.h.biPlanes = 1;
  mono.h.biBitCount = 1;
  mono.c[0] = RGBQUAD{0, 0, 255, 0};  // red
  mono.c[1] = RGBQUAD{255, 0, 0, 0};  // blue
  DWORD row = 0x0F;                   // pixels 4-7 set
  HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
  ASSERT_NE(screen, nullptr);
  HBITMAP bm = CreateDIBitmap(screen, &mono.h, CBM_INIT, &row, reinterpret_cast<BITMAPINFO *>(&mono), DIB_RGB_COLORS);
  ASSERT_NE(bm, nullptr);
  BITMAP b{};
  GetObjectW(bm, sizeof b, &b);
  EXPECT_EQ(b.bmBitsPixel, 32);
  std::vector<DWORD> px = Read32(bm, 8, 1);
  EXPECT_EQ(px[0], 0xFF0000u);
  EXPECT_EQ(px[7], 0x0000FFu);
  // Without a DC the bitmap is monochrome.
  HBITMAP m = CreateDIBitmap(nullptr, &mono.h, 0, nullptr, nullptr, 0);
  GetObjectW(m, sizeof b, &b);
  EXPECT_EQ(b.bmBitsPixel, 1);
  EXPECT_EQ(CreateDIBitmap(screen, nullptr, 0, nullptr, nullptr, 0), nullptr);
  DeleteObject(bm);
  DeleteObject(m);
  DeleteDC(screen);
}

TEST_F(GdiDibTest, PaletteIndexTablesResolveThroughTheDcPalette) {
  std::vector<BYTE> buf(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY));
  auto *lp = reinterpret_cast<LOGPALETTE *>(buf.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = 2;
  lp->palPalEntry[0] = PALETTEENTRY{10, 20, 30, 0};
  PALETTEENTRY second{40, 50, 60, 0};
  std::memcpy(&lp->palPalEntry[1], &second, sizeof second);
  HPALETTE pal = CreatePalette(lp);
  HDC dc = CreateCompatibleDC(nullptr);
  SelectPalette(dc, pal, FALSE);
  struct {
    BITMAPINFOHEADER h;
    WORD idx[2];
  } info{};
  info.h.biSize = sizeof info.h;
  info.h.biWidth = 2;
  info.h.biHeight = 1;
  info.h.biPlanes = 1;
  info.h.biBitCount = 1;
  info.idx[0] = 1;
  info.idx[1] = 0;
  DWORD row = 0x40;  // pixel 1 set
  HBITMAP bm = CreateBitmap(2, 1, 1, 32, nullptr);
  ASSERT_EQ(SetDIBits(dc, bm, 0, 1, &row, reinterpret_cast<BITMAPINFO *>(&info), DIB_PAL_COLORS), 1);
  std::vector<DWORD> px = Read32(bm, 2, 1);
  EXPECT_EQ(px[0], 0x28323Cu);  // index 1: 40, 50, 60
  EXPECT_EQ(px[1], 0x0A141Eu);  // index 0: 10, 20, 30
  // GetDIBits with palette indices writes the identity table.
  Info out = MakeInfo(1, 2, 1);
  std::vector<BYTE> bits(4);
  ASSERT_EQ(GetDIBits(dc, bm, 0, 1, bits.data(), out.get(), DIB_PAL_COLORS), 1);
  const WORD *w = reinterpret_cast<const WORD *>(out.bytes.data() + sizeof(BITMAPINFOHEADER));
  EXPECT_EQ(w[0], 0);
  EXPECT_EQ(w[1], 1);
  EXPECT_EQ(bits[0], 0x80);  // pixel 0 is palette entry 1
  DeleteDC(dc);
  DeleteObject(bm);
  DeleteObject(pal);
}

TEST_F(GdiDibTest, Rle8BitsDecode) {
  Info i = MakeInfo(8, 4, 2, BI_RLE8);
  i.h().biClrUsed = 3;
  RGBQUAD *t = i.get()->bmiColors;
  t[1] = RGBQUAD{0, 0, 255, 0};
  t[2] = RGBQUAD{0, 255, 0, 0};
  // Bottom row: 3 x index 1, end of line; top row: literal 2,1,2,2 then end of bitmap.
  const BYTE rle[] = {3, 1, 0, 0, 0, 4, 2, 1, 2, 2, 0, 1};
  i.h().biSizeImage = sizeof rle;
  HBITMAP bm = CreateBitmap(4, 2, 1, 32, nullptr);
  ASSERT_EQ(SetDIBits(nullptr, bm, 0, 2, rle, i.get(), DIB_RGB_COLORS), 2);
  std::vector<DWORD> px = Read32(bm, 4, 2);
  EXPECT_EQ(px, (std::vector<DWORD>{0x00FF00, 0xFF0000, 0x00FF00, 0x00FF00, 0xFF0000, 0xFF0000, 0xFF0000, 0}));
  DeleteObject(bm);
}

TEST_F(GdiDibTest, LargerAndCoreHeadersAreRead) {
  // A 108-byte header carries its bit-field masks inside; the colour table follows it.
  std::vector<BYTE> v4(108, 0);
  BITMAPINFOHEADER h{};
  h.biSize = 108;
  h.biWidth = 2;
  h.biHeight = -1;
  h.biPlanes = 1;
  h.biBitCount = 16;
  h.biCompression = BI_BITFIELDS;
  std::memcpy(v4.data(), &h, sizeof h);
  const DWORD masks[3] = {0xF800, 0x07E0, 0x001F};
  std::memcpy(v4.data() + 40, masks, sizeof masks);
  const WORD px[2] = {0x07E0, 0xF800};
  HBITMAP bm = CreateBitmap(2, 1, 1, 32, nullptr);
  ASSERT_EQ(SetDIBits(nullptr, bm, 0, 1, px, reinterpret_cast<BITMAPINFO *>(v4.data()), DIB_RGB_COLORS), 1);
  EXPECT_EQ(Read32(bm, 2, 1), (std::vector<DWORD>{0x00FF00, 0xFF0000}));
  // A core header with a table of RGBTRIPLEs, always bottom-up.
  struct {
    BITMAPCOREHEADER h;
    RGBTRIPLE c[2];
  } core{};
  core.h = BITMAPCOREHEADER{sizeof(BITMAPCOREHEADER), 2, 2, 1, 1};
  core.c[0] = RGBTRIPLE{0, 0, 255};
  core.c[1] = RGBTRIPLE{255, 0, 0};
  const DWORD rows[2] = {0x80, 0x40};  // bottom row: pixel 0 set; top row: pixel 1 set
  HBITMAP b2 = CreateBitmap(2, 2, 1, 32, nullptr);
  ASSERT_EQ(SetDIBits(nullptr, b2, 0, 2, rows, reinterpret_cast<BITMAPINFO *>(&core), DIB_RGB_COLORS), 2);
  EXPECT_EQ(Read32(b2, 2, 2), (std::vector<DWORD>{0xFF0000, 0x0000FF, 0x0000FF, 0xFF0000}));
  DeleteObject(bm);
  DeleteObject(b2);
}

TEST_F(GdiDibTest, MalformedDescriptionsAreRefused) {
  HBITMAP bm = CreateBitmap(4, 4, 1, 32, nullptr);
  std::vector<BYTE> bits(256);
  Info zero = MakeInfo(8, 0, 4);
  Info depth = MakeInfo(7, 4, 4);
  Info fields = MakeInfo(24, 4, 4, BI_BITFIELDS);
  Info no_masks = MakeInfo(16, 4, 4, BI_BITFIELDS);
  Info top_rle = MakeInfo(8, 4, -4, BI_RLE8);
  Info small = MakeInfo(8, 4, 4);
  small.h().biSize = 20;
  Info huge = MakeInfo(32, 1 << 20, 1 << 20);
  for (Info *i : {&zero, &depth, &fields, &no_masks, &top_rle, &small, &huge}) {
    SetLastError(0);
    EXPECT_EQ(SetDIBits(nullptr, bm, 0, 4, bits.data(), i->get(), DIB_RGB_COLORS), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(CreateDIBSection(nullptr, i->get(), DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr);
  }
  Info ok = MakeInfo(8, 4, 4);
  EXPECT_EQ(SetDIBits(nullptr, bm, 0, 4, bits.data(), ok.get(), 7), 0);
  DeleteObject(bm);
}

TEST_F(GdiDibTest, MemoryDcKeepsItsBitmapAliveAfterDeleteDc) {
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  // A new memory DC holds a 1x1 monochrome bitmap, and makes monochrome compatible bitmaps.
  HGDIOBJ first = GetCurrentObject(dc, OBJ_BITMAP);
  BITMAP b{};
  ASSERT_EQ(GetObjectW(first, sizeof b, &b), static_cast<int>(sizeof b));
  EXPECT_EQ(b.bmWidth, 1);
  EXPECT_EQ(b.bmBitsPixel, 1);
  HBITMAP mono = CreateCompatibleBitmap(dc, 8, 8);
  GetObjectW(mono, sizeof b, &b);
  EXPECT_EQ(b.bmBitsPixel, 1);
  EXPECT_EQ(CreateCompatibleBitmap(nullptr, 8, 8), nullptr);

  Info i = MakeInfo(24, 5, 5);
  void *bits = nullptr;
  HBITMAP dib = CreateDIBSection(dc, i.get(), DIB_RGB_COLORS, &bits, nullptr, 0);
  EXPECT_EQ(SelectObject(dc, dib), first);
  // A DIB section selected: compatible bitmaps are DIB sections of its format.
  HBITMAP like = CreateCompatibleBitmap(dc, 3, 3);
  DIBSECTION ds{};
  ASSERT_EQ(GetObjectW(like, sizeof ds, &ds), static_cast<int>(sizeof ds));
  EXPECT_EQ(ds.dsBmih.biBitCount, 24);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
  EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 1024);
  EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 768);
  EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASDISPLAY);
  // The drawable area is the bitmap.
  RECT box;
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 5);
  EXPECT_EQ(box.bottom, 5);

  // A bitmap goes into one DC at a time.
  HDC other = CreateCompatibleDC(dc);
  EXPECT_EQ(SelectObject(other, dib), nullptr);
  EXPECT_NE(SelectObject(other, mono), nullptr);
  static_cast<BYTE *>(bits)[0] = 0x42;
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_FALSE(DeleteDC(dc));
  EXPECT_EQ(GetObjectType(dc), 0u);
  // The bitmap outlives its DC with its pixels, and can be selected again.
  ASSERT_EQ(GetObjectW(dib, sizeof ds, &ds), static_cast<int>(sizeof ds));
  EXPECT_EQ(static_cast<BYTE *>(ds.dsBm.bmBits)[0], 0x42);
  EXPECT_NE(SelectObject(other, dib), nullptr);
  EXPECT_TRUE(DeleteDC(other));
  for (HBITMAP h : {mono, dib, like}) EXPECT_TRUE(DeleteObject(h));
}

TEST_F(GdiDibTest, BitmapCreationCanFailOnDemand) {
  plattest::FailCall("CreateBitmap", 0, 1, ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(CreateBitmap(4, 4, 1, 1, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  HBITMAP ok = CreateBitmap(4, 4, 1, 1, nullptr);
  EXPECT_NE(ok, nullptr);
  DeleteObject(ok);
}

}  // namespace
