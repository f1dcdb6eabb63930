// The steps every forwarding hook shares: the device context found from a surface, the
// validity and cancel checks, and the call through the device context's module table.
#pragma once

#include "driver.h"

namespace render {

// Whether a hook refuses a cancelled job (teardown and query hooks do not).
enum class Cancel { Check, Exempt };

inline PDEVHEAD *PdevOf(SURFOBJ *pso) { return pso ? PdevHead(pso->dhpdev) : nullptr; }

// Validates the device context (else ERROR_INVALID_PARAMETER), tests the cancel flag when
// asked (else ERROR_CANCELLED) and remembers it as the last one seen; nullptr when the call
// goes no further.
PDEVHEAD *Checked(PDEVHEAD *pdev, Cancel cancel);

// The module's slot, called with the hook's arguments; `fail` when the device context's table
// has none there (an empty slot is answered, never jumped through).
template <typename F, typename R, typename... A>
R Forward(PDEVHEAD *pdev, int slot, R fail, A... args) {
  F fn = TableSlot<F>(pdev->pFuncTable, slot);
  if (!fn) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return fail;
  }
  return fn(args...);
}

template <typename F, typename... A>
void ForwardVoid(PDEVHEAD *pdev, int slot, A... args) {
  F fn = TableSlot<F>(pdev->pFuncTable, slot);
  if (fn) fn(args...);
}

}  // namespace render
