// The engine's record of the drawing services a driver called (EngBitBlt, EngCopyBits,
// EngStretchBlt, EngStretchBltROP, EngGradientFill, EngEraseSurface), for tests that check
// which road a driver's hooks took. Off unless a test switches it on (platform_test.h).
#pragma once

#include <platform_test.h>
#include <winddi.h>

namespace plat::engine {

// Notes a call at its start and answers its slot (or -1 while nothing is recorded); the
// slot's result is filled in at the end, so nested calls stay in the order they began.
long call_begin(plattest::EngineCall call);
void call_end(long slot, BOOL result);

// The recorder's view of the common arguments.
plattest::EngineCall call_of(const char *name, SURFOBJ *target, SURFOBJ *source, SURFOBJ *mask, const RECTL *dst,
                             const RECTL *src, const POINTL *origin, ULONG mode, DWORD rop4, BRUSHOBJ *pbo);

}  // namespace plat::engine
