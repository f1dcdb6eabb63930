// The value store over the DI's old and current copies.
#include "value_store.h"

#include <cstring>

#include "bridge.h"

LONG GetUICBOffset(DI *di, SETTINGREF code) {
  if (!di || code == 0 || code == SREF_NONE) return -1;
  const LONG offset = static_cast<LONG>(code & SREF_OFFSET_MASK);
  switch (SettingRefSection(code)) {
    case SREF_SECTION_PS: return di->pConfig ? DoUIGetOffsetPS(di->pConfig, di->pDoUIData) + offset : -1;
    case SREF_SECTION_SS: return di->pConfig ? DoUIGetOffsetSS(di->pConfig, di->pDoUIData) + offset : -1;
    default: return offset;  // parts 0 and 2: the document part
  }
}

namespace {

BYTE *Place(DI *di, void *record, DWORD size, SETTINGREF code, DWORD width) {
  if (!di || !record) return nullptr;
  const LONG offset = GetUICBOffset(di, code);
  if (offset < 0 || static_cast<DWORD>(offset) > size || width > size - static_cast<DWORD>(offset)) return nullptr;
  return static_cast<BYTE *>(record) + offset;
}

LONG Read(DI *di, CDEVMODE *record, SETTINGREF code) {
  const BYTE *p = UICBPlace(di, record, code, 4);
  LONG v = 0;
  if (p) std::memcpy(&v, p, 4);
  return v;
}

LONG Write(DI *di, CDEVMODE *record, SETTINGREF code, LONG value) {
  BYTE *p = UICBPlace(di, record, code, 4);
  if (!p) return 0;
  LONG old;
  std::memcpy(&old, p, 4);
  std::memcpy(p, &value, 4);
  return old;
}

void *WriteRange(DI *di, CDEVMODE *record, SETTINGREF code, const void *source, DWORD length) {
  BYTE *p = UICBPlace(di, record, code, length);
  if (!p) return nullptr;
  if (source && length) std::memmove(p, source, length);
  return p;
}

}  // namespace

BYTE *UICBPlace(DI *di, CDEVMODE *record, SETTINGREF code, DWORD width) {
  return di ? Place(di, record, di->dwCopySize, code, width) : nullptr;
}

LONG GetDICurrent(DI *di, SETTINGREF code) { return di ? Read(di, di->pCurrent, code) : 0; }
LONG GetDIOld(DI *di, SETTINGREF code) { return di ? Read(di, di->pOld, code) : 0; }
LONG SetDICurrent(DI *di, SETTINGREF code, LONG value) { return di ? Write(di, di->pCurrent, code, value) : 0; }
LONG SetDIOld(DI *di, SETTINGREF code, LONG value) { return di ? Write(di, di->pOld, code, value) : 0; }
void *GetDICurrentString(DI *di, SETTINGREF code) { return di ? UICBPlace(di, di->pCurrent, code, 1) : nullptr; }
void *GetDIOldString(DI *di, SETTINGREF code) { return di ? UICBPlace(di, di->pOld, code, 1) : nullptr; }
void *SetDICurrentString(DI *di, SETTINGREF code, const void *source, DWORD length) {
  return di ? WriteRange(di, di->pCurrent, code, source, length) : nullptr;
}
void *SetDIOldString(DI *di, SETTINGREF code, const void *source, DWORD length) {
  return di ? WriteRange(di, di->pOld, code, source, length) : nullptr;
}

void CopyDICurrentToOld(DI *di) {
  if (di && di->pOld && di->pCurrent) std::memcpy(di->pOld, di->pCurrent, di->dwCopySize);
}
void CopyDIOldToCurrent(DI *di) {
  if (di && di->pOld && di->pCurrent) std::memcpy(di->pCurrent, di->pOld, di->dwCopySize);
}

LONG GetDICopyDI(DI *di, SETTINGREF code) {
  if (!di || !di->pFirstPage) return 0;
  CDEVMODE *record = static_cast<PageInit *>(di->pFirstPage)->pSettings;
  return record ? Read(di, record, code) : 0;
}
