// The user-interface tables of the model: the page list, the pop-up dialog list, the control
// records with their entries and groups, the constraint lists, the warning lists and the help
// tables. The printer interface DLL holds the model's instances (ui_*.cpp); the dialog engine
// walks them to create, fill, enable, hide, check and write back every control, so this header
// is the contract between the two and both include it.
//
// The records are read-only and live in memory only: they keep the field order of the model's
// description, a field that holds an address is pointer-sized, and their sizes follow the
// platform (code takes strides from sizeof, never from a literal). The help tables alone stay
// pairs of 32-bit ids, because the help calls take them as they are.
#pragma once

#include <cstdint>

#include "modeldata.h"
#include "settingref.h"

// ---- conventions ---------------------------------------------------------------------------
// A program field holds the address of a dependency program (modeldata.h): none (nullptr)
// means no program, true where a condition is wanted; UIDEP_ALWAYS counts as always true and
// reads no setting.
typedef const DEPENDENCY *UIDEPENDENCY;
inline const UIDEPENDENCY UIDEP_ALWAYS = reinterpret_cast<UIDEPENDENCY>(static_cast<intptr_t>(-1));

// A setting field holds a SETTINGREF, SREF_NONE for none.
constexpr SETTINGREF SREF_NONE = 0xFFFFFFFFu;

// A constraint list: the settings whose change makes the engine re-evaluate a control, ended by
// CONSTRAINT_END. A list holding only the terminator is empty.
typedef SETTINGREF CONSTRAINTLIST;
constexpr SETTINGREF CONSTRAINT_END = 0xFFFFFFFFu;

// "none" for tooltip, help and forced-value words.
constexpr LONG UI_NONE = -1;
// Forced value of radio buttons while disabled: every button unchecked.
constexpr LONG UI_ALL_UNCHECKED = -2;

// ---- control types ---------------------------------------------------------------------------
enum UICONTROLTYPE : LONG {
  UICT_TEXT = 0,
  UICT_BITMAP = 1,
  UICT_ICON = 2,
  UICT_FRAME = 3,
  UICT_RADIOBUTTONS = 4,
  UICT_COMBOBOX = 5,
  UICT_LISTBOX = 6,
  UICT_CHECKBOX = 7,
  UICT_EDIT = 8,
  UICT_EDITNUM = 9,
  UICT_EDITFILE = 10,
  UICT_SCROLLBAR = 11,
  UICT_IMAGECTRL = 12,
  UICT_PAPER = 13,
  UICT_MULTILISTBOX = 14,
  UICT_PUSHBUTTON = 19,      // a button that only carries a callback
  UICT_SPINNER = 21,
  UICT_DECORATEDSCROLLBAR = 22,
  UICT_PAGELETTER = 23,
  UICT_BUTTON = 24,          // a button with a click-counter setting
  UICT_OWNERBUTTON = 25,
  UICT_CUSTOMPAPERLENGTH = 30,
  UICT_CUSTOMPAPERLENGTHEDITNUM = 31,
  UICT_CUSTOMPAPERWIDTH = 32,
  UICT_CUSTOMPAPERWIDTHEDITNUM = 33,
  UICT_TREEVIEW = 35,
  UICT_HTMLCONTROL = 45,
  UICT_CUSTOM_BASE = 1000,   // above: custom types
};

// ---- TAB flags ---------------------------------------------------------------------------------
enum : LONG {
  TABF_KIND_MASK = 0x0F,
  TABF_ALWAYS = 0,
  TABF_PRINTER_SHEET = 1,       // only on a printer-settings sheet
  TABF_NOT_PRINTER_SHEET = 2,
  TABF_DOCUMENT_SHEET = 3,      // only on a document-settings sheet
  TABF_NOT_DOCUMENT_SHEET = 4,
  TABF_POPUP = 5,               // a pop-up dialog, never a page
  TABF_FONT_DOWNLOADER = 0x10,
  TABF_STARTDOC_REVIEW = 0x20,
  TABF_NOT_MAIN_SHEET = 0x40,
};

// ---- records -----------------------------------------------------------------------------------
// One list entry or image value: a value or resource id, then its availability program.
struct Setting {
  LONG iValue;
  UIDEPENDENCY pAvailable;  // none: always available
};

// One group of an image control, tree view or HTML page.
struct Group {
  LONG iNumEntries;
  const void *pEntries;            // Setting array (HTML page: child Group array)
  SETTINGREF setting;              // SREF_NONE: none
  UIDEPENDENCY pDependency;        // the group exists while it holds
  const CONSTRAINTLIST *pConstraints;
  LONG iNumSecond;
  const Setting *pSecond;          // image control: entry v tells whether value v is selectable
  const CONSTRAINTLIST *pSecondConstraints;
  UIDEPENDENCY pDisable;           // HTML page
  LONG iValueSize;                 // HTML page
  LONG fDefaults;
};

// One control of a page or dialog.
struct Control {
  LONG iType;                          // UICONTROLTYPE
  LONG iControlId;                     // radio buttons: the first of consecutive ids
  LONG iTooltipId;                     // UI_NONE: none
  LONG iHelpId;                        // UI_NONE: none
  LONG iCallbackId;                    // 0: none
  LONG iNumEntries;
  const void *pEntries;                // Setting array, or Group array for the grouped types
  const CONSTRAINTLIST *pConstraints;
  UIDEPENDENCY pDisable;
  LONG iDisableValue;                  // UI_NONE; radio buttons UI_ALL_UNCHECKED
  UIDEPENDENCY pHide;
  LONG iHideValue;
  LONG fDefaults;                      // 1: the Defaults button restores the setting
  LONG iValueSize;                     // in 32-bit words
  SETTINGREF setting;                  // SREF_NONE: none
};

// Help table entry: {control id, help context id}, the table ended by {0, 0}.
struct HELPPAIR {
  DWORD dwControlId;
  DWORD dwHelpId;
};
static_assert(sizeof(HELPPAIR) == 8, "help tables are pairs of 32-bit ids");

// One page or pop-up dialog.
struct TAB {
  LONG iTemplateId;
  LONG iFlags;                 // TABF_*
  LONG iHelpId;
  LONG iCallbackId;            // page callback, 0 none
  SETTINGREF openCounter;      // run-time word counting how often the page is open
  const HELPPAIR *pHelp;
  LONG iNumControls;
  const Control *pControls;
  LONG iIconId;                // 0 none
  LONG iSequence;              // sort key 1000 + sequence; 0 takes the next counter value
  LONG lReserved[2];
};

struct tabList {
  LONG iNumPages;
  const TAB *pPages;
  LONG iIconId;
  LONG iBitmapId;
  LONG iMenuId;
  LONG fApply;
  LONG fSingleTab;
  LONG lReserved;
};

// A pop-up dialog: the program that opens it, then its page record.
struct Dialogs {
  UIDEPENDENCY pOpen;
  TAB tab;
};

struct DialogList {
  LONG iNumDialogs;
  const Dialogs *pDialogs;
  LONG iNumChildren;
  const TAB *pChildren;
};

struct WARNING {
  UIDEPENDENCY pDependency;
  LONG iCaptionId;
  LONG iTextId;
  LONG iFlags;                 // MessageBox flags
};

struct WarningList {
  LONG iNumWarnings;
  const WARNING *pWarnings;
};

// ---- the model's tables -----------------------------------------------------------------------
constexpr int UI_NUM_PAGES = 5;
constexpr int UI_NUM_DIALOGS = 12;
extern const tabList TabList;
extern const DialogList ModelDialogList;
extern const WarningList ImmediateWarnings;
extern const WarningList PageChangeWarnings;

// The control types whose entries are Group records.
constexpr bool UiControlHasGroups(LONG type) {
  return type == UICT_IMAGECTRL || type == UICT_TREEVIEW || type == UICT_HTMLCONTROL;
}
