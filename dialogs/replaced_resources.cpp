// Replaced resources, tracked memory, private Control arrays and entries 22 to 30.
#include "replaced_resources.h"

#include <cstring>

#include "avl.h"
#include "bridge.h"
#include "engine_heap.h"

namespace {

int ResourceCmp(const void *a, const void *b) {
  const auto *x = static_cast<const RT *>(a);
  const auto *y = static_cast<const RT *>(b);
  if (x->kind != y->kind) return x->kind < y->kind ? -1 : 1;
  return x->id < y->id ? -1 : x->id > y->id ? 1 : 0;
}

AVL **Root(DI *di) { return reinterpret_cast<AVL **>(&di->pReplaced); }

// Tracked block header, sized for native pointers; the area behind it stays 16-aligned.
struct alignas(16) Tracked {
  Tracked *next;
  Tracked *prev;
  size_t size;
};

LONG TextBytes(const WCHAR *text) {
  LONG n = 0;
  while (text[n]) ++n;
  return (n + 1) * static_cast<LONG>(sizeof(WCHAR));
}

}  // namespace

BOOL AddReplacedResource(DI *di, LONG kind, LONG id, const void *address, LONG length) {
  if (!di) return FALSE;
  RT r{id, kind, length, address};
  bool existed = false;
  return tinsert(&r, sizeof r, Root(di), ResourceCmp, &existed) ? TRUE : FALSE;
}

RT *FindReplacedResource(DI *di, LONG kind, LONG id) {
  if (!di) return nullptr;
  RT key{id, kind, 0, nullptr};
  return static_cast<RT *>(tfind(&key, *Root(di), ResourceCmp));
}

BOOL RemoveReplacedResource(DI *di, LONG kind, LONG id) {
  if (!di) return FALSE;
  RT key{id, kind, 0, nullptr};
  return tdelete(&key, Root(di), ResourceCmp) ? TRUE : FALSE;
}

LONG GetReplacedString(DI *di, LONG id, WCHAR *destination, LONG capacity) {
  const RT *r = FindReplacedResource(di, RT_KIND_TEXT, id);
  if (!r || !r->address || !destination || capacity <= 0) return 0;
  const auto *text = static_cast<const WCHAR *>(r->address);
  LONG chars = r->length / static_cast<LONG>(sizeof(WCHAR));
  if (chars > capacity) chars = capacity;
  LONG n = 0;
  while (n < chars - 1 && text[n]) ++n;
  std::memcpy(destination, text, static_cast<size_t>(n) * sizeof(WCHAR));
  destination[n] = 0;
  return r->length;
}

void MemoryTrackInit(DI *di) {
  if (!di || di->pTracked) return;
  auto *head = static_cast<Tracked *>(dlgheap::_calloc(sizeof(Tracked)));
  if (!head) return;
  head->next = head->prev = head;
  di->pTracked = head;
}

void *MemoryTrackAlloc(DI *di, size_t size) {
  if (!di) return nullptr;
  MemoryTrackInit(di);
  auto *head = static_cast<Tracked *>(di->pTracked);
  if (!head || size > SIZE_MAX - sizeof(Tracked)) return nullptr;
  auto *t = static_cast<Tracked *>(dlgheap::_calloc(sizeof(Tracked) + size));
  if (!t) return nullptr;
  t->size = size;
  t->next = head->next;
  t->prev = head;
  head->next->prev = t;
  head->next = t;
  return t + 1;
}

void MemoryTrackFree(void *area) {
  if (!area) return;
  Tracked *t = static_cast<Tracked *>(area) - 1;
  t->prev->next = t->next;
  t->next->prev = t->prev;
  dlgheap::_free(t);
}

void MemoryTrackFreeAll(DI *di) {
  if (!di || !di->pTracked) return;
  auto *head = static_cast<Tracked *>(di->pTracked);
  for (Tracked *t = head->next; t != head;) {
    Tracked *next = t->next;
    dlgheap::_free(t);
    t = next;
  }
  dlgheap::_free(head);
  di->pTracked = nullptr;
}

void FreeReplacedResources(DI *di) {
  if (!di) return;
  tdestroy(Root(di));
  MemoryTrackFreeAll(di);
}

namespace {

const TAB *FindTab(DI *di, LONG templateId) {
  const auto *tabs = static_cast<const tabList *>(DoUIGetTabList(di->pConfig, di->pDoUIData));
  for (LONG i = 0; tabs && tabs->pPages && i < tabs->iNumPages; ++i)
    if (tabs->pPages[i].iTemplateId == templateId) return &tabs->pPages[i];
  const auto *dialogs = static_cast<const DialogList *>(DoUIGetDialogList(di->pConfig, di->pDoUIData));
  for (LONG i = 0; dialogs && dialogs->pDialogs && i < dialogs->iNumDialogs; ++i)
    if (dialogs->pDialogs[i].tab.iTemplateId == templateId) return &dialogs->pDialogs[i].tab;
  return nullptr;
}

Control *FindControl(DI *di, LONG templateId, LONG controlId) {
  Control *controls = nullptr;
  const LONG n = CopyControls(di, templateId, &controls);
  for (LONG i = 0; i < n; ++i)
    if (controls[i].iControlId == controlId) return &controls[i];
  return nullptr;
}

// A copy of count elements of size bytes in a tracked block; null when memory is short.
void *TrackedCopy(DI *di, const void *from, size_t count, size_t size) {
  const size_t bytes = count * size;
  void *to = MemoryTrackAlloc(di, bytes ? bytes : 1);
  if (to && from && count) std::memcpy(to, from, count * size);
  return to;
}

// The settings the programs read, in a tracked block (unique, ended); null when memory is short.
const CONSTRAINTLIST *StoreList(DI *di, SETTINGREF *list, LONG entries) {
  if (!list) return nullptr;
  const CONSTRAINTLIST *stored = static_cast<const CONSTRAINTLIST *>(TrackedCopy(di, list, static_cast<size_t>(entries), sizeof(SETTINGREF)));
  dlgheap::_free(list);
  return stored;
}

constexpr LONG kListBytes = 4096;

}  // namespace

LONG CopyControls(DI *di, LONG templateId, Control **controls) {
  if (!di || !controls) return 0;
  if (RT *r = FindReplacedResource(di, RT_KIND_CONTROLS, templateId)) {
    *controls = static_cast<Control *>(const_cast<void *>(r->address));
    return r->length;
  }
  const TAB *tab = FindTab(di, templateId);
  if (!tab || tab->iNumControls <= 0 || !tab->pControls) return 0;
  auto *copy = static_cast<Control *>(TrackedCopy(di, tab->pControls, static_cast<size_t>(tab->iNumControls), sizeof(Control)));
  if (!copy) return 0;
  if (!AddReplacedResource(di, RT_KIND_CONTROLS, templateId, copy, tab->iNumControls)) {
    MemoryTrackFree(copy);
    return 0;
  }
  *controls = copy;
  return tab->iNumControls;
}

LONG GetControlsForTab(DI *di, const TAB *tab, const Control **controls) {
  if (!tab || !controls) return 0;
  if (const RT *r = FindReplacedResource(di, RT_KIND_CONTROLS, tab->iTemplateId))
    if (r->length > 0) {
      *controls = static_cast<const Control *>(r->address);
      return r->length;
    }
  *controls = tab->pControls;
  return tab->iNumControls;
}

BOOL RebuildConstraints(DI *di, Control *c, BOOL groups) {
  if (!di || !c) return FALSE;
  SETTINGREF *list = nullptr;
  if (!BuildConstraintsFromDependency(c->pDisable, &list, kListBytes, FALSE)) return FALSE;
  BuildConstraintsFromDependency(c->pHide, &list, kListBytes, FALSE);
  BOOL storedGroup = FALSE;
  if (!groups) {
    const auto *items = static_cast<const Setting *>(c->pEntries);
    for (LONG i = 0; items && i < c->iNumEntries; ++i)
      BuildConstraintsFromDependency(items[i].pAvailable, &list, kListBytes, FALSE);
  } else if (c->pEntries && c->iNumEntries > 0) {
    // The group lists are written into a private copy, never into the model's array.
    auto *copy = static_cast<Group *>(TrackedCopy(di, c->pEntries, static_cast<size_t>(c->iNumEntries), sizeof(Group)));
    if (!copy) {
      dlgheap::_free(list);
      return FALSE;
    }
    c->pEntries = copy;
    const bool html = c->iType == UICT_HTMLCONTROL;
    for (LONG g = 0; g < c->iNumEntries; ++g) {
      Group &group = copy[g];
      SETTINGREF *own = nullptr;
      BuildConstraintsFromDependency(group.pDependency, &list, kListBytes, FALSE);
      BuildConstraintsFromDependency(group.pDependency, &own, kListBytes, FALSE);
      for (LONG i = 0; group.pEntries && i < group.iNumEntries; ++i) {
        const DEPENDENCY *dep = html ? static_cast<const Group *>(group.pEntries)[i].pDependency
                                     : static_cast<const Setting *>(group.pEntries)[i].pAvailable;
        BuildConstraintsFromDependency(dep, &list, kListBytes, FALSE);
        BuildConstraintsFromDependency(dep, &own, kListBytes, FALSE);
      }
      const LONG entries = own ? BuildConstraintsFromDependency(nullptr, &own, kListBytes, TRUE) : 0;
      group.pConstraints = StoreList(di, own, entries);
      storedGroup |= group.pConstraints != nullptr;
    }
  }
  const LONG entries = BuildConstraintsFromDependency(nullptr, &list, kListBytes, TRUE);
  const CONSTRAINTLIST *stored = StoreList(di, list, entries);
  if (stored) c->pConstraints = stored;
  return stored || storedGroup;
}

LONG ChangeSetting(DI *di, LONG templateId, LONG controlId, LONG group, LONG position, const Setting *entry,
                   int operation) {
  if (!di || (operation != SETTING_REMOVE && !entry)) return 0;
  Control *c = FindControl(di, templateId, controlId);
  if (!c || group < 0) return 0;
  LONG *count = &c->iNumEntries;
  const void **items = &c->pEntries;
  Group *groups = nullptr;
  if (group > 0) {
    if (!c->pEntries || group >= c->iNumEntries) return 0;
    groups = static_cast<Group *>(TrackedCopy(di, c->pEntries, static_cast<size_t>(c->iNumEntries), sizeof(Group)));
    if (!groups) return 0;
    count = &groups[group].iNumEntries;
    items = &groups[group].pEntries;
  }
  const LONG n = *count;
  const auto *old = static_cast<const Setting *>(*items);
  if (operation != SETTING_ADD && (position < 0 || position >= n)) return 0;
  const LONG newCount = operation == SETTING_ADD ? n + 1 : operation == SETTING_REMOVE ? n - 1 : n;
  auto *list = static_cast<Setting *>(TrackedCopy(di, nullptr, static_cast<size_t>(newCount > 0 ? newCount : 1), sizeof(Setting)));
  if (!list) return 0;
  if (operation == SETTING_ADD) {
    const LONG at = position >= 0 && position < n ? position : n;
    for (LONG i = 0, o = 0; i < newCount; ++i) list[i] = i == at ? *entry : old[o++];
  } else if (operation == SETTING_UPDATE) {
    for (LONG i = 0; i < n; ++i) list[i] = i == position ? *entry : old[i];
  } else {
    for (LONG i = 0, o = 0; i < n; ++i)
      if (i != position) list[o++] = old[i];
  }
  *items = list;
  *count = newCount;
  if (groups) c->pEntries = groups;
  RebuildConstraints(di, c, group > 0 || UiControlHasGroups(c->iType));
  return 1;
}

LONG ReplaceDependency(DI *di, LONG templateId, LONG controlId, const DEPENDENCY *program, bool hide) {
  Control *c = di ? FindControl(di, templateId, controlId) : nullptr;
  if (!c) return 0;
  (hide ? c->pHide : c->pDisable) = program;
  RebuildConstraints(di, c, UiControlHasGroups(c->iType));
  return 1;
}

LONG RemoveControl(DI *di, LONG templateId, LONG controlId) {
  Control *c = di ? FindControl(di, templateId, controlId) : nullptr;
  if (!c) return 0;
  c->pHide = UIDEP_ALWAYS;
  c->pDisable = UIDEP_ALWAYS;
  return 1;
}

// ---- the entries, given any window of the sheet -----------------------------------------------
LONG infAddString(HWND window, LONG id, const WCHAR *text) {
  LockedDI di(window);
  if (!di.get() || !text) return 0;
  return AddReplacedResource(di.get(), RT_KIND_TEXT, id, text, TextBytes(text));
}

LONG infUpdateString(HWND window, LONG id, const WCHAR *text) {
  LockedDI di(window);
  if (!di.get()) return 0;
  RT *r = FindReplacedResource(di.get(), RT_KIND_TEXT, id);
  if (!r) return text ? AddReplacedResource(di.get(), RT_KIND_TEXT, id, text, TextBytes(text)) : 0;
  if (!text) return RemoveReplacedResource(di.get(), RT_KIND_TEXT, id);
  r->address = text;
  r->length = TextBytes(text);
  return 1;
}

LONG infRemoveString(HWND window, LONG id) {
  LockedDI di(window);
  return di.get() ? RemoveReplacedResource(di.get(), RT_KIND_TEXT, id) : 0;
}

LONG infAddSetting(HWND window, LONG templateId, LONG controlId, LONG group, LONG position, const Setting *s) {
  LockedDI di(window);
  return ChangeSetting(di.get(), templateId, controlId, group, position, s, SETTING_ADD);
}

LONG infUpdateSetting(HWND window, LONG templateId, LONG controlId, LONG group, LONG index, const Setting *s) {
  LockedDI di(window);
  return ChangeSetting(di.get(), templateId, controlId, group, index, s, SETTING_UPDATE);
}

LONG infRemoveSetting(HWND window, LONG templateId, LONG controlId, LONG group, LONG index) {
  LockedDI di(window);
  return ChangeSetting(di.get(), templateId, controlId, group, index, nullptr, SETTING_REMOVE);
}

LONG infAddHideDependency(HWND window, LONG templateId, LONG controlId, LONG, const DEPENDENCY *program) {
  LockedDI di(window);
  return ReplaceDependency(di.get(), templateId, controlId, program, true);
}

LONG infAddDisableDependency(HWND window, LONG templateId, LONG controlId, LONG, const DEPENDENCY *program) {
  LockedDI di(window);
  return ReplaceDependency(di.get(), templateId, controlId, program, false);
}

LONG infRemoveControl(HWND window, LONG templateId, LONG controlId) {
  LockedDI di(window);
  return RemoveControl(di.get(), templateId, controlId);
}
