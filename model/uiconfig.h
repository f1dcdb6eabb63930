// The two function tables between the printer interface DLL and the dialog engine, as typed
// structs: MDLCONFIG, the driver-configuration table (111 slots) the printer interface DLL
// hands to the dialog engine and add-ons, and UIFUNCTABLE, the engine's 47-entry table from
// its "GetUIFuncTable", whose first nine entries the printer interface DLL replaces at every
// MCB build. The slot order is the interface between two separately built libraries: every
// slot's position is checked at compile time, so a reordering cannot silently call the wrong
// function. Both sides include this header.
//
// Settled here: entries 41 and 42 take the engine's MessageDispatch record and entries 43 and
// 44 its dialog-information record (DI), the objects the driver-side forwarders call their
// "instance"; the host's add-page function is called (host handle, command, parameter 1,
// parameter 2).
#pragma once

#include <windows.h>

#include <cstddef>

#include "mcb.h"
#include "uitables.h"

struct DO_UI_DATA;       // the sheet record, private to the printer interface DLL
struct MessageDispatch;  // the dialog engine's per-type handler table
struct DI;               // the dialog engine's dialog-information record
struct MDLCONFIG;

// ---- MDLCONFIG ---------------------------------------------------------------------------------
typedef BOOL (*PFN_MdlGetFullDeviceMode)(MCB *, HANDLE, CDEVMODE *, const WCHAR *, const DEVMODEW *);
typedef const void *(*PFN_MdlGetActionList)(MCB *, LONG kind);
typedef LONG (*PFN_MdlEnableDuplex)(MCB *, CDEVMODE *, const LONG *value);
typedef LONG (*PFN_MdlSetCopyCount)(MCB *, CDEVMODE *, const LONG *value, LONG *out);
typedef LONG (*PFN_MdlEnumPaperBins)(MCB *, CDEVMODE *, const LONG *count, void *output);
typedef LONG (*PFN_MdlGetSetPaperBins)(MCB *, CDEVMODE *, const LONG *newBin, LONG *out);
typedef LONG (*PFN_MdlGetSetPrintOrient)(MCB *, CDEVMODE *, const LONG *newOrientation);
typedef LONG (*PFN_MdlUpdateDevmode)(DO_UI_DATA *);
typedef BOOL (*PFN_MdlGetDefaultValue)(MCB *, CDEVMODE *, DWORD item, LONG *out);
typedef LONG (*PFN_MdlGetItemCount)(MCB *, CDEVMODE *, DWORD item, LONG count);
typedef LONG (*PFN_MdlDefaultUICB)(MCB *, CDEVMODE *);
typedef BOOL (*PFN_MdlIsDefaultUICBValid)(MCB *);
typedef LONG (*PFN_MdlOfMcb)(MCB *);
typedef LONG (*PFN_MdlOfMcbIndex)(MCB *, LONG);
typedef const WCHAR *(*PFN_MdlGetModuleName)(MCB *, LONG index);
typedef LONG (*PFN_MdlRecordQuery)(MCB *, CDEVMODE *);
typedef LONG (*PFN_MdlRecordIndexQuery)(MCB *, CDEVMODE *, LONG index);
typedef SETTINGREF (*PFN_MdlOffsetQuery)(MCB *);
typedef LONG (*PFN_MdlGetApplicationInt)(const WCHAR *printer, const WCHAR *value, LONG fallback);
typedef BOOL (*PFN_MdlSetApplicationInt)(const WCHAR *printer, const WCHAR *value, LONG v);
typedef LONG (*PFN_MdlAddPropertyPages)(MCB *, DO_UI_DATA *, const tabList *, LONG count,
                                        HMODULE module, HMODULE language, void *pageProc,
                                        void *pageCallback, CDEVMODE *, CDEVMODE *);
typedef LONG_PTR (*PFN_MdlAutoDialogSubclass)(MCB *, HWND, UINT message, LPARAM);
typedef LONG (*PFN_MdlGetUICBIndex)(HWND, MCB *, LONG index, LONG copy);
typedef LONG (*PFN_MdlSetUICBIndex)(HWND, MCB *, LONG index, LONG value, LONG copy);
typedef void *(*PFN_MdlGetUICBPointer)(HWND, MCB *, LONG index, LONG copy);
typedef void *(*PFN_MdlSetUICBPointer)(HWND, MCB *, LONG index, const void *data, LONG size, LONG copy);
typedef LONG_PTR (*PFN_DoUIDriverCallback)(DO_UI_DATA *, void *callbackData, void *event);
typedef LONG_PTR (*PFN_DoUIAddPage)(DO_UI_DATA *, UINT command, LPARAM, LPARAM);
typedef LONG (*PFN_DoUIPropSheet)(DO_UI_DATA *, CDEVMODE *settings, LONG final);
typedef const void *(*PFN_DoUIGetTable)(DO_UI_DATA *);
typedef MCB *(*PFN_DoUIGetMCB)(DO_UI_DATA *);
typedef HMODULE (*PFN_DoUIGetModule)(DO_UI_DATA *);
typedef const WCHAR *(*PFN_DoUIGetText)(DO_UI_DATA *);
typedef HWND (*PFN_DoUIGetWindow)(DO_UI_DATA *);
typedef HANDLE (*PFN_DoUIGetHandle)(DO_UI_DATA *);
typedef void *(*PFN_DoUIGetPointer)(DO_UI_DATA *);
typedef LONG (*PFN_DoUIGetValue)(DO_UI_DATA *);
typedef CDEVMODE *(*PFN_DoUIGetRecord)(DO_UI_DATA *);
typedef LONG (*PFN_DoUISetValue)(DO_UI_DATA *, LONG);
typedef LONG (*PFN_DoUISetHandle)(DO_UI_DATA *, HANDLE);
typedef LONG (*PFN_DoUISetPointer)(DO_UI_DATA *, void *);
typedef BOOL (*PFN_DoUIIs)(DO_UI_DATA *);
typedef void *(*PFN_MdlAddonCreateInstance)(MCB *, HWND, LONG id, HMODULE, HMODULE);
typedef LONG_PTR (*PFN_MdlAddonOfInstance)(MCB *, void *instance);
typedef LONG_PTR (*PFN_MdlAddonSetTooltipWnd)(MCB *, void *instance, HWND, LONG flag);
typedef LONG_PTR (*PFN_MdlAddonDialogBox)(MCB *, HMODULE, LPCWSTR templateName, HWND parent,
                                          void *dialogProc, const DialogList *);
typedef void *(*PFN_MdlAddonGetTabInfo)(MCB *, void *instance);
typedef LONG (*PFN_MdlCustomControl)(MCB *, MessageDispatch *, HMODULE, const WCHAR *className);
typedef CDEVMODE *(*PFN_MdlCustomControlRecord)(MCB *, DI *);

#define MDLCONFIG_SLOTS(X)                                                                    \
  X(0, PFN_MdlGetFullDeviceMode, MdlGetFullDeviceMode)                                        \
  X(1, PFN_EVALUATEDEPENDENCIES, MdlEvaluateDependencies)                                     \
  X(2, PFN_MdlGetActionList, MdlGetActionList)                                                \
  X(3, PFN_MdlEnableDuplex, MdlEnableDuplex)                                                  \
  X(4, PFN_MdlSetCopyCount, MdlSetCopyCount)                                                  \
  X(5, PFN_MdlEnumPaperBins, MdlEnumPaperBins)                                                \
  X(6, PFN_MdlGetSetPaperBins, MdlGetSetPaperBins)                                            \
  X(7, PFN_MdlGetSetPrintOrient, MdlGetSetPrintOrient)                                        \
  X(8, PFN_MdlUpdateDevmode, MdlUpdateDevmode)                                                \
  X(9, PFN_MdlGetDefaultValue, MdlGetDefaultValue)                                            \
  X(10, PFN_MdlGetItemCount, MdlGetItemCount)                                                 \
  X(11, PFN_MdlDefaultUICB, MdlDefaultUICB)                                                   \
  X(12, PFN_MdlIsDefaultUICBValid, MdlIsDefaultUICBValid)                                     \
  X(13, PFN_MdlOfMcb, MdlGetNumModules)                                                       \
  X(14, PFN_MdlOfMcbIndex, MdlGetModuleOffset)                                                \
  X(15, PFN_MdlOfMcbIndex, MdlGetModuleDescriptionID)                                         \
  X(16, PFN_MdlGetModuleName, MdlGetModuleName)                                               \
  X(17, PFN_MdlOfMcbIndex, MdlIsModuleKernelMode)                                             \
  X(18, PFN_MdlRecordQuery, MdlIsOrientationPortrait)                                         \
  X(19, PFN_MdlRecordQuery, MdlIsMirror)                                                      \
  X(20, PFN_MdlRecordQuery, MdlIsNegative)                                                    \
  X(21, PFN_MdlRecordQuery, MdlIsEdgeToEdge)                                                  \
  X(22, PFN_MdlRecordQuery, MdlIsPaperEnvelope)                                               \
  X(23, PFN_MdlRecordQuery, MdlIsUnitsImperial)                                               \
  X(24, PFN_MdlRecordIndexQuery, MdlIsPaperSizeValid)                                         \
  X(25, PFN_MdlRecordIndexQuery, MdlIsOrientationValid)                                       \
  X(26, PFN_MdlRecordQuery, MdlHasSeparators)                                                 \
  X(27, PFN_MdlRecordQuery, MdlGetMinWidth)                                                   \
  X(28, PFN_MdlRecordQuery, MdlGetMinLength)                                                  \
  X(29, PFN_MdlRecordQuery, MdlGetMaxWidth)                                                   \
  X(30, PFN_MdlRecordQuery, MdlGetMaxLength)                                                  \
  X(31, PFN_MdlRecordQuery, MdlGetScale)                                                      \
  X(32, PFN_MdlRecordQuery, MdlGetRotation)                                                   \
  X(33, PFN_MdlRecordQuery, MdlGetPaperResolutionUnits)                                       \
  X(34, PFN_MdlRecordQuery, MdlGetMultiUp)                                                    \
  X(35, PFN_MdlRecordQuery, MdlGetMultiUpRows)                                                \
  X(36, PFN_MdlRecordQuery, MdlGetMultiUpColumns)                                             \
  X(37, PFN_MdlRecordQuery, MdlGetPaperMarginTop)                                             \
  X(38, PFN_MdlRecordQuery, MdlGetPaperMarginLeft)                                            \
  X(39, PFN_MdlRecordQuery, MdlGetPaperMarginBottom)                                          \
  X(40, PFN_MdlRecordQuery, MdlGetPaperMarginRight)                                           \
  X(41, PFN_MdlRecordQuery, MdlGetPaperWidth)                                                 \
  X(42, PFN_MdlRecordQuery, MdlGetPaperLength)                                                \
  X(43, PFN_MdlRecordQuery, MdlGetPaperUnits)                                                 \
  X(44, PFN_MdlRecordQuery, MdlGetPaperSizeCount)                                             \
  X(45, PFN_MdlRecordQuery, MdlGetOrientationCount)                                           \
  X(46, PFN_MdlOffsetQuery, MdlGetPaperSizeOffset)                                            \
  X(47, PFN_MdlOffsetQuery, MdlGetOrientationOffset)                                          \
  X(48, PFN_MdlGetApplicationInt, MdlGetApplicationInt)                                       \
  X(49, PFN_MdlSetApplicationInt, MdlSetApplicationInt)                                       \
  X(50, PFN_MdlAddPropertyPages, MdlAddPropertyPages)                                         \
  X(51, PFN_MdlAutoDialogSubclass, MdlAutoDialogSubclass)                                     \
  X(52, PFN_MdlGetUICBIndex, MdlGetUICBIndex)                                                 \
  X(53, PFN_MdlSetUICBIndex, MdlSetUICBIndex)                                                 \
  X(54, PFN_MdlGetUICBPointer, MdlGetUICBPointer)                                             \
  X(55, PFN_MdlSetUICBPointer, MdlSetUICBPointer)                                             \
  X(56, PFN_DoUIDriverCallback, DoUIDriverCallback)                                           \
  X(57, PFN_DoUIAddPage, DoUIAddPage)                                                         \
  X(58, PFN_DoUIPropSheet, DoUIPropSheet)                                                     \
  X(59, PFN_DoUIGetTable, DoUIGetTabList)                                                     \
  X(60, PFN_DoUIGetTable, DoUIGetDialogList)                                                  \
  X(61, PFN_DoUIGetTable, DoUIGetWarningList)                                                 \
  X(62, PFN_DoUIGetTable, DoUIGetPageChangeWarningList)                                       \
  X(63, PFN_DoUIGetTable, DoUIGetOKOrApplyWarningList)                                        \
  X(64, PFN_DoUIGetTable, DoUIGetHTMLResourceList)                                            \
  X(65, PFN_DoUIGetMCB, DoUIGetMCB)                                                           \
  X(66, PFN_DoUIGetModule, DoUIGetLangInstance)                                               \
  X(67, PFN_DoUIGetModule, DoUIGetConfigInstance)                                             \
  X(68, PFN_DoUIGetText, DoUIGetApplicationTitle)                                             \
  X(69, PFN_DoUIGetText, DoUIGetApplicationCaption)                                           \
  X(70, PFN_DoUIGetText, DoUIGetAboutCaption)                                                 \
  X(71, PFN_DoUIGetWindow, DoUIGetParentWindow)                                               \
  X(72, PFN_DoUIGetHandle, DoUIGetPropSheetInstance)                                          \
  X(73, PFN_DoUIGetHandle, DoUIGetComPropSheetInstance)                                       \
  X(74, PFN_DoUIGetPointer, DoUIGetExtraPages)                                                \
  X(75, PFN_DoUIGetValue, DoUIGetNumberOfExtraPages)                                          \
  X(76, PFN_DoUIGetValue, DoUIGetUICBSize)                                                    \
  X(77, PFN_DoUIGetValue, DoUIGetSaveUICBSize)                                                \
  X(78, PFN_DoUIGetValue, DoUIGetFullUICBSize)                                                \
  X(79, PFN_DoUIGetValue, DoUIGetOffsetPS)                                                    \
  X(80, PFN_DoUIGetValue, DoUIGetOffsetSS)                                                    \
  X(81, PFN_DoUIGetRecord, DoUIGetUICB)                                                       \
  X(82, PFN_DoUIGetRecord, DoUIGetDefaultUICB)                                                \
  X(83, PFN_DoUISetValue, DoUISetOK)                                                          \
  X(84, PFN_DoUISetHandle, DoUISetPropSheetInstance)                                          \
  X(85, PFN_DoUISetValue, DoUIAdjustDIReference)                                              \
  X(86, PFN_DoUISetPointer, DoUISetExtraPages)                                                \
  X(87, PFN_DoUISetValue, DoUISetNumberOfExtraPages)                                          \
  X(88, PFN_DoUIIs, DoUIIsAddPageValid)                                                       \
  X(89, PFN_DoUIIs, DoUIIsPropSheetValid)                                                     \
  X(90, PFN_DoUIIs, DoUIIsOK)                                                                 \
  X(91, PFN_DoUIIs, DoUIIsDocumentSticky)                                                     \
  X(92, PFN_DoUIIs, DoUIIsPrinterSticky)                                                      \
  X(93, PFN_DoUIIs, DoUIIsDIReferenced)                                                       \
  X(94, PFN_DoUIIs, DoUIAreAllDisabled)                                                       \
  X(95, PFN_DoUIIs, DoUIUseStartDocDialogs)                                                   \
  X(96, PFN_DoUIIs, DoUIUseFontDownLoader)                                                    \
  X(97, PFN_MdlAddonCreateInstance, MdlAddonSupportCreateInstanceData)                        \
  X(98, PFN_MdlAddonCreateInstance, MdlAddonSupportCreateDialogInstanceData)                  \
  X(99, PFN_MdlAddonOfInstance, MdlAddonSupportDestroyInstanceData)                           \
  X(100, PFN_MdlAddonOfInstance, MdlAddonSupportGetDoUIData)                                  \
  X(101, PFN_MdlAddonOfInstance, MdlAddonSupportIsMainUIRunning)                              \
  X(102, PFN_MdlAddonOfInstance, MdlAddonSupportGetCurrentUICB)                               \
  X(103, PFN_MdlAddonOfInstance, MdlAddonSupportHideTooltip)                                  \
  X(104, PFN_MdlAddonSetTooltipWnd, MdlAddonSupportSetTooltipWnd)                             \
  X(105, PFN_MdlAddonDialogBox, MdlAddonSupportDialogBox)                                     \
  X(106, PFN_MdlAddonGetTabInfo, MdlAddonSupportGetTabInfo)                                   \
  X(107, PFN_MdlCustomControl, MdlAddCustomControl)                                           \
  X(108, PFN_MdlCustomControl, MdlRemoveCustomControl)                                        \
  X(109, PFN_MdlCustomControlRecord, MdlCustomControlSupportGetOldUICB)                       \
  X(110, PFN_MdlCustomControlRecord, MdlCustomControlSupportGetCurrentUICB)

constexpr int MDLCONFIG_NUM_SLOTS = 111;

struct MDLCONFIG {
#define MDLCONFIG_FIELD(slot, type, name) type name;
  MDLCONFIG_SLOTS(MDLCONFIG_FIELD)
#undef MDLCONFIG_FIELD
};
#define MDLCONFIG_CHECK(slot, type, name)                                             \
  static_assert(offsetof(MDLCONFIG, name) == (slot) * sizeof(void *), #name " slot"); \
  static_assert(sizeof(type) == sizeof(void *), #name " is one pointer");
MDLCONFIG_SLOTS(MDLCONFIG_CHECK)
#undef MDLCONFIG_CHECK
static_assert(sizeof(MDLCONFIG) == MDLCONFIG_NUM_SLOTS * sizeof(void *), "111 slots");

// ---- the dialog engine's table -------------------------------------------------------------------
typedef LONG (*PFN_infAddPropertyPages)(const MDLCONFIG *, DO_UI_DATA *, const tabList *, LONG count,
                                        HMODULE module, HMODULE language, void *pageProc,
                                        void *pageCallback, CDEVMODE *, CDEVMODE *);
typedef LONG (*PFN_infDoPropertySheets)(const MDLCONFIG *, DO_UI_DATA *);
typedef LONG (*PFN_infEnumPageHandles)(HWND page, void *pairs);
typedef LONG_PTR (*PFN_infAutoDialogSubclass)(HWND, UINT message, LPARAM);
typedef LONG (*PFN_infGetUICBIndex)(HWND, LONG index, LONG copy);
typedef LONG (*PFN_infSetUICBIndex)(HWND, LONG index, LONG value, LONG copy);
typedef void *(*PFN_infGetUICBPointer)(HWND, LONG index, LONG copy);
typedef void *(*PFN_infSetUICBPointer)(HWND, LONG index, const void *data, LONG size, LONG copy);
typedef DO_UI_DATA *(*PFN_infGetDoUIData)(HWND);
typedef void *(*PFN_infAddonCreateInstance)(const MDLCONFIG *, HWND, LONG id, HMODULE, HMODULE);
typedef LONG_PTR (*PFN_infAddonOfInstance)(void *instance);
typedef LONG_PTR (*PFN_infAddonSetTooltipWnd)(void *instance, HWND, LONG flag);
typedef LONG_PTR (*PFN_infAddonDialogBox)(const MDLCONFIG *, HMODULE, LPCWSTR templateName,
                                          HWND parent, void *dialogProc, const DialogList *);
typedef void *(*PFN_infAddonGetTabInfo)(void *instance);
typedef LONG (*PFN_infCustomControl)(MessageDispatch *, HMODULE, const WCHAR *className);
typedef CDEVMODE *(*PFN_infCustomControlRecord)(DI *);
typedef void *PFN_infOther;  // entries this DLL never calls (their shapes are the engine's)

#define UIFUNCTABLE_SLOTS(X)                                                 \
  X(0, PFN_MdlGetFullDeviceMode, infGetFullDeviceMode)                       \
  X(1, PFN_EVALUATEDEPENDENCIES, infEvaluateDependencies)                    \
  X(2, PFN_MdlGetActionList, infGetActionList)                               \
  X(3, PFN_MdlEnableDuplex, infEnableDuplex)                                 \
  X(4, PFN_MdlSetCopyCount, infSetCopyCount)                                 \
  X(5, PFN_MdlEnumPaperBins, infEnumPaperBins)                               \
  X(6, PFN_MdlGetSetPaperBins, infGetSetPaperBins)                           \
  X(7, PFN_MdlGetSetPrintOrient, infGetSetPrintOrient)                       \
  X(8, PFN_MdlUpdateDevmode, infUpdateDevmode)                               \
  X(9, PFN_infAddPropertyPages, infAddPropertyPages)                         \
  X(10, PFN_infDoPropertySheets, infDoPropertySheets)                        \
  X(11, PFN_infEnumPageHandles, infEnumPageHandles)                          \
  X(12, PFN_infAutoDialogSubclass, infAutoDialogSubclass)                    \
  X(13, PFN_infOther, infDefaultCBHandler)                                   \
  X(14, PFN_infOther, infOpenFileHook)                                       \
  X(15, PFN_infGetUICBIndex, infGetUICBIndex)                                \
  X(16, PFN_infSetUICBIndex, infSetUICBIndex)                                \
  X(17, PFN_infGetUICBPointer, infGetUICBPointer)                            \
  X(18, PFN_infSetUICBPointer, infSetUICBPointer)                            \
  X(19, PFN_infGetDoUIData, infGetDoUIData)                                  \
  X(20, PFN_infOther, infEvaluateChangedDependencies)                        \
  X(21, PFN_infOther, infShowStartDocDialog)                                 \
  X(22, PFN_infOther, infAddString)                                          \
  X(23, PFN_infOther, infUpdateString)                                       \
  X(24, PFN_infOther, infRemoveString)                                       \
  X(25, PFN_infOther, infAddSetting)                                         \
  X(26, PFN_infOther, infUpdateSetting)                                      \
  X(27, PFN_infOther, infRemoveSetting)                                      \
  X(28, PFN_infOther, infAddHideDependency)                                  \
  X(29, PFN_infOther, infAddDisableDependency)                               \
  X(30, PFN_infOther, infRemoveControl)                                      \
  X(31, PFN_infAddonCreateInstance, infAddonSupportCreateInstanceData)       \
  X(32, PFN_infAddonCreateInstance, infAddonSupportCreateDialogInstanceData) \
  X(33, PFN_infAddonOfInstance, infAddonSupportDestroyInstanceData)          \
  X(34, PFN_infAddonOfInstance, infAddonSupportGetDoUIData)                  \
  X(35, PFN_infAddonOfInstance, infAddonSupportIsMainUIRunning)              \
  X(36, PFN_infAddonOfInstance, infAddonSupportGetCurrentUICB)               \
  X(37, PFN_infAddonOfInstance, infAddonSupportHideTooltip)                  \
  X(38, PFN_infAddonSetTooltipWnd, infAddonSupportSetTooltipWnd)             \
  X(39, PFN_infAddonDialogBox, infAddonSupportDialogBox)                     \
  X(40, PFN_infAddonGetTabInfo, infAddonSupportGetTabInfo)                   \
  X(41, PFN_infCustomControl, infAddCustomControl)                           \
  X(42, PFN_infCustomControl, infRemoveCustomControl)                        \
  X(43, PFN_infCustomControlRecord, infCustomControlSupportGetOldUICB)       \
  X(44, PFN_infCustomControlRecord, infCustomControlSupportGetCurrentUICB)   \
  X(45, PFN_infOther, infInitialiseCarts)                                    \
  X(46, PFN_infOther, infDestroyCarts)

constexpr int UIFUNCTABLE_NUM_ENTRIES = 47;
// Entries 0 to 8 of the engine's table are the driver's (MDLCONFIG slots 0 to 8).
constexpr int UIFUNCTABLE_DRIVER_ENTRIES = 9;

struct UIFUNCTABLE {
#define UIFUNCTABLE_FIELD(slot, type, name) type name;
  UIFUNCTABLE_SLOTS(UIFUNCTABLE_FIELD)
#undef UIFUNCTABLE_FIELD
};
#define UIFUNCTABLE_CHECK(slot, type, name)                                             \
  static_assert(offsetof(UIFUNCTABLE, name) == (slot) * sizeof(void *), #name " entry"); \
  static_assert(sizeof(type) == sizeof(void *), #name " is one pointer");
UIFUNCTABLE_SLOTS(UIFUNCTABLE_CHECK)
#undef UIFUNCTABLE_CHECK
static_assert(sizeof(UIFUNCTABLE) == UIFUNCTABLE_NUM_ENTRIES * sizeof(void *), "47 entries");

// The engine's export "GetUIFuncTable".
typedef UIFUNCTABLE *(*PFN_GetUIFuncTable)();

// Entries 0 to 8 of the MCB's engine table := MDLCONFIG slots 0 to 8 of its driver-
// configuration table. The engine's table is one writable table shared by every thread of the
// process: each entry is read and, only when it differs, written with atomic operations, so
// concurrent builds never race. Answers 1; 0 when the MCB has either table missing.
LONG PatchVARKO5CDispatchTable(MCB *mcb);
