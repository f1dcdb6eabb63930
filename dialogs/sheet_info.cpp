// Layout of the DI block.
#include "sheet_info.h"

#include <cstring>

namespace {
constexpr size_t Align16(size_t v) { return (v + 15) & ~size_t(15); }
}  // namespace

size_t DIBlockSize(DWORD copySize) { return Align16(sizeof(DI)) + 2 * Align16(copySize); }

DI *DIFormat(void *block, DWORD copySize) {
  if (!block) return nullptr;
  auto *di = static_cast<DI *>(block);
  di->dwSignature = DI_SIGNATURE;
  di->dwHeaderSize = sizeof(DI);
  di->dwCopySize = copySize;
  BYTE *copies = static_cast<BYTE *>(block) + Align16(sizeof(DI));
  di->pOld = reinterpret_cast<CDEVMODE *>(copies);
  di->pCurrent = reinterpret_cast<CDEVMODE *>(copies + Align16(copySize));
  return di;
}
