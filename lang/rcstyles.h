// Window, dialog and control style values the language module's scripts use (their
// documented numbers; the resource compiler reads only the directives of this file).
#pragma once

#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_VSCROLL 0x00200000L
#define WS_SYSMENU 0x00080000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L

#define DS_SETFONT 0x0040L
#define DS_MODALFRAME 0x0080L
#define DS_CENTER 0x0800L
#define DS_CONTEXTHELP 0x2000L

#define BS_GROUPBOX 0x0007L
#define BS_OWNERDRAW 0x000BL
#define SS_CENTER 0x0001L
#define SS_NOPREFIX 0x0080L
#define SS_SUNKEN 0x1000L
#define ES_AUTOHSCROLL 0x0080L
#define ES_PASSWORD 0x0020L
#define ES_NUMBER 0x2000L
#define CBS_DROPDOWNLIST 0x0003L
#define LBS_NOTIFY 0x0001L
#define LBS_NOINTEGRALHEIGHT 0x0100L
#define LBS_USETABSTOPS 0x0080L
#define SBS_HORZ 0x0000L
#define SBS_VERT 0x0001L

// Image selection control: sunken single border.
#define IMG_SUNKEN 0x0008L

// The kinds of templates of the module.
#define PAGE_STYLE (WS_CHILD | WS_DISABLED | WS_CAPTION | DS_SETFONT)
#define POPUP_STYLE (DS_MODALFRAME | DS_CONTEXTHELP | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT)
#define POOL_STYLE (WS_CHILD | DS_SETFONT)

// Common control styles. HIDDEN is used only at the end of a style list (it clears bits).
#define DROPLIST (CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP)
#define HIDDEN NOT WS_VISIBLE | NOT WS_TABSTOP
