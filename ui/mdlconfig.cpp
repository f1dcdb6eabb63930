// The driver-configuration table (MDLCONFIG) of this DLL and the forwarders into the dialog
// engine's table: each passes its arguments on in the same order, with the table first where
// the engine wants it, and answers 0 (or none) while the MCB has no engine table.
#include <cstring>

#include "accessors.h"
#include "environment.h"
#include "evaluator.h"
#include "mdlconfig.h"
#include "sheet_record.h"

namespace {

const UIFUNCTABLE *Engine(const MCB *mcb) {
  return mcb ? reinterpret_cast<const UIFUNCTABLE *>(mcb->apfnUIConfig) : nullptr;
}

}  // namespace

LONG MdlAddPropertyPages(MCB *mcb, DO_UI_DATA *record, const tabList *tabs, LONG count,
                         HMODULE module, HMODULE language, void *pageProc, void *, CDEVMODE *,
                         CDEVMODE *) {
  const UIFUNCTABLE *e = Engine(mcb);
  // The engine gets no page callback and no settings records from the caller.
  return e && e->infAddPropertyPages ? e->infAddPropertyPages(GetDrvFuncTable(), record, tabs, count, module,
                                                             language, pageProc, nullptr, nullptr, nullptr)
                                     : 0;
}

LONG EnumPageWindowHandles(MCB *mcb, HWND page, void *pairs) {
  const UIFUNCTABLE *e = Engine(mcb);
  return e && e->infEnumPageHandles ? e->infEnumPageHandles(page, pairs) : 0;
}

LONG_PTR MdlAutoDialogSubclass(MCB *mcb, HWND window, UINT message, LPARAM parameter) {
  const UIFUNCTABLE *e = Engine(mcb);
  return e && e->infAutoDialogSubclass ? e->infAutoDialogSubclass(window, message, parameter) : 0;
}

LONG MdlGetUICBIndex(HWND window, MCB *mcb, LONG index, LONG copy) {
  const UIFUNCTABLE *e = Engine(mcb);
  return e && e->infGetUICBIndex ? e->infGetUICBIndex(window, index, copy) : 0;
}

LONG MdlSetUICBIndex(HWND window, MCB *mcb, LONG index, LONG value, LONG copy) {
  const UIFUNCTABLE *e = Engine(mcb);
  return e && e->infSetUICBIndex ? e->infSetUICBIndex(window, index, value, copy) : 0;
}

void *MdlGetUICBPointer(HWND window, MCB *mcb, LONG index, LONG copy) {
  const UIFUNCTABLE *e = Engine(mcb);
  return e && e->infGetUICBPointer ? e->infGetUICBPointer(window, index, copy) : nullptr;
}

void *MdlSetUICBPointer(HWND window, MCB *mcb, LONG index, const void *data, LONG size, LONG copy) {
  const UIFUNCTABLE *e = Engine(mcb);
  return e && e->infSetUICBPointer ? e->infSetUICBPointer(window, index, data, size, copy) : nullptr;
}

DO_UI_DATA *GetDoUIData(HWND window, MCB *mcb) {
  const UIFUNCTABLE *e = Engine(mcb);
  return e && e->infGetDoUIData ? e->infGetDoUIData(window) : nullptr;
}

void *MdlAddonSupportCreateInstanceData(MCB *mcb, HWND window, LONG id, HMODULE a, HMODULE b) {
  const UIFUNCTABLE *e = Engine(mcb);
  return e && e->infAddonSupportCreateInstanceData
             ? e->infAddonSupportCreateInstanceData(GetDrvFuncTable(), window, id, a, b)
             : nullptr;
}

void *MdlAddonSupportCreateDialogInstanceData(MCB *mcb, HWND window, LONG id, HMODULE a, HMODULE b) {
  const UIFUNCTABLE *e = Engine(mcb);
  return e && e->infAddonSupportCreateDialogInstanceData
             ? e->infAddonSupportCreateDialogInstanceData(GetDrvFuncTable(), window, id, a, b)
             : nullptr;
}

#define UI_FORWARD_INSTANCE(name, entry)                          \
  LONG_PTR name(MCB *mcb, void *instance) {                      \
    const UIFUNCTABLE *e = Engine(mcb);                          \
    return e && e->entry ? e->entry(instance) : 0;               \
  }
UI_FORWARD_INSTANCE(MdlAddonSupportDestroyInstanceData, infAddonSupportDestroyInstanceData)
UI_FORWARD_INSTANCE(MdlAddonSupportGetDoUIData, infAddonSupportGetDoUIData)
UI_FORWARD_INSTANCE(MdlAddonSupportIsMainUIRunning, infAddonSupportIsMainUIRunning)
UI_FORWARD_INSTANCE(MdlAddonSupportGetCurrentUICB, infAddonSupportGetCurrentUICB)
UI_FORWARD_INSTANCE(MdlAddonSupportHideTooltip, infAddonSupportHideTooltip)
#undef UI_FORWARD_INSTANCE

LONG_PTR MdlAddonSupportSetTooltipWnd(MCB *mcb, void *instance, HWND window, LONG flag) {
  const UIFUNCTABLE *e = Engine(mcb);
  return e && e->infAddonSupportSetTooltipWnd ? e->infAddonSupportSetTooltipWnd(instance, window, flag) : 0;
}

LONG_PTR MdlAddonSupportDialogBox(MCB *mcb, HMODULE module, LPCWSTR name, HWND parent, void *proc,
                                  const DialogList *dialogs) {
  const UIFUNCTABLE *e = Engine(mcb);
  return e && e->infAddonSupportDialogBox
             ? e->infAddonSupportDialogBox(GetDrvFuncTable(), module, name, parent, proc, dialogs)
             : 0;
}

void *MdlAddonSupportGetTabInfo(MCB *mcb, void *instance) {
  const UIFUNCTABLE *e = Engine(mcb);
  return e && e->infAddonSupportGetTabInfo ? e->infAddonSupportGetTabInfo(instance) : nullptr;
}

LONG MdlAddCustomControl(MCB *mcb, MessageDispatch *dispatch, HMODULE module, const WCHAR *name) {
  const UIFUNCTABLE *e = Engine(mcb);
  return e && e->infAddCustomControl ? e->infAddCustomControl(dispatch, module, name) : 0;
}

LONG MdlRemoveCustomControl(MCB *mcb, MessageDispatch *dispatch, HMODULE module, const WCHAR *name) {
  const UIFUNCTABLE *e = Engine(mcb);
  return e && e->infRemoveCustomControl ? e->infRemoveCustomControl(dispatch, module, name) : 0;
}

CDEVMODE *MdlCustomControlSupportGetOldUICB(MCB *mcb, DI *di) {
  const UIFUNCTABLE *e = Engine(mcb);
  return e && e->infCustomControlSupportGetOldUICB ? e->infCustomControlSupportGetOldUICB(di) : nullptr;
}

CDEVMODE *MdlCustomControlSupportGetCurrentUICB(MCB *mcb, DI *di) {
  const UIFUNCTABLE *e = Engine(mcb);
  return e && e->infCustomControlSupportGetCurrentUICB ? e->infCustomControlSupportGetCurrentUICB(di)
                                                       : nullptr;
}

namespace {

// Each slot holds the function of its own name, so the table cannot drift from the slot list.
constexpr MDLCONFIG kDrvConfig = {
#define MDLCONFIG_INIT(slot, type, name) name,
    MDLCONFIG_SLOTS(MDLCONFIG_INIT)
#undef MDLCONFIG_INIT
};

}  // namespace

const MDLCONFIG *GetDrvFuncTable() { return &kDrvConfig; }
