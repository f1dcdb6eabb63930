// Test support of the blit tests: a device context of either render mode with its real
// surface, associated with an engine device whose driver functions are the PCL core's own
// blit hooks (so the engine's drawing on the vector device surface comes back through
// DrvCopyBits as on a printer DC), the output captured, source bitmaps, colour translations
// and clips as the engine hands them over, and the engine's own drawing of the same call on a
// white bitmap to compare the decoded stream with.
#pragma once

#include <platform_test.h>
#include <platform_test_ddi.h>

#include <array>
#include <string>
#include <vector>

#include "blit.h"
#include "channel.h"
#include "hooks.h"
#include "pcl_fixture.h"
#include "pcl_raster_decode.h"
#include "surface.h"

namespace blittest {

inline std::string &Out() {
  static std::string out;
  return out;
}
// The HP-GL/2 bytes of the output alone.
inline std::string &OutHpgl() {
  static std::string out;
  return out;
}
// The write hook: keeps the bytes and makes their language current, as the channel's own
// entry would.
inline LONG Capture(void *pdev, LONG language, const void *data, DWORD size) {
  if (language == LANG_FLUSH) return 1;
  if (language != LANG_NONE) static_cast<PDEV *>(pdev)->iLanguage = language;
  if (size) Out().append(static_cast<const char *>(data), size);
  if (size && language == LANG_HPGL2) OutHpgl().append(static_cast<const char *>(data), size);
  return size ? static_cast<LONG>(size) : 1;
}

// An engine bitmap, locked, with pixel access. Formats 1, 4, 8 and 24 bits per pixel; 1-bpp
// pixels are 0 black, 1 white; 24-bit pixels are 0xBBGGRR.
class Bitmap {
 public:
  Bitmap(LONG cx, LONG cy, ULONG format, bool topDown = true, ULONG fill = 0xFFFFFFFF) : format_(format) {
    const LONG bpp = Bpp();
    const LONG stride = ((cx * bpp + 31) / 32) * 4;
    hbm_ = EngCreateBitmap(SIZEL{cx, cy}, stride, format, topDown ? BMF_TOPDOWN : 0, nullptr);
    so_ = hbm_ ? EngLockSurface(reinterpret_cast<HSURF>(hbm_)) : nullptr;
    if (so_ && fill != 0xFFFFFFFF)
      for (LONG y = 0; y < cy; ++y)
        for (LONG x = 0; x < cx; ++x) Set(x, y, fill);
    else if (so_) memset(so_->pvBits, 0xFF, so_->cjBits);
  }
  ~Bitmap() {
    if (so_) EngUnlockSurface(so_);
    if (hbm_) EngDeleteSurface(reinterpret_cast<HSURF>(hbm_));
  }
  Bitmap(const Bitmap &) = delete;
  Bitmap &operator=(const Bitmap &) = delete;

  SURFOBJ *so() const { return so_; }
  LONG cx() const { return so_->sizlBitmap.cx; }
  LONG cy() const { return so_->sizlBitmap.cy; }
  LONG Bpp() const { return format_ == BMF_1BPP ? 1 : format_ == BMF_4BPP ? 4 : format_ == BMF_8BPP ? 8 : 24; }
  BYTE *Row(LONG y) const { return static_cast<BYTE *>(so_->pvScan0) + static_cast<ptrdiff_t>(so_->lDelta) * y; }
  void Set(LONG x, LONG y, ULONG v) {
    BYTE *r = Row(y);
    switch (Bpp()) {
      case 1:
        if (v & 1) r[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
        else r[x / 8] &= static_cast<BYTE>(~(0x80 >> (x % 8)));
        break;
      case 4:
        r[x / 2] = static_cast<BYTE>(x % 2 ? (r[x / 2] & 0xF0) | (v & 0xF) : (r[x / 2] & 0x0F) | ((v & 0xF) << 4));
        break;
      case 8: r[x] = static_cast<BYTE>(v); break;
      default:
        // Stored blue, green, red as the engine keeps 24-bit pixels.
        r[x * 3] = static_cast<BYTE>(v >> 16);
        r[x * 3 + 1] = static_cast<BYTE>(v >> 8);
        r[x * 3 + 2] = static_cast<BYTE>(v);
    }
  }
  ULONG Get(LONG x, LONG y) const {
    const BYTE *r = Row(y);
    switch (Bpp()) {
      case 1: return (r[x / 8] >> (7 - x % 8)) & 1;
      case 4: return x % 2 ? r[x / 2] & 0xF : r[x / 2] >> 4;
      case 8: return r[x];
      default: return r[x * 3 + 2] | (r[x * 3 + 1] << 8) | (static_cast<ULONG>(r[x * 3]) << 16);
    }
  }
  // A 1-bpp bitmap's ink (0 bits) placed at (x0, y0) on a page of cx by cy.
  pcltest::InkBitmap Ink(int pageCx, int pageCy, int x0 = 0, int y0 = 0) const {
    pcltest::InkBitmap page(pageCx, pageCy);
    for (LONG y = 0; y < cy(); ++y)
      for (LONG x = 0; x < cx(); ++x)
        if (Get(x, y) == 0 && x0 + x >= 0 && y0 + y >= 0 && x0 + x < pageCx && y0 + y < pageCy)
          page.Set(x0 + x, y0 + y);
    return page;
  }

 private:
  ULONG format_;
  HBITMAP hbm_ = nullptr;
  SURFOBJ *so_ = nullptr;
};

// A colour translation with a table, as the engine hands a driver one.
struct Xlate {
  explicit Xlate(std::vector<ULONG> entries) : table(std::move(entries)) {
    xo.flXlate = XO_TABLE;
    xo.iSrcType = PAL_INDEXED;
    xo.iDstType = PAL_RGB;
    xo.cEntries = static_cast<ULONG>(table.size());
    xo.pulXlate = table.data();
  }
  XLATEOBJ xo{};
  std::vector<ULONG> table;
};

// A clip of rectangles as the engine makes one.
struct Clip {
  explicit Clip(std::vector<RECTL> rects)
      : co(plattest::CreateRegionClip(rects.data(), static_cast<ULONG>(rects.size()))) {}
  ~Clip() { EngDeleteClip(co); }
  Clip(const Clip &) = delete;
  Clip &operator=(const Clip &) = delete;
  CLIPOBJ *co;
};

// A solid brush of the driver's own making.
inline BRUSHOBJ Solid(ULONG colour) {
  BRUSHOBJ b{};
  b.iSolidColor = colour;
  return b;
}

// The names of the engine calls recorded, in order.
inline std::vector<std::string> CallNames() {
  std::vector<std::string> names;
  for (const auto &c : plattest::EngineCalls()) names.push_back(c.call);
  return names;
}

template <class F>
PFN AsPfn(F f) {
  return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(f));
}

class BlitTest : public pcltest::PclTest {
 protected:
  // A device context of render mode `graphicsMode` (0 raster, 1 vector) with its surface.
  void Open(LONG graphicsMode) {
    Close();
    ResetDevmode();
    Dm()->iGraphicsMode = graphicsMode;
    pdev_ = Enable();
    ASSERT_NE(pdev_, nullptr);
    fns_.fill(nullptr);
    fns_[INDEX_DrvBitBlt] = AsPfn(&pdlBitBlt);
    fns_[INDEX_DrvCopyBits] = AsPfn(&pdlCopyBits);
    fns_[INDEX_DrvStretchBlt] = AsPfn(&pdlStretchBlt);
    fns_[INDEX_DrvStretchBltROP] = AsPfn(&pdlStretchBltROP);
    fns_[INDEX_DrvGradientFill] = AsPfn(&pdlGradientFill);
    hdev_ = plattest::CreateEngineDevice(pdev_, reinterpret_cast<void *const *>(fns_.data()));
    pdlCompletePDEV(reinterpret_cast<DHPDEV>(pdev_), static_cast<HDEV>(hdev_));
    surface_ = pdlEnableSurface(reinterpret_cast<DHPDEV>(pdev_));
    ASSERT_NE(surface_, nullptr);
    so_ = EngLockSurface(surface_);
    ASSERT_NE(so_, nullptr);
    if (so_->pvBits) memset(so_->pvBits, 0xFF, so_->cjBits);  // the band starts as paper
    pdev_->pfnWriteDev = Capture;
    Out().clear();
  }
  // Ends the device context Open made (if any).
  void Close() {
    plattest::RecordEngineCalls(false);
    plattest::ClearFailures();
    if (so_) EngUnlockSurface(so_);
    if (pdev_) {
      pdlDisableSurface(reinterpret_cast<DHPDEV>(pdev_));
      Disable(pdev_);
    }
    if (hdev_) plattest::DeleteEngineDevice(hdev_);
    so_ = nullptr;
    pdev_ = nullptr;
    hdev_ = nullptr;
    surface_ = nullptr;
    Out().clear();
    OutHpgl().clear();
  }
  void TearDown() override {
    Close();
    PclTest::TearDown();
  }
  // The stream's raster decoded onto a page of w x h pixels; no decoding errors allowed.
  pcltest::InkBitmap Decoded(int w = 512, int h = 512) {
    const pcltest::RasterDecode d = pcltest::DecodeRaster(Out(), w, h);
    for (const auto &e : d.errors) ADD_FAILURE() << e;
    EXPECT_EQ(d.rowsOutsidePage, 0);
    return d.page;
  }
  DWORD BlitFlags() const { return pdev_->dwFlags & (PDEV_FLAG_BLIT_REDUCING | PDEV_FLAG_BLIT_OVERRIDE | PDEV_FLAG_BLIT_RASTER); }

  PDEV *pdev_ = nullptr;
  HANDLE hdev_ = nullptr;
  HSURF surface_ = nullptr;
  SURFOBJ *so_ = nullptr;
  std::array<PFN, INDEX_LAST> fns_{};
};

}  // namespace blittest
