// Test fonts (platform_test_ddi.h): engine FONTOBJs with chosen values, for tests that call a
// driver's font queries and text hooks directly.
#include <windows.h>
#include <winddi.h>

#include <cstring>
#include <mutex>
#include <set>

#include "engine/text_objects.h"
#include "platform_test_ddi.h"

namespace {

std::mutex g_mu;
std::set<plat::engine::EngFont *> &test_fonts() {
  static auto *s = new std::set<plat::engine::EngFont *>;
  return *s;
}

}  // namespace

FONTOBJ *plattest::CreateTestFont(const TestFontSpec &spec) {
  using plat::engine::EngFont;
  try {
    auto f = std::make_unique<EngFont>();
    f->fo.iUniq = spec.iUniq;
    f->fo.iTTUniq = spec.iTTUniq;
    f->fo.iFace = spec.iFace;
    f->fo.flFontType = spec.flFontType;
    f->fo.sizLogResPpi = {600, 600};
    f->ifi = spec.ifi;
    if (!f->ifi.empty()) {
      IFIMETRICS ifi;
      memcpy(&ifi, f->ifi.data(), std::min(sizeof ifi, f->ifi.size()));
      f->fo.cxMax = static_cast<ULONG>(ifi.fwdMaxCharInc > 0 ? ifi.fwdMaxCharInc * spec.xform.eXX : 0);
    }
    f->xform = spec.xform;
    f->test_file = spec.trueTypeFile;
    f->test_file_size = spec.cjTrueTypeFile;
    for (const TestGlyph &g : spec.glyphs) {
      auto slot = std::make_unique<EngFont::Glyph>();
      slot->gd = g.metrics;
      slot->gd.hg = g.hg;
      const size_t row = static_cast<size_t>((g.size.cx + 7) / 8);
      const size_t bytes = offsetof(GLYPHBITS, aj) + row * static_cast<size_t>(g.size.cy);
      slot->bits.assign(bytes / 8 + 2, 0);
      auto *gb = reinterpret_cast<GLYPHBITS *>(slot->bits.data());
      gb->ptlOrigin = g.origin;
      gb->sizlBitmap = g.size;
      memcpy(gb->aj, g.rows.data(), std::min(g.rows.size(), row * static_cast<size_t>(g.size.cy)));
      slot->gd.gdf.pgb = gb;
      slot->have_bits = true;
      f->glyphs[g.hg] = std::move(slot);
      if (!g.outline.empty()) f->test_outlines[g.hg] = {g.outline, g.figureEnds};
    }
    if (!spec.glyphSet.empty()) {
      // Runs of consecutive characters, then the handle array they point into.
      std::vector<std::pair<size_t, size_t>> runs;
      for (size_t i = 0; i < spec.glyphSet.size(); ++i) {
        if (!runs.empty() && spec.glyphSet[i].first == spec.glyphSet[i - 1].first + 1)
          ++runs.back().second;
        else
          runs.emplace_back(i, 1);
      }
      size_t head = offsetof(FD_GLYPHSET, awcrun) + runs.size() * sizeof(WCRUN);
      head = (head + 7) & ~size_t(7);
      f->glyphset.assign(head + spec.glyphSet.size() * sizeof(HGLYPH), 0);
      auto *gs = reinterpret_cast<FD_GLYPHSET *>(f->glyphset.data());
      auto *hg = reinterpret_cast<HGLYPH *>(f->glyphset.data() + head);
      gs->cjThis = static_cast<ULONG>(head);
      gs->cGlyphsSupported = static_cast<ULONG>(spec.glyphSet.size());
      gs->cRuns = static_cast<ULONG>(runs.size());
      for (size_t r = 0; r < runs.size(); ++r) {
        gs->awcrun[r].wcLow = spec.glyphSet[runs[r].first].first;
        gs->awcrun[r].cGlyphs = static_cast<USHORT>(runs[r].second);
        gs->awcrun[r].phg = hg + runs[r].first;
      }
      for (size_t i = 0; i < spec.glyphSet.size(); ++i) hg[i] = spec.glyphSet[i].second;
      f->device_glyphs = gs;
    }
    std::lock_guard<std::mutex> lock(g_mu);
    test_fonts().insert(f.get());
    return &f.release()->fo;
  } catch (...) {
    return nullptr;
  }
}

void plattest::DeleteTestFont(FONTOBJ *pfo) {
  plat::engine::EngFont *f = plat::engine::eng_font(pfo);
  if (!f) return;
  {
    std::lock_guard<std::mutex> lock(g_mu);
    if (!test_fonts().erase(f)) return;
  }
  delete f;
}
