// The engine's per-sheet record DI and the per-page record PageInit. The DI is one zeroed
// moveable global block: this header, then the old settings copy (the state last accepted)
// and the current copy, reached through the members pOld and pCurrent. The fields keep the
// order of the record's description; their sizes follow the platform.
#pragma once

#include <windows.h>

#include "dispatch.h"
#include "uiconfig.h"

constexpr DWORD DI_SIGNATURE = 277;

enum : DWORD {
  DIF_CHANGED = 0x1,      // a setting changed in the current pass
  DIF_EDIT = 0x10,        // used by the edit types
  DIF_READ_ONLY = 0x20,   // the sheet is read-only
  DIF_UPDATE_AGAIN = 0x40,
};

// Slots of the DI's string buffer: 0 to 2 GetString, 3 and 4 GetStringEx, 6 the text
// GetStringEx appends.
constexpr int DI_STRING_SLOTS = 7;
constexpr int DI_STRING_SLOT_CHARS = 4096;

struct DI {
  DWORD dwSignature;
  DWORD dwHeaderSize;
  DO_UI_DATA *pDoUIData;        // the sheet run; null once the run has ended
  const TAB *pTab;              // the active page
  const TAB *pDialogTab;        // the open pop-up dialog
  HMODULE hConfigInstance;      // fallback module (its string table is searched first)
  HMODULE hLangInstance;        // language module
  void *pFirstPage;             // PageInit of the page that made the record
  DWORD dwFlags;                // DIF_*
  HWND hCurrent;                // the active page or pop-up dialog
  HWND hTooltip;
  HWND hOwner;                  // the frame, or the open pop-up dialog
  HDWP hDefer;                  // deferred positions during an update pass
  HFONT hTooltipFont;
  HBRUSH hBackground;
  HHOOK hKeyboardHook;
  LONG iHookUsers;
  HGLOBAL hDisabledList;
  LONG iDisabledListSize;
  LONG iPageUsers;
  WCHAR *pTooltipText;
  void *pCartridges;
  const MessageDispatch *pDispatch;  // the last entry found
  LONG iMouseX, iMouseY;
  LONG iTooltipPointSize;
  WCHAR szTooltipFace[32];
  void *pReplaced;              // tree of replaced resources
  void *pTracked;               // list head of the sheet's tracked memory
  void *pDialogStack;
  WCHAR *pStrings;              // DI_STRING_SLOTS slots of DI_STRING_SLOT_CHARS characters
  DWORD dwCopySize;             // bytes of one settings copy
  const MDLCONFIG *pConfig;
  // The two settings copies, behind the header in the same block.
  CDEVMODE *pOld;
  CDEVMODE *pCurrent;
  // A custom type's entry is remembered as a copy: the tree may lose the type meanwhile.
  MessageDispatch customEntry;
  LONG iCustomGeneration;
};

// The lParam of every page.
struct PageInit {
  const TAB *pTab;
  HWND hPage;
  LONG_PTR iSortKey;
  HMODULE hConfigInstance;
  HMODULE hLangInstance;
  LONG_PTR fNumbered;
  DO_UI_DATA *pDoUIData;
  CDEVMODE *pSettings;          // the run's settings record the sheet writes back
  CDEVMODE *pDefaults;
  DLGPROC pfnExtraDialogProc;
  DLGPROC pfnAddonDialogProc;
  void *pfnAddonCallback;
  const MDLCONFIG *pConfig;
};

// The byte size of a DI block for copies of `copySize` bytes (the copies 16-aligned).
size_t DIBlockSize(DWORD copySize);
// Lays out a zeroed block of DIBlockSize bytes as a DI: signature, sizes, copy pointers.
DI *DIFormat(void *block, DWORD copySize);
