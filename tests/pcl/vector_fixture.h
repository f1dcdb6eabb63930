// Test support of the HP-GL/2 vector graphics tests: an enabled device context (vector render
// mode, the model's defaults) whose output is captured write by write with its language, so
// tests read the HP-GL/2 bytes exactly; paths, clips and brushes built as the engine hands
// them to the hooks.
#pragma once

#include <platform_test_ddi.h>

#include <string>
#include <utility>
#include <vector>

#include "channel.h"
#include "graphics_state.h"
#include "hpgl_encoded.h"
#include "pcl_fixture.h"
#include "sequencing.h"
#include "vector.h"

namespace vectortest {

struct Chunk {
  LONG language;
  std::string bytes;
};

inline std::vector<Chunk> &Chunks() {
  static std::vector<Chunk> c;
  return c;
}

// The write hook: keeps each write with its language, and makes that language current as the
// channel would.
inline LONG Capture(void *pdev, LONG language, const void *data, DWORD size) {
  if (language == LANG_FLUSH) return 1;
  if (language != LANG_NONE) static_cast<PDEV *>(pdev)->iLanguage = language;
  if (size) Chunks().push_back(Chunk{language, std::string(static_cast<const char *>(data), size)});
  return size ? static_cast<LONG>(size) : 1;
}

class VectorTest : public pcltest::PclTest {
 protected:
  void SetUp() override {
    PclTest::SetUp();
    pdev_ = Enable();
    ASSERT_NE(pdev_, nullptr);
    ASSERT_EQ(pdev_->iRenderMode, RENDER_VECTOR);
    pdev_->pfnWriteDev = Capture;
    pdev_->iLanguage = LANG_PCL;
    Chunks().clear();
    so_.dhpdev = reinterpret_cast<DHPDEV>(pdev_);
    so_.iType = STYPE_DEVICE;
  }
  void TearDown() override {
    for (PATHOBJ *p : paths_) EngDeletePath(p);
    for (CLIPOBJ *c : clips_) EngDeleteClip(c);
    if (pdev_) Disable(pdev_);
    PclTest::TearDown();
  }

  // Everything written, HP-GL/2 writes only, and PCL writes only.
  static std::string All() {
    std::string s;
    for (const Chunk &c : Chunks()) s += c.bytes;
    return s;
  }
  static std::string Hpgl() {
    std::string s;
    for (const Chunk &c : Chunks())
      if (c.language == LANG_HPGL2) s += c.bytes;
    return s;
  }
  static std::string Pcl() {
    std::string s;
    for (const Chunk &c : Chunks())
      if (c.language == LANG_PCL) s += c.bytes;
    return s;
  }
  static void Clear() { Chunks().clear(); }

  static POINTFIX Fx(LONG x, LONG y) { return POINTFIX{x * 16, y * 16}; }

  // A path of one figure through the points (dots), closed when asked.
  PATHOBJ *Polyline(std::vector<POINTL> pts, bool close = false) {
    PATHOBJ *p = EngCreatePath();
    paths_.push_back(p);
    if (pts.empty()) return p;
    PATHOBJ_bMoveTo(p, Fx(pts[0].x, pts[0].y));
    std::vector<POINTFIX> rest;
    for (size_t i = 1; i < pts.size(); ++i) rest.push_back(Fx(pts[i].x, pts[i].y));
    if (!rest.empty()) PATHOBJ_bPolyLineTo(p, rest.data(), static_cast<ULONG>(rest.size()));
    if (close) PATHOBJ_bCloseFigure(p);
    return p;
  }
  PATHOBJ *Rectangle(LONG l, LONG t, LONG r, LONG b) { return Polyline({{l, t}, {r, t}, {r, b}, {l, b}}, true); }

  CLIPOBJ *RegionClip(std::vector<RECTL> rects) {
    CLIPOBJ *c = plattest::CreateRegionClip(rects.data(), static_cast<ULONG>(rects.size()));
    if (c) clips_.push_back(c);
    return c;
  }
  CLIPOBJ *RectClip(RECTL r) {
    CLIPOBJ *c = EngCreateClip();
    clips_.push_back(c);
    c->iDComplexity = DC_RECT;
    c->rclBounds = r;
    return c;
  }

  VECTORSTATE &State() { return PdevGraphics(pdev_)->vector; }

  PDEV *pdev_ = nullptr;
  SURFOBJ so_{};
  std::vector<PATHOBJ *> paths_;
  std::vector<CLIPOBJ *> clips_;
};

// The solid brushes of the tests (vector mode: RGB colours).
inline BRUSHOBJ SolidBrush(ULONG rgb) {
  BRUSHOBJ b{};
  b.iSolidColor = rgb;
  return b;
}

// The encoded polyline form of a coordinate pair, written independently of the driver's
// encoder.
using pcltest::PE;

}  // namespace vectortest
