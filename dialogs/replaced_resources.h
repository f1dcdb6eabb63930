// A sheet's replaced resources: replacement texts and private Control arrays, in a tree on
// the DI ordered by kind and id, and the tracked memory that holds the private copies and is
// freed with the sheet. The model's tables are never written: a change goes into a private
// copy (and, for types with groups, into a private copy of the group array).
#pragma once

#include "sheet_info.h"

enum : LONG {
  RT_KIND_TEXT = 1,      // a replacement text (the caller's address: it must outlive the sheet)
  RT_KIND_CONTROLS = 2,  // a private Control array of a page or dialog
};

struct RT {
  LONG id;
  LONG kind;
  LONG length;           // bytes of the text with its terminator, or the number of controls
  const void *address;
};

// 1 when inserted; 0 when an entry of that kind and id exists or memory is short.
BOOL AddReplacedResource(DI *, LONG kind, LONG id, const void *address, LONG length);
RT *FindReplacedResource(DI *, LONG kind, LONG id);
BOOL RemoveReplacedResource(DI *, LONG kind, LONG id);
// Copies the replacement text of id into destination (at most capacity characters with the
// terminator: a longer text is cut); its length in bytes, 0 when there is none.
LONG GetReplacedString(DI *, LONG id, WCHAR *destination, LONG capacity);
// The tree and every tracked block (at the end of the sheet).
void FreeReplacedResources(DI *);

// Tracked memory: zeroed, 16-byte aligned areas on the DI's list.
void MemoryTrackInit(DI *);
void *MemoryTrackAlloc(DI *, size_t size);
void MemoryTrackFree(void *area);
void MemoryTrackFreeAll(DI *);

// The private array of a template id, made on first use from the page or pop-up of that id;
// its control count (0 when none has the id or memory is short).
LONG CopyControls(DI *, LONG templateId, Control **controls);
// The private array of the TAB's template id when one exists with controls, else the TAB's.
LONG GetControlsForTab(DI *, const TAB *, const Control **controls);
// Rebuilds the control's constraint list (and with groups each group's list, in a private
// copy of the group array); 1 when a list was stored.
BOOL RebuildConstraints(DI *, Control *, BOOL groups);

// ---- entries 22 to 30 ---------------------------------------------------------------------
LONG infAddString(HWND window, LONG id, const WCHAR *text);
LONG infUpdateString(HWND window, LONG id, const WCHAR *text);
LONG infRemoveString(HWND window, LONG id);
LONG infAddSetting(HWND window, LONG templateId, LONG controlId, LONG group, LONG position, const Setting *);
LONG infUpdateSetting(HWND window, LONG templateId, LONG controlId, LONG group, LONG index, const Setting *);
LONG infRemoveSetting(HWND window, LONG templateId, LONG controlId, LONG group, LONG index);
LONG infAddHideDependency(HWND window, LONG templateId, LONG controlId, LONG ignored, const DEPENDENCY *program);
LONG infAddDisableDependency(HWND window, LONG templateId, LONG controlId, LONG ignored, const DEPENDENCY *program);
LONG infRemoveControl(HWND window, LONG templateId, LONG controlId);

// The same changes given the DI (the entries find it from the window).
LONG ChangeSetting(DI *, LONG templateId, LONG controlId, LONG group, LONG position, const Setting *, int operation);
enum : int { SETTING_ADD = 0, SETTING_UPDATE = 1, SETTING_REMOVE = 2 };
LONG ReplaceDependency(DI *, LONG templateId, LONG controlId, const DEPENDENCY *program, bool hide);
LONG RemoveControl(DI *, LONG templateId, LONG controlId);
