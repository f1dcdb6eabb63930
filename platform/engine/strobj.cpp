// STROBJ services: enumeration of the string's glyphs with their device positions (with glyph
// data, or positions only), the string's code page and its advance vectors.
#include <winddi.h>

#include <algorithm>

#include "engine/text_objects.h"

namespace plat::engine {

EngString *eng_string(STROBJ *pstro) {
  auto *s = reinterpret_cast<EngString *>(pstro);
  return s && s->signature == kStringSignature ? s : nullptr;
}

}  // namespace plat::engine

using namespace plat;
using namespace plat::engine;

namespace {

BOOL enumerate(STROBJ *pstro, ULONG *pc, PGLYPHPOS *ppgpos, bool with_glyphs) {
  EngString *s = eng_string(pstro);
  if (pc) *pc = 0;
  if (ppgpos) *ppgpos = nullptr;
  if (!s || !pc || !ppgpos) return FALSE;
  try {
    // When the whole array is already filled (pgp set), it is given in one batch.
    if (pstro->pgp) {
      *pc = pstro->cGlyphs;
      *ppgpos = pstro->pgp;
      s->next = s->pos.size();
      return FALSE;
    }
    size_t start = std::min(s->next, s->pos.size());
    size_t n = std::min(EngString::kBatch, s->pos.size() - start);
    for (size_t i = start; i < start + n; ++i) {
      GLYPHPOS &gp = s->pos[i];
      if (!with_glyphs || !s->font) {
        gp.pgdf = nullptr;
        continue;
      }
      EngFont::Glyph *g = font_glyph(*s->font, gp.hg, true);
      gp.pgdf = g ? &g->gd.gdf : nullptr;
    }
    s->next = start + n;
    *pc = static_cast<ULONG>(n);
    *ppgpos = n ? s->pos.data() + start : nullptr;
    return s->next < s->pos.size() ? TRUE : FALSE;
  } catch (...) {
    return FALSE;
  }
}

}  // namespace

WINGDIAPI VOID APIENTRY STROBJ_vEnumStart(STROBJ *pstro) {
  if (EngString *s = eng_string(pstro)) s->next = 0;
}

WINGDIAPI BOOL APIENTRY STROBJ_bEnum(STROBJ *pstro, ULONG *pc, PGLYPHPOS *ppgpos) {
  return enumerate(pstro, pc, ppgpos, true);
}

WINGDIAPI BOOL APIENTRY STROBJ_bEnumPositionsOnly(STROBJ *pstro, ULONG *pc, PGLYPHPOS *ppgpos) {
  return enumerate(pstro, pc, ppgpos, false);
}

WINGDIAPI DWORD APIENTRY STROBJ_dwGetCodePage(STROBJ *pstro) {
  EngString *s = eng_string(pstro);
  return s ? s->code_page : 0;
}

WINGDIAPI BOOL APIENTRY STROBJ_bGetAdvanceWidths(STROBJ *pso, ULONG iFirst, ULONG c, POINTQF *pptqD) {
  EngString *s = eng_string(pso);
  if (!s || !pptqD || iFirst > s->advances.size() || c > s->advances.size() - iFirst) return FALSE;
  std::copy(s->advances.begin() + iFirst, s->advances.begin() + iFirst + c, pptqD);
  return TRUE;
}
