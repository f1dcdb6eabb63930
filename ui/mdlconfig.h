// The forwarders of this DLL into the dialog engine's table (entries 9, 11, 12, 15 to 19 and 31
// to 44), published in the driver-configuration table's slots 50 to 55 and 97 to 110.
#pragma once

#include "uiconfig.h"

LONG MdlAddPropertyPages(MCB *mcb, DO_UI_DATA *record, const tabList *tabs, LONG count, HMODULE module,
                         HMODULE language, void *pageProc, void *pageCallback, CDEVMODE *, CDEVMODE *);
LONG EnumPageWindowHandles(MCB *mcb, HWND page, void *pairs);
LONG_PTR MdlAutoDialogSubclass(MCB *mcb, HWND window, UINT message, LPARAM parameter);
LONG MdlGetUICBIndex(HWND window, MCB *mcb, LONG index, LONG copy);
LONG MdlSetUICBIndex(HWND window, MCB *mcb, LONG index, LONG value, LONG copy);
void *MdlGetUICBPointer(HWND window, MCB *mcb, LONG index, LONG copy);
void *MdlSetUICBPointer(HWND window, MCB *mcb, LONG index, const void *data, LONG size, LONG copy);
DO_UI_DATA *GetDoUIData(HWND window, MCB *mcb);
void *MdlAddonSupportCreateInstanceData(MCB *mcb, HWND window, LONG id, HMODULE a, HMODULE b);
void *MdlAddonSupportCreateDialogInstanceData(MCB *mcb, HWND window, LONG id, HMODULE a, HMODULE b);
LONG_PTR MdlAddonSupportDestroyInstanceData(MCB *mcb, void *instance);
LONG_PTR MdlAddonSupportGetDoUIData(MCB *mcb, void *instance);
LONG_PTR MdlAddonSupportIsMainUIRunning(MCB *mcb, void *instance);
LONG_PTR MdlAddonSupportGetCurrentUICB(MCB *mcb, void *instance);
LONG_PTR MdlAddonSupportHideTooltip(MCB *mcb, void *instance);
LONG_PTR MdlAddonSupportSetTooltipWnd(MCB *mcb, void *instance, HWND window, LONG flag);
LONG_PTR MdlAddonSupportDialogBox(MCB *mcb, HMODULE module, LPCWSTR name, HWND parent, void *proc,
                                  const DialogList *dialogs);
void *MdlAddonSupportGetTabInfo(MCB *mcb, void *instance);
LONG MdlAddCustomControl(MCB *mcb, MessageDispatch *dispatch, HMODULE module, const WCHAR *name);
LONG MdlRemoveCustomControl(MCB *mcb, MessageDispatch *dispatch, HMODULE module, const WCHAR *name);
CDEVMODE *MdlCustomControlSupportGetOldUICB(MCB *mcb, DI *di);
CDEVMODE *MdlCustomControlSupportGetCurrentUICB(MCB *mcb, DI *di);
