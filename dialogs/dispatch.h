// The control dispatch framework: MessageDispatch, the handler entry of one control type (32
// typed slots, an empty slot null), the constant table of the 47 standard types, the run-time
// table of custom types above 1000, and one dispatcher per slot with its empty-slot rule.
#pragma once

#include <windows.h>

#include "uiconfig.h"
#include "uitables.h"

struct DI;

typedef LONG (*PFN_DispatchInit)(HWND page, const Control *, DI *, BOOL first);
typedef LONG (*PFN_DispatchPage)(HWND page, const Control *, DI *);
typedef LONG (*PFN_DispatchCheck)(HWND page, const Control *, DI *, LONG id, LONG code, LONG position);
typedef BOOL (*PFN_DispatchIsControl)(const Control *, LONG id);
typedef LONG (*PFN_DispatchDefault)(HWND page, const Control *, DI *, LONG mode, CDEVMODE *defaults);
typedef void (*PFN_DispatchDestroy)(HWND page, const Control *, DI *);
typedef LONG (*PFN_DispatchNotify)(HWND page, const Control *, DI *, NMHDR *);
typedef BOOL (*PFN_DispatchHasChanged)(const Control *, DI *);
// The item structure is the MEASUREITEMSTRUCT or DRAWITEMSTRUCT of the message.
typedef LONG (*PFN_DispatchItem)(HWND page, const Control *, DI *, LONG id, void *item);
typedef HBRUSH (*PFN_DispatchCtlColor)(HWND page, const Control *, DI *, HDC, UINT message);
typedef BOOL (*PFN_DispatchClass)(HMODULE module, const WCHAR *baseName);
typedef const WCHAR *(*PFN_DispatchTooltip)(HWND page, const Control *, DI *, LONG id, POINT);
// Default handlers of callback reasons 1 and 3 to 13: (control window, Control, DI, result).
typedef LONG_PTR (*PFN_DispatchReason)(HWND window, const Control *, DI *, LONG_PTR result);
// Reason 2 also takes the record's notification code and data.
typedef LONG_PTR (*PFN_DispatchReasonNotify)(HWND window, const Control *, DI *, LONG code, void *data,
                                             LONG_PTR result);

struct MessageDispatch {
  LONG_PTR type;                          // 0
  PFN_DispatchInit Init;                  // 1
  PFN_DispatchPage Update;                // 2
  PFN_DispatchCheck Check;                // 3
  PFN_DispatchIsControl IsControl;        // 4
  PFN_DispatchPage Apply;                 // 5
  PFN_DispatchDefault Default;            // 6
  PFN_DispatchDestroy Destroy;            // 7
  PFN_DispatchNotify Notify;              // 8
  PFN_DispatchHasChanged HasChanged;      // 9
  PFN_DispatchItem Measure;               // 10
  PFN_DispatchItem Draw;                  // 11
  PFN_DispatchPage Disable;               // 12
  PFN_DispatchCtlColor CtlColor;          // 13
  PFN_DispatchClass RegisterClass;        // 14
  PFN_DispatchClass UnRegisterClass;      // 15
  PFN_DispatchTooltip GetTooltipText;     // 16
  void *unused17;                         // 17: never filled, never called
  PFN_DispatchPage DeActivate;            // 18
  PFN_DispatchReason DefaultFillList;     // 19: reason 1
  PFN_DispatchReasonNotify DefaultNotify; // 20: reason 2
  PFN_DispatchReason DefaultReason[11];   // 21 to 31: reasons 3 to 13
};
static_assert(sizeof(MessageDispatch) == 32 * sizeof(void *), "32 slots");
static_assert(offsetof(MessageDispatch, RegisterClass) == 14 * sizeof(void *), "slot 14");
static_assert(offsetof(MessageDispatch, DeActivate) == 18 * sizeof(void *), "slot 18");
static_assert(offsetof(MessageDispatch, DefaultNotify) == 20 * sizeof(void *), "slot 20");

constexpr int NUM_STANDARD_TYPES = 47;

// The constant table: entry n serves type n (types 15 to 18 and 34 have no entry).
extern const MessageDispatch StandardMessageDispatch[];
extern const int NumStandardMessageDispatch;

// The entry of a control's type (the DI's remembered entry when its type matches; binary
// search of the standard table; the custom-type tree above 1000); null for a type without one.
const MessageDispatch *FindDispatch(const Control *, DI *);
const MessageDispatch *StandardFindDispatch(LONG type);

// Slot 14 (15) of every standard entry in type order. Register stops at the first that
// answers 0, an empty slot counting as success; unregister goes through every entry. The
// result is 1 when every call succeeded.
BOOL RegisterControls(HMODULE module, const WCHAR *baseName);
BOOL UnRegisterControls(HMODULE module, const WCHAR *baseName);
// The same over any table of entries.
BOOL RegisterControlsIn(const MessageDispatch *table, int count, HMODULE module, const WCHAR *baseName);
BOOL UnRegisterControlsIn(const MessageDispatch *table, int count, HMODULE module, const WCHAR *baseName);

// ---- dispatchers ------------------------------------------------------------------------
LONG DispatchInit(HWND page, const Control *, DI *, BOOL first);
LONG DispatchUpdate(HWND page, const Control *, DI *);
LONG DispatchCheck(HWND page, const Control *, DI *, LONG id, LONG code, LONG position);
BOOL DispatchIsControl(const Control *, DI *, LONG id);
LONG DispatchApply(HWND page, const Control *, DI *);
LONG DispatchDefault(HWND page, const Control *, DI *, LONG mode, CDEVMODE *defaults);
BOOL DispatchDestroy(HWND page, const Control *, DI *);
LONG DispatchNotify(HWND page, const Control *, DI *, NMHDR *);
BOOL DispatchHasChanged(const Control *, DI *);
LONG DispatchMeasure(HWND page, const Control *, DI *, LONG id, void *item);
LONG DispatchDraw(HWND page, const Control *, DI *, LONG id, void *item);
LONG DispatchDisable(HWND page, const Control *, DI *);
HBRUSH DispatchCtlColor(HWND page, const Control *, DI *, HDC, UINT message);
LONG DispatchDeActivate(HWND page, const Control *, DI *);
// The default handler of reason (1 to 13) for the control; the result unchanged when the type,
// the slot or the reason has none.
LONG_PTR DispatchDefaultCallback(HWND window, const Control *, DI *, LONG reason, LONG code, void *data,
                                 LONG_PTR result);
// The tooltip text of a control: the model's answer, the type's slot, else the Control's
// tooltip id; null for none (string ids outside 1 to 65534).
const WCHAR *DispatchGetTooltipText(HWND page, const Control *, DI *, LONG id, POINT point);

// Whether a window id belongs to the record when the type has no IsControl slot.
BOOL IsStandardControl(const Control *, LONG id);
// Whether any setting of the control's constraint list differs between the copies.
BOOL DefaultHasChanged(const Control *, DI *);

// ---- custom types (entries 41 and 42) -----------------------------------------------------
LONG infAddCustomControl(MessageDispatch *entry, HMODULE module, const WCHAR *baseName);
LONG infRemoveCustomControl(MessageDispatch *entry, HMODULE module, const WCHAR *baseName);
// Copies the entry of a custom type into *out under the tree's lock; false when none.
bool CustomFindDispatch(LONG type, MessageDispatch *out);
// Bumped whenever a custom type is removed, so a DI's remembered copy is searched again.
LONG CustomTypeGeneration();
void InitCustomTypes();
void DeleteCustomTypes();
// For tests: the tree's types in order, with its balance marks checked; -1 when unbalanced,
// else its height.
int CustomTypesCheck(LONG *types, int capacity, int *count);
