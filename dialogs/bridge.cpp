// The driver bridge: Model* helpers, the application integers, the DI of a sheet's windows
// and the user-interface table's entries 11 and 15 to 20.
#include "bridge.h"

#include <cstring>

#include "engine_heap.h"
#include "value_store.h"

MCB *DIModelControlBlock(DI *di) { return di ? DoUIGetMCB(di->pConfig, di->pDoUIData) : nullptr; }

LONG ModelEvaluateDependencies(DI *di, const DEPENDENCY *program) {
  if (!di || !di->pConfig || !di->pConfig->MdlEvaluateDependencies) return 0;
  return di->pConfig->MdlEvaluateDependencies(DIModelControlBlock(di), program, di->pCurrent, di->pOld, 0);
}

BOOL ModelGetDefaultValue(DI *di, SETTINGREF code, LONG *value) {
  if (!di || !di->pConfig || !di->pConfig->MdlGetDefaultValue) return TRUE;
  return di->pConfig->MdlGetDefaultValue(DIModelControlBlock(di), di->pCurrent, code, value);
}

LONG DefaultsList(LONG count, const Control *controls, SETTINGREF *list, LONG capacity) {
  LONG n = 0;
  auto add = [&](SETTINGREF code) {
    if (n < capacity - 1) list[n++] = code;
  };
  for (LONG i = 0; controls && i < count; ++i) {
    const Control &c = controls[i];
    if (c.setting != SREF_NONE && c.fDefaults) add(c.setting);
    if (c.iType == UICT_HTMLCONTROL && c.pEntries) {
      const auto *groups = static_cast<const Group *>(c.pEntries);
      for (LONG g = 0; g < c.iNumEntries; ++g)
        if (groups[g].setting != SREF_NONE && groups[g].fDefaults) add(groups[g].setting);
    }
  }
  if (capacity > 0) list[n] = 0;
  return n;
}

// The model's entry 11 writes its defaults into a whole record: it runs on a scratch copy, and
// only the listed settings (with their widths) are taken from it.
void ModelDefaultUICB(DI *di, LONG count, const Control *controls, const CDEVMODE *source, CDEVMODE *destination) {
  if (!di || !di->pConfig || !destination) return;
  if (source && source != destination) std::memcpy(destination, source, di->dwCopySize);
  if (!di->pConfig->MdlDefaultUICB) return;
  auto *scratch = static_cast<CDEVMODE *>(dlgheap::_malloc(di->dwCopySize));
  if (!scratch) return;
  std::memcpy(scratch, destination, di->dwCopySize);
  di->pConfig->MdlDefaultUICB(DIModelControlBlock(di), scratch);
  auto take = [&](SETTINGREF code, LONG words) {
    const DWORD width = static_cast<DWORD>(words > 1 ? words : 1) * 4;
    BYTE *to = UICBPlace(di, destination, code, width);
    const BYTE *from = UICBPlace(di, scratch, code, width);
    if (to && from) std::memcpy(to, from, width);
  };
  for (LONG i = 0; controls && i < count; ++i) {
    const Control &c = controls[i];
    if (c.setting != SREF_NONE && c.fDefaults) take(c.setting, c.iValueSize);
    if (c.iType == UICT_HTMLCONTROL && c.pEntries) {
      const auto *groups = static_cast<const Group *>(c.pEntries);
      for (LONG g = 0; g < c.iNumEntries; ++g)
        if (groups[g].setting != SREF_NONE && groups[g].fDefaults) take(groups[g].setting, groups[g].iValueSize);
    }
  }
  dlgheap::_free(scratch);
}

LONG GetApplicationInt(const MDLCONFIG *config, const WCHAR *title, const WCHAR *name, LONG fallback) {
  return config && config->MdlGetApplicationInt ? config->MdlGetApplicationInt(title, name, fallback) : fallback;
}

BOOL SetApplicationInt(const MDLCONFIG *config, const WCHAR *title, const WCHAR *name, LONG value) {
  return config && config->MdlSetApplicationInt ? config->MdlSetApplicationInt(title, name, value) : FALSE;
}

LONG uiProcessDependencies(const DEPENDENCY *program, DI *di) {
  if (!program || program == UIDEP_ALWAYS) return 1;
  return ModelEvaluateDependencies(di, program);
}

HGLOBAL GetDIHandleFromFrame(HWND window) {
  HWND w = window;
  while (w && (GetWindowLongW(w, GWL_STYLE) & WS_CHILD)) w = GetParent(w);
  return w ? static_cast<HGLOBAL>(GetPropW(w, u"QL_UI_PS")) : nullptr;
}

namespace {

CDEVMODE *Copy(DI *di, LONG copy) { return copy == UICB_COPY_OLD ? di->pOld : di->pCurrent; }

}  // namespace

LONG infGetUICBIndex(HWND window, LONG code, LONG copy) {
  LockedDI di(window);
  if (!di.get()) return 0;
  const BYTE *p = UICBPlace(di.get(), Copy(di.get(), copy), static_cast<SETTINGREF>(code), 4);
  LONG v = 0;
  if (p) std::memcpy(&v, p, 4);
  return v;
}

LONG infSetUICBIndex(HWND window, LONG code, LONG value, LONG copy) {
  LockedDI di(window);
  if (!di.get()) return 0;
  BYTE *p = UICBPlace(di.get(), Copy(di.get(), copy), static_cast<SETTINGREF>(code), 4);
  if (!p) return 0;
  LONG old;
  std::memcpy(&old, p, 4);
  std::memcpy(p, &value, 4);
  return old;
}

void *infGetUICBPointer(HWND window, LONG code, LONG copy) {
  LockedDI di(window);
  return di.get() ? UICBPlace(di.get(), Copy(di.get(), copy), static_cast<SETTINGREF>(code), 1) : nullptr;
}

void *infSetUICBPointer(HWND window, LONG code, const void *source, LONG length, LONG copy) {
  LockedDI di(window);
  if (!di.get() || length < 0) return nullptr;
  BYTE *p = UICBPlace(di.get(), Copy(di.get(), copy), static_cast<SETTINGREF>(code), static_cast<DWORD>(length));
  if (p && source && length) std::memmove(p, source, static_cast<size_t>(length));
  return p;
}

DO_UI_DATA *infGetDoUIData(HWND window) {
  LockedDI di(window);
  return di.get() ? di.get()->pDoUIData : nullptr;
}

void infEvaluateChangedDependencies(HWND window) {
  LockedDI di(window);
  if (di.get()) EvaluateDIChangedDependencies(di.get());
}

LONG infEnumPageHandles(HWND page, void *pairs) {
  const auto *tab = page ? static_cast<const TAB *>(GetPropW(page, u"QL_UI_TB")) : nullptr;
  if (!tab) return 0;
  if (!pairs) return tab->iNumControls;
  auto *out = static_cast<PAGEHANDLEPAIR *>(pairs);
  for (LONG i = 0; i < tab->iNumControls; ++i) {
    out[i].iCallbackId = tab->pControls[i].iCallbackId;
    out[i].hWnd = GetDlgItem(page, tab->pControls[i].iControlId);
  }
  return tab->iNumControls;
}
