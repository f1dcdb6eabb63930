// The rectangles of a complex clip, one by one, as the engine enumerates them (bands from the
// top, each band from the left): the one loop every drawing topic that walks a clip shares.
#pragma once

#include <windows.h>
#include <winddi.h>

#include <cstddef>

namespace clipwalk {

constexpr ULONG kBatch = 64;
// A clip that keeps answering "more" without end is not followed further than this.
constexpr ULONG kMaxBatches = 1u << 20;

struct Batch {
  ULONG c;
  RECTL arcl[kBatch];
};
static_assert(offsetof(Batch, arcl) == offsetof(ENUMRECTS, arcl), "a batch is an ENUMRECTS");

}  // namespace clipwalk

// Calls `visit(const RECTL &)` for every non-empty rectangle of `pco` until it answers false.
// Answers whether the walk reached the end.
template <typename Visit>
bool pdlForEachClipRectangle(CLIPOBJ *pco, ULONG direction, Visit &&visit) {
  clipwalk::Batch batch;
  CLIPOBJ_cEnumStart(pco, FALSE, CT_RECTANGLES, direction, 0);
  BOOL more = FALSE;
  ULONG rounds = 0;
  do {
    batch.c = 0;
    more = CLIPOBJ_bEnum(pco, sizeof batch, reinterpret_cast<ULONG *>(&batch));
    const ULONG n = batch.c < clipwalk::kBatch ? batch.c : clipwalk::kBatch;
    for (ULONG i = 0; i < n; ++i) {
      const RECTL &r = batch.arcl[i];
      if (r.right <= r.left || r.bottom <= r.top) continue;
      if (!visit(r)) return false;
    }
  } while (more && ++rounds < clipwalk::kMaxBatches);
  return true;
}
