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
