// Resolution of a SETTINGREF to an address inside a settings record, bounded by the record.
#include "settingref.h"

namespace {

LONG BoundedOffset(DWORD recordSize, SETTINGREF ref, DWORD offsetPS, DWORD offsetSS, DWORD width) {
  const LONG off = SettingRefRecordOffset(ref, offsetPS, offsetSS);
  if (off < 0) return -1;
  // 64-bit sums: part offsets come from a control block but the width from the caller.
  if (static_cast<unsigned long long>(off) + width > recordSize) return -1;
  return off;
}

}  // namespace

BYTE *ResolveSettingRef(void *record, DWORD recordSize, SETTINGREF ref, DWORD offsetPS,
                        DWORD offsetSS, DWORD width) {
  if (!record) return nullptr;
  const LONG off = BoundedOffset(recordSize, ref, offsetPS, offsetSS, width);
  return off < 0 ? nullptr : static_cast<BYTE *>(record) + off;
}

const BYTE *ResolveSettingRef(const void *record, DWORD recordSize, SETTINGREF ref,
                              DWORD offsetPS, DWORD offsetSS, DWORD width) {
  if (!record) return nullptr;
  const LONG off = BoundedOffset(recordSize, ref, offsetPS, offsetSS, width);
  return off < 0 ? nullptr : static_cast<const BYTE *>(record) + off;
}
