// The engine's surface, palette and data-module services a driver calls: bitmaps with real
// memory and their row layout, device surfaces, association, erasing, locking, palettes, and
// files mapped as data.
#include <gtest/gtest.h>
#include <machine_test.h>
#include <platform_test.h>
#include <windows.h>
#include <winddi.h>

#include <cstring>
#include <fstream>

namespace {

using EngineSurfaceTest = plattest::MachineTest;

TEST_F(EngineSurfaceTest, BitmapRowsAreFourByteAlignedTopDownOrBottomUp) {
  struct Case {
    ULONG format;
    LONG width;
    LONG stride;
  } cases[] = {{BMF_1BPP, 13, 4}, {BMF_1BPP, 33, 8}, {BMF_8BPP, 5, 8}, {BMF_24BPP, 3, 12}, {BMF_32BPP, 2, 8}};
  for (const Case &c : cases) {
    for (FLONG flags : {static_cast<FLONG>(BMF_TOPDOWN), static_cast<FLONG>(0)}) {
      HBITMAP bm = EngCreateBitmap(SIZEL{c.width, 3}, 0, c.format, flags, nullptr);
      ASSERT_NE(bm, nullptr);
      SURFOBJ *so = EngLockSurface(reinterpret_cast<HSURF>(bm));
      ASSERT_NE(so, nullptr);
      EXPECT_EQ(so->iType, STYPE_BITMAP);
      EXPECT_EQ(so->iBitmapFormat, c.format);
      EXPECT_EQ(so->sizlBitmap.cx, c.width);
      EXPECT_EQ(so->cjBits, static_cast<ULONG>(c.stride * 3));
      auto *bits = static_cast<BYTE *>(so->pvBits);
      if (flags & BMF_TOPDOWN) {
        EXPECT_EQ(so->lDelta, c.stride);
        EXPECT_EQ(so->pvScan0, so->pvBits);
      } else {
        EXPECT_EQ(so->lDelta, -c.stride);
        EXPECT_EQ(so->pvScan0, bits + 2 * c.stride);
      }
      EXPECT_EQ(so->hsurf, reinterpret_cast<HSURF>(bm));
      EngUnlockSurface(so);
      EXPECT_TRUE(EngDeleteSurface(reinterpret_cast<HSURF>(bm)));
    }
  }
}

TEST_F(EngineSurfaceTest, EraseFillsTheClippedRectangleInTheSurfaceFormat) {
  HBITMAP bm = EngCreateBitmap(SIZEL{20, 2}, 3, BMF_1BPP, BMF_TOPDOWN, nullptr);
  ASSERT_NE(bm, nullptr);
  SURFOBJ *so = EngLockSurface(reinterpret_cast<HSURF>(bm));
  ASSERT_NE(so, nullptr);
  auto *row0 = static_cast<BYTE *>(so->pvScan0);
  // Bits are zero until erased; a rectangle reaching past the edges is clipped.
  EXPECT_EQ(row0[0], 0);
  RECTL r{4, -5, 100, 1};
  ASSERT_TRUE(EngEraseSurface(so, &r, 0xFFFFFFFF));
  EXPECT_EQ(row0[0], 0x0F);
  EXPECT_EQ(row0[1], 0xFF);
  EXPECT_EQ(row0[2], 0xF0);
  EXPECT_EQ(row0[3], 0x00);  // padding of the row stays
  EXPECT_EQ(row0[so->lDelta], 0x00);  // the second row is outside the rectangle
  EngUnlockSurface(so);
  EngDeleteSurface(reinterpret_cast<HSURF>(bm));

  HBITMAP rgb = EngCreateBitmap(SIZEL{2, 1}, 0, BMF_24BPP, BMF_TOPDOWN, nullptr);
  so = EngLockSurface(reinterpret_cast<HSURF>(rgb));
  RECTL all{0, 0, 2, 1};
  ASSERT_TRUE(EngEraseSurface(so, &all, 0x00112233));
  auto *px = static_cast<BYTE *>(so->pvScan0);
  EXPECT_EQ(px[0], 0x33);
  EXPECT_EQ(px[1], 0x22);
  EXPECT_EQ(px[2], 0x11);
  EXPECT_EQ(px[3], 0x33);
  EngUnlockSurface(so);
  EngDeleteSurface(reinterpret_cast<HSURF>(rgb));
}

TEST_F(EngineSurfaceTest, DeviceSurfaceHasNoBitsAndErasesTrivially) {
  int pdev = 0;
  HSURF s = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(&pdev), SIZEL{100, 200}, BMF_1BPP);
  ASSERT_NE(s, nullptr);
  SURFOBJ *so = EngLockSurface(s);
  ASSERT_NE(so, nullptr);
  EXPECT_EQ(so->iType, STYPE_DEVICE);
  EXPECT_EQ(so->dhsurf, reinterpret_cast<DHSURF>(&pdev));
  EXPECT_EQ(so->pvBits, nullptr);
  EXPECT_EQ(so->sizlBitmap.cy, 200);
  RECTL r{0, 0, 10, 10};
  EXPECT_TRUE(EngEraseSurface(so, &r, 0xFFFFFFFF));
  EngUnlockSurface(so);
  // Association needs an engine device; a surface handle is not one.
  EXPECT_FALSE(EngAssociateSurface(s, reinterpret_cast<HDEV>(s), HOOK_BITBLT));
  EXPECT_TRUE(EngMarkBandingSurface(s));
  EXPECT_TRUE(EngDeleteSurface(s));
  EXPECT_FALSE(EngDeleteSurface(s));
  EXPECT_FALSE(EngMarkBandingSurface(s));
  EXPECT_EQ(EngLockSurface(s), nullptr);
}

TEST_F(EngineSurfaceTest, BadBitmapRequestsAndInjectedFailuresReturnNull) {
  EXPECT_EQ(EngCreateBitmap(SIZEL{0, 5}, 0, BMF_1BPP, 0, nullptr), nullptr);
  EXPECT_EQ(EngCreateBitmap(SIZEL{5, 5}, 0, 99, 0, nullptr), nullptr);
  EXPECT_EQ(EngCreateBitmap(SIZEL{5, 5}, 0, BMF_8RLE, 0, nullptr), nullptr);  // RLE needs its bits
  EXPECT_EQ(EngCreateBitmap(SIZEL{0x7FFFFFFF, 0x7FFFFFFF}, 0, BMF_32BPP, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  plattest::FailCall("EngCreateBitmap");
  EXPECT_EQ(EngCreateBitmap(SIZEL{8, 8}, 0, BMF_1BPP, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  HBITMAP ok = EngCreateBitmap(SIZEL{8, 8}, 0, BMF_1BPP, 0, nullptr);
  EXPECT_NE(ok, nullptr);
  EngDeleteSurface(reinterpret_cast<HSURF>(ok));
}

TEST_F(EngineSurfaceTest, CallerBitsAreUsedWithTheCallerRowWidth) {
  BYTE bits[2 * 6] = {};
  HBITMAP bm = EngCreateBitmap(SIZEL{16, 2}, 6, BMF_1BPP, BMF_TOPDOWN, bits);
  ASSERT_NE(bm, nullptr);
  SURFOBJ *so = EngLockSurface(reinterpret_cast<HSURF>(bm));
  EXPECT_EQ(so->pvScan0, bits);
  EXPECT_EQ(so->lDelta, 6);
  RECTL r{0, 1, 16, 2};
  EngEraseSurface(so, &r, 1);
  EXPECT_EQ(bits[6], 0xFF);
  EXPECT_EQ(bits[0], 0x00);
  EngUnlockSurface(so);
  EngDeleteSurface(reinterpret_cast<HSURF>(bm));
  // A row width too small for the pixels is refused.
  EXPECT_EQ(EngCreateBitmap(SIZEL{16, 2}, 1, BMF_1BPP, 0, bits), nullptr);
}

TEST_F(EngineSurfaceTest, PalettesNeedTheirEntriesAndDieOnce) {
  ULONG bw[2] = {0x000000, 0xFFFFFF};
  HPALETTE indexed = EngCreatePalette(PAL_INDEXED, 2, bw, 0, 0, 0);
  EXPECT_NE(indexed, nullptr);
  EXPECT_EQ(EngCreatePalette(PAL_INDEXED, 0, bw, 0, 0, 0), nullptr);
  EXPECT_EQ(EngCreatePalette(PAL_INDEXED, 2, nullptr, 0, 0, 0), nullptr);
  EXPECT_EQ(EngCreatePalette(PAL_BITFIELDS, 0, nullptr, 0, 0, 0), nullptr);
  EXPECT_EQ(EngCreatePalette(0x100, 0, nullptr, 0, 0, 0), nullptr);
  HPALETTE rgb = EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0);
  HPALETTE fields = EngCreatePalette(PAL_BITFIELDS, 0, nullptr, 0xF800, 0x07E0, 0x001F);
  EXPECT_NE(rgb, nullptr);
  EXPECT_NE(fields, nullptr);
  EXPECT_TRUE(EngDeletePalette(indexed));
  EXPECT_FALSE(EngDeletePalette(indexed));
  EXPECT_TRUE(EngDeletePalette(rgb));
  EXPECT_TRUE(EngDeletePalette(fields));
}

TEST_F(EngineSurfaceTest, AnyReadableFileLoadsAsDataWithoutResources) {
  std::string path = root() + "/overlay.bin";
  std::ofstream(path) << "not a module";
  std::u16string win = plattest::MapToWindows(path);
  HANDLE h = EngLoadModule(win.data());
  ASSERT_NE(h, nullptr);
  ULONG size = 99;
  EXPECT_EQ(EngFindResource(h, 1, 259, &size), nullptr);
  EXPECT_EQ(size, 0u);
  EngFreeModule(h);
  std::u16string missing = plattest::MapToWindows(root() + "/missing.bin");
  EXPECT_EQ(EngLoadModule(missing.data()), nullptr);
  EXPECT_EQ(EngLoadModule(nullptr), nullptr);
}

}  // namespace
