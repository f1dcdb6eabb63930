// FindDispatch and one dispatcher per slot, each with its empty-slot rule.
#include "control_events.h"
#include "dispatch.h"
#include "sheet_info.h"
#include "show_hide.h"
#include "engine_strings.h"
#include "value_store.h"

const MessageDispatch *FindDispatch(const Control *c, DI *di) {
  if (!c) return nullptr;
  const LONG type = c->iType;
  if (di && di->pDispatch && di->pDispatch->type == type &&
      (type <= UICT_CUSTOM_BASE || di->iCustomGeneration == CustomTypeGeneration()))
    return di->pDispatch;
  const MessageDispatch *found = nullptr;
  if (type > UICT_CUSTOM_BASE) {
    // A copy is remembered, in the DI or (without one) per thread, so removing the type from
    // the tree leaves nothing dangling; a removal makes every DI search again.
    thread_local MessageDispatch t_entry;
    MessageDispatch *into = di ? &di->customEntry : &t_entry;
    const LONG generation = CustomTypeGeneration();
    if (!CustomFindDispatch(type, into)) return nullptr;
    if (di) di->iCustomGeneration = generation;
    found = into;
  } else {
    found = StandardFindDispatch(type);
  }
  if (found && di) di->pDispatch = found;
  return found;
}

BOOL IsStandardControl(const Control *c, LONG id) { return c && c->iControlId == id; }

BOOL DefaultHasChanged(const Control *c, DI *di) {
  if (!c || !c->pConstraints) return FALSE;
  for (const CONSTRAINTLIST *p = c->pConstraints; *p != CONSTRAINT_END; ++p)
    if (GetDICurrent(di, *p) != GetDIOld(di, *p)) return TRUE;
  return FALSE;
}

#define SLOT_OR(slot, fallback, ...)                    \
  const MessageDispatch *d = FindDispatch(c, di);       \
  if (!d || !d->slot) return fallback;                  \
  return d->slot(__VA_ARGS__)

LONG DispatchInit(HWND page, const Control *c, DI *di, BOOL first) { SLOT_OR(Init, 0, page, c, di, first); }
LONG DispatchUpdate(HWND page, const Control *c, DI *di) { SLOT_OR(Update, 0, page, c, di); }
LONG DispatchCheck(HWND page, const Control *c, DI *di, LONG id, LONG code, LONG position) {
  SLOT_OR(Check, 0, page, c, di, id, code, position);
}
LONG DispatchApply(HWND page, const Control *c, DI *di) { SLOT_OR(Apply, 0, page, c, di); }
LONG DispatchDefault(HWND page, const Control *c, DI *di, LONG mode, CDEVMODE *defaults) {
  SLOT_OR(Default, mode, page, c, di, mode, defaults);
}
LONG DispatchNotify(HWND page, const Control *c, DI *di, NMHDR *n) { SLOT_OR(Notify, 0, page, c, di, n); }
LONG DispatchMeasure(HWND page, const Control *c, DI *di, LONG id, void *item) {
  SLOT_OR(Measure, 0, page, c, di, id, item);
}
LONG DispatchDraw(HWND page, const Control *c, DI *di, LONG id, void *item) { SLOT_OR(Draw, 0, page, c, di, id, item); }
HBRUSH DispatchCtlColor(HWND page, const Control *c, DI *di, HDC dc, UINT message) {
  SLOT_OR(CtlColor, nullptr, page, c, di, dc, message);
}
LONG DispatchDeActivate(HWND page, const Control *c, DI *di) { SLOT_OR(DeActivate, 0, page, c, di); }
#undef SLOT_OR

BOOL DispatchIsControl(const Control *c, DI *di, LONG id) {
  const MessageDispatch *d = FindDispatch(c, di);
  if (!d) return FALSE;
  return d->IsControl ? d->IsControl(c, id) : IsStandardControl(c, id);
}

BOOL DispatchDestroy(HWND page, const Control *c, DI *di) {
  const MessageDispatch *d = FindDispatch(c, di);
  if (!d || !d->Destroy) return FALSE;
  d->Destroy(page, c, di);
  return TRUE;
}

BOOL DispatchHasChanged(const Control *c, DI *di) {
  const MessageDispatch *d = FindDispatch(c, di);
  return d && d->HasChanged ? d->HasChanged(c, di) : DefaultHasChanged(c, di);
}

LONG DispatchDisable(HWND page, const Control *c, DI *di) {
  const MessageDispatch *d = FindDispatch(c, di);
  if (d && d->Disable) return d->Disable(page, c, di);
  if (c) EnableControl(GetDlgItem(page, c->iControlId), FALSE, di);
  return 1;
}

LONG_PTR DispatchDefaultCallback(HWND window, const Control *c, DI *di, LONG reason, LONG code, void *data,
                                 LONG_PTR result) {
  if (reason < 1 || reason > 13) return result;
  const MessageDispatch *d = FindDispatch(c, di);
  if (!d) return result;
  if (reason == UIREASON_NOTIFY) return d->DefaultNotify ? d->DefaultNotify(window, c, di, code, data, result) : result;
  PFN_DispatchReason fn = reason == UIREASON_FILL_LIST ? d->DefaultFillList : d->DefaultReason[reason - 3];
  return fn ? fn(window, c, di, result) : result;
}

const WCHAR *DispatchGetTooltipText(HWND page, const Control *c, DI *di, LONG id, POINT point) {
  if (!c) return nullptr;
  LONG_PTR stringId = 0;
  if (c->iCallbackId > 0) {
    const LONG_PTR answer = ToolTipCallback(GetDlgItem(page, id), di, id, c->iCallbackId, UIREASON_TOOLTIP, c, point);
    if (answer > 65535) return reinterpret_cast<const WCHAR *>(answer);
    stringId = answer;
  }
  if (!stringId) {
    const MessageDispatch *d = FindDispatch(c, di);
    if (d && d->GetTooltipText) return d->GetTooltipText(page, c, di, id, point);
    stringId = c->iTooltipId;
  }
  if (stringId < 1 || stringId > 65534 || !di) return nullptr;
  return GetStringEx(di, di->hConfigInstance, di->hLangInstance, static_cast<LONG>(stringId), 3);
}
