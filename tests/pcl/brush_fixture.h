// Test support of the brush tests: a device context whose output is captured (with the
// output data type of every write, and the language tracked as the channel would), realized
// brushes built in test memory, and pattern surfaces and colour translations as the engine
// hands them to DrvRealizeBrush.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "brush.h"
#include "channel.h"
#include "colour.h"
#include "pcl_fixture.h"
#include "splrecord.h"

namespace brushtest {

// One write of the device context: its bytes and the output data type it went out as.
struct Write {
  std::string bytes;
  LONG dataKind;
};

inline std::vector<Write> &Writes() {
  static std::vector<Write> w;
  return w;
}

inline LONG Capture(void *pdev, LONG language, const void *data, DWORD size) {
  if (language == LANG_FLUSH) return 1;
  PDEV *p = static_cast<PDEV *>(pdev);
  if (language != LANG_NONE) p->iLanguage = language == LANG_PCL_AT_PEN ? LANG_PCL : language;
  if (size) Writes().push_back({std::string(static_cast<const char *>(data), size), p->output.iDataKind});
  return size ? static_cast<LONG>(size) : 1;
}

inline std::string Output() {
  std::string s;
  for (const Write &w : Writes()) s += w.bytes;
  return s;
}

const std::string kEsc = "\x1b";

// Memory for realized brushes, kept until the test ends.
struct BrushMemory {
  std::vector<std::vector<unsigned long long>> blocks;
  static void *Alloc(void *context, ULONG size) {
    auto *m = static_cast<BrushMemory *>(context);
    // Filled with a marker so that a byte the brush leaves undefined would show.
    m->blocks.emplace_back((static_cast<size_t>(size) + 7) / 8, 0xA5A5A5A5A5A5A5A5ull);
    return m->blocks.back().data();
  }
};

// A pattern surface of the engine: rows of whole dwords, top-down or bottom-up.
struct Surface {
  Surface(LONG w, LONG h, ULONG format, bool topDown) : cx(w), cy(h) {
    const ULONG bpp = format == BMF_1BPP ? 1 : format == BMF_4BPP ? 4 : format == BMF_8BPP ? 8
                    : format == BMF_16BPP ? 16 : format == BMF_24BPP ? 24 : 32;
    stride = static_cast<LONG>(((w * bpp + 31) / 32) * 4);
    bits.assign(static_cast<size_t>(stride) * h, 0);
    so.iBitmapFormat = format;
    so.sizlBitmap = {w, h};
    so.iType = STYPE_BITMAP;
    so.iUniq = 77;
    so.pvBits = bits.data();
    so.cjBits = static_cast<ULONG>(bits.size());
    so.pvScan0 = topDown ? bits.data() : bits.data() + static_cast<size_t>(stride) * (h - 1);
    so.lDelta = topDown ? stride : -stride;
  }
  // The memory row of logical row y.
  BYTE *Row(LONG y) { return static_cast<BYTE *>(so.pvScan0) + static_cast<ptrdiff_t>(y) * so.lDelta; }
  LONG cx, cy, stride;
  std::vector<BYTE> bits;
  SURFOBJ so{};
};

// A table translation (XO_TABLE) as the engine gives for indexed sources.
struct Table {
  explicit Table(std::vector<ULONG> e) : entries(std::move(e)) {
    xo.flXlate = XO_TABLE;
    xo.cEntries = static_cast<ULONG>(entries.size());
    xo.pulXlate = entries.data();
  }
  std::vector<ULONG> entries;
  XLATEOBJ xo{};
};

class BrushTest : public pcltest::PclTest {
 protected:
  void SetUp() override {
    PclTest::SetUp();
    Writes().clear();
  }
  void TearDown() override {
    if (pdev_) Disable(pdev_);
    PclTest::TearDown();
  }
  // Enables the device context with the settings as the test left them, capturing output
  // as a job in record mode would send it.
  PDEV *Start() {
    pdev_ = Enable();
    if (!pdev_) return nullptr;
    pdev_->pfnWriteDev = Capture;
    pdev_->output.fRecordMode = 1;
    pdev_->iDirectLevel = 3;
    pdev_->iLanguage = LANG_PCL;
    // The job and its page have begun: page scripts are not what these tests look at.
    pdev_->dwFlags |= PDEV_FLAG_PAGEBEGUN | PDEV_FLAG_JOBSTARTED | PDEV_FLAG_PAGESCRIPT | PDEV_FLAG_INDOC;
    pdev_->chan.adwRemembered[REMEMBERED_PATTERN] = CHANNEL_PATTERN_UNSET;
    return pdev_;
  }
  RBRUSH *Realize(SURFOBJ *pattern, XLATEOBJ *xlate, ULONG hatch = HS_DDI_MAX) {
    return pdlBuildRealizedBrush(pdev_, pattern, xlate, hatch, BrushMemory::Alloc, &memory_);
  }
  PDEV *pdev_ = nullptr;
  BrushMemory memory_;
};

}  // namespace brushtest
